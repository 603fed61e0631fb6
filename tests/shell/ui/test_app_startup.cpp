// Start-up steps of the desktop program against private program folders and
// private lock files.
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "shell/instance_lock.h"
#include "shell/ui/app_startup.h"
#include "shell/ui/instance_channel.h"
#include "shared/ui/message_box.h"
#include "support/fixtures.h"

using namespace lumidesk;

namespace {

// A program folder of its own with an (optionally) prepared Setting folder.
StartupPaths PathsFor(const std::string& name) {
    // Locks, channel and documents folder all hang below one root per name, so tests with
    // different names never compete for a lock. programFolder ends in a slash because callers
    // append "Setting/..." to it directly.
    StartupPaths paths;
    const std::string root = fixtures::TempPath(name);
    std::filesystem::create_directories(root + "/Setting");
    paths.programFolder = root + "/";
    paths.sessionLockPath = root + "/session.lock";
    paths.machineLockPath = root + "/machine.lock";
    paths.channelName = QString::fromStdString(root + "/channel");
    paths.documentsFolder = root + "/Documents";
    return paths;
}

// The stream closes on return, so the text is complete on disk before a start-up step reads it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace

// Calls the start-up steps one at a time on an app object that is never run as a whole. A step's
// return value says whether the start may go on, and CRecordingMessageBox collects the boxes it
// raised, so a test can check both the decision and what the user was told.
class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void missingLanguageFileInformsAndContinues() {
        CRecordingMessageBox boxes;
        CBrightmoorBatchAppApp app(PathsFor("nolanguage"));
        // A missing file is no reason to stop: the step returns true, informs the user and leaves
        // the built-in texts and font size in use.
        QVERIFY(app.LoadLanguage());
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Cannot find the language file."));
        QCOMPARE(boxes.shown()[0].icon, MessageIcon::Information);
        QCOMPARE(boxes.shown()[0].title, QStringLiteral("ORVEL Lumidesk"));
        QVERIFY(!app.localize().loaded());
        QCOMPARE(app.localize().fontSize(), -12);
    }

