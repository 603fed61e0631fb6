/*
 * Builds the application's main window and routes its commands. Menu items, shortcuts and panel
 * buttons lead mostly to RunCommand, which asks IsAvailable again before it acts and then calls a
 * hook, opens a dialog or changes the folder. Listing a folder ends in folderChanged, which
 * refills the multi-select browser from the folder panel's grid; activating a cell opens its file
 * in the engine and hands the id to the preview. mode_ decides which grid and which commands
 * count. Panels should be plugged in before PlaceFromConfiguration, because the minimum size
 * depends on them, and closeEvent stores the placement that the next start reads.
 */
#include "browse/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <functional>

#include "batch/folder_listing.h"
#include "browse/ui/browse_multi_panel.h"
#include "browse/ui/folder_browse_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/panel_area.h"
#include "editing/favourites_file.h"
#include "engine/engine_api.h"
#include "shell/app_context.h"
#include "shell/machine_settings.h"
#include "shell/ui/about_dlg.h"
#include "shared/ui/message_box.h"
#include "shell/ui/env_setting_dlg.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

constexpr int kMsgProcessingNotComplete = 15;   // MSG015
constexpr int kMsgGrayPointMissing = 20;        // MSG020
constexpr int kMsgFileNotFound = 36;            // MSG036

// Groups the commands that act on the shown image. IsAvailable and RunCommand both rely on this
// list: a view command missing from it would fall through to their default cases, staying disabled
// and doing nothing.
bool IsViewCommand(int command) {
    switch (command) {
    case kCmdRotateCw:
    case kCmdRotateCcw:
    case kCmdZoomFit:
    case kCmdZoom100:
    case kCmdHandTool:
    case kCmdZoomInTool:
    case kCmdZoomOutTool:
    case kCmdOverexposure:
        return true;
    default:
        // The zoom submenu uses consecutive ids, which BuildMenus forms as kCmdZoomFirst + i, so a
        // range test covers them.
        return command >= kCmdZoomFirst && command <= kCmdZoomLast;
    }
}

// Builds a fresh settings object from the current path at each call, so no reader or writer here
// holds on to one.
CMachineSettings MachineSettings() {
    return CMachineSettings(TheAppContext().MachineSettingsPath());
}

// A placeholder for a slot whose panel is not plugged in.
QWidget* EmptyPanel(QWidget* parent, QSize hint) {
    auto* w = new QWidget(parent);
    w->setMinimumSize(hint);
    return w;
}

}  // namespace

CMainWindow::CMainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    // The running instance is found by this property (and by the local
    // socket of the start-up code).
    setProperty(kTitle, 1);
    // The panels are created as children of the area, so it has to exist before them.
    area_ = new CPanelArea(this);
    setCentralWidget(area_);

    // Creation order: preview, Selection panel, parameter panel, folder
    // panel, view control panel, multi-select browser.
    area_->SetPreview(EmptyPanel(area_, QSize(0, 0)));
    area_->SetSelectionPanel(EmptyPanel(area_, QSize(0, 0)));
    area_->SetParameterPanel(EmptyPanel(area_, QSize(0, 0)));
    folderPanel_ = new CFolderBrowsePanel(area_);
    area_->SetFolderPanel(folderPanel_);
    area_->SetViewControlPanel(EmptyPanel(area_, QSize(0, 0)));
    multiPanel_ = new CBrowseMultiPanel(area_);
    multiPanel_->SetConfiguration(TheAppContext().configuration);
    area_->SetMultiPanel(multiPanel_);
    // Matches the initial value of mode_, which is Single; the two have to agree from the start.
    area_->SetMultipleMode(false);

    ReadFavoriteCount();
    BuildMenus();

    connect(folderPanel_, &CFolderBrowsePanel::selectFolderClicked, this, [this] { RunCommand(kCmdOpenFolder); });
    connect(folderPanel_, &CFolderBrowsePanel::selectMultipleClicked, this, [this] { EnterMultipleMode(); });
    connect(folderPanel_, &CFolderBrowsePanel::fileActivated, this, &CMainWindow::OnFolderItemActivated);
    connect(multiPanel_, &CBrowseMultiPanel::backClicked, this, [this] { EnterSingleMode(); });
    connect(multiPanel_, &CBrowseMultiPanel::selectedCountChanged, this, &CMainWindow::selectedCountChanged);
    // This is a direct connection within one thread, so the browser is already refilled when an
    // emit of folderChanged returns.
    connect(this, &CMainWindow::folderChanged, this, &CMainWindow::RefillBrowser);
    for (CImageView* grid : {folderPanel_->grid(), multiPanel_->grid()}) {
        connect(grid, &CImageView::focusChanged, this, [this, grid](bool in) {
            if (in) lastGrid_ = grid;
        });
    }
    AddDesktopShortcuts();
    // Installed on the application rather than on the window, because key events go to the focused
    // child widget and the window's own handlers would see them too late.
    qApp->installEventFilter(this);
    // Comes after BuildMenus because the height of the menu bar is part of the minimum size.
    UpdateMinimumSize();
    UpdateCommandAvailability();
}

