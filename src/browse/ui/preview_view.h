// The preview: the large central view of the main window. It shows one raw
// file developed with the current parameter set (which it owns, with the
// undo history) at a zoom rate and a rotation, renders the visible part
// through the engine after every change, offers the hand, zoom and
// gray-point tools, reports the pixel under the pointer, draws the
// overexposure warning and shows the pixels through the display's colour
// management.
//
// CQRFPreView holds the behaviour; CBatchPreView is the one the main window
// creates. Panels that mirror the parameter set register with AddListener
// and are notified in registration order.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "browse/overexposure_warning.h"
#include "browse/ui/display_colour.h"
#include "editing/param_change_sink.h"
#include "editing/param_set.h"
#include "editing/ui/panel_dlg.h"
#include "engine/engine_api.h"

class QMenu;
class QScrollBar;

namespace lumidesk {

class CPreviewNavigator;

class CQRFPreView : public QWidget, public IParamChangeSink {
    Q_OBJECT
public:
    // Tool modes; the gray-point pick is a separate bit.
    enum ToolMode : int { kToolHand = 0, kToolZoomIn = 1, kToolZoomOut = 2, kToolGrayPoint = kToolModeGrayPoint };
    // The background outside the display rectangle.
    static constexpr QRgb kBackground = 0xFF858585;   // RGB(133, 133, 133)

    explicit CQRFPreView(QWidget* parent = nullptr);
    ~CQRFPreView() override;

    // --- Listeners (the parameter panel, the view control panel, the Selection panel)
    void AddListener(CPanelDlg* panel);
    void RemoveListener(CPanelDlg* panel);

    // --- Opening
    // Shows a registered file (id 0 clears the preview). rotation is in
    // clockwise degrees. False when the file could not be shown (quick
    // picture failure, reading failure or cancel).
    bool Open(int32_t fileId, const QString& path, int rotation);
    // Registers the path with the engine first (EngOpenFile).
    bool OpenPath(const QString& path, int rotation);

    // --- Parameter set (the change kinds, undo, redo, Initialize)
    bool ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo = true,
                     bool clearRedo = true) override;
    // After changes applied without an undo entry (a slider drag): pushes
    // the current set on the undo stack and empties the redo stack.
    void CommitChange() override;
    bool IsImageShown() const override { return isVisible(); }
    bool InSingleMode() const override { return !isHidden(); }
    bool HasImage() const override { return hasImage(); }
    int32_t ShownFileId() const override { return fileId_; }
    const ENHANCE_PARAM& CurrentSet() const override { return params_->current(); }
    void StartGrayPointTool() override { SetToolMode(kToolGrayPoint); }
    void EndGrayPointTool() override {
        if (toolMode_ & kToolGrayPoint) ClearToolMode(kToolGrayPoint);
    }
    bool GrayPointToolOn() const override { return (toolMode_ & kToolGrayPoint) != 0; }
    // A whole set from outside (Load All, a favourite): shown on every panel,
    // then applied with an undo entry, the redo stack emptied.
    bool ApplyWholeSet(const ENHANCE_PARAM& record) override;
    bool Undo();
    bool Redo();
    // The Initialize command: asks MSG043 (OK / Cancel), then shows the reset
    // record on the panels and initializes. False when the user cancelled.
    bool InitializeCommand();
    // Initialize without the question and the panels' reset display.
    void InitializeParameters();
    const CParamSet& paramSet() const { return *params_; }
    // A copy of the current set.
    ENHANCE_PARAM CurrentParameters() const { return params_->current(); }
    bool CanUndo(const BrowsingState& state) const { return params_->CanUndo(state); }
    bool CanRedo(const BrowsingState& state) const { return params_->CanRedo(state); }

    // --- Zoom, rotation, tools
    // Rate index 0..9 of the table or kZoomFitIndex.
    void SetZoom(int index);
    int zoomIndex() const { return zoomIndex_; }
    int zoomPercent() const { return percent_; }
    void RotateClockwise();
    void RotateCounterClockwise();
    // Clockwise degrees; does nothing when equal to the current rotation.
    void SetRotation(int angle);
    int rotation() const { return rotation_; }
    void SetToolMode(int mode);
    // Clears tool bits (kToolGrayPoint ends the gray-point pick) and ends a
    // pointer capture.
    void ClearToolMode(int bits);
    int toolMode() const { return toolMode_; }
    bool dragging() const { return dragging_; }
    void SetOverexposureWarning(bool on);
    void ToggleOverexposureWarning();
    bool overexposureWarning() const { return warningOn_; }
    // Recomputes the warned pixels (after the preferences changed the level).
    void RefreshWarning();

