// The "Basic" page: the white balance as a preset (with "As Shot" and
// "Auto"), a custom colour temperature and tint, or a gray point picked in
// the preview with the eyedropper; the R, G, B read-out of the pixel under
// the pointer; saved and loaded as ".ksf".
#pragma once

#include <cstdint>

#include "editing/ui/page_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace lumidesk {

class CStandardPage : public CPageBase {
    Q_OBJECT
public:
    static constexpr int kCustomPosition = 17;   // after the preset codes 0..16

    explicit CStandardPage(QWidget* parent = nullptr);

    void OnDeveloped(int flags, const ENHANCE_PARAM& record) override;
    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void OnPixelHover(bool inside, const PixelSample& sample) override;
    void OnPixelPicked(bool inside, const PixelSample& sample) override;
    void OnToolModeChanged(int toolMode) override;
    void EnableControls(bool enable) override;
    bool IsComplete() const override;

    QComboBox* presetList() const { return preset_; }
    CSliderBinder* temperature() const { return temperature_; }
    CSliderBinder* tint() const { return tint_; }
    QCheckBox* grayPointBox() const { return grayBox_; }
    QToolButton* eyedropper() const { return eyedropper_; }
    QLabel* readout(int channel) const { return readout_[channel]; }
    bool grayPicked() const { return grayPicked_; }

    void SaveFile();
    void LoadFile();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void OnPresetChosen(int position);
    void OnGrayBoxToggled(bool checked);
    void ApplyListWhiteBalance();
    bool ApplyCustom(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo);
    void ApplyGrayPoint();
    void EndGrayPointTool();
    bool singleMode() const;

    QComboBox* preset_ = nullptr;
    CSliderBinder* temperature_ = nullptr;
    CSliderBinder* tint_ = nullptr;
    QCheckBox* grayBox_ = nullptr;
    QToolButton* eyedropper_ = nullptr;
    QLabel* readout_[3] = {nullptr, nullptr, nullptr};
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    bool enabled_ = false;
    bool grayPicked_ = false;
    uint16_t gray_[3] = {0, 0, 0};
};

}  // namespace lumidesk
