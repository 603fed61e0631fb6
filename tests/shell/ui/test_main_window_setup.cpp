// The main window with the preview and its panels plugged in.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <vector>

#include "browse/ui/browse_multi_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/panel_area.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/view_ctrl_panel.h"
#include "editing/favourites_file.h"
#include "editing/ui/effect_panel.h"
#include "editing/ui/favorite_add_dlg.h"
#include "editing/ui/favorite_apply_dlg.h"
#include "engine/engine_api.h"
#include "shell/app_context.h"
#include "shell/ui/main_window_setup.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

using namespace lumidesk;

// Builds real main windows, lets InstallPanels fill their panel area and checks that the parts
// work together: the panel types, the layout of the bottom strip, and the favourites commands from
// menu action to saved file. The tests share one preview engine and the program folder in the
// application context. Both are set up in initTestCase, before the first window, and the engine is
// destroyed after the last test.
class TestMainWindowSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        TheAppContext().programFolder = fixtures::TempDir() + "/";
        QVERIFY(EngCreatePreviewEngine() == ENG_OK);
    }
    void cleanupTestCase() { EngDestroyPreviewEngine(); }

    void panelsArePluggedIn() {
        CMainWindow window;
        InstallPanels(window);
        CPanelArea* area = window.panelArea();
        // qobject_cast gives null for an empty place as well as for a panel of another class, so
        // each check covers both.
        QVERIFY(qobject_cast<CBatchPreView*>(area->preview()) != nullptr);
        QVERIFY(qobject_cast<CEffectPanel*>(area->parameterPanel()) != nullptr);
        QVERIFY(qobject_cast<CViewCtrlPanel*>(area->viewControlPanel()) != nullptr);
        // Without an image the view commands and undo are unavailable.
        window.UpdateCommandAvailability();
        for (int command : {kCmdZoomFit, kCmdZoom100, kCmdHandTool, kCmdRotateCw, kCmdOverexposure, kCmdUndo,
                            kCmdRedo}) {
            QVERIFY2(!window.action(command)->isEnabled(), qPrintable(QString::number(command)));
        }
        QCOMPARE(window.windowTitle(), QStringLiteral("ORVEL Lumidesk"));
    }

    void bottomStripLayout() {
        CMainWindow window;
        InstallPanels(window);
        auto* parameters = qobject_cast<CEffectPanel*>(window.panelArea()->parameterPanel());
        QWidget* viewControl = window.panelArea()->viewControlPanel();
        const QSize minimum = window.MinimumWindowSize();
        QVERIFY(minimum.width() >= 800 && minimum.height() >= 600);
        window.resize(minimum);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // At the minimum size the view control panel sits beside the tabs.
        QVERIFY(!window.panelArea()->viewControlOverlaid());
        // QRect::right() is the last pixel column inside the rectangle: 99 for a panel that starts
        // at 0 and is 100 wide.
        QVERIFY(viewControl->geometry().left() >= parameters->geometry().right());

        // Squeezed (an 800 x 600 screen): laid over the parameter panel, to
        // the right of its tab row, and hidden in multiple mode.
        window.setMinimumSize(400, 300);
        // The window's own minimum is at least 800 x 600 and would block this size, which is why
        // it is lowered first.
        window.resize(700, 500);
        // The new layout may arrive only with later events, so the condition is polled instead of
        // tested once.
        QTRY_VERIFY(window.panelArea()->viewControlOverlaid());
        // The size hint gives the width the tabs need, not the width of the whole panel, which
        // extends further right.
        const int tabRowRight = parameters->tabs()->tabBar()->sizeHint().width();
        QVERIFY(viewControl->geometry().left() >= tabRowRight);
        window.panelArea()->SetMultipleMode(true);
        QVERIFY(!viewControl->isVisible());
        window.panelArea()->SetMultipleMode(false);
        QVERIFY(viewControl->isVisible());
    }

    // The favourites commands open their dialogs for the images of the mode:
    // the preview's image (turned as shown) in single mode, the selected
    // thumbnails in multiple mode; the count follows the file.
    void favouritesCommandsReachTheDialogs() {
        const std::string folder = fixtures::TempPath("favourites");
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(fixtures::TempDir() + "/Setting");
        // A camera-sized file: the preview develops it.
        const std::string sample = fixtures::WriteQrfFixture(
            "favourite_sample.qrf", qrfgen::MakeCameraQrf(*qrfgen::MakeColourPatches(), qrfgen::CameraModel{}));
        // Three copies of one file give the grid separate cells to select. Overwriting lets the
        // test run again over a folder left from before.
        for (const char* name : {"a.qrf", "b.qrf", "c.qrf"}) {
            std::filesystem::copy_file(sample, folder + "/" + name, std::filesystem::copy_options::overwrite_existing);
        }
        const std::string favourites = TheAppContext().UserPath(CFavoritesFile::kFileName);
        // Removed before the window is built, so the count starts at 0 and covers only what this
        // test registers.
        std::filesystem::remove(favourites);
        int32_t thumbWidth = 0, thumbHeight = 0;
        // Only the size is wanted here; the two null pointers leave out the rest.
        QVERIFY(EngReadThumbnail(sample.c_str(), &thumbWidth, &thumbHeight, nullptr, nullptr) == ENG_OK);
        // A square thumbnail would look the same size after a quarter turn and could not show that
        // the rotation was applied.
        QVERIFY(thumbWidth != thumbHeight);

        CMainWindow window;
        InstallPanels(window);
        auto* preview = qobject_cast<CQRFPreView*>(window.panelArea()->preview());
        window.OpenCommandLineArgument(QString::fromStdString(folder + "/a.qrf"));
        QVERIFY(preview->hasImage());
        preview->RotateClockwise();
        QCOMPARE(window.favoriteCount(), 0);
        window.UpdateCommandAvailability();
        QVERIFY(window.action(kCmdRegisterFavorite)->isEnabled());
        QVERIFY(!window.action(kCmdApplyFavorite)->isEnabled());

        // Registers once and saves; records the picture's size.
        QSize picture;
        int shown = 0;
        // Runs while the modal dialog is open. If another window or none is active it does
        // nothing, and the unchanged counter tells the test that no dialog appeared.
        const auto registerAndSave = [&picture, &shown] {
            if (auto* dialog = qobject_cast<CFavoriteAddDlg*>(QApplication::activeModalWidget())) {
                ++shown;
                picture = QSize(dialog->picture().width, dialog->picture().height);
                dialog->Register();
                dialog->okButton()->click();
            }
        };
        // Queued before the command because RunCommand does not return until the dialog closes.
        // The timer fires in the dialog's own event loop.
        QTimer::singleShot(0, registerAndSave);
        window.RunCommand(kCmdRegisterFavorite);
        QCOMPARE(shown, 1);
        QCOMPARE(picture, QSize(thumbHeight, thumbWidth));   // a quarter turn
        QCOMPARE(window.favoriteCount(), 1);
        QVERIFY(window.action(kCmdApplyFavorite)->isEnabled());

        // Multiple mode: nothing selected, nothing happens; two selected give
        // the 80 x 53 picture.
        QVERIFY(window.EnterMultipleMode());
        CImageView* grid = window.multiPanel()->grid();
        window.UpdateCommandAvailability();
        // Registering stays available with nothing selected, although the command then opens no
        // dialog; applying is disabled.
        QVERIFY(window.action(kCmdRegisterFavorite)->isEnabled());
        QVERIFY(!window.action(kCmdApplyFavorite)->isEnabled());
        QTimer::singleShot(0, registerAndSave);
        window.RunCommand(kCmdRegisterFavorite);
        // Without a dialog no event loop has run, so the timer is still waiting. It has to fire
        // now, with no dialog open, or it would act on the next one and disturb the count.
        QTest::qWait(20);
        QCOMPARE(shown, 1);
        grid->cell(0).selected = true;
        grid->cell(2).selected = true;
        QTimer::singleShot(0, registerAndSave);
        window.RunCommand(kCmdRegisterFavorite);
        QCOMPARE(shown, 2);
        QCOMPARE(picture, QSize(80, 53));
        QCOMPARE(window.favoriteCount(), 2);

        // Apply the first favourite: one undoable change of the set.
        ENHANCE_PARAM* changed = new ENHANCE_PARAM(preview->CurrentParameters());
        // Picks 4, or 5 if the exposure is already 4, so the change is a real one whatever the
        // image started with.
        changed->exposure = preview->CurrentParameters().exposure == 4 ? 5 : 4;
        preview->ApplyChange(ChangeKind::Exposure, *changed);
        // Taken after the change: this is the value that Undo must bring back, not the one the
        // image was opened with.
        const int before = preview->CurrentParameters().exposure;
        delete changed;
        window.UpdateCommandAvailability();
        // The window is still in multiple mode, but two thumbnails are now selected, so applying
        // is available, unlike in the check with an empty selection.
        QVERIFY(window.action(kCmdApplyFavorite)->isEnabled());
        // As with registering, the click is queued first and reaches the button once the dialog is
        // open.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<CFavoriteApplyDlg*>(QApplication::activeModalWidget()))
                dialog->applyButton()->click();
        });
        window.RunCommand(kCmdApplyFavorite);
        // Read from the file and not from the window, so the comparison is with what was really
        // saved.
        const std::vector<CFavoriteInfo> list = [&] {
            std::vector<CFavoriteInfo> l;
            CFavoritesFile::Read(favourites, &l);
            return l;
        }();
        QCOMPARE(int(list.size()), 2);
        QCOMPARE(preview->CurrentParameters().exposure, list[0].params->exposure);
        // Rules out that the favourite happened to have the same exposure, in which case the check
        // above would pass without anything being applied.
        QVERIFY(preview->CurrentParameters().exposure != before);
        // A single step must restore the value, so applying a favourite may add only one entry to
        // the undo history.
        QVERIFY(preview->Undo());
        QCOMPARE(preview->CurrentParameters().exposure, before);
        std::filesystem::remove(favourites);
    }
};

QTEST_MAIN(TestMainWindowSetup)
#include "test_main_window_setup.moc"
