// Main window, folder panel and image grid behaviour on the offscreen platform.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "browse/ui/browse_multi_panel.h"
#include "browse/ui/folder_browse_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "engine/engine_api.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/ui/message_box.h"
#include "support/fixtures.h"

using namespace lumidesk;

namespace {

// A fresh folder of the test's own with generated raw files of the given names.
QString MakeFolder(const std::string& name, const std::vector<std::string>& rawNames,
                   const std::vector<std::string>& junkNames = {}) {
    // The files are copied without an overwrite option, and copy_file throws when its target is
    // already there, so a test has to pass a folder name that is not yet in use.
    const std::string folder = fixtures::TempPath(name);
    std::filesystem::create_directories(folder);
    // One generated sample serves all the raw names. Its own name is derived from the folder's, so
    // samples of differently named folders do not overwrite one another.
    const std::string sample = fixtures::WriteQrfFixture(name + "_sample.qrf", fixtures::SmallQrf());
    for (const std::string& raw : rawNames) std::filesystem::copy_file(sample, folder + "/" + raw);
    for (const std::string& junk : junkNames) {
        std::ofstream out(folder + "/" + junk, std::ios::binary);
        out << "II*\0 this is not a raw file of the camera";
    }
    return QString::fromStdString(folder);
}

// Keeps the order of the grid's cells, so comparing the result with a list checks the sorting as
// well as which files are there.
std::vector<std::string> Names(const CImageView& grid) {
    std::vector<std::string> names;
    for (int i = 0; i < grid.count(); ++i) names.push_back(grid.cell(i).fileName());
    return names;
}

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and not filtered, so the size also shows whether a key press opened
    // more than one URL.
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices finds this method by name through Qt's meta-object system. It has to stay a
    // slot, and its name must match the string "Open" given to setUrlHandler.
    void Open(const QUrl& url) { urls.push_back(url); }
};

}  // namespace

