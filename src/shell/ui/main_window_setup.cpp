/*
 * Creates the preview, the selection panel and the two docked panels and ties them to the main
 * window and to one another. InstallPanels is the entry point: it registers the panels with the
 * window, makes them listen to the preview and fills the window's hooks with lambdas, then lets
 * InstallSelection wire up the selection panel. After that, commands travel from the window
 * through the hooks to a panel, while mode, selection and view changes arrive as Qt signals. The
 * hooks read live state when called and cache nothing.
 */
#include "shell/ui/main_window_setup.h"

#include <QTabBar>
#include <QTabWidget>

#include "browse/preview_zoom.h"
#include "shared/file_tools.h"
#include "browse/ui/browse_multi_panel.h"
#include "browse/ui/develop_panel.h"
#include "browse/ui/folder_browse_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/panel_area.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/view_ctrl_panel.h"
#include "editing/param_set.h"
#include "editing/ui/effect_panel.h"
#include "editing/ui/favorite_commands.h"
#include "editing/ui/whole_set_commands.h"

namespace lumidesk {

namespace {

// Zoom index behind the 100 % command. A zoom-list command of kCmdZoomFirst + 3 leads to the same
// index, so IsViewChecked treats both alike.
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
    case kCmdLoadAll: CWholeSetCommands::LoadAll(&preview, preview); break;
    case kCmdSaveAll: CWholeSetCommands::SaveAll(&preview, preview); break;
    default:
        // A zoom-list command carries its index as the distance from kCmdZoomFirst: kCmdZoomFirst
        // + 2 gives index 2. Numbers outside the range are ignored.
        if (command >= kCmdZoomFirst && command <= kCmdZoomLast) preview.SetZoom(command - kCmdZoomFirst);
        break;
    }
}

// The images a favourite is registered from: the preview's image in single
// mode, the first three selected thumbnails of the multi-select browser in
// multiple mode (none selected: none).
std::vector<FavoriteSource> FavoriteSources(const CMainWindow& window, const CQRFPreView& preview) {
    std::vector<FavoriteSource> sources;
    if (window.mode() == CMainWindow::Mode::Single) {
        // An image turned 90 degrees clockwise is passed on as 270; for an unturned one, the
        // remainder brings 360 - 0 back to 0.
        if (!preview.hasImage()) return sources;
        // The preview counts clockwise degrees, the thumbnails the item convention.
        sources.push_back({preview.currentPath().toStdString(), (360 - preview.rotation()) % 360});
        return sources;
    }
    const CImageView* grid = window.multiPanel()->grid();
    // Takes cells in grid order, not in the order of selection, and stops at the limit; with a
    // limit of three, selected cells 1, 4, 5 and 8 give 1, 4 and 5.
    for (int i = 0; i < grid->count() && static_cast<int>(sources.size()) < CFavoritePicture::kMaxSources; ++i) {
        const CQRFImageFrame& cell = grid->cell(i);
        if (cell.selected) sources.push_back({cell.FullPath(), cell.rotation()});
    }
    return sources;
}

