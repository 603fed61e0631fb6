// The interface every panel of the main window answers (the parameter panel,
// the view control panel, the Selection panel, the folder panel and the
// multi-select browser). The preview notifies its listener panels through
// the first eight operations, in this order of declaration; the rest are the
// main window's.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

#include "engine/engine_api.h"
#include "shared/ui/dpi_dialog.h"

namespace lumidesk {

class CQRFPreView;

// What the preview reports about one point of the image.
struct PixelSample {
    int32_t x = 0;                  // image pixel of the current rotation
    int32_t y = 0;
    uint16_t average[3] = {0, 0, 0};    // red, green, blue: 16-bit average around the point
    uint16_t displayed[3] = {0, 0, 0};  // red, green, blue of the displayed pixel
    int32_t displayedBits = 8;          // bits per sample of `displayed`
};

// Flags of OnDeveloped.
enum DevelopedFlag : int {
    kDevelopedRendered = 1,     // after each successful render, with the record as the engine left it
    kDevelopedOpened = 2,       // after a new image was read, with its camera picture settings
};

// The side of the main window a panel docks against.
enum class DockSide { Left, Right, Top, Bottom };

class CPanelDlg : public CDpiDialog {
    Q_OBJECT
public:
    explicit CPanelDlg(QWidget* parent = nullptr);

    // 1. After a render (flag 1) or after a new image was read (flag 2).
    virtual void OnDeveloped(int flags, const ENHANCE_PARAM& record);
    // 2. Put the record's values into the controls without applying them;
    //    with reset the panel shows its own defaults (Initialize).
    virtual void ShowParameters(bool reset, const ENHANCE_PARAM& record);
    // 3. The preview shows another image (fileId 0: none).
    virtual void OnImageChanged(int32_t fileId, const QString& path);
    // 4. After a render: the histogram of the developed image (null when not valid).
    virtual void OnHistogramChanged(bool valid, const HISTOGRAM_INFO* histogram);
    // 5. A click with the gray-point tool.
    virtual void OnPixelPicked(bool inside, const PixelSample& sample);
    // 6. The pointer moved over the image (inside false: it left the view).
    virtual void OnPixelHover(bool inside, const PixelSample& sample);
    // 7. The preview's tool mode changed (CQRFPreView::ToolMode values).
    virtual void OnToolModeChanged(int toolMode);
    // 8. After a render: zoom rate index 0..10 and percent.
    virtual void OnZoomChanged(int rateIndex, int percent);
    // 9. The preview this panel calls.
    virtual void SetPreview(CQRFPreView* preview);
    // 10. Layout: place in a rectangle, the minimum size, dock on one side.
    virtual void PlaceIn(const QRect& rect);
    virtual QSize MinimumPanelSize() const;
    virtual bool CreateDocked(QWidget* parent, DockSide side);
    // 11. Enable the controls when an image is present.
    virtual void EnableControls(bool enable);

    CQRFPreView* preview() const { return preview_; }
    DockSide dockSide() const { return side_; }

private:
    CQRFPreView* preview_ = nullptr;
    DockSide side_ = DockSide::Bottom;
};

}  // namespace lumidesk