    // --- State
    bool hasImage() const { return fileId_ != 0 && !path_.isEmpty(); }
    int32_t fileId() const { return fileId_; }
    QString currentPath() const { return path_; }
    // Image size of the current rotation.
    int imageWidth() const { return imageWidth_; }
    int imageHeight() const { return imageHeight_; }
    // Top-left corner of the visible part in image pixels.
    QPoint origin() const { return origin_; }
    // Where the visible part lies in the widget.
    QRect displayRect() const;
    bool hasRenderedImage() const { return !displayImage_.isNull(); }
    bool showingQuickPicture() const { return !quickPicture_.isNull(); }
    // The rendered 8-bit buffer as the engine gave it (blue, green, red,
    // bottom row first, rows padded to 4 bytes); empty without an image.
    const std::vector<uint8_t>& renderedBuffer() const { return rendered_; }
    // Display positions (x, y from the top) of the warned pixels, computed
    // when the warning is first drawn after a render.
    const std::vector<WarnedPixel>& warnedPixels() const { return warned_; }
    // The window title this preview asks for.
    QString TitleText() const;
    // Number of successful renders so far (for the tests of "no render").
    int renderCount() const { return renderCount_; }

    // The zoom context menu (25 % .. 400 %, Fit), the current one checked.
    QMenu* CreateZoomMenu(QWidget* parent);

    // --- Navigation: the mouse wheel scrolls (with Ctrl it zooms around the
    // pointer); above Fit, scroll bars along the right and bottom edges and
    // a navigator in the top right corner show and move the visible part.
    // Moves the visible part by dx, dy zoomed pixels (clamped to the image).
    void ScrollBy(int dx, int dy);
    // One zoom rate in (steps > 0) or out (steps < 0) from the current one,
    // keeping the image point under widgetPoint where it is.
    void ZoomAround(QPoint widgetPoint, int steps);
    QScrollBar* horizontalBar() const { return hBar_; }
    QScrollBar* verticalBar() const { return vBar_; }
    CPreviewNavigator* navigator() const { return navigator_; }

signals:
    // The title the main window should show.
    void titleChanged(const QString& title);
    // The image or its zoom, rotation, tool or warning changed (menus update).
    void viewStateChanged();
    // Space, the right and down arrows ask for the next raw file of the
    // folder (+1); Backspace, the left and up arrows for the previous (-1).
    void stepRequested(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Opening steps.
    // Engine status: 0 shown; 272 out of memory; anything else the embedded
    // picture cannot be read.
    int ShowQuickPicture(int32_t fileId, int rotation);
    void ResetView(int rotation);
    bool ReadFile(int32_t fileId);
    void DropImage();
    void UpdateTitle();

    // Rendering.
    bool Render(ENHANCE_PARAM& record, bool notify);
    bool RenderCurrent(bool notify = true);
    void RenderForChange(ENHANCE_PARAM& current);
    void FetchHistogram();
    void ComputeFit();
    void ClampOrigin();
    void CentreOn(QPoint imagePoint, int newIndex, int newPercent);
    void ComputeWarning();

    // Pointer.
    bool ImagePointAt(QPoint widgetPoint, QPoint* imagePoint) const;
    PixelSample SampleAt(QPoint imagePoint, QPoint widgetPoint) const;
    void ReportHover(QPoint widgetPoint);
    void EndDrag(QPoint widgetPoint);
    void UpdateCursor();

    // Scroll bars and navigator, after every render and resize.
    void UpdateNavigation();
    void OnBarMoved();
    void OnNavigatorCentre(QPointF centre);

    // Notifications.
    void NotifyToolMode();
    void NotifyRendered();
    void NotifyImageChanged();
    void ShowOnPanels(bool reset, const ENHANCE_PARAM& record);
    void StoreInConfiguration();
    ENHANCE_PARAM InitialParameters() const;

    std::unique_ptr<CParamSet> params_;
    std::vector<CPanelDlg*> listeners_;
    CDisplayColour colour_;

    int32_t fileId_ = 0;
    QString path_;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    int rotation_ = 0;
    int lastQuarterTurn_ = 0;       // +90 or -90: the previous quarter-turn direction
    int zoomIndex_ = 10;
    int percent_ = 100;
    QPoint origin_;
    int toolMode_ = kToolHand;
    bool dragging_ = false;
    QPoint pressPoint_;
    QPoint pressOrigin_;
    bool warningOn_ = false;
    bool warningComputed_ = false;
    std::vector<WarnedPixel> warned_;
    std::vector<uint8_t> rendered_;     // the engine's display buffer, copied
    int renderedWidth_ = 0;
    int renderedHeight_ = 0;
    QImage displayImage_;               // colour-managed, top row first
    QImage quickPicture_;
    int renderCount_ = 0;
    bool reading_ = false;          // the file is being read (events pass through)
    bool renderScheduled_ = false;  // a render after a resize is queued
    QScrollBar* hBar_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    CPreviewNavigator* navigator_ = nullptr;
    bool updatingBars_ = false;
    int wheelZoomRemainder_ = 0;    // eighths of a degree not yet turned into zoom steps
    QImage navigatorPicture_;       // the file's preview picture at navigatorRotation_
    int navigatorRotation_ = 0;
    int navigatorShownRotation_ = -1;
};

class CBatchPreView : public CQRFPreView {
    Q_OBJECT
public:
    explicit CBatchPreView(QWidget* parent = nullptr);
};

}  // namespace lumidesk
