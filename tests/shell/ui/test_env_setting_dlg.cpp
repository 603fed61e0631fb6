// The Preferences dialog: its four pages edit a working copy that only OK
// writes back; Default resets only its own page; stored values outside the
// level range show at its nearer end.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "shell/app_configuration.h"
#include "shell/env_setting_data.h"
#include "shell/ui/env_setting_dlg.h"
#include "shell/ui/env_setting_dlg_page1.h"
#include "shell/ui/env_setting_dlg_page2.h"
#include "shell/ui/env_setting_dlg_page3.h"
#include "shell/ui/env_setting_dlg_page4.h"

using namespace lumidesk;

namespace {

// Operates the Preferences dialog through its controls and watches two sets of values: the
// caller's AppPreferences, passed in by pointer, and the working copy behind data().working(). A
// control changes the working copy at once; OK carries the copy to the caller, Cancel drops it.
// Same compares the seven values one by one, so a value added to AppPreferences must be added here
// too, or the tests will not notice changes to it.
bool Same(const AppPreferences& a, const AppPreferences& b) {
    return a.startupWindow == b.startupWindow && a.splashScreen == b.splashScreen &&
           a.overexposureLevel == b.overexposureLevel && a.restoreApplies == b.restoreApplies &&
           a.confirmRestore == b.confirmRestore && a.confirmRemove == b.confirmRemove &&
           a.confirmRemoveAll == b.confirmRemoveAll;
}

// Changes something on every page.
void EditEveryPage(CEnvSettingDlg& dlg) {
    // From the defaults this gives startup window 2, splash 2, level 88, restore choice 1 and no
    // confirmation on remove. The last click toggles its box, so it clears it only if it was set
    // before.
    dlg.page1()->defaultSetting()->click();
    dlg.page1()->hideSplash()->click();
    dlg.page2()->slider()->setValue(88);
    dlg.page3()->radio(1)->click();
    dlg.page4()->confirmRemove()->click();
}

}  // namespace

class TestEnvSettingDlg : public QObject {
    Q_OBJECT
private slots:
    void pagesAndTitles() {
        AppPreferences prefs;
        CEnvSettingDlg dlg(&prefs);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Preferences"));
        QCOMPARE(dlg.tabs()->count(), 4);
        QCOMPARE(dlg.tabs()->tabText(0), QStringLiteral("Startup Setting"));
        QCOMPARE(dlg.tabs()->tabText(1), QStringLiteral("View"));
        QCOMPARE(dlg.tabs()->tabText(2), QStringLiteral("Function Setting"));
        QCOMPARE(dlg.tabs()->tabText(3), QStringLiteral("Confirmation Dialog"));
        QCOMPARE(dlg.okButton()->text(), QStringLiteral("OK"));
        // The controls mirror the defaults: value 1 selects the first choice on the startup page,
        // and a radio button's index on page 3 is the stored restoreApplies value.
        QVERIFY(dlg.page1()->restoreLastState()->isChecked());
        QVERIFY(dlg.page1()->showSplash()->isChecked());
        QCOMPARE(dlg.page2()->slider()->value(), 95);
        QVERIFY(dlg.page3()->radio(3)->isChecked());
        QVERIFY(dlg.page4()->confirmRestore()->isChecked());
    }

    void cancelChangesNothing() {
        AppPreferences prefs;
        const AppPreferences before = prefs;
        {
            CEnvSettingDlg dlg(&prefs);
            EditEveryPage(dlg);
            // Shows that the edits did reach the working copy; otherwise the unchanged preferences
            // below would prove nothing.
            QCOMPARE(dlg.data().working().overexposureLevel, 88);
            dlg.cancelButton()->click();
        }
        // Compared after the dialog is gone, so a write made while it is being destroyed would be
        // caught as well.
        QVERIFY(Same(prefs, before));
    }

    void okWritesTheCopyBack() {
        AppPreferences prefs;
        CEnvSettingDlg dlg(&prefs);
        EditEveryPage(dlg);
        QCOMPARE(prefs.overexposureLevel, 95);   // nothing before OK
        dlg.okButton()->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(prefs.startupWindow, 2);
        QCOMPARE(prefs.splashScreen, 2);
        QCOMPARE(prefs.overexposureLevel, 88);
        QCOMPARE(prefs.restoreApplies, 1);
        QCOMPARE(prefs.confirmRemove, 0);
        // The neighbouring confirmation was not clicked and must keep its value.
        QCOMPARE(prefs.confirmRemoveAll, 1);
    }

