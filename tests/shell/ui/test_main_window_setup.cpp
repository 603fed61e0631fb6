// The main window with the preview and its panels plugged in.
#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/panel_area.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/view_ctrl_panel.h"
#include "editing/ui/effect_panel.h"
#include "engine/engine_api.h"
#include "shell/app_context.h"
#include "shell/ui/main_window_setup.h"
#include "support/fixtures.h"

using namespace lumidesk;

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
        QVERIFY(viewControl->geometry().left() >= parameters->geometry().right());

        // Squeezed (an 800 x 600 screen): laid over the parameter panel, to
        // the right of its tab row, and hidden in multiple mode.
        window.setMinimumSize(400, 300);
        window.resize(700, 500);
        QTRY_VERIFY(window.panelArea()->viewControlOverlaid());
        const int tabRowRight = parameters->tabs()->tabBar()->sizeHint().width();
        QVERIFY(viewControl->geometry().left() >= tabRowRight);
        window.panelArea()->SetMultipleMode(true);
        QVERIFY(!viewControl->isVisible());
        window.panelArea()->SetMultipleMode(false);
        QVERIFY(viewControl->isVisible());
    }
};

QTEST_MAIN(TestMainWindowSetup)
#include "test_main_window_setup.moc"
