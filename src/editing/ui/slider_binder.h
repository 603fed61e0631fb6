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
//
// A binder made by Bind for a parameter of the table also renders while the
// slider is dragged: the newest position is applied once the event queue is
// idle, without an undo entry, so a slow render never queues stale ones and
// the view stays at most one render behind the pointer. The release applies
// the final value with the undo entry.
#pragma once

#include <QObject>

#include <functional>

#include "engine/param_table.h"

namespace lumidesk {

class CCustomSlider;
class CNumFilterEdit;
class CSpinButton;

// How a parameter's slider, box and spin look.
struct SliderLook {
    int page = 1;           // page size and tick spacing of the slider
    int spinStep = 1;       // in slider units
    int scale = 1;          // the box shows value / scale ...
    int decimals = 0;       // ... with these decimals
    int editWidth = 40;
    int sliderWidth = 120;  // minimum
};

// Where a bound parameter's changes go: the change kind, the partial record
// (zero but for the field), the undo push and the redo clearing; true when
// the set changed. commit pushes the current set on the undo stack and
// empties the redo stack (a drag that rendered its values on the way).
using ParamApplyFn = std::function<bool(ChangeKind, const ENHANCE_PARAM&, bool pushUndo, bool clearRedo)>;
using ParamCommitFn = std::function<void()>;

class CSliderBinder : public QObject {
    Q_OBJECT
public:
    // Creates the slider, the box and the spin of a table parameter under
    // parent with the parameter's range, and binds them to it.
    static CSliderBinder* Bind(QWidget* parent, ParamId id, const SliderLook& look, ParamApplyFn apply,
                               ParamCommitFn commit);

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
    CCustomSlider* slider() const { return slider_; }
    CNumFilterEdit* edit() const { return edit_; }
    CSpinButton* spin() const { return spin_; }
    // Enables or disables the slider, the box and the spin together.
    void setEnabled(bool enabled);

private:
    void OnDragIdle();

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
    // Live drag (Bind): the newest position waiting for the idle queue.
    std::function<bool(int value, bool dragging)> paramApply_;
    ParamCommitFn commit_;
    bool dragQueued_ = false;
    bool dragChanged_ = false;
};

}  // namespace lumidesk
