#include "shell/ui/main_window_setup.h"

#include <QTabBar>
#include <QTabWidget>

#include "browse/preview_zoom.h"
#include "browse/ui/browse_multi_panel.h"
#include "browse/ui/folder_browse_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/panel_area.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/view_ctrl_panel.h"
#include "editing/param_set.h"
#include "editing/ui/effect_panel.h"

namespace lumidesk {

namespace {

constexpr int kZoom100Index = 3;

BrowsingState StateOf(const CMainWindow& window, const CQRFPreView& preview) {
    BrowsingState state;
    state.singleMode = window.mode() == CMainWindow::Mode::Single;
    state.imageShown = preview.hasImage();
    state.folderFileCount = window.folderPanel()->grid()->count();
    state.selectedThumbnails = window.multiPanel()->grid()->SelectedCount();
    return state;
}

void RunViewCommand(CQRFPreView& preview, CViewCtrlPanel& viewControl, int command) {
    switch (command) {
    case kCmdRotateCw: preview.RotateClockwise(); break;
    case kCmdRotateCcw: preview.RotateCounterClockwise(); break;
    case kCmdZoomFit: preview.SetZoom(kZoomFitIndex); break;
    case kCmdZoom100: preview.SetZoom(kZoom100Index); break;
    // Through the panel, which remembers the navigation tool for the end
    // of a gray-point pick.
    case kCmdHandTool: viewControl.ChooseTool(CQRFPreView::kToolHand); break;
    case kCmdZoomInTool: viewControl.ChooseTool(CQRFPreView::kToolZoomIn); break;
    case kCmdZoomOutTool: viewControl.ChooseTool(CQRFPreView::kToolZoomOut); break;
    case kCmdOverexposure: preview.ToggleOverexposureWarning(); break;
    case kCmdUndo: preview.Undo(); break;
    case kCmdRedo: preview.Redo(); break;
    case kCmdInitialize: preview.InitializeCommand(); break;
    default:
        if (command >= kCmdZoomFirst && command <= kCmdZoomLast) preview.SetZoom(command - kCmdZoomFirst);
        break;
    }
}

bool IsViewChecked(const CQRFPreView& preview, int command) {
    const bool grayPoint = (preview.toolMode() & CQRFPreView::kToolGrayPoint) != 0;
    switch (command) {
    case kCmdZoomFit: return preview.zoomIndex() == kZoomFitIndex;
    case kCmdZoom100: return preview.zoomIndex() == kZoom100Index;
    case kCmdHandTool: return !grayPoint && preview.toolMode() == CQRFPreView::kToolHand;
    case kCmdZoomInTool: return !grayPoint && preview.toolMode() == CQRFPreView::kToolZoomIn;
    case kCmdZoomOutTool: return !grayPoint && preview.toolMode() == CQRFPreView::kToolZoomOut;
    case kCmdOverexposure: return preview.overexposureWarning();
    default:
        if (command >= kCmdZoomFirst && command <= kCmdZoomLast) {
            return preview.zoomIndex() == command - kCmdZoomFirst;
        }
        return false;
    }
}

}  // namespace

void InstallPanels(CMainWindow& window) {
    CPanelArea* area = window.panelArea();
    auto* preview = new CBatchPreView(area);
    window.SetPreview(preview);

    auto* parameters = new CEffectPanel();
    parameters->CreateDocked(area, DockSide::Bottom);
    window.SetParameterPanel(parameters);
    area->SetParameterTabRowWidth([parameters] {
        return parameters->tabs() ? parameters->tabs()->tabBar()->sizeHint().width() + 8 : 0;
    });

    auto* viewControl = new CViewCtrlPanel();
    viewControl->CreateDocked(area, DockSide::Bottom);
    window.SetViewControlPanel(viewControl);

    preview->AddListener(parameters);
    preview->AddListener(viewControl);
    parameters->SetPreview(preview);
    viewControl->SetPreview(preview);
    parameters->EnableControls(false);
    viewControl->EnableControls(false);

    PreviewHooks& hooks = window.previewHooks();
    hooks.hasImage = [preview] { return preview->hasImage(); };
    hooks.shownFileId = [preview] { return static_cast<int>(preview->fileId()); };
    hooks.open = [preview](int fileId, const QString& path, int rotation) {
        preview->Open(fileId, path, rotation);
        return preview->hasImage();
    };
    QObject::connect(preview, &CQRFPreView::stepRequested, &window, &CMainWindow::OpenNeighbour);
    hooks.grayPointOff = [preview] { preview->ClearToolMode(CQRFPreView::kToolGrayPoint); };
    hooks.isComplete = [parameters] { return parameters->IsComplete(); };
    hooks.command = [preview, viewControl](int command) { RunViewCommand(*preview, *viewControl, command); };
    hooks.isChecked = [preview](int command) { return IsViewChecked(*preview, command); };
    CMainWindow* w = &window;
    hooks.canUndo = [w, preview] { return preview->CanUndo(StateOf(*w, *preview)); };
    hooks.canRedo = [w, preview] { return preview->CanRedo(StateOf(*w, *preview)); };
    hooks.canInitialize = [w, preview] { return CParamSet::CanInitialize(StateOf(*w, *preview)); };
    hooks.recomputeWarning = [preview] { preview->RefreshWarning(); };
    window.UpdateMinimumSize();

    QObject::connect(preview, &CQRFPreView::titleChanged, w, &QWidget::setWindowTitle);
    QObject::connect(preview, &CQRFPreView::viewStateChanged, w, &CMainWindow::UpdateCommandAvailability);
    QObject::connect(w, &CMainWindow::modeChanged, parameters, [preview, parameters, viewControl](bool multiple) {
        // The pages edit the browser's selection in multiple mode; back in
        // single mode they follow the preview.
        parameters->EnableControls(multiple || preview->hasImage());
        viewControl->EnableControls(!multiple && preview->hasImage());
    });
}

}  // namespace lumidesk
