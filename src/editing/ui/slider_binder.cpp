#include "editing/ui/slider_binder.h"

#include <algorithm>
#include <cmath>

#include "editing/ui/custom_slider.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/spin_button.h"

namespace lumidesk {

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

int CSliderBinder::value() const { return slider_->value(); }

void CSliderBinder::ShowValue(int value) {
    guard_ = true;
    slider_->setValue(value);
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
    if (slider_->isSliderDown()) return;   // the user is dragging
    Apply(value);
}

void CSliderBinder::OnSliderReleased() {
    if (guard_) return;
    Apply(slider_->value());
}

void CSliderBinder::OnSpin(int direction) {
    if (guard_) return;
    UserAction();
    const int target = std::clamp(slider_->value() + direction * spinStep_, slider_->minimum(), slider_->maximum());
    // Setting the slider shows the value and applies it (step 1 without the drag).
    if (target != slider_->value()) {
        slider_->setValue(target);
    } else {
        Apply(target);
    }
}

void CSliderBinder::OnTextEdited() {
    if (guard_ || !edit_) return;
    double number = 0;
    if (!CNumFilterEdit::IsValidNumber(edit_->text(), edit_->minimum(), edit_->maximum(), edit_->decimals(), &number))
        return;
    const long long scaled = std::llround(number * scale_);
    if (scaled < slider_->minimum() || scaled > slider_->maximum()) return;
    UserAction();
    const int value = static_cast<int>(scaled);
    guard_ = true;
    slider_->setValue(value);
    guard_ = false;
    Apply(value);
}

void CSliderBinder::Apply(int value) {
    if (value < slider_->minimum() || value > slider_->maximum()) return;
    if (value == lastApplied_) return;
    lastApplied_ = value;
    if (apply_) {
        guard_ = true;
        apply_(value);
        guard_ = false;
    }
}

}  // namespace lumidesk