    void unusableLanguageFileEndsTheStart() {
        CRecordingMessageBox boxes;
        const StartupPaths paths = PathsFor("badlanguage");
        // Present under the name, but not a file that can be read.
        std::filesystem::create_directories(paths.programFolder + "Setting/localizeBatch.def");
        CBrightmoorBatchAppApp app(paths);
        // A folder of that name exists but cannot be read as a file, which separates this case
        // from a missing file: here the step returns false.
        QVERIFY(!app.LoadLanguage());
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("The language file is invalid."));
        QCOMPARE(boxes.shown()[0].icon, MessageIcon::Error);
    }

    void languageFileReplacesTexts() {
        CRecordingMessageBox boxes;
        const StartupPaths paths = PathsFor("language");
        WriteText(paths.programFolder + "Setting/localizeBatch.def",
                  "[FONT]\nFONT_NAME=DejaVu Sans\nFONT_SIZE=-16\nFONT_SIZE_S=-11\n"
                  "[MSG]\nMSG039=Keine Berechtigung.\n");
        CBrightmoorBatchAppApp app(paths);
        QVERIFY(app.LoadLanguage());
        QCOMPARE(boxes.shown().size(), size_t(0));
        QCOMPARE(app.localize().fontSize(), -16);
        // The authority message comes in the language file's words: a
        // regular file named "Setting" leaves no folder to write the
        // machine-wide settings into.
        StartupPaths blocked = PathsFor("blocked");
        // PathsFor has already made the folder, and a file cannot take its name until it is gone.
        std::filesystem::remove_all(blocked.programFolder + "Setting");
        WriteText(blocked.programFolder + "Setting", "not a folder");
        CBrightmoorBatchAppApp other(blocked);
        // The texts are loaded from memory because this program folder cannot hold a language
        // file: its "Setting" is not a folder.
        other.localize().LoadFromText("[FONT]\n[MSG]\nMSG039=Keine Berechtigung.\n");
        QVERIFY(!other.CheckAuthority());
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Keine Berechtigung."));
        QCOMPARE(boxes.shown()[0].icon, MessageIcon::Error);
    }

    void authorityGrantedWritesLoginName() {
        CRecordingMessageBox boxes;
        const StartupPaths paths = PathsFor("authority");
        CBrightmoorBatchAppApp app(paths);
        QVERIFY(app.CheckAuthority());
        QCOMPARE(boxes.shown().size(), size_t(0));
        // The check does more than ask: it leaves the settings file behind.
        QVERIFY(std::filesystem::exists(paths.programFolder + "Setting/machine.ini"));
    }

    void secondInstanceBringsTheFirstForward() {
        CRecordingMessageBox boxes;
        const StartupPaths paths = PathsFor("second");
        // The first instance holds the session lock and listens.
        CInstanceLock first;
        QCOMPARE(first.TryAcquire(paths.sessionLockPath), CInstanceLock::Result::Acquired);
        CInstanceChannel channel;
        // The channel must be listening before the second start, which sends its request from
        // within CheckSingleInstance.
        QVERIFY(channel.Listen(paths.channelName));
        // Attached before the request is made, so the signal cannot be missed.
        QSignalSpy activated(&channel, &CInstanceChannel::activateRequested);

        CBrightmoorBatchAppApp second(paths);
        QVERIFY(!second.CheckSingleInstance());
        QVERIFY(second.notifiedRunningInstance());
        // The request arrives through the event loop, so the test waits for it, at most five
        // seconds.
        QVERIFY(activated.wait(5000));
        QCOMPARE(boxes.shown().size(), size_t(0));   // ends silently
    }

    void anotherSessionRefusesTheStart() {
        CRecordingMessageBox boxes;
        const StartupPaths paths = PathsFor("othersession");
        CInstanceLock otherSession;
        // Only the machine lock is taken. The start therefore obtains its session lock first and
        // is refused at the second step, with a message and without notifying anyone.
        QCOMPARE(otherSession.TryAcquire(paths.machineLockPath), CInstanceLock::Result::Acquired);
        {
            // The inner scope destroys the app before the session lock is tried again below.
            CBrightmoorBatchAppApp app(paths);
            QVERIFY(!app.CheckSingleInstance());
            QVERIFY(!app.notifiedRunningInstance());
        }
        QCOMPARE(boxes.shown().size(), size_t(1));
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Another user is currently running ORVEL Lumidesk."));
        QCOMPARE(boxes.shown()[0].icon, MessageIcon::Error);
        // The refused start gave its session lock back.
        CInstanceLock again;
        QCOMPARE(again.TryAcquire(paths.sessionLockPath), CInstanceLock::Result::Acquired);
    }

    void firstInstanceHoldsBothLocks() {
        const StartupPaths paths = PathsFor("first");
        CBrightmoorBatchAppApp app(paths);
        QVERIFY(app.CheckSingleInstance());
        // The probe lives in the same process as the app, so a lock must exclude other lock
        // objects and not just other processes. A lock granted per process would be given out
        // twice here.
        CInstanceLock probe;
        QCOMPARE(probe.TryAcquire(paths.sessionLockPath), CInstanceLock::Result::HeldByOther);
        QCOMPARE(probe.TryAcquire(paths.machineLockPath), CInstanceLock::Result::HeldByOther);
    }

    void lockFileThatCannotBeCreatedFails() {
        CInstanceLock lock;
        // The missing folders are not created, and the result is Failed, which a caller can tell
        // from a lock held elsewhere.
        QCOMPARE(lock.TryAcquire(fixtures::TempPath("no/such/folder/x.lock")), CInstanceLock::Result::Failed);
        QVERIFY(!lock.held());
    }

    // Preference 1 shows the splash and 2 hides it. "-nosplash" overrides a 1, while a file path
    // among the arguments changes nothing.
    void splashFollowsPreferenceAndCommandLine_data() {
        QTest::addColumn<int>("preference");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("show") << 1 << QStringList() << true;
        QTest::newRow("hide") << 2 << QStringList() << false;
        QTest::newRow("show, no splash asked") << 1 << QStringList{QStringLiteral("-nosplash")} << false;
        QTest::newRow("show, folder") << 1 << QStringList{QStringLiteral("/raw/a.qrf")} << true;
    }
    void splashFollowsPreferenceAndCommandLine() {
        QFETCH(int, preference);
        QFETCH(QStringList, arguments);
        QFETCH(bool, enabled);
        CBrightmoorBatchAppApp app(PathsFor("splash"));
        // The preference has to be set first, since DecideSplash reads it together with the
        // arguments.
        app.configuration().preferences.splashScreen = preference;
        app.DecideSplash(arguments);
        QCOMPARE(app.splashEnabled(), enabled);
    }

    void missingConfigurationGivesDefaults() {
        const StartupPaths paths = PathsFor("noconfig");
        CBrightmoorBatchAppApp app(paths);
        // Marks the configuration, so that the load has something to undo: the right edge is 3
        // before it and must be 0 afterwards. Without the mark the check would pass even if
        // LoadConfiguration did nothing.
        app.configuration().windowRect = {1, 2, 3, 4};
        app.LoadConfiguration();
        QCOMPARE(app.configuration().windowRect.right, 0);
        QCOMPARE(app.configuration().preferences.startupWindow, 1);
    }
};

QTEST_MAIN(TestAppStartup)
#include "test_app_startup.moc"