// The tests build their own windows and panels and stand in for the preview through its hooks.
// What they share is the program folder and the preview engine, both set up once in initTestCase,
// and the temporary folder, where folder names must differ from test to test.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The slash at the end belongs to the value: desktopShortcuts expects the manual at this
        // folder followed by Manual/INDEX.HTM.
        TheAppContext().programFolder = fixtures::TempDir() + "/";
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // runs without the engine.
        QVERIFY(EngCreatePreviewEngine() == ENG_OK);
    }
    void cleanupTestCase() { EngDestroyPreviewEngine(); }

    void escapeAndEnterDoNotClose() {
        CMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A key that a widget does not accept travels on to its parent, so the keys are sent to
        // the nested widgets as well as to the window itself.
        QWidget* targets[] = {&window, window.folderPanel(), window.folderPanel()->grid(), window.multiPanel()};
        for (QWidget* target : targets) {
            QTest::keyClick(target, Qt::Key_Escape);
            QTest::keyClick(target, Qt::Key_Return);
        }
        QVERIFY(window.isVisible());
        QVERIFY(window.folderPanel()->isVisible());
    }

    // The first two rows show that a screen too small for the 820 x 640 minimum gives 800 x 600 at
    // the origin and drops the maximized state, even on a 640 x 480 screen, which is smaller than
    // that. For the first start, 90 % of 1920 x 1080 is 1728 x 972, and halving what is left gives
    // the corner (96, 54).
    void placementRule_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("savedMaximized");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximized");
        const QSize minimum(820, 640);
        Q_UNUSED(minimum);
        QTest::newRow("800x600 screen, larger saved") << QSize(800, 600) << QRect(10, 10, 1280, 1000) << true << true
                                                     << QRect(0, 0, 800, 600) << false;
        QTest::newRow("640x480 screen") << QSize(640, 480) << QRect(0, 0, 1000, 700) << false << true
                                        << QRect(0, 0, 800, 600) << false;
        QTest::newRow("saved rectangle") << QSize(1920, 1080) << QRect(30, 40, 1000, 700) << false << true
                                         << QRect(30, 40, 1000, 700) << false;
        // The maximized state does not replace the rectangle: both come back, so the normal size
        // is still known while the window is maximized.
        QTest::newRow("saved maximized") << QSize(1920, 1080) << QRect(30, 40, 1000, 700) << true << true
                                         << QRect(30, 40, 1000, 700) << true;
        // The first start: 90 % of the screen, centred.
        QTest::newRow("no saved rectangle") << QSize(1920, 1080) << QRect() << false << true
                                            << QRect(96, 54, 1728, 972) << false;
        // With restore off, both the saved rectangle and the saved maximized state are ignored,
        // and the window gets the minimum size at the origin.
        QTest::newRow("default setting") << QSize(1920, 1080) << QRect(30, 40, 1000, 700) << true << false
                                         << QRect(0, 0, 820, 640) << false;
        // The size is raised to the minimum, 500 x 400 becoming 820 x 640, while the saved corner
        // (5, 6) is kept.
        QTest::newRow("saved smaller than minimum") << QSize(1920, 1080) << QRect(5, 6, 500, 400) << false << true
                                                    << QRect(5, 6, 820, 640) << false;
    }
    void placementRule() {
        QFETCH(QSize, screen);
        QFETCH(QRect, saved);
        QFETCH(bool, savedMaximized);
        QFETCH(bool, restore);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);
        WindowRect rect;
        // An empty QRect is not valid, so the "no saved rectangle" row passes a WindowRect as it
        // was constructed.
        if (saved.isValid()) {
            // WindowRect's right and bottom lie one past the last pixel, so they are built from
            // the width and height. QRect(30, 40, 1000, 700) becomes 30, 40, 1030, 740, whereas
            // QRect::right() would give 1029 and lose a pixel.
            rect = {saved.left(), saved.top(), saved.left() + saved.width(), saved.top() + saved.height()};
        }
        // The placement is worked out from plain values without a window, so screens of other
        // sizes than the test platform's can be tried.
        const WindowPlacement placement =
            CMainWindow::InitialPlacement(screen, rect, savedMaximized, restore, QSize(820, 640));
        QCOMPARE(placement.rect, expected);
        QCOMPARE(placement.maximized, maximized);
    }

    void minimumSizeIsAtLeast800x600() {
        CMainWindow window;
        QVERIFY(window.minimumSize().width() >= 800);
        QVERIFY(window.minimumSize().height() >= 600);
    }

    void menuTable() {
        CMainWindow window;
        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 5);
        QCOMPARE(bar[0]->text(), QStringLiteral("File(&F)"));
        QCOMPARE(bar[4]->text(), QStringLiteral("Help(&H)"));
        // Qt shows the part of an action's text after the tab in the menu's shortcut column, so
        // the text tested here holds both label and key.
        QCOMPARE(window.action(kCmdOpenFolder)->text(), QStringLiteral("Open Folder(&O)...\tCtrl+O"));
        QCOMPARE(window.action(kCmdZoomInTool)->text(), QStringLiteral("Zoom In Tool(&U)\tCtrl++"));
        QCOMPARE(window.action(kCmdRestoreImage)->text(),
                 QStringLiteral("Restore Image to Preview Area(&I)\tCtrl+Alt+I"));
        // File: Open Folder, separator, Preferences, separator, Exit.
        const QList<QAction*> file = window.menu(0)->actions();
        // Separators are actions too: three commands and two separators make five.
        QCOMPARE(file.size(), 5);
        QVERIFY(file[1]->isSeparator());
        QVERIFY(file[3]->isSeparator());
        // View: Fit, 100%, sep, Zoom, sep, Hand, Zoom In, Zoom Out, sep, Warning.
        const QList<QAction*> view = window.menu(2)->actions();
        // Seven entries and three separators. The Zoom submenu counts as one entry here, and its
        // ten levels are counted on their own below.
        QCOMPARE(view.size(), 10);
        QVERIFY(view[3]->menu() != nullptr);
        QCOMPARE(view[3]->menu()->actions().size(), 10);
        QCOMPARE(view[3]->menu()->actions().last()->text(), QStringLiteral("400%"));
        // Preferences, Exit and About always are available; the Selection's
        // commands need entries, favourites need a registered one.
        window.UpdateCommandAvailability();
        QVERIFY(window.action(kCmdPreferences)->isEnabled());
        // The window is new and has listed no folder, so its Selection is empty and the commands
        // that work on entries have to be off.
        QVERIFY(!window.action(kCmdRemoveFromSelection)->isEnabled());
        QVERIFY(!window.action(kCmdRemoveAllFromSelection)->isEnabled());
        QVERIFY(!window.action(kCmdRestoreParameters)->isEnabled());
        QVERIFY(!window.action(kCmdApplyFavorite)->isEnabled());
        QVERIFY(window.action(kCmdExit)->isEnabled());
        QVERIFY(window.action(kCmdAbout)->isEnabled());
    }

    void sortingIgnoresCase() {
        CFolderBrowsePanel panel;
        const QString folder = MakeFolder("sorting", {"b.qrf", "A.qrf", "c.qrf"});
        QCOMPARE(panel.ListFolder(folder), 3);
        QCOMPARE(Names(*panel.grid()), (std::vector<std::string>{"A.qrf", "b.qrf", "c.qrf"}));
        QVERIFY(panel.selectMultipleButton()->isEnabled());
    }

    // The fake file carries the raw extension, so it is its content and not its name that keeps it
    // out of the list.
    void nonRawFileIsNotListed() {
        CFolderBrowsePanel panel;
        const QString folder = MakeFolder("filter", {"good.qrf"}, {"fake.qrf"});
        QCOMPARE(panel.ListFolder(folder), 1);
        QCOMPARE(Names(*panel.grid()), (std::vector<std::string>{"good.qrf"}));
    }

    // The folder does hold a file, but not one that gets listed. The button follows the number of
    // listed files, as the sorting test shows from the other side with three.
    void emptyFolderLeavesSelectMultipleOff() {
        CFolderBrowsePanel panel;
        const QString folder = MakeFolder("empty", {}, {"fake.qrf"});
        QCOMPARE(panel.ListFolder(folder), 0);
        QVERIFY(!panel.selectMultipleButton()->isEnabled());
    }

    // On many keyboards the main plus key needs Shift or arrives as the equals key, so Zoom In is
    // tried with plain, shifted and unshifted forms as well as from the keypad.
    void zoomToolKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        const int ctrl = int(Qt::ControlModifier);
        // Qt reports keys of the numeric keypad with KeypadModifier added to Control, so these
        // rows send a different combination from the main keys.
        const int keypad = int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << keypad << int(kCmdZoomInTool);
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << int(kCmdZoomOutTool);
        QTest::newRow("main plus") << int(Qt::Key_Plus) << ctrl << int(kCmdZoomInTool);
        QTest::newRow("main shifted plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << int(kCmdZoomInTool);
        QTest::newRow("main equals") << int(Qt::Key_Equal) << ctrl << int(kCmdZoomInTool);
        QTest::newRow("main minus") << int(Qt::Key_Minus) << ctrl << int(kCmdZoomOutTool);
    }
    void zoomToolKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        CMainWindow window;
        std::vector<int> run;
        // Claims that an image is shown, so the zoom tools can be tried without opening a file.
        window.previewHooks().hasImage = [] { return true; };
        window.previewHooks().command = [&run](int c) { run.push_back(c); };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Comparing the whole list also catches a key that runs its command twice, or one that
        // runs a second command besides the expected one.
        QCOMPARE(run, std::vector<int>{command});
    }

    // The argument column is appended to the folder's path, so an empty text means the folder
    // itself and "/" the same folder with a slash at the end.
    void commandLineArgument_data() {
        QTest::addColumn<QString>("argument");   // relative to the folder "args"
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("opened");     // the file shown, empty for none
        QTest::newRow("folder without a slash") << "" << false << "";
        QTest::newRow("folder with a slash") << "/" << false << "";
        QTest::newRow("file") << "/b.qrf" << false << "b.qrf";
        QTest::newRow("relative file") << "/b.qrf" << true << "b.qrf";
        QTest::newRow("relative folder") << "" << true << "";
    }
    void commandLineArgument() {
        QFETCH(QString, argument);
        QFETCH(bool, relative);
        QFETCH(QString, opened);
        // The function runs once for each data row. The counter gives every run a new folder,
        // because MakeFolder cannot copy its files into one that already has them.
        static int run = 0;
        const std::string name = "args" + std::to_string(++run);
        const QString folder = MakeFolder(name, {"a.qrf", "b.qrf"});
        CMainWindow window;
        QString openedPath;
        window.previewHooks().open = [&](int id, const QString& path, int) {
            // Id 0 is the request to clear the preview, so it counts as no file opened and resets
            // the path.
            openedPath = id ? path : QString();
            return id != 0;
        };
        // The current directory belongs to the whole process. It is put back before the checks,
        // since a failed QCOMPARE leaves the function at once and later tests would start in the
        // wrong directory.
        const QString saved = QDir::currentPath();
        QString given = folder + argument;
        if (relative) {
            // The current directory becomes the parent of the test folder, so that a path such as
            // "args4/b.qrf" leads to the file.
            QDir::setCurrent(QFileInfo(folder).absolutePath());
            given = QString::fromStdString(name) + argument;
        }
        window.OpenCommandLineArgument(given);
        QDir::setCurrent(saved);
        // The panel is expected to hold the absolute path without a slash at the end in all rows,
        // also where the argument was relative or ended in a slash.
        QCOMPARE(window.folderPanel()->folder(), folder);
        QCOMPARE(window.folderPanel()->grid()->count(), 2);
        QCOMPARE(openedPath, opened.isEmpty() ? QString() : folder + QLatin1Char('/') + opened);
        // The grid is sorted by name, so b.qrf stands at index 1 after a.qrf. For a folder
        // argument no cell is current, which is -1.
        QCOMPARE(window.folderPanel()->grid()->currentIndex(), opened.isEmpty() ? -1 : 1);
    }

    void placementKeepsTheInnerRectangle() {
        // Stored and restored the same way, the window does not grow.
        CAppConfiguration config;
        config.preferences.startupWindow = 1;
        QRect first;
        {
            // The inner scope destroys this window before the restarts are played through, so just
            // the stored configuration carries over.
            CMainWindow window;
            window.setGeometry(120, 140, 1000, 720);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Read back after showing, because the platform may not grant exactly the geometry
            // that was asked for.
            first = window.geometry();
            window.StorePlacement(&config);
        }
        // Holds when right and bottom are stored one past the last pixel, the same convention that
        // InitialPlacement is given in placementRule.
        QCOMPARE(config.windowRect.right - config.windowRect.left, first.width());
        QCOMPARE(config.windowRect.bottom - config.windowRect.top, first.height());
        // Two restarts on a large screen: the same rectangle each time.
        for (int start = 0; start < 2; ++start) {
            // Every pass starts from what the pass before stored. A rectangle that grew by a frame
            // or a single pixel at each start would differ from the first one in the second pass.
            const WindowPlacement placement =
                CMainWindow::InitialPlacement(QSize(1920, 1080), config.windowRect, false, true, QSize(800, 600));
            QCOMPARE(placement.rect, first);
            CMainWindow window;
            window.setGeometry(placement.rect);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.StorePlacement(&config);
        }
    }

    void viewMenuUnavailableInMultipleMode() {
        CMainWindow window;
        bool hasImage = true;
        window.previewHooks().hasImage = [&] { return hasImage; };
        window.previewHooks().command = [](int) {};
        window.OpenCommandLineArgument(MakeFolder("modes", {"one.qrf", "two.qrf"}) + "/one.qrf");
        QCOMPARE(window.folderPanel()->grid()->count(), 2);
        // The multiple mode's grid is already filled by listing the folder, before that mode is
        // entered.
        QCOMPARE(window.multiPanel()->grid()->count(), 2);
        window.UpdateCommandAvailability();
        QVERIFY(window.menu(2)->menuAction()->isEnabled());
        QVERIFY(window.action(kCmdZoomFit)->isEnabled());

        QVERIFY(window.EnterMultipleMode());
        window.UpdateCommandAvailability();
        QVERIFY(!window.menu(2)->menuAction()->isEnabled());
        // The rotate commands are not among the View menu's own entries, so the disabled menu
        // alone would say nothing about them. The actions are therefore checked one by one.
        for (int command : {kCmdZoomFit, kCmdZoom100, kCmdHandTool, kCmdZoomInTool, kCmdZoomOutTool,
                            kCmdOverexposure, kCmdRotateCw, kCmdRotateCcw, kCmdZoomFirst}) {
            // The command number is given as the message, since the failing line is the same for
            // the whole loop.
            QVERIFY2(!window.action(command)->isEnabled(), qPrintable(QString::number(command)));
        }
        window.EnterSingleMode();
        window.UpdateCommandAvailability();
        QVERIFY(window.menu(2)->menuAction()->isEnabled());
    }

    void incompleteParametersRefuseMultipleMode() {
        // Records the message boxes for the checks below, so that no real box waits for a click.
        CRecordingMessageBox boxes;
        CMainWindow window;
        window.previewHooks().isComplete = [] { return false; };
        window.OpenCommandLineArgument(MakeFolder("incomplete", {"x.qrf"}) + "/x.qrf");
        QVERIFY(!window.EnterMultipleMode());
        // A refusal has to leave the mode unchanged as well as return false.
        QCOMPARE(window.mode(), CMainWindow::Mode::Single);
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("The gray point has not been specified."));
    }

    void closingRefusedWhileRunActive() {
        CRecordingMessageBox boxes;
        CMainWindow window;
        bool running = true;
        // The hook captures the variable by reference, so setting it to false further down ends
        // the run as the window sees it.
        window.SetRunActiveHook([&] { return running; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.RunCommand(kCmdExit);
        QVERIFY(window.isVisible());
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Processing is not yet complete."));
        QCOMPARE(boxes.shown()[0].title, QStringLiteral("ORVEL Lumidesk"));
        QCOMPARE(boxes.shown()[0].icon, MessageIcon::Information);
        running = false;
        window.RunCommand(kCmdExit);
        QVERIFY(!window.isVisible());
        // The count is still one: closing after the run has ended asks and tells nothing more.
        QCOMPARE(boxes.shown().size(), size_t(1));
    }

    void deletedFileShowsMessageAndClearsPreview() {
        CRecordingMessageBox boxes;
        CMainWindow window;
        int clears = 0;
        window.previewHooks().open = [&](int id, const QString&, int) {
            // Id 0 asks for the preview to be cleared. Opening the file first passes another id,
            // so the count stays 0 until the deleted file is activated.
            if (id == 0) ++clears;
            return id != 0;
        };
        const QString folder = MakeFolder("deleted", {"gone.qrf"});
        window.OpenCommandLineArgument(folder + "/gone.qrf");
        QCOMPARE(window.folderPanel()->grid()->count(), 1);
        // Puts a selection in place, so that the check for an empty one below has something to
        // show.
        window.folderPanel()->grid()->SelectOnly(0);
        // Removed after the listing, so the cell is still there while its file is gone.
        std::filesystem::remove((folder + "/gone.qrf").toStdString());
        // Sends the panel's signal directly, so the test does not depend on where the cell is
        // drawn.
        emit window.folderPanel()->fileActivated(0);
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("The file could not be found."));
        QCOMPARE(window.folderPanel()->grid()->SelectedCount(), 0);
        QCOMPARE(clears, 1);
    }

    void openingAFileGetsAnEngineId() {
        CMainWindow window;
        int openedId = -1;
        // Reports that nothing is shown, so the activated cell cannot pass for the file already in
        // the preview.
        window.previewHooks().shownFileId = [] { return 0; };
        window.previewHooks().open = [&](int id, const QString&, int rotation) {
            openedId = id;
            return rotation == 0;
        };
        window.OpenCommandLineArgument(MakeFolder("opening", {"p.qrf"}) + "/p.qrf");
        emit window.folderPanel()->fileActivated(0);
        // Starting from -1 tells a hook that was not called from one called with 0, the id that
        // clears the preview.
        QVERIFY(openedId > 0);
        QCOMPARE(window.folderPanel()->grid()->cell(0).fileId, openedId);
    }

    void neighbourKeysOpenTheNextAndPreviousFile() {
        CMainWindow window;
        int shown = 0;
        std::vector<QString> opened;
        // The two hooks share one variable: what open accepts is reported as shown at the next
        // call, which is how each step finds its starting file.
        window.previewHooks().shownFileId = [&] { return shown; };
        window.previewHooks().open = [&](int id, const QString& path, int) {
            shown = id;
            opened.push_back(QFileInfo(path).fileName());
            return true;
        };
        // A folder argument lists the folder without opening a file.
        window.OpenCommandLineArgument(MakeFolder("neighbours", {"a.qrf", "b.qrf", "c.qrf"}));
        CImageView* grid = window.folderPanel()->grid();
        QCOMPARE(grid->count(), 3);
        // Nothing shown yet: forwards starts at the first file.
        window.OpenNeighbour(1);
        window.OpenNeighbour(1);
        window.OpenNeighbour(1);
        // At the end nothing more opens; then back.
        window.OpenNeighbour(1);
        window.OpenNeighbour(-1);
        // Five calls give four entries: forwards opens a, b and c, the fourth call at the end
        // opens nothing, and the step back opens b.
        QCOMPARE(opened, (std::vector<QString>{"a.qrf", "b.qrf", "c.qrf", "b.qrf"}));
        // The grid follows the keys: b.qrf at index 1 is current, and it alone is selected, the
        // earlier files having been released.
        QCOMPARE(grid->currentIndex(), 1);
        QCOMPARE(grid->SelectedCount(), 1);
    }

    void desktopShortcuts() {
        CMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // F11 switches full screen on and off.
        QTest::keyClick(&window, Qt::Key_F11);
        QVERIFY(window.windowState() & Qt::WindowFullScreen);
        QTest::keyClick(&window, Qt::Key_F11);
        QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
        // F1 opens the manual beside the program.
        UrlCatcher catcher;
        // Catches file URLs inside the test, so that F1 does not start a program on the machine.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
        QTest::keyClick(&window, Qt::Key_F1);
        // Taken off before the checks, because a failed one returns at once and the handler would
        // then point to a destroyed catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].toLocalFile(),
                 QString::fromStdString(fixtures::TempDir()) + QStringLiteral("/Manual/INDEX.HTM"));
        // Ctrl+Q closes the window like Exit (Ctrl+X).
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!window.isVisible());
        // The menu's own shortcuts are kept.
        QCOMPARE(window.action(kCmdExit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
        QCOMPARE(window.action(kCmdHelp)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    }

    // The title takes just the last part of the path, and without a file it is the program's name
    // with no dash after it.
    void titleWithFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << QString() << QStringLiteral("ORVEL Lumidesk");
        QTest::newRow("file") << QStringLiteral("/raw/day/IMG_0001.qrf") << QStringLiteral("ORVEL Lumidesk - IMG_0001.qrf");
    }
    void titleWithFileName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(CMainWindow::TitleFor(path), title);
    }

    // A long list is scrolled in units of 2 pixels, and the bar's values have to be turned back
    // into pixels. The last check bounds the thumbnail queue: 400 / 110 is 3 whole rows, plus 2
    // for rows cut at the edges, so with 2 columns at most 10 of the 1000 cells may wait.
    void thousandCellsScrollInTwoPixelUnits() {
        CImageView view(CImageView::SelectMode::Multiple);
        for (int i = 0; i < 1000; ++i) {
            view.AddCell(std::make_unique<CQRFImageFrame>("/nowhere", "f" + std::to_string(i) + ".qrf", 0,
                                                          CellSize::Small, CQRFImageFrame::kStyleSelectionFrame));
        }
        // Viewport 250 pixels wide: (250 - 6) / 98 = 2 columns.
        view.resize(250 + view.verticalScrollBar()->sizeHint().width() + 2 * view.frameWidth(), 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.viewport()->width(), 250);
        QCOMPARE(view.columns(), 2);
        // 1000 cells in 2 columns are 500 rows of 110 pixels, plus a margin of 6: 55006.
        QCOMPARE(view.contentHeight(), int64_t(55006));
        QCOMPARE(view.scrollUnit(), 2);
        // The step is counted in scroll units, so 65 units of 2 pixels move the view by 130
        // pixels.
        QCOMPARE(view.verticalScrollBar()->singleStep(), 65);
        view.verticalScrollBar()->setValue(1);
        QCOMPARE(view.scrollOffset(), 2);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        // At its maximum the bar has to reach the very bottom. If an odd remainder were rounded
        // down to whole units of 2, the last pixel line would stay out of reach.
        QVERIFY(view.scrollOffset() + view.viewport()->height() >= 55006);
        // Only the visible cells ever join the thumbnail queue.
        QVERIFY(view.pendingThumbnails() <= 2 * (400 / 110 + 2));
    }

    void bandGestures() {
        CImageView view(CImageView::SelectMode::Multiple);
        for (int i = 0; i < 4; ++i) {
            view.AddCell(std::make_unique<CQRFImageFrame>("/nowhere", "g" + std::to_string(i) + ".qrf", 0,
                                                          CellSize::Small,
                                                          CQRFImageFrame::kStyleSelectionFrame |
                                                              CQRFImageFrame::kStyleRotateButton));
        }
        view.resize(600, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The positions used below hold only if the four cells share one row. At about 600 pixels,
        // (600 - 6) / 98 gives 6 columns, which leaves room to spare.
        QVERIFY(view.columns() >= 4);   // all four cells on the first row
        QSignalSpy released(&view, &CImageView::selectionReleased);
        QWidget* vp = view.viewport();
        // Cells at x = 6, 104, 202, 300; y = 6 .. 110.
        // A click inside cell 1 toggles it.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(140, 50));
        QVERIFY(view.cell(1).selected);
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.last().at(0).toInt(), 1);
        // A band from empty space (below the row) over cells 2 and 3 selects them.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(230, 150));
        // The band spans x 230 to 330 and y 60 to 150, so it touches cell 2 (from 202) and cell 3
        // (from 300) without enclosing either, and touching is enough. Cell 0 lies to its left.
        QTest::mouseMove(vp, QPoint(330, 60));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(330, 60));
        QVERIFY(view.cell(2).selected);
        QVERIFY(view.cell(3).selected);
        QVERIFY(!view.cell(0).selected);
        // A band starting on a selected cell (1) across 2 and 3 deselects them.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(140, 50));
        // This band has no height, as both ends are at y = 50, and still has to catch the cells it
        // crosses. The state of the cell where it starts decides whether the crossed cells are
        // selected or deselected.
        QTest::mouseMove(vp, QPoint(330, 50));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(330, 50));
        QVERIFY(!view.cell(1).selected);
        QVERIFY(!view.cell(2).selected);
        QVERIFY(!view.cell(3).selected);
        // The rotate button of cell 0 (left 6 + 73, bottom 6 + 101) turns it
        // clockwise: item rotation 0 -> 270, and does not select it.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(6 + 73 + 8, 6 + 101 - 8));
        QCOMPARE(view.cell(0).rotation(), 270);
        // The button lies inside the cell, so the click must not also count as a click that
        // toggles the selection.
        QVERIFY(!view.cell(0).selected);
        view.SetAllSelected(true);
        QCOMPARE(view.SelectedCount(), 4);
        view.SetAllSelected(false);
        QCOMPARE(view.SelectedCount(), 0);
    }

    void singleSelectNeedsTheThumbnailBox() {
        CImageView view(CImageView::SelectMode::Single);
        for (int i = 0; i < 2; ++i) {
            view.AddCell(std::make_unique<CQRFImageFrame>("/nowhere", "s" + std::to_string(i) + ".qrf", 0,
                                                          CellSize::Small, CQRFImageFrame::kStyleSelectionFrame));
        }
        // At this width there is a single column, (130 - 6) / 98 = 1, so cell 1 lies below cell 0
        // and away from the clicks.
        view.resize(130, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy activated(&view, &CImageView::cellActivated);
        // Cell 0 at (6, 6): its box is 12..92 x 25..78. The name band below
        // the box does not choose the cell.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 95));
        // The point (50, 95) is within the cell but below the box's bottom edge at 78.
        QCOMPARE(activated.size(), 0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(activated.size(), 1);
        QCOMPARE(view.currentIndex(), 0);
        // Clicking the chosen cell again tells nobody.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(activated.size(), 1);
    }

    void thumbnailsLoadOrShowThePlaceholder() {
        CBrowseMultiPanel panel;
        CFolderBrowsePanel folderPanel;
        folderPanel.ListFolder(MakeFolder("thumbs", {"t.qrf"}));
        // Takes its cells from the folder panel's grid, so the folder has to be listed first. The
        // folder panel itself is not shown.
        panel.Fill(*folderPanel.grid(), CellSize::Large);
        panel.resize(500, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.grid()->cellSize(), CellSize::Large);
        // The button has to follow the size passed to Fill, although nobody clicked it.
        QVERIFY(panel.largeButton()->isChecked());
        // The thumbnail is not ready as soon as the panel is shown. QTRY_COMPARE keeps the event
        // loop running and repeats the check until it holds or the time is up.
        QTRY_COMPARE(panel.grid()->cell(0).thumbnail().state(), CQRFThumbnail::kLoaded);
        CImageView missing(CImageView::SelectMode::Single);
        missing.AddCell(std::make_unique<CQRFImageFrame>("/nowhere", "x.qrf", 0, CellSize::Small, 0x10));
        missing.resize(200, 200);
        missing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&missing));
        // A file that cannot be found has to end in the failed state rather than wait in the queue
        // for ever.
        QTRY_COMPARE(missing.cell(0).thumbnail().state(), CQRFThumbnail::kFailed);
    }
};

// Both classes with Q_OBJECT are declared in this source file and not in a header, so the
// generated moc file has to be included after them, or their meta-object code is missing when
// linking.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