    // The range runs from 85 to 100, so 120 shows as 100 and 50 as 85, while 90 lies inside and is
    // shown unchanged.
    void storedLevelOutsideTheRange_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("120") << 120 << 100;
        QTest::newRow("50") << 50 << 85;
        QTest::newRow("90") << 90 << 90;
    }
    void storedLevelOutsideTheRange() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        AppPreferences prefs;
        prefs.overexposureLevel = stored;
        CEnvSettingDlg dlg(&prefs);
        QCOMPARE(dlg.page2()->slider()->value(), shown);
        QCOMPARE(dlg.page2()->box()->text(), QString::number(shown));
    }

    void levelControlsFollowOneAnother() {
        AppPreferences prefs;
        CEnvSettingDlg dlg(&prefs);
        CEnvSettingDlgPage2* page = dlg.page2();
        // One step up from the default: 95 becomes 96 in the slider, the box and the working copy.
        page->upButton()->click();
        QCOMPARE(page->slider()->value(), 96);
        QCOMPARE(page->box()->text(), QStringLiteral("96"));
        QCOMPARE(dlg.data().working().overexposureLevel, 96);
        // Typing a number in range moves the slider; other input is ignored.
        page->box()->clear();
        // Keys arrive one at a time, so the box holds "8" before "87". The 8 is out of range and
        // ignored; only the full number moves the slider.
        QTest::keyClicks(page->box(), "87");
        QCOMPARE(page->slider()->value(), 87);
        QCOMPARE(dlg.data().working().overexposureLevel, 87);
        page->box()->clear();
        // "2", "20" and "200" all lie outside 85 to 100, so the slider stays at 87 throughout.
        QTest::keyClicks(page->box(), "200");
        QCOMPARE(page->slider()->value(), 87);
        // At the top the up button stays at 100.
        page->slider()->setValue(100);
        page->upButton()->click();
        QCOMPARE(dlg.data().working().overexposureLevel, 100);
    }

    void defaultResetsOnlyItsPage() {
        AppPreferences prefs;
        // All seven values start away from their defaults, so a button that resets too much is
        // noticed.
        prefs.startupWindow = 2;
        prefs.splashScreen = 2;
        prefs.overexposureLevel = 90;
        prefs.restoreApplies = 1;
        prefs.confirmRestore = 0;
        prefs.confirmRemove = 0;
        prefs.confirmRemoveAll = 0;
        CEnvSettingDlg dlg(&prefs);
        dlg.page2()->defaultButton()->click();
        // Starts from the stored values and takes over one page's defaults after each click.
        // Comparing everything each time shows that the other pages kept their values.
        AppPreferences expected = prefs;
        expected.overexposureLevel = 95;
        QVERIFY(Same(dlg.data().working(), expected));
        dlg.page4()->defaultButton()->click();
        expected.confirmRestore = expected.confirmRemove = expected.confirmRemoveAll = 1;
        QVERIFY(Same(dlg.data().working(), expected));
        // The control must follow the reset, not just the working copy.
        QVERIFY(dlg.page4()->confirmRemoveAll()->isChecked());
        dlg.page1()->defaultButton()->click();
        expected.startupWindow = expected.splashScreen = 1;
        QVERIFY(Same(dlg.data().working(), expected));
        dlg.page3()->defaultButton()->click();
        expected.restoreApplies = 3;
        QVERIFY(Same(dlg.data().working(), expected));
        QVERIFY(dlg.page3()->radio(3)->isChecked());
    }

    void setValueClampsAndNormalizes() {
        AppPreferences prefs;
        CEnvSettingData data(&prefs);
        AppPreferences v;
        // The level is held at 100, and a confirmation becomes 1 for anything but 0: both 7 and -1
        // turn into 1, while 0 stays 0.
        v.overexposureLevel = 120;
        v.confirmRestore = 7;
        v.confirmRemove = -1;
        v.confirmRemoveAll = 0;
        data.SetValue(0, v);
        QCOMPARE(data.working().overexposureLevel, 100);
        QCOMPARE(data.working().confirmRestore, 1);
        QCOMPARE(data.working().confirmRemove, 1);
        QCOMPARE(data.working().confirmRemoveAll, 0);
        data.Commit();   // not accepted: nothing written
        QCOMPARE(prefs.overexposureLevel, 95);
    }
};

QTEST_MAIN(TestEnvSettingDlg)
#include "test_env_setting_dlg.moc"
