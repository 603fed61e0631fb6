/*
 * Keeps a slider, its numeric box and its spin button on one value and passes user changes on to
 * an apply function. The slider holds the value; the box and the spin work by setting it, and
 * accepted changes end in Apply, which drops repeats. For a binder made by Bind, drag moves take a
 * second path through OnDragIdle, which applies without undo until the release finishes the change
 * through Apply. The guard_ flag is shared by these paths and makes the signals that they cause
 * themselves return early.
 */
#include "editing/ui/slider_binder.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "editing/ui/custom_slider.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/spin_button.h"

namespace lumidesk {

// Without a parent the slider owns the binder, so the two are deleted together. A scale below 1
// becomes 1, which keeps the division in ShowInEdit valid.
CSliderBinder::CSliderBinder(CCustomSlider* slider, CNumFilterEdit* edit, CSpinButton* spin, int scale,
                             int spinStep, QObject* parent)
    : QObject(parent ? parent : slider), slider_(slider), edit_(edit), spin_(spin), scale_(scale < 1 ? 1 : scale),
      spinStep_(spinStep) {
    lastApplied_ = slider_->value();
    connect(slider_, &CCustomSlider::valueChanged, this, &CSliderBinder::OnSliderMoved);
    connect(slider_, &CCustomSlider::sliderPressed, this, [this] { UserAction(); });
    connect(slider_, &CCustomSlider::sliderReleased, this, &CSliderBinder::OnSliderReleased);
    if (edit_) {
        connect(edit_, &CNumFilterEdit::textEdited, this, [this] { OnTextEdited(); });
        connect(edit_, &CNumFilterEdit::focusLost, this, [this] { ShowInEdit(slider_->value()); });
        ShowInEdit(slider_->value());
    }
    if (spin_) connect(spin_, &CSpinButton::stepped, this, &CSliderBinder::OnSpin);
}

CSliderBinder* CSliderBinder::Bind(QWidget* parent, ParamId id, const SliderLook& look, ParamApplyFn apply,
                                   ParamCommitFn commit) {
    const ParamDef& def = Param(id);
    auto* slider = new CCustomSlider(parent);
    slider->setRange(def.minimum, def.maximum);
    slider->setPageStep(look.page);
    slider->setSingleStep(1);
    slider->setTickInterval(look.page);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setMinimumWidth(look.sliderWidth);
    auto* edit = new CNumFilterEdit(parent);
    // The box's limits are in shown units: a range of -20 to 20 with scale 10 lets the user type
    // -2 to 2.
    edit->SetRange(static_cast<double>(def.minimum) / look.scale, static_cast<double>(def.maximum) / look.scale,
                   look.decimals);
    edit->setFixedWidth(look.editWidth);
    auto* spin = new CSpinButton(parent);
    const QString name = QString::fromLatin1(def.name).remove(QLatin1Char(' '));
    slider->setObjectName(name + QStringLiteral("Slider"));
    edit->setObjectName(name + QStringLiteral("Edit"));
    spin->setObjectName(name + QStringLiteral("Spin"));
    auto* binder = new CSliderBinder(slider, edit, spin, look.scale, look.spinStep, parent);
    binder->setObjectName(name);
    binder->commit_ = std::move(commit);
    // Applies one value as a record that is zero but for this field. Both flags are the opposite
    // of dragging, so a drag step leaves the undo and redo stacks alone.
    binder->paramApply_ = [binder, &def, apply = std::move(apply)](int value, bool dragging) {
        if (!apply) return false;
        auto partial = std::make_unique<ENHANCE_PARAM>();
        std::memset(partial.get(), 0, sizeof *partial);
        ParamValue(*partial, def) = value;
        return apply(def.kind, *partial, !dragging, !dragging);
    };
    binder->SetApply([binder](int value) {
        const bool changed = binder->paramApply_(value, false);
        // If the last drag step already applied the released value, the set does not change again
        // and no undo entry would come from the apply. commit_ then makes the entry for the whole
        // drag.
        if (!changed && binder->dragChanged_ && binder->commit_) binder->commit_();
        binder->dragChanged_ = false;
    });
    binder->ShowValue(def.defaultValue);
    return binder;
}

void CSliderBinder::setEnabled(bool enabled) {
    slider_->setEnabled(enabled);
    if (edit_) edit_->setEnabled(enabled);
    if (spin_) spin_->setEnabled(enabled);
}

void CSliderBinder::OnDragIdle() {
    dragQueued_ = false;
    // If the button went up before this queued call ran, the release has handled the value, so
    // nothing is applied here.
    if (guard_ || !paramApply_ || !slider_->isSliderDown()) return;
    guard_ = true;
    if (paramApply_(slider_->value(), true)) dragChanged_ = true;
    guard_ = false;
}

int CSliderBinder::value() const { return slider_->value(); }

void CSliderBinder::ShowValue(int value) {
    guard_ = true;
    slider_->setValue(value);
    // The slider clamps to its range, so the box and lastApplied_ take the value back from the
    // slider and not from the argument.
    ShowInEdit(slider_->value());
    lastApplied_ = slider_->value();
    guard_ = false;
}

void CSliderBinder::ShowInEdit(int value) {
    if (!edit_) return;
    edit_->ShowNumber(static_cast<double>(value) / scale_);
}

void CSliderBinder::UserAction() {
    if (userAction_) userAction_();
}

void CSliderBinder::OnSliderMoved(int value) {
    if (guard_) return;
    UserAction();
    ShowInEdit(value);
    if (slider_->isSliderDown()) {   // the user is dragging
        // One queued call is enough for many moves, because OnDragIdle reads the slider's position
        // when it runs: moves to 3, 4 and 5 before the queue is idle give one apply of 5.
        if (paramApply_ && !dragQueued_) {
            dragQueued_ = true;
            QTimer::singleShot(0, this, [this] { OnDragIdle(); });
        }
        return;
    }
    Apply(value);
}

void CSliderBinder::OnSliderReleased() {
    if (guard_) return;
    Apply(slider_->value());
}

void CSliderBinder::OnSpin(int direction) {
    if (guard_) return;
    UserAction();
    // With a maximum of 100 and a step of 5, a click up at 98 gives 103, which is clamped to 100.
    const int target = std::clamp(slider_->value() + direction * spinStep_, slider_->minimum(), slider_->maximum());
    // Setting the slider shows the value and applies it (step 1 without the drag).
    if (target != slider_->value()) {
        slider_->setValue(target);
    } else {
        // At the end of the range setValue would emit no signal, so Apply is called directly; it
        // still drops a value that was applied last.
        Apply(target);
    }
}

void CSliderBinder::OnTextEdited() {
    if (guard_ || !edit_) return;
    double number = 0;
    if (!CNumFilterEdit::IsValidNumber(edit_->text(), edit_->minimum(), edit_->maximum(), edit_->decimals(), &number))
        return;
    // Rounding is needed because the product can fall just short: 0.29 * 100 is 28.999..., which a
    // plain cast would turn into 28. The range is tested on the long long, before the cast to int
    // could lose anything.
    const long long scaled = std::llround(number * scale_);
    if (scaled < slider_->minimum() || scaled > slider_->maximum()) return;
    UserAction();
    const int value = static_cast<int>(scaled);
    // Under the guard OnSliderMoved returns at once, so the box is not rewritten while the user is
    // still typing in it.
    guard_ = true;
    slider_->setValue(value);
    guard_ = false;
    Apply(value);
}

void CSliderBinder::Apply(int value) {
    if (value < slider_->minimum() || value > slider_->maximum()) return;
    // After a live drag the final value is applied even when it equals the
    // one applied before the drag: the set holds the last dragged value.
    if (value == lastApplied_ && !dragChanged_) return;
    lastApplied_ = value;
    if (apply_) {
        guard_ = true;
        apply_(value);
        guard_ = false;
    }
}

}  // namespace lumidesk