CMainWindow::~CMainWindow() {
    // The destructor body runs before the members are destroyed, so eventFilter cannot be entered
    // while actions_ and menus_ are being torn down.
    qApp->removeEventFilter(this);
}

// Walks the menu table in order. A popup row starts a new menu and the rows after it are added to
// that menu, so the table must begin with a popup row. Each item is recorded in actions_ under its
// command id, which is how availability and check marks reach it later.
void CMainWindow::BuildMenus() {
    QMenu* current = nullptr;
    for (const MenuRow& row : MainMenuTable()) {
        const QString text = CaptionText(row.textKey);
        if (row.popup) {
            current = menuBar()->addMenu(text);
            menus_.push_back(current);
            connect(current, &QMenu::aboutToShow, this, &CMainWindow::UpdateCommandAvailability);
            continue;
        }
        if (row.zoomSubmenu) {
            zoomMenu_ = current->addMenu(text);
            connect(zoomMenu_, &QMenu::aboutToShow, this, &CMainWindow::UpdateCommandAvailability);
            for (int i = 0; i < 10; ++i) {
                // The number is padded to two digits: i = 0 gives CAP_MAIN_ZOOM_01 and i = 9 gives
                // CAP_MAIN_ZOOM_10.
                const QString key = QStringLiteral("CAP_MAIN_ZOOM_%1").arg(i + 1, 2, 10, QLatin1Char('0'));
                QAction* a = zoomMenu_->addAction(CaptionText(key.toLatin1().constData()));
                const int command = kCmdZoomFirst + i;
                a->setCheckable(true);
                actions_[command] = a;
                connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
            }
        } else {
            QString label = text;
            // Qt menus show the text after a tab in the shortcut column. This is display text; the
            // key itself is set by setShortcut below.
            if (row.shortcutText[0] != '\0') label += QLatin1Char('\t') + QString::fromLatin1(row.shortcutText);
            QAction* a = current->addAction(label);
            a->setShortcut(row.shortcut);
            // Ctrl++ and Ctrl+- work from the main keyboard too ("+" with or
            // without Shift, as keyboards put it on the "=" key).
            if (row.command == kCmdZoomInTool) {
                // setShortcuts replaces the whole list, so the table's own shortcut has to be
                // repeated as its first entry.
                a->setShortcuts({row.shortcut, QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
            } else if (row.command == kCmdZoomOutTool) {
                a->setShortcuts({row.shortcut, QKeySequence(Qt::CTRL | Qt::Key_Minus)});
            }
            a->setShortcutContext(Qt::WindowShortcut);
            // Copied to a local so that the lambda captures the number and not the loop's row.
            const int command = row.command;
            actions_[command] = a;
            connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
            // Menus of a hidden menu bar still serve their accelerators.
            addAction(a);
        }
        if (row.separatorAfter) current->addSeparator();
    }
    // Each of these commands must have a row in the menu table: operator[] would insert a null
    // pointer for a missing one, and the call would then dereference it.
    for (int command : {kCmdZoomFit, kCmdZoom100, kCmdHandTool, kCmdZoomInTool, kCmdZoomOutTool, kCmdOverexposure}) {
        actions_[command]->setCheckable(true);
    }
}

QAction* CMainWindow::action(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// Menus are numbered in table order from 0; an index outside the range gives null.
QMenu* CMainWindow::menu(int index) const {
    return index >= 0 && index < static_cast<int>(menus_.size()) ? menus_[index] : nullptr;
}

// An empty hook counts as no image, so commands that need an image stay disabled until a preview
// is connected.
bool CMainWindow::HasImage() const { return hooks_.hasImage && hooks_.hasImage(); }

// Finds the grid that Select All and Deselect All act on. The focus widget may be null, of another
// type or in another window such as a dialog; each of these gives null, as do a single-select grid
// and an empty one.
CImageView* CMainWindow::FocusedMultiSelectGrid() const {
    auto* grid = qobject_cast<CImageView*>(QApplication::focusWidget());
    if (!grid || grid->window() != this) return nullptr;
    if (grid->selectMode() != CImageView::SelectMode::Multiple || grid->count() == 0) return nullptr;
    return grid;
}

// The single rule for whether a command may run, used for the menu state and again by RunCommand.
// Hooks are tested before they are called, since calling an empty std::function throws. A command
// that is not handled here counts as unavailable.
bool CMainWindow::IsAvailable(int command) const {
    switch (command) {
    case kCmdOpenFolder:
    case kCmdPreferences:
    case kCmdExit:
    case kCmdHelp:
    case kCmdAbout:
        return true;
    case kCmdRemoveFromSelection:
        return selection_.selectedCount && selection_.selectedCount() > 0;
    case kCmdRemoveAllFromSelection:
        // Remove All is refused while a run is active; an empty running hook counts as no run.
        return selection_.count && selection_.count() > 0 && !(selection_.running && selection_.running());
    case kCmdRestoreImage:
    case kCmdRestoreParameters:
    case kCmdRestoreBoth:
        // Restoring needs exactly one selected entry, as two would leave it open which one to
        // restore from.
        return mode_ == Mode::Single && selection_.selectedCount && selection_.selectedCount() == 1;
    case kCmdSelectAll:
    case kCmdDeselectAll:
        return FocusedMultiSelectGrid() != nullptr;
    case kCmdUndo:
        return hooks_.canUndo && hooks_.canUndo();
    case kCmdRedo:
        return hooks_.canRedo && hooks_.canRedo();
    case kCmdInitialize:
        return hooks_.canInitialize && hooks_.canInitialize();
    case kCmdLoadAll:
    case kCmdSaveAll:
        if (!hooks_.command) return false;
        // Single mode works on the shown image, multiple mode on the files of the folder, so there
        // the folder grid must not be empty.
        return mode_ == Mode::Single ? HasImage() : folderPanel_->grid()->count() > 0;
    case kCmdRegisterFavorite:
        if (!hooks_.favorites) return false;
        return mode_ == Mode::Single ? HasImage() : folderPanel_->grid()->count() > 0;
    case kCmdApplyFavorite:
        if (!hooks_.favorites || favoriteCount_ <= 0) return false;
        // In multiple mode a favourite is applied to the selected cells, so a filled browser with
        // nothing selected is not enough. Registering above asks just for a non-empty folder.
        return mode_ == Mode::Single ? HasImage() : multiPanel_->grid()->SelectedCount() > 0;
    default:
        break;
    }
    if (IsViewCommand(command)) return mode_ == Mode::Single && HasImage() && hooks_.command != nullptr;
    return false;
}

bool CMainWindow::IsChecked(int command) const {
    // A disabled item is shown unchecked, whatever the hook would say.
    return IsAvailable(command) && hooks_.isChecked && hooks_.isChecked(command);
}

void CMainWindow::UpdateCommandAvailability() {
    for (auto& [command, a] : actions_) {
        a->setEnabled(IsAvailable(command));
        // Qt toggles a checkable item by itself when it is clicked, so the mark is set again here
        // from the real state. setChecked emits toggled but not triggered, so this does not lead
        // back into RunCommand.
        if (a->isCheckable()) a->setChecked(IsChecked(command));
    }
    // The View menu as a whole is unavailable in multiple mode.
    if (menus_.size() > 2) menus_[2]->menuAction()->setEnabled(mode_ == Mode::Single);
    if (zoomMenu_) zoomMenu_->menuAction()->setEnabled(mode_ == Mode::Single && HasImage());
}

// Entry point for menu items, shortcuts and the folder button. The state may have changed since
// the menu was last updated, so availability is worked out again first, and once more after the
// command because it may have changed what is possible.
void CMainWindow::RunCommand(int command) {
    UpdateCommandAvailability();
    if (!IsAvailable(command)) return;
    if (IsViewCommand(command) || command == kCmdUndo || command == kCmdRedo || command == kCmdInitialize ||
        command == kCmdLoadAll || command == kCmdSaveAll) {
        // View commands leave the gray-point tool first; undo, redo, Initialize, Load All and Save
        // All pass through without touching it.
        if (hooks_.grayPointOff && IsViewCommand(command)) hooks_.grayPointOff();
        hooks_.command(command);
        UpdateCommandAvailability();
        return;
    }
    switch (command) {
    case kCmdOpenFolder: {
        if (hooks_.grayPointOff) hooks_.grayPointOff();
        QString start = QString::fromStdString(MachineSettings().ReadFolder(CMachineSettings::kInFolderName));
        // With no remembered folder the chooser starts in the user's documents folder.
        if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString chosen = CFolderBrowsePanel::ChooseFolder(this, start);
        if (chosen.isEmpty()) return;
        // The order matters: the preview lets go of its image first, then the engine closes its
        // files, and then the new list replaces the cells that held the old file ids.
        if (hooks_.open) hooks_.open(0, QString(), 0);
        SetTitlePath(QString());
        EngCloseAllFiles();
        folderPanel_->ListFolder(chosen);
        const std::string folder = folderPanel_->folder().toStdString();
        // The length is counted in UTF-8 bytes. A longer path is still listed but not remembered,
        // so the earlier stored folder stays in place.
        if (folder.size() <= kMaxRememberedFolder) MachineSettings().WriteFolder(CMachineSettings::kInFolderName, folder);
        emit folderChanged();
        break;
    }
    case kCmdExit:
        close();
        break;
    case kCmdSelectAll:
    case kCmdDeselectAll:
        if (CImageView* grid = FocusedMultiSelectGrid()) {
            grid->SetAllSelected(command == kCmdSelectAll);
            // The signal carries the multi-select browser's count, so a change in a different grid
            // must not be reported through it.
            if (grid == multiPanel_->grid()) emit selectedCountChanged(grid->SelectedCount());
        }
        break;
    case kCmdPreferences:
        ShowPreferences();
        break;
    case kCmdRegisterFavorite:
    case kCmdApplyFavorite:
        if (hooks_.grayPointOff) hooks_.grayPointOff();
        // IsAvailable has already required this hook for both commands, so it is not tested again.
        hooks_.favorites(command);
        // The dialog may have changed the favourites file, and Apply is available only while the
        // count is above 0.
        ReadFavoriteCount();
        break;
    case kCmdRemoveFromSelection:
    case kCmdRemoveAllFromSelection:
    case kCmdRestoreImage:
    case kCmdRestoreParameters:
    case kCmdRestoreBoth:
        if (selection_.command) selection_.command(command);
        break;
    case kCmdHelp:
        OpenHelp();
        break;
    case kCmdAbout:
        ShowAbout();
        break;
    default:
        break;
    }
    UpdateCommandAvailability();
}

void CMainWindow::AddDesktopShortcuts() {
    // These actions are not entered in actions_, so they are never disabled; for exit and help the
    // check is left to RunCommand.
    const auto add = [this](QKeySequence key, std::function<void()> run) {
        auto* a = new QAction(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(run));
        addAction(a);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { RunCommand(kCmdExit); });
    add(QKeySequence(Qt::Key_F1), [this] { RunCommand(kCmdHelp); });
    add(QKeySequence(Qt::Key_F11), [this] { ToggleFullScreen(); });
}

void CMainWindow::ReadFavoriteCount() {
    favoriteCount_ = CFavoritesFile::ReadCount(TheAppContext().UserPath(CFavoritesFile::kFileName));
}

void CMainWindow::ToggleFullScreen() {
    if (isFullScreen()) showNormal();
    else showFullScreen();
}

// Steps from the file shown in the preview, or from the grid's current cell when the shown file is
// not in the list. With neither, it starts at the first cell for a positive delta and at the last
// for a negative one. In a grid of 5 cells with index 4, delta +1 gives 5 and nothing happens. An
// empty grid also ends at the range check, with next at 0 or -1.
void CMainWindow::OpenNeighbour(int delta) {
    if (mode_ != Mode::Single || delta == 0) return;
    CImageView* grid = folderPanel_->grid();
    const int shown = hooks_.shownFileId ? hooks_.shownFileId() : 0;
    int index = -1;
    for (int i = 0; shown != 0 && i < grid->count(); ++i) {
        if (grid->cell(i).fileId == shown) {
            index = i;
            break;
        }
    }
    if (index < 0) index = grid->currentIndex();
    const int next = index < 0 ? (delta > 0 ? 0 : grid->count() - 1) : index + delta;
    if (next < 0 || next >= grid->count() || next == index) return;
    grid->SelectOnly(next);
    OnFolderItemActivated(next);
}

void CMainWindow::OpenHelp() {
    const QString manual = QString::fromStdString(TheAppContext().ManualPath());
    QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void CMainWindow::ShowPreferences() {
    if (hooks_.grayPointOff) hooks_.grayPointOff();
    CAppConfiguration* configuration = TheAppContext().configuration;
    if (!configuration) return;
    // The dialog gets a pointer to the live preferences, not to a copy.
    CEnvSettingDlg dialog(&configuration->preferences, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The warning level takes effect at once.
    if (hooks_.recomputeWarning) hooks_.recomputeWarning();
}

void CMainWindow::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

// Accepts a folder or a file, with or without quotes around it. With /home/pics as the current
// folder, ../raw/a.raw becomes /home/raw/a.raw: /home/raw is listed and a.raw is looked up in it.
// A file that is not in the list leaves the folder listed and opens nothing.
void CMainWindow::OpenCommandLineArgument(const QString& argument) {
    QString path = argument;
    if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"'))) path.chop(1);
    if (path.isEmpty()) return;
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    if (!QFileInfo(folder).isDir()) return;
    const QString file = info.isDir() ? QString() : info.fileName();
    // The file is to appear in the preview, which belongs to single mode, so the switch comes
    // before the listing.
    if (mode_ == Mode::Multiple) EnterSingleMode();
    folderPanel_->ListFolder(folder);
    const std::string stored = folderPanel_->folder().toStdString();
    if (stored.size() <= kMaxRememberedFolder) MachineSettings().WriteFolder(CMachineSettings::kInFolderName, stored);
    // The browser is refilled during this emit, before the file itself is looked up and opened.
    emit folderChanged();
    if (file.isEmpty()) return;
    CImageView* grid = folderPanel_->grid();
    for (int i = 0; i < grid->count(); ++i) {
        if (QString::fromStdString(grid->cell(i).fileName()) != file) continue;
        grid->SelectOnly(i);
        OnFolderItemActivated(i);
        break;
    }
}

void CMainWindow::RefillBrowser() {
    const CAppConfiguration* config = TheAppContext().configuration;
    // Without a configuration the cells are large; only a stored thumbnailSize of 0 selects the
    // small ones.
    const CellSize size = config && config->thumbnailSize == 0 ? CellSize::Small : CellSize::Large;
    multiPanel_->Fill(*folderPanel_->grid(), size);
    // Listeners are told that nothing is selected, so a count from the previous folder does not
    // linger.
    emit selectedCountChanged(0);
}

// Shows the file of a folder cell in the preview. The engine opens a file at its first activation
// and the id is kept in the cell, so later activations reuse it.
void CMainWindow::OnFolderItemActivated(int index) {
    CImageView* grid = folderPanel_->grid();
    if (index < 0 || index >= grid->count()) return;
    CQRFImageFrame& cell = grid->cell(index);
    const std::string path = cell.FullPath();
    // The file may have been removed since the folder was listed. The preview and the title are
    // then cleared, so no other image stays on screen beside the message.
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        CMessageBox::Information(this, MessageText(kMsgFileNotFound));
        grid->ClearSelection();
        if (hooks_.open) hooks_.open(0, QString(), 0);
        SetTitlePath(QString());
        return;
    }
    if (cell.fileId == 0) {
        int32_t id = 0;
        if (EngOpenFile(path.c_str(), &id) != ENG_OK || id == 0) return;
        // cell is a reference into the grid, so the id stays there for later activations and for
        // OpenNeighbour, which finds the shown file by it.
        cell.fileId = id;
    }
    if (!hooks_.open) return;
    const int shown = hooks_.shownFileId ? hooks_.shownFileId() : 0;
    // Activating the file already on show does not open it again.
    if (shown != cell.fileId) {
        const bool hasImage = hooks_.open(cell.fileId, QString::fromStdString(path), 0);
        // If the preview ends up without an image, no cell should look selected.
        if (!hasImage) grid->ClearSelection();
    }
    UpdateCommandAvailability();
}

// Returns false and changes nothing when the window is already in multiple mode, the folder grid
// is empty or the parameter set is incomplete; only the last case shows a message. An empty
// isComplete hook does not block the switch.
bool CMainWindow::EnterMultipleMode() {
    if (mode_ == Mode::Multiple || folderPanel_->grid()->count() == 0) return false;
    if (hooks_.isComplete && !hooks_.isComplete()) {
        CMessageBox::Information(this, MessageText(kMsgGrayPointMissing));
        return false;
    }
    if (hooks_.grayPointOff) hooks_.grayPointOff();
    mode_ = Mode::Multiple;
    area_->SetMultipleMode(true);
    // Select All works on the focused grid, so the browser takes the focus before availability is
    // evaluated.
    multiPanel_->grid()->setFocus();
    UpdateCommandAvailability();
    // The signals come last, so that listeners find the mode, the panels and the commands already
    // switched.
    emit modeChanged(true);
    emit selectedCountChanged(multiPanel_->grid()->SelectedCount());
    return true;
}

void CMainWindow::EnterSingleMode() {
    if (mode_ == Mode::Single) return;
    mode_ = Mode::Single;
    area_->SetMultipleMode(false);
    UpdateCommandAvailability();
    emit modeChanged(false);
}

QString CMainWindow::TitleFor(const QString& path) {
    const QString title = QString::fromLatin1(kTitle);
    if (path.isEmpty()) return title;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // For /raw/a.raw the last slash is at 4 and mid(5) gives a.raw. Without a slash the index is
    // -1 and the whole path is used.
    return title + QStringLiteral(" - ") + path.mid(slash + 1);
}

void CMainWindow::SetTitlePath(const QString& path) {
    titlePath_ = path;
    setWindowTitle(TitleFor(path));
}

// As in the other three setters, the window's minimum is recalculated. This replaces a minimum
// that PlaceFromConfiguration lowered for a small screen, so panels should be plugged in before
// the window is placed.
void CMainWindow::SetPreview(QWidget* preview) {
    area_->SetPreview(preview);
    UpdateMinimumSize();
}

void CMainWindow::SetParameterPanel(QWidget* panel) {
    area_->SetParameterPanel(panel);
    UpdateMinimumSize();
}

void CMainWindow::SetViewControlPanel(QWidget* panel) {
    area_->SetViewControlPanel(panel);
    UpdateMinimumSize();
}

void CMainWindow::SetSelectionPanel(QWidget* panel) {
    area_->SetSelectionPanel(panel);
    UpdateMinimumSize();
}

QSize CMainWindow::MinimumWindowSize() const {
    const QSize needed = area_->NeededSize();
    const int menuHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    // The menu bar is added to the panels' height, not to the fixed 600. Panels that need 780 x
    // 590 under a 25 pixel menu give 800 x 615.
    return QSize(std::max(kMinimumWidth, needed.width()), std::max(kMinimumHeight, needed.height() + menuHeight));
}

void CMainWindow::UpdateMinimumSize() { setMinimumSize(MinimumWindowSize()); }

// Works from its arguments alone, without touching the window. Apart from the small-screen case,
// the result is never smaller than minimum.
WindowPlacement CMainWindow::InitialPlacement(QSize screen, const WindowRect& saved, bool savedMaximized,
                                              bool restoreLastState, QSize minimum) {
    WindowPlacement placement;
    placement.rect = QRect(QPoint(0, 0), minimum);
    if (!restoreLastState) return placement;
    // One short side is enough: a 1024 x 600 screen also gets the 800 x 600 window.
    if (screen.width() <= kMinimumWidth || screen.height() <= kMinimumHeight) {
        placement.rect = QRect(0, 0, kMinimumWidth, kMinimumHeight);
        return placement;
    }
    const int width = saved.right - saved.left;
    const int height = saved.bottom - saved.top;
    // An empty or reversed rectangle counts as not saved. On a 1920 x 1080 screen with an 800 x
    // 600 minimum the window becomes 1728 x 972 at (96, 54).
    if (width <= 0 || height <= 0) {
        // The first start: most of the screen, centred.
        const QSize size(std::max(minimum.width(), screen.width() * 9 / 10),
                         std::max(minimum.height(), screen.height() * 9 / 10));
        placement.rect = QRect(QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2), size);
        return placement;
    }
    // The saved corner is kept and a size below the minimum grows to the right and downwards.
    placement.rect = QRect(saved.left, saved.top, std::max(width, minimum.width()), std::max(height, minimum.height()));
    placement.maximized = savedMaximized;
    return placement;
}

void CMainWindow::PlaceFromConfiguration(const CAppConfiguration* configuration) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size falls to the minimum, which InitialPlacement treats as a small
    // screen when restoring.
    const QSize screenSize = screen ? screen->size() : QSize(kMinimumWidth, kMinimumHeight);
    WindowRect saved;
    bool maximized = false;
    bool restore = false;
    if (configuration) {
        saved = configuration->windowRect;
        maximized = configuration->windowMaximized != 0;
        restore = configuration->preferences.startupWindow == 1;
    }
    const QSize minimum = MinimumWindowSize();
    WindowPlacement placement = InitialPlacement(screenSize, saved, maximized, restore, minimum);
    // This happens only in the small-screen case, for example when the panels need 950 x 700 but
    // the rectangle is 800 x 600. The minimum has to be lowered before setGeometry, which would
    // otherwise enlarge the window to it.
    if (placement.rect.width() < minimum.width() || placement.rect.height() < minimum.height()) {
        // A small screen wins over the panels' wishes.
        setMinimumSize(placement.rect.size());
    }
    // The inner rectangle, as StorePlacement keeps it, so that the window
    // comes back at the size it had.
    setGeometry(placement.rect);
    // Set after the geometry, so that leaving the maximized state returns to the restored
    // rectangle.
    if (placement.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainWindow::StorePlacement(CAppConfiguration* configuration) const {
    if (!configuration) return;
    // The inner rectangle on both sides (PlaceFromConfiguration restores it
    // with setGeometry): a rectangle with the frame would grow the window at
    // every restart.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QRect r = normal.isValid() ? normal : geometry();
    // QRect::right() is left + width - 1, so the edges are computed by hand. Left 100 and width
    // 1200 store 1300, and InitialPlacement gets 1200 back from right - left.
    configuration->windowRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    configuration->windowMaximized = isMaximized() ? 1 : 0;
}

void CMainWindow::closeEvent(QCloseEvent* event) {
    // Exit calls close() and so arrives here too. A refused close stores no placement.
    if (runActive_ && runActive_()) {
        CMessageBox::Information(this, MessageText(kMsgProcessingNotComplete));
        event->ignore();
        return;
    }
    StorePlacement(TheAppContext().configuration);
    event->accept();
}

// Sees the keys that the focused child widget did not handle itself.
void CMainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Never close the window nor reach a default button.
        event->accept();
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

bool CMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Availability is evaluated before an accelerator is matched, as it is
    // when a menu opens.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) UpdateCommandAvailability();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainWindow::changeEvent(QEvent* event) {
    // ActivationChange arrives both on gaining and on losing activation; the isActiveWindow test
    // picks the loss. Opening one of the application's own dialogs counts as well.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && hooks_.grayPointOff) {
        hooks_.grayPointOff();
    }
    QMainWindow::changeEvent(event);
}

}  // namespace lumidesk
