// The protocol shared by every slider, numeric box and spin button bound to
// one parameter field:
//
// 1. Whenever the slider moves, the box shows its value. While the user drags
//    the slider nothing more happens; a move without the drag (keyboard,
//    wheel, a position set by the program) goes on to 2.
// 2. Releasing the slider, a spin click (one step, clamped), a valid number
//    typed in the box, or 1 without the drag applies the value through the
//    apply function, unless it equals the value this control applied last.
// 3. A value outside the range is ignored. A guard keeps the updates of one
//    change from re-entering the protocol; ShowValue fills the controls
//    under the guard and applies nothing.
// 4. When the box loses the focus it shows the slider's value again.
//
// The box may show the value in other units: value / scale with the box's
// decimals (the exposure shows tenths of EV as EV with one decimal).
#pragma once

#include <QObject>

#include <functional>

namespace lumidesk {

class CCustomSlider;
class CNumFilterEdit;
class CSpinButton;

class CSliderBinder : public QObject {
    Q_OBJECT
public:
    // slider: the range and page size are the slider's; edit shows value /
    // scale; spinStep is the spin button's step in slider units. edit and
    // spin may be null.
    CSliderBinder(CCustomSlider* slider, CNumFilterEdit* edit, CSpinButton* spin, int scale = 1, int spinStep = 1,
                  QObject* parent = nullptr);

    // What applying a value does (the page builds its partial record and
    // calls ApplyChange with its change kind).
    void SetApply(std::function<void(int value)> apply) { apply_ = std::move(apply); }
    // Called before any user action of the group is handled (the exposure
    // control switches the gray-point tool off this way).
    void SetOnUserAction(std::function<void()> action) { userAction_ = std::move(action); }

    // Fills the slider and the box without applying; the value becomes the
    // one last applied.
    void ShowValue(int value);
    int value() const;
    int lastApplied() const { return lastApplied_; }

private:
    void OnSliderMoved(int value);
    void OnSliderReleased();
    void OnSpin(int direction);
    void OnTextEdited();
    void ShowInEdit(int value);
    void Apply(int value);
    void UserAction();

    CCustomSlider* slider_;
    CNumFilterEdit* edit_;
    CSpinButton* spin_;
    int scale_;
    int spinStep_;
    bool guard_ = false;
    int lastApplied_ = 0;
    std::function<void(int)> apply_;
    std::function<void()> userAction_;
};

}  // namespace lumidesk