bool IsViewChecked(const CQRFPreView& preview, int command) {
    // The gray point is a bit in the tool mode; while it is set, none of the three navigation
    // tools shows as checked.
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

// Gives the selection panel callbacks for querying and changing the window, the preview and the
// parameter panels, then gives the window its hooks into the selection panel.
void InstallSelection(CMainWindow& window, CQRFPreView& preview, CEffectPanel& parameters,
                      CViewCtrlPanel& viewControl, CDevelopPanel& develop) {
    // The lambdas outlive this call and copy these pointers, so the window and the panels must
    // exist for as long as a callback can run.
    CMainWindow* w = &window;
    CQRFPreView* p = &preview;
    CEffectPanel* pages = &parameters;
    CViewCtrlPanel* view = &viewControl;
    CDevelopPanel* d = &develop;
    const auto single = [w] { return w->mode() == CMainWindow::Mode::Single; };

    CDevelopPanel::Sources s;
    s.singleMode = single;
    s.panelEnabled = [w, p, single] {
        return single() ? p->hasImage() : w->multiPanel()->grid()->SelectedCount() > 0;
    };
    s.previewVisible = single;
    s.isComplete = [pages] { return pages->IsComplete(); };
    s.grayPointOff = [p] { p->ClearToolMode(CQRFPreView::kToolGrayPoint); };
    s.currentParameters = [p] { return p->CurrentParameters(); };
    s.previewRotation = [p] { return p->rotation(); };
    // Prefers the current cell of the folder browser and falls back to the path of the shown
    // image. With neither it returns false and leaves *file untouched. The rotation is filled in
    // as 0 here; previewRotation delivers the preview's own.
    s.currentFile = [w, p](CDevelopPanel::SourceFile* file) {
        const CImageView* grid = w->folderPanel()->grid();
        const int index = grid->currentIndex();
        if (index >= 0) {
            const CQRFImageFrame& cell = grid->cell(index);
            *file = {cell.folder(), cell.fileName(), 0, cell.fileId, index};
            return true;
        }
        if (!p->hasImage()) return false;
        const std::string path = p->currentPath().toStdString();
        // Splits at the last slash: /data/a.raw gives /data and a.raw, and /a.raw gives / and
        // a.raw. The index is -1 because this file was not taken from a browser cell.
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) return false;
        *file = {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1), 0, p->fileId(), -1};
        return true;
    };
    s.selectedCells = [w] {
        std::vector<CDevelopPanel::SourceFile> files;
        const CImageView* grid = w->multiPanel()->grid();
        for (int i = 0; i < grid->count(); ++i) {
            const CQRFImageFrame& cell = grid->cell(i);
            if (cell.selected) files.push_back({cell.folder(), cell.fileName(), cell.rotation(), cell.fileId, i});
        }
        return files;
    };
    // An index has meaning in just one grid: those from selectedCells belong to the multi-select
    // grid, those from currentFile to the folder grid. The flag picks between them.
    s.markCellFailed = [w](int index, bool multiple) {
        (multiple ? w->multiPanel()->grid() : w->folderPanel()->grid())->MarkCellFailed(index);
    };
    s.clearBrowserSelection = [w, d] {
        w->multiPanel()->grid()->ClearSelection();
        emit w->selectedCountChanged(0);
        d->UpdateEnabledStates();
    };
    // The panels show the values before the preview applies them as one WholeSet change; the
    // rotation comes separately from params and follows as its own step.
    s.restoreParameters = [p, pages, view](const ENHANCE_PARAM& params, int clockwise) {
        pages->ShowParameters(false, params);
        view->ShowParameters(false, params);
        p->ApplyChange(ChangeKind::WholeSet, params, true, true);
        p->SetRotation(clockwise);
    };
    s.restoreImage = [w, p, pages, view](const std::string& path, int clockwise) {
        int32_t id = 0;
        // The preview keeps its image when the engine cannot open the file, gives id 0 or gives
        // the id already shown.
        if (EngOpenFile(path.c_str(), &id) != ENG_OK || id == 0) return;
        if (p->fileId() == id) return;
        // A negative clockwise keeps the preview's rotation: with -1 and a preview at 90, the new
        // image opens at 90, while 0 opens it unturned.
        p->Open(id, QString::fromStdString(path), clockwise < 0 ? p->rotation() : clockwise);
        pages->EnableControls(p->hasImage());
        view->EnableControls(p->hasImage());
        w->folderPanel()->grid()->ClearSelection();
        w->UpdateCommandAvailability();
    };
    s.clearPreview = [w, p, pages, view] {
        p->Open(0, QString(), 0);
        pages->EnableControls(false);
        view->EnableControls(false);
        w->UpdateCommandAvailability();
    };
    develop.SetSources(std::move(s));

    SelectionHooks& hooks = window.selectionHooks();
    hooks.count = [d] { return d->count(); };
    hooks.selectedCount = [d] { return d->selectedCount(); };
    hooks.running = [d] { return d->running(); };
    hooks.command = [d](int command) {
        switch (command) {
        case kCmdRemoveFromSelection: d->RemoveSelected(); break;
        case kCmdRemoveAllFromSelection: d->RemoveAll(); break;
        // 1 restores the image, 2 the parameters and 3 both, the same numbers the preferences use
        // for the restore choice.
        case kCmdRestoreImage: d->Restore(1); break;
        case kCmdRestoreParameters: d->Restore(2); break;
        case kCmdRestoreBoth: d->Restore(3); break;
        default: break;
        }
    };
    window.SetRunActiveHook([d] { return d->running(); });

    // Changes in the window or the preview refresh the panel's enabled states; the last of the
    // four connections runs the other way and lets the panel's state refresh the window's
    // commands. With d as context object, the first three end when the panel is destroyed.
    QObject::connect(w, &CMainWindow::selectedCountChanged, d, [d](int) { d->UpdateEnabledStates(); });
    QObject::connect(w, &CMainWindow::modeChanged, d, [d](bool) { d->UpdateEnabledStates(); });
    QObject::connect(p, &CQRFPreView::viewStateChanged, d, [d] { d->UpdateEnabledStates(); });
    QObject::connect(d, &CDevelopPanel::stateChanged, w, &CMainWindow::UpdateCommandAvailability);
}

}  // namespace

