// The main window: the menu bar with every command and its availability,
// the accelerators, the panels docked around the preview, the switch
// between single mode (folder panel and preview) and multiple mode
// (multi-select browser), the window placement and the closing rule.
//
// The preview and the parameter, view control and Selection panels plug
// into the window through CPanelArea's slots; the window reaches the
// preview's commands through PreviewHooks so that it does not depend on the
// preview's own class.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>

#include "shell/app_configuration.h"

class QAction;
class QMenu;

namespace lumidesk {

class CPanelArea;
class CFolderBrowsePanel;
class CBrowseMultiPanel;
class CImageView;

// What the window asks of the preview and of the parameter set. Every hook
// may be left empty: the command is then unavailable, or does nothing.
struct PreviewHooks {
    std::function<bool()> hasImage;                  // an image is shown
    std::function<int()> shownFileId;                // engine id of the shown image, 0 none
    // Opens a file in the preview (id 0 clears it); returns true when the
    // preview shows an image afterwards.
    std::function<bool(int fileId, const QString& path, int rotation)> open;
    std::function<void()> grayPointOff;              // switch the gray-point tool off
    std::function<bool()> isComplete;                // the parameter set is complete
    // A view or parameter command (rotate, zoom, tools, warning, undo, redo,
    // Initialize, ...); isChecked tells whether its menu item is checked.
    std::function<void(int command)> command;
    std::function<bool(int command)> isChecked;
    std::function<bool()> canUndo;
    std::function<bool()> canRedo;
    std::function<bool()> canInitialize;
    std::function<void()> recomputeWarning;          // after the preferences changed
    // Register to / Apply from Favorite Parameters: opens the command's
    // dialog (the window reads the favourites count again afterwards).
    std::function<void(int command)> favorites;
};

// What the window asks of the Selection panel.
struct SelectionHooks {
    std::function<int()> count;              // entries
    std::function<int()> selectedCount;      // selected entries
    std::function<bool()> running;           // a development run is active
    // Remove, Remove All and the three restore commands.
    std::function<void(int command)> command;
};

// Window placement at start-up.
struct WindowPlacement {
    QRect rect;
    bool maximized = false;
};

class CMainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 800;
    static constexpr int kMinimumHeight = 600;
    static constexpr const char* kTitle = "ORVEL Lumidesk";

    enum class Mode { Single, Multiple };

    explicit CMainWindow(QWidget* parent = nullptr);
    ~CMainWindow() override;

    // The placement rule: with "restore the last state" the saved rectangle
    // (maximized when it was), except on a screen not larger than 800 x 600
    // where the window is 800 x 600 at the top left; without a usable saved
    // rectangle (the first start) 90 % of the screen, centred; with "default
    // setting" the minimum size at the top-left corner. Rectangles are the
    // window's inner rectangle, without the frame.
    static WindowPlacement InitialPlacement(QSize screen, const WindowRect& saved, bool savedMaximized,
                                            bool restoreLastState, QSize minimum);

    // Sizes the window from the configuration and the primary screen.
    void PlaceFromConfiguration(const CAppConfiguration* configuration);
    // Stores the normal-position rectangle and maximized state.
    void StorePlacement(CAppConfiguration* configuration) const;

    // Opens what the command line (or a second start) named: a folder is
    // listed; a file's folder is listed and the file shown in the preview.
    // A relative path counts from the current folder.
    void OpenCommandLineArgument(const QString& argument);

    CPanelArea* panelArea() const { return area_; }
    CFolderBrowsePanel* folderPanel() const { return folderPanel_; }
    CBrowseMultiPanel* multiPanel() const { return multiPanel_; }
    PreviewHooks& previewHooks() { return hooks_; }
    SelectionHooks& selectionHooks() { return selection_; }

    // Plugs in the preview and the other panels (the window takes them).
    void SetPreview(QWidget* preview);
    void SetParameterPanel(QWidget* panel);
    void SetViewControlPanel(QWidget* panel);
    void SetSelectionPanel(QWidget* panel);

    Mode mode() const { return mode_; }
    // Select Multiple (checks the parameter set first) and Back.
    bool EnterMultipleMode();
    void EnterSingleMode();

    // The title: "ORVEL Lumidesk", or "ORVEL Lumidesk - <file name>".
    void SetTitlePath(const QString& path);
    static QString TitleFor(const QString& path);

    // The menu item of a command (null for an unknown one).
    QAction* action(int command) const;
    QMenu* menu(int index) const;
    // Evaluates every command's availability (also done when a menu opens
    // and before an accelerator runs).
    void UpdateCommandAvailability();
    void RunCommand(int command);

    // Shows the next (delta +1) or previous (-1) raw file of the folder
    // panel in the preview and selects its cell; nothing at either end or in
    // multiple mode.
    void OpenNeighbour(int delta);
    // F11: full screen on and off.
    void ToggleFullScreen();

    // While a batch runs the window cannot be closed.
    void SetRunActiveHook(std::function<bool()> isRunActive) { runActive_ = std::move(isRunActive); }
    // Number of registered favourites: read from the favourites file at
    // start-up and after each favourites dialog.
    void SetFavoriteCount(int count) { favoriteCount_ = count; }
    int favoriteCount() const { return favoriteCount_; }
    void ReadFavoriteCount();
    // Tells the window that a grid gained or lost the focus.
    CImageView* FocusedMultiSelectGrid() const;

    // Minimum size: 800 x 600 enlarged to what the panels need.
    QSize MinimumWindowSize() const;
    // Applies MinimumWindowSize (after panels were plugged in).
    void UpdateMinimumSize();

signals:
    void folderChanged();
    void modeChanged(bool multiple);
    void selectedCountChanged(int count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    bool IsAvailable(int command) const;
    bool IsChecked(int command) const;
    bool HasImage() const;
    void OnFolderItemActivated(int index);
    // Shortcuts beside the menu's: Ctrl+Q (exit), F1 (manual), F11 (full screen).
    void AddDesktopShortcuts();
    void RefillBrowser();
    void ShowAbout();
    void OpenHelp();
    void ShowPreferences();
    bool IsSelectionCommand(int command) const;

    CPanelArea* area_ = nullptr;
    CFolderBrowsePanel* folderPanel_ = nullptr;
    CBrowseMultiPanel* multiPanel_ = nullptr;
    PreviewHooks hooks_;
    SelectionHooks selection_;
    Mode mode_ = Mode::Single;
    std::map<int, QAction*> actions_;
    std::vector<QMenu*> menus_;
    QMenu* zoomMenu_ = nullptr;
    std::function<bool()> runActive_;
    int favoriteCount_ = 0;
    QString titlePath_;
    QPointer<CImageView> lastGrid_;
};

}  // namespace lumidesk
