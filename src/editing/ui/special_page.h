// The "Special" page: the vignetting correction (lens focal length and
// intensity, saved and loaded as ".sef") and the levels (highlight and
// shadow points).
#pragma once

#include "editing/ui/page_base.h"

class QComboBox;
class QPushButton;

namespace lumidesk {

class CSpecialPage : public CPageBase {
    Q_OBJECT
public:
    explicit CSpecialPage(QWidget* parent = nullptr);

    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void EnableControls(bool enable) override;

    QComboBox* lensList() const { return lens_; }
    CSliderBinder* intensity() const { return intensity_; }
    CSliderBinder* highlight() const { return highlight_; }
    CSliderBinder* shadow() const { return shadow_; }

    void SaveFile();
    void LoadFile();

private:
    void OnLensChosen(int index);

    QComboBox* lens_ = nullptr;
    CSliderBinder* intensity_ = nullptr;
    CSliderBinder* highlight_ = nullptr;
    CSliderBinder* shadow_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    bool enabled_ = false;
};

}  // namespace lumidesk