void InstallPanels(CMainWindow& window) {
    CPanelArea* area = window.panelArea();
    auto* preview = new CBatchPreView(area);
    window.SetPreview(preview);

    auto* develop = new CDevelopPanel(area);
    window.SetSelectionPanel(develop);

    auto* parameters = new CEffectPanel();
    parameters->CreateDocked(area, DockSide::Bottom);
    window.SetParameterPanel(parameters);
    // The width is asked for through a callback, so it follows the tab bar's current size hint: a
    // hint of 300 gives 308, and without tabs the result is 0.
    area->SetParameterTabRowWidth([parameters] {
        return parameters->tabs() ? parameters->tabs()->tabBar()->sizeHint().width() + 8 : 0;
    });

    auto* viewControl = new CViewCtrlPanel();
    viewControl->CreateDocked(area, DockSide::Bottom);
    window.SetViewControlPanel(viewControl);

    // Two directions are set up here: the preview reports to three listeners, and changes made in
    // the parameter pages go back to it through the change sink.
    preview->AddListener(parameters);
    preview->AddListener(viewControl);
    preview->AddListener(develop);
    parameters->SetPreview(preview);
    parameters->SetChangeSink(preview);
    viewControl->SetPreview(preview);
    develop->SetPreview(preview);
    parameters->EnableControls(false);
    viewControl->EnableControls(false);

    PreviewHooks& hooks = window.previewHooks();
    hooks.hasImage = [preview] { return preview->hasImage(); };
    hooks.shownFileId = [preview] { return static_cast<int>(preview->fileId()); };
    hooks.open = [preview](int fileId, const QString& path, int rotation) {
        preview->Open(fileId, path, rotation);
        // Reports whether an image is there after Open, so an open that leaves the preview empty
        // reads as false.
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
    hooks.favorites = [w, preview](int command) {
        if (command == kCmdRegisterFavorite) {
            CFavoriteCommands::Register(w, FavoriteSources(*w, *preview), preview->CurrentParameters());
        } else if (command == kCmdApplyFavorite) {
            CFavoriteCommands::Apply(w, *preview);
        }
    };
    InstallSelection(window, *preview, *parameters, *viewControl, *develop);
    window.UpdateMinimumSize();

    QObject::connect(preview, &CQRFPreView::titleChanged, w, &QWidget::setWindowTitle);
    QObject::connect(preview, &CQRFPreView::viewStateChanged, w, &CMainWindow::UpdateCommandAvailability);
    QObject::connect(w, &CMainWindow::modeChanged, parameters, [preview, parameters, viewControl](bool multiple) {
        // The pages edit the browser's selection in multiple mode; back in
        // single mode they follow the preview.
        parameters->EnableControls(multiple || preview->hasImage());
        // The view control needs single mode as well as an image, so multiple mode switches it off
        // even while the preview still holds one.
        viewControl->EnableControls(!multiple && preview->hasImage());
    });
}

}  // namespace lumidesk
