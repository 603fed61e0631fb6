// The view control panel below the preview: the zoom list, the tool buttons
// (hand, zoom in, zoom out), Fit and 100 %, the rotate buttons, the
// histogram with its channel and scale choices, and the exposure
// compensation control (slider, number box in EV, spin button).
#pragma once

#include "browse/histogram_model.h"
#include "editing/ui/panel_dlg.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace lumidesk {

class CCustomSlider;
class CHistogramItem;
class CNumFilterEdit;
class CSliderBinder;
class CSpinButton;

class CViewCtrlPanel : public CPanelDlg {
    Q_OBJECT
public:
    // The exposure control: tenths of EV.
    static constexpr int kExposurePage = 5;

    explicit CViewCtrlPanel(QWidget* parent = nullptr);

    void OnDeveloped(int flags, const ENHANCE_PARAM& record) override;
    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void OnImageChanged(int32_t fileId, const QString& path) override;
    void OnHistogramChanged(bool valid, const HISTOGRAM_INFO* histogram) override;
    void OnToolModeChanged(int toolMode) override;
    void OnZoomChanged(int rateIndex, int percent) override;
    void EnableControls(bool enable) override;

    // The navigation tool set again when the gray-point pick ends.
    int lastNavigationTool() const { return lastNavigationTool_; }
    // Chooses a navigation tool (the buttons and the menu commands).
    void ChooseTool(int toolMode);

    QComboBox* zoomList() const { return zoomList_; }
    QToolButton* toolButton(int toolMode) const;
    QToolButton* fitButton() const { return fit_; }
    QToolButton* zoom100Button() const { return zoom100_; }
    QToolButton* rotateClockwiseButton() const { return rotateCw_; }
    QToolButton* rotateCounterClockwiseButton() const { return rotateCcw_; }
    CHistogramItem* histogram() const { return histogram_; }
    QCheckBox* channelBox(HistogramChannel channel) const;
    QRadioButton* linearButton() const { return linear_; }
    QRadioButton* evButton() const { return ev_; }
    CCustomSlider* exposureSlider() const { return exposureSlider_; }
    CNumFilterEdit* exposureEdit() const { return exposureEdit_; }
    CSpinButton* exposureSpin() const { return exposureSpin_; }

private:
    void BuildControls();
    void EndGrayPoint();

    QComboBox* zoomList_ = nullptr;
    QToolButton* hand_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* fit_ = nullptr;
    QToolButton* zoom100_ = nullptr;
    QToolButton* rotateCw_ = nullptr;
    QToolButton* rotateCcw_ = nullptr;
    CHistogramItem* histogram_ = nullptr;
    QCheckBox* channels_[4] = {nullptr, nullptr, nullptr, nullptr};
    QButtonGroup* channelGroup_ = nullptr;
    QRadioButton* linear_ = nullptr;
    QRadioButton* ev_ = nullptr;
    QLabel* exposureCaption_ = nullptr;
    QLabel* exposureUnit_ = nullptr;
    CCustomSlider* exposureSlider_ = nullptr;
    CNumFilterEdit* exposureEdit_ = nullptr;
    CSpinButton* exposureSpin_ = nullptr;
    CSliderBinder* exposure_ = nullptr;

    int lastNavigationTool_ = 0;
    int toolMode_ = 0;
    bool filling_ = false;
};

}  // namespace lumidesk
