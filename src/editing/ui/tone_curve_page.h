// The "Tone Adjustment" page: the channel list (Master, R, G, B), the curve
// control, the Input and Output boxes of the one selected point, and the
// Reset buttons for the shown channel and for all four curves. Every finished
// edit applies the four curves and their selection state as one change; a
// drag renders its working curve live (the newest one when the event queue is
// idle) and leaves one undo entry when released.
#pragma once

#include "editing/ui/page_base.h"

class QComboBox;
class QPushButton;

namespace lumidesk {

class CNumFilterEdit;
class CSpinButton;
class CToneCurveCtrl;

class CToneCurvePage : public CPageBase {
    Q_OBJECT
public:
    explicit CToneCurvePage(QWidget* parent = nullptr);

    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void EnableControls(bool enable) override;

    // The four curves and the selection blocks of the control as a partial
    // record of the tone-curve change.
    void FillRecord(ENHANCE_PARAM* partial) const;

    QComboBox* channelList() const { return channel_; }
    CToneCurveCtrl* curve() const { return ctrl_; }
    CNumFilterEdit* inputEdit() const { return input_; }
    CNumFilterEdit* outputEdit() const { return output_; }
    CSpinButton* inputSpin() const { return inputSpin_; }
    CSpinButton* outputSpin() const { return outputSpin_; }
    QPushButton* resetAllButton() const { return resetAll_; }
    QPushButton* resetChannelButton() const { return resetChannel_; }

    // The selection block of the record that belongs to a channel of the
    // control (the blocks are stored red, green, blue, master).
    static int FlagBlock(int channel);

private:
    void OnEdited(bool finished);
    void OnLiveIdle();
    void ApplyCurves();
    void OnBoxDone();
    void OnSpin(bool inputBox, int direction);
    void OnChannelChosen(int index);
    void ResetCurves(bool all);
    void ShowBoxes();
    void EnableBoxes();

    QComboBox* channel_ = nullptr;
    CToneCurveCtrl* ctrl_ = nullptr;
    CNumFilterEdit* input_ = nullptr;
    CNumFilterEdit* output_ = nullptr;
    CSpinButton* inputSpin_ = nullptr;
    CSpinButton* outputSpin_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    QPushButton* resetChannel_ = nullptr;
    bool enabled_ = false;
    bool liveQueued_ = false;
    bool liveChanged_ = false;
};

}  // namespace lumidesk
