// The Selection panel: adding with its limits and checks, rotation and
// parameter copies, removing with confirmations, restoring to the preview,
// and development runs on the worker with progress, cancel and the closing
// messages (engine steps replaced by a fake that writes small files through
// the real placement).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "batch/develop_thread.h"
#include "batch/ui/output_param_dlg.h"
#include "batch/ui/progress_unit.h"
#include "browse/ui/develop_panel.h"
#include "browse/ui/folder_browse_panel.h"
#include "browse/ui/image_view.h"
#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/panel_area.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/reload_query_dlg.h"
#include "browse/ui/selection_view.h"
#include "engine/engine_api.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shell/ui/image_ctrl_button.h"
#include "shell/ui/main_window_setup.h"
#include "shared/ui/message_box.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

using namespace lumidesk;
namespace fs = std::filesystem;

namespace {

// Engine steps that develop nothing: the output is a small file written at
// the path the thread's placement chooses. A hook runs on the worker at
// every step with the file's name.
class FakeSteps : public IBatchSteps {
public:
    // Set it before StartRun. It runs on the worker thread, so a hook that waits holds the run at
    // that step while the test acts on the panel.
    std::function<void(const std::string& name, int step)> hook;

    // Comes first for each file, since it sets the name that the later steps pass to the hook. The
    // created list shows afterwards which files the run reached, and in which order.
    int Create(const BATCH_JOB& job, const std::string&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string path(job.path);
        // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is taken
        // as the name.
        name_ = path.substr(path.rfind('/') + 1);
        created.push_back(name_);
        rotations.push_back(job.rotation);
        Hook(1);
        return 0;
    }
    int DevelopRaw() override { return Hook(2); }
    int ApplyColour() override { return Hook(3); }
    int ApplyFinish() override { return Hook(4); }
    int GetShootingDate(char date[20]) override {
        // Nineteen characters and the closing zero fill the 20 byte field exactly.
        std::memcpy(date, "2026:05:01 10:20:30", 20);
        return Hook(5);
    }
    // Asks the thread for a path by announcing 4096 bytes, the size it then writes. A non-zero
    // answer or a null path means the output is refused: no file appears and the error goes back
    // to the thread.
    int WriteOutput(OutputPathCallback callback, void* thread) override {
        Hook(6);
        const char* path = nullptr;
        if (callback(4096, &path, thread) != 0 || !path) return ENG_OUTPUT_REFUSED;
        std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
        return 0;
    }
    // Counted so that a test can check that an engine was released for each one created, even when
    // a run is canceled halfway. The counter is atomic because the worker raises it while the test
    // may read it.
    int Destroy() override {
        ++destroyed;
        return Hook(7);
    }

    std::vector<std::string> created;
    std::vector<int> rotations;
    std::atomic<int> destroyed{0};

private:
    // Always returns 0, so no step fails by itself. Failures in these tests come from missing
    // files, refused outputs or a cancel.
    int Hook(int step) {
        if (hook) hook(name_, step);
        return 0;
    }
    std::mutex mutex_;
    std::string name_;
};

// Sources of a panel without a main window: a "preview" and a "browser".
struct FakeWindow {
    bool single = true;
    bool imageShown = true;
    bool complete = true;
    int rotation = 0;   // clockwise
    ENHANCE_PARAM params{};
    std::vector<CDevelopPanel::SourceFile> cells;   // the browser's selected cells
    CDevelopPanel::SourceFile current;              // the folder list's current cell
    bool hasCurrent = true;
    std::vector<int> failedCells;
    // Starts at -2, which is neither a quarter turn nor the -1 that means "keep the present
    // rotation", so a test can tell that restoreParameters was called at all.
    int restoredClockwise = -2;
    std::vector<std::pair<std::string, int>> restoredImages;
    int32_t restoredExposure = 0;

    // The callbacks hold a pointer to this object and read its fields on each call. Tests can
    // therefore change a field after SetSources, and the FakeWindow must outlive the panel's use
    // of it; the tests declare it before the panel for that reason.
    CDevelopPanel::Sources Sources() {
        CDevelopPanel::Sources s;
        s.singleMode = [this] { return single; };
        s.panelEnabled = [this] { return single ? imageShown : !cells.empty(); };
        s.previewVisible = [this] { return single; };
        s.isComplete = [this] { return complete; };
        s.currentParameters = [this] { return params; };
        s.previewRotation = [this] { return rotation; };
        s.currentFile = [this](CDevelopPanel::SourceFile* f) {
            if (!hasCurrent) return false;
            *f = current;
            return true;
        };
        s.selectedCells = [this] { return cells; };
        s.markCellFailed = [this](int index, bool) { failedCells.push_back(index); };
        // Empties the cells themselves, so a test sees from cells.empty() whether the panel asked
        // for the selection to be cleared.
        s.clearBrowserSelection = [this] { cells.clear(); };
        s.restoreParameters = [this](const ENHANCE_PARAM& p, int clockwise) {
            restoredClockwise = clockwise;
            restoredExposure = p.exposure;
        };
        s.restoreImage = [this](const std::string& path, int clockwise) { restoredImages.push_back({path, clockwise}); };
        s.clearPreview = [this] { imageShown = false; };
        return s;
    }
};

// The static local makes the folder once per process, on first use. It holds six copies of one
// small sample, f1.qrf to f6.qrf, so the files differ in name only.
std::string RawFolder() {
    static const std::string folder = [] {
        const std::string f = fixtures::TempPath("sel_raws");
        fs::create_directories(f);
        const std::string sample = fixtures::WriteQrfFixture("sel_sample.qrf", fixtures::SmallQrf());
        // Overwriting is needed because copies left by an earlier run of the program would
        // otherwise make copy_file throw.
        for (int i = 1; i <= 6; ++i) fs::copy_file(sample, f + "/f" + std::to_string(i) + ".qrf",
                                                   fs::copy_options::overwrite_existing);
        return f;
    }();
    return folder;
}

// Only 1 to 6 name files that exist. The cell number is what the panel hands back through
// markCellFailed when the file can't be found.
CDevelopPanel::SourceFile Raw(int i, int cell = 0) { return {RawFolder(), "f" + std::to_string(i) + ".qrf", 0, 0, cell}; }

// Fills the Selection with n entries named after missing files (their
// pictures fail at once).
void Prefill(CDevelopPanel& panel, int n) {
    std::vector<CSelectionModel::NewEntry> entries;
    for (int i = 0; i < n; ++i) entries.push_back({"/nonexistent", "x" + std::to_string(i) + ".qrf", 0, 0});
    ENHANCE_PARAM p{};
    // The model and the view keep separate lists, so both must be filled, with cell i belonging to
    // entry i. Going to the model directly skips the file check of AddToList, which would reject
    // these names.
    panel.model().AddAll(entries, &p);
    for (int i = 0; i < n; ++i) panel.view()->AddEntryCell(i);
}

// Puts entries straight into the model and then adds the matching cell, whose index is the new
// count minus one. No check for existing files is made, which lets a test place a missing one in
// the list.
void AddFiles(CDevelopPanel& panel, const std::vector<std::string>& names) {
    ENHANCE_PARAM p{};
    for (const std::string& name : names) {
        panel.model().Add(RawFolder(), name, 0, &p);
        panel.view()->AddEntryCell(panel.model().Count() - 1);
    }
    QCoreApplication::processEvents();   // the counter follows the change
}

QStringList Texts(const CRecordingMessageBox& box) {
    QStringList t;
    for (const auto& s : box.shown()) t << s.text;
    return t;
}

// Sorted because a directory iterator gives its entries in no defined order, while the tests
// compare whole lists.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

COutputCondition ConditionsInto(const std::string& folder) {
    COutputCondition c;
    c.colourSpace = OUT_SPACE_SRGB;
    c.outputWidth = 3008;
    c.outputHeight = 2000;
    c.outputFolder = folder;
    return c;
}

// Removes the folder with its contents first. Outputs of an earlier run would otherwise appear in
// FilesIn and, in the free space test, count as files already written.
std::string FreshFolder(const std::string& name) {
    const std::string f = fixtures::TempPath(name);
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
}

// The closing question is the last message of a run. Ok empties the processed files out of the
// Selection, Cancel keeps them, so each run test queues an answer for it before starting.
const char* kComplete = "Processing is complete.\nDo you want to remove the files from Selection?";
const char* kCanceled = "Processing was canceled.\nDo you want to remove the files from Selection?";

}  // namespace

class TestDevelopPanel : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The application context only points to config_, so the tests
    // change preferences through the member and the panel sees them at once.
    void initTestCase() {
        TheAppContext().programFolder = fixtures::TempDir() + "/";
        TheAppContext().configuration = &config_;
        QVERIFY(EngCreatePreviewEngine() == ENG_OK);
    }
    void cleanupTestCase() {
        // Drops the pointer while config_ still exists, so the context isn't left pointing into a
        // destroyed test object.
        TheAppContext().configuration = nullptr;
        EngDestroyPreviewEngine();
    }
    // Runs before each test and each data row. It resets the preferences alone; outputConditions
    // keeps what an earlier test left, so a test that depends on it has to set it first.
    void init() { config_.preferences = AppPreferences(); }

    // --- Adding

    void capacity_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("full");
        QTest::newRow("single 999 + 1") << true << 999 << 1 << 1000 << false;
        QTest::newRow("single 1000 + 1") << true << 1000 << 1 << 1000 << true;
        QTest::newRow("multiple 995 + 6") << false << 995 << 6 << 995 << true;
        QTest::newRow("multiple 995 + 5") << false << 995 << 5 << 1000 << false;
    }
    // The limit is 1000 entries, and a multiple add is all or nothing: 995 + 6 = 1001 leaves the
    // list at 995 instead of filling it with the first five.
    void capacity() {
        QFETCH(bool, single);
        QFETCH(int, existing);
        QFETCH(int, selected);
        QFETCH(int, expected);
        QFETCH(bool, full);
        FakeWindow fake;
        fake.single = single;
        fake.current = Raw(1);
        // The index cycles through f1 to f6, so each selected cell names an existing file and only
        // the limit can stop the add.
        for (int i = 0; i < selected; ++i) fake.cells.push_back(Raw(1 + i % 6, i));
        CDevelopPanel panel;
        panel.SetSources(fake.Sources());
        Prefill(panel, existing);
        CRecordingMessageBox box;
        panel.AddToList();
        QCOMPARE(panel.count(), expected);
        QCOMPARE(panel.view()->count(), expected);
        QCOMPARE(Texts(box), full ? QStringList{"Selection can contain up to 1000 files."} : QStringList{});
        if (!full) QCOMPARE(panel.counterLabel()->text(), QStringLiteral("0/%1").arg(expected));
        // A successful multiple add clears the browser's selection.
        QCOMPARE(fake.cells.empty(), !single && !full);
    }

    void addChecks() {
        FakeWindow fake;
        CDevelopPanel panel;
        panel.SetSources(fake.Sources());
        CRecordingMessageBox box;
        // The gray point is not chosen yet.
        fake.complete = false;
        panel.AddToList();
        fake.complete = true;
        // A folder-list cell whose file has gone.
        fake.current = {RawFolder(), "gone.qrf", 0, 0, 4};
        panel.AddToList();
        // The cell number 4 given with the file must come back, so that the browser can mark the
        // right cell.
        QCOMPARE(fake.failedCells, std::vector<int>{4});
        // In multiple mode one missing file stops the whole add.
        fake.single = false;
        // The missing file stands between two good ones. Raw(1, 0) comes before it and must not be
        // added either, which the final count of 0 shows.
        fake.cells = {Raw(1, 0), {RawFolder(), "gone.qrf", 0, 0, 1}, Raw(2, 2)};
        panel.AddToList();
        QCOMPARE(fake.failedCells, (std::vector<int>{4, 1}));
        QCOMPARE(Texts(box), (QStringList{"The gray point has not been specified.", "The file could not be found.",
                                          "The file could not be found."}));
        QCOMPARE(panel.count(), 0);
    }

    // The preview counts rotation clockwise and the entry counterclockwise, so the value is turned
    // both ways: 90 becomes 360 - 90 = 270 when added and 90 again when restored, while 0 stays 0.
    void rotationAndParameterCopies() {
        FakeWindow fake;
        fake.current = Raw(1);
        CDevelopPanel panel;
        panel.SetSources(fake.Sources());
        // A quarter turn clockwise in the preview is 270 in the entry; the
        // same file twice with different parameters gives two entries.
        fake.rotation = 90;
        fake.params.exposure = 7;
        panel.AddToList();
        fake.rotation = 0;
        fake.params.exposure = -3;
        panel.AddToList();
        QCOMPARE(panel.count(), 2);
        CSelectionEntry a, b;
        QVERIFY(panel.model().EntryAt(0, &a));
        QVERIFY(panel.model().EntryAt(1, &b));
        QCOMPARE(a.Path(), b.Path());
        QCOMPARE(a.rotation, 270);
        QCOMPARE(b.rotation, 0);
        // The first entry must still hold 7 after the preview moved on to -3, so entries can't
        // share one parameter block with each other or with the preview.
        QCOMPARE(a.params->exposure, 7);
        QCOMPARE(b.params->exposure, -3);
        // Restoring the first entry's parameters turns the preview a
        // quarter clockwise again.
        panel.view()->SelectOnly(0);
        // The number selects what is restored: 1 the image, 2 the parameters, 3 both. With 2 no
        // image may be opened, hence the empty list below.
        panel.Restore(2);
        QCOMPARE(fake.restoredClockwise, 90);
        QCOMPARE(fake.restoredExposure, 7);
        QVERIFY(fake.restoredImages.empty());
        // Image and parameters: the entry's rotation; image only: the
        // preview's present rotation (-1).
        panel.Restore(3);
        panel.Restore(1);
        QCOMPARE(fake.restoredImages.size(), size_t(2));
        QCOMPARE(fake.restoredImages[0].second, 90);
        QCOMPARE(fake.restoredImages[1].second, -1);
        // The pictures are rendered by the worker with each entry's rotation.
        QTRY_VERIFY(panel.view()->HasPicture(0) && panel.view()->HasPicture(1));
        // Both entries show the same file, so a quarter turn must swap width and height exactly.
        // The pictures may be read only after the wait above, since they arrive from the worker
        // through the event loop.
        const QImage turned = panel.view()->picture(0);
        const QImage upright = panel.view()->picture(1);
        QCOMPARE(turned.width(), upright.height());
        QCOMPARE(turned.height(), upright.width());
    }

    void removeConfirmations_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("answerOk");
        QTest::addColumn<int>("left");
        QTest::newRow("asked, OK") << true << true << 1;
        QTest::newRow("asked, Cancel") << true << false << 3;
        QTest::newRow("not asked") << false << true << 1;
    }
    // Cells 0 and 2 of three are removed, so f2.qrf must move to index 0 in model and view alike.
    // A Cancel leaves all three, and the second Cancel, for Remove All, leaves them again.
    void removeConfirmations() {
        QFETCH(bool, confirm);
        QFETCH(bool, answerOk);
        QFETCH(int, left);
        config_.preferences.confirmRemove = confirm ? 1 : 0;
        config_.preferences.confirmRemoveAll = confirm ? 1 : 0;
        FakeWindow fake;
        CDevelopPanel panel;
        panel.SetSources(fake.Sources());
        AddFiles(panel, {"f1.qrf", "f2.qrf", "f3.qrf"});
        // Setting the flags directly bypasses the view's own selection handling, so the buttons
        // learn of it only through UpdateEnabledStates.
        panel.view()->cell(0).selected = true;
        panel.view()->cell(2).selected = true;
        panel.UpdateEnabledStates();
        QVERIFY(panel.removeButton()->isEnabled());
        CRecordingMessageBox box;
        // An answer is queued in the unasked case as well. It simply isn't used there, which the
        // empty list of texts at the end confirms.
        box.QueueAnswer(answerOk ? MessageAnswer::Ok : MessageAnswer::Cancel);
        panel.RemoveSelected();
        QCOMPARE(panel.count(), left);
        QCOMPARE(panel.view()->count(), left);
        if (left == 1) QCOMPARE(panel.view()->cell(0).fileName(), std::string("f2.qrf"));
        QCOMPARE(panel.counterLabel()->text(), QStringLiteral("0/%1").arg(left));
        box.QueueAnswer(answerOk ? MessageAnswer::Ok : MessageAnswer::Cancel);
        panel.RemoveAll();
        QCOMPARE(panel.count(), answerOk ? 0 : left);
        const QStringList asked{"Remove selected images from Selection?", "Remove all images from Selection?"};
        QCOMPARE(Texts(box), confirm ? asked : QStringList());
        if (answerOk) QCOMPARE(panel.counterLabel()->text(), QStringLiteral("0/0"));
    }

    void listToViewUsesTheRememberedChoice() {
        FakeWindow fake;
        CDevelopPanel panel;
        panel.SetSources(fake.Sources());
        AddFiles(panel, {"f1.qrf"});
        // The list to view button depends on a selected entry, so the selection and the state
        // update have to come before the check.
        panel.view()->SelectOnly(0);
        panel.UpdateEnabledStates();
        QVERIFY(panel.listToViewButton()->isEnabled());
        // With the confirmation off the remembered choice runs at once.
        config_.preferences.confirmRestore = 0;
        config_.preferences.restoreApplies = 2;
        panel.ListToView();
        QCOMPARE(fake.restoredClockwise, 0);
        QVERIFY(fake.restoredImages.empty());
        // With it on the dialog asks, preselecting the remembered choice;
        // its check box turns the confirmation off.
        config_.preferences.confirmRestore = 1;
        config_.preferences.restoreApplies = 3;
        // The dialog is modal and ListToView doesn't return until it closes, so the clicks are
        // scheduled beforehand and run inside the dialog's own event loop. The radio buttons carry
        // the same numbers 1 to 3 as Restore.
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<CReloadQueryDlg*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QVERIFY(dlg->radio(3)->isChecked());
            dlg->radio(1)->setChecked(true);
            dlg->checkBox()->setChecked(true);
            dlg->okButton()->click();
        });
        panel.ListToView();
        // One image in all: the earlier run with choice 2 opened none, and choice 1 now opens
        // exactly one. The new choice and the switched off confirmation are then kept in the
        // preferences.
        QCOMPARE(fake.restoredImages.size(), size_t(1));
        QCOMPARE(config_.preferences.restoreApplies, 1);
        QCOMPARE(config_.preferences.confirmRestore, 0);
    }

    // --- Runs

    void threeFilesComplete() {
        const std::string out = FreshFolder("run_three");
        // Declared before the panel, so it is destroyed after it; the panel holds only a pointer
        // to the steps.
        FakeSteps steps;
        CDevelopPanel panel;
        panel.SetBatchSteps(&steps);
        AddFiles(panel, {"f1.qrf", "f2.qrf", "f3.qrf"});
        int highest = 0;
        // Records the peak while the run goes on, so the check doesn't depend on what the bar
        // shows once the run has ended.
        connect(panel.progressBar(), &QProgressBar::valueChanged, [&highest](int v) { highest = std::max(highest, v); });
        CRecordingMessageBox box;
        box.QueueAnswer(MessageAnswer::Ok);   // remove the files from the Selection
        // The spy and the queued answer must be in place before StartRun, because the end of the
        // run is handled as soon as the test's waiting loop processes events.
        QSignalSpy finished(&panel, &CDevelopPanel::runFinished);
        QVERIFY(panel.StartRun(ConditionsInto(out)));
        QVERIFY(panel.running());
        QTRY_COMPARE(finished.count(), 1);
        // Seven steps for each of three files, 3 x 7 = 21. A step added to or taken from the
        // sequence changes this maximum.
        QCOMPARE(panel.progressBar()->maximum(), 21);
        QCOMPARE(highest, 21);
        QCOMPARE(Texts(box), QStringList{kComplete});
        QCOMPARE(panel.count(), 0);
        QCOMPARE(panel.counterLabel()->text(), QStringLiteral("0/0"));
        QCOMPARE(FilesIn(out), (std::vector<std::string>{"f1.jpg", "f2.jpg", "f3.jpg"}));
        QVERIFY(!panel.running());
    }

    void missingFileAmongThem() {
        const std::string out = FreshFolder("run_missing");
        FakeSteps steps;
        CDevelopPanel panel;
        panel.SetBatchSteps(&steps);
        // The middle file doesn't exist. The run must skip it and still develop f3.qrf, instead of
        // stopping at the first failure.
        AddFiles(panel, {"f1.qrf", "missing.qrf", "f3.qrf"});
        CRecordingMessageBox box;
        box.QueueAnswer(MessageAnswer::Ok);       // MSG037
        box.QueueAnswer(MessageAnswer::Cancel);   // keep the files
        QSignalSpy finished(&panel, &CDevelopPanel::runFinished);
        QVERIFY(panel.StartRun(ConditionsInto(out)));
        QTRY_COMPARE(finished.count(), 1);
        // The notice about unprocessed files comes before the closing question, so the two queued
        // answers are used in this order. The run still counts as complete, not canceled.
        QCOMPARE(Texts(box), (QStringList{"Some files have not been processed.", kComplete}));
        QCOMPARE(FilesIn(out), (std::vector<std::string>{"f1.jpg", "f3.jpg"}));
        CSelectionEntry e;
        QVERIFY(panel.model().EntryAt(1, &e));
        // Compared as a whole, so the failed entry may carry no other mark, not even the processed
        // one. Keeping the files is what makes the marks readable here.
        QCOMPARE(e.marks, uint32_t(MARK_ERROR));
        QVERIFY(panel.model().EntryAt(0, &e));
        QCOMPARE(e.marks, uint32_t(MARK_PROCESSED));
        QCOMPARE(panel.counterLabel()->text(), QStringLiteral("0/3"));
    }

    void cancelDuringFileTwo_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void cancelDuringFileTwo() {
        QFETCH(bool, confirm);
        const std::string out = FreshFolder("run_cancel");
        FakeSteps steps;
        // A handshake between the threads: the worker sets reached when it is held, the test sets
        // go to release it.
        std::atomic<bool> reached{false}, go{false};
        steps.hook = [&](const std::string& name, int step) {
            // Holds the worker at the second step of f2.qrf. The exchange makes sure that it is
            // held only once, even if the condition were met again.
            if (name == "f2.qrf" && step == 2 && !reached.exchange(true))
                while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        CDevelopPanel panel;
        panel.SetBatchSteps(&steps);
        AddFiles(panel, {"f1.qrf", "f2.qrf", "f3.qrf", "f4.qrf", "f5.qrf"});
        CRecordingMessageBox box;
        box.QueueAnswer(confirm ? MessageAnswer::Ok : MessageAnswer::Cancel);   // MSG010
        box.QueueAnswer(MessageAnswer::Cancel);                                 // keep the files
        QSignalSpy finished(&panel, &CDevelopPanel::runFinished);
        QVERIFY(panel.StartRun(ConditionsInto(out)));
        QTRY_VERIFY(reached.load());
        QTRY_COMPARE(panel.processButton()->text(), QStringLiteral("Cancel"));
        // The click shows the question and takes the first queued answer while the worker is still
        // held. Only then is go set, so a confirmed cancel is in force before file 2 can move on.
        panel.processButton()->click();   // shows as Cancel during the run
        go = true;
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(box.shown().front().text, QStringLiteral("Do you want to cancel processing?"));
        if (confirm) {
            // File 2 was begun but wrote no output, and files 3 to 5 were never created. Two
            // engines created and two destroyed show that a cancel doesn't skip the release.
            QCOMPARE(steps.created, (std::vector<std::string>{"f1.qrf", "f2.qrf"}));
            QCOMPARE(steps.destroyed.load(), 2);   // file 2's engine was released
            QCOMPARE(FilesIn(out), std::vector<std::string>{"f1.jpg"});
            QCOMPARE(box.shown().back().text, QString::fromLatin1(kCanceled));
        } else {
            // After a declined question the run goes on as if the button hadn't been pressed: all
            // five files are written and the closing text says complete.
            QCOMPARE(steps.created.size(), size_t(5));
            QCOMPARE(FilesIn(out).size(), size_t(5));
            QCOMPARE(box.shown().back().text, QString::fromLatin1(kComplete));
        }
        QCOMPARE(panel.processButton()->text(), QStringLiteral("Process"));
    }

    void notEnoughSpaceForFileFour() {
        const std::string out = FreshFolder("run_space");
        FakeSteps steps;
        CDevelopPanel panel;
        panel.SetBatchSteps(&steps);
        // Room for three files only.
        panel.SetFreeSpaceQuery([out](const std::string&) -> int64_t {
            // Counts the finished outputs on each call, so the answer changes as the run goes on.
            // With 0 to 2 files there is 1 GiB free; from the third on only 100 bytes, too few for
            // the 4096 that the next output announces.
            int files = 0;
            for (const auto& e : fs::directory_iterator(out)) files += e.path().extension() == ".jpg";
            return files < 3 ? int64_t(1) << 30 : 100;
        });
        AddFiles(panel, {"f1.qrf", "f2.qrf", "f3.qrf", "f4.qrf", "f5.qrf"});
        CRecordingMessageBox box;
        box.QueueAnswer(MessageAnswer::Ok);       // MSG025
        box.QueueAnswer(MessageAnswer::Cancel);   // keep the files
        QSignalSpy finished(&panel, &CDevelopPanel::runFinished);
        QVERIFY(panel.StartRun(ConditionsInto(out)));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(FilesIn(out), (std::vector<std::string>{"f1.jpg", "f2.jpg", "f3.jpg"}));
        // Lack of space ends the whole run, unlike a missing file: f5.qrf isn't tried and the
        // closing question uses the canceled text.
        QCOMPARE(Texts(box), (QStringList{"Not enough free space on the disk.", kCanceled}));
    }

    void processAsksForTheOutputConditions() {
        const std::string out = FreshFolder("run_dialog");
        FakeSteps steps;
        CDevelopPanel panel;
        panel.SetBatchSteps(&steps);
        CRecordingMessageBox box;
        // An empty Selection.
        panel.OnProcessClicked();
        QCOMPARE(Texts(box), QStringList{"There are no files in the list."});
        AddFiles(panel, {"f1.qrf"});
        config_.outputConditions = COutputCondition();
        config_.outputConditions.outputFolder = out;
        // A copy taken before the dialog opens. The resolution typed in before Cancel must not
        // reach the configuration, which the comparison with this copy shows.
        const COutputCondition before = config_.outputConditions;
        // Cancel in the dialog starts nothing and changes nothing.
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<COutputParamDlg*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->resolutionBox()->setText(QStringLiteral("300"));
            dlg->cancelButton()->click();
        });
        panel.OnProcessClicked();
        QVERIFY(!panel.running());
        QVERIFY(config_.outputConditions == before);
        QVERIFY(steps.created.empty());
        // OK: the accepted conditions go into the configuration and the run starts.
        QTimer::singleShot(0, [] {
            auto* dlg = qobject_cast<COutputParamDlg*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->resolutionBox()->setText(QStringLiteral("300"));
            dlg->okButton()->click();
        });
        // The text about the empty list is dropped first. The single queued Cancel then answers
        // the closing question and keeps the file in the Selection.
        box.Clear();
        box.QueueAnswer(MessageAnswer::Cancel);
        QSignalSpy finished(&panel, &CDevelopPanel::runFinished);
        panel.OnProcessClicked();
        QTRY_COMPARE(finished.count(), 1);
        // The typed 300 arrives in the configuration only through the OK button, and the run uses
        // the folder that was set there before the dialog opened.
        QCOMPARE(config_.outputConditions.resolution, 300);
        QCOMPARE(config_.outputConditions.outputWidth, 3008);
        QCOMPARE(FilesIn(out), std::vector<std::string>{"f1.jpg"});
    }

    void initializeResetsTheOutputConditions() {
        CDevelopPanel panel;
        config_.outputConditions.resolution = 300;
        config_.outputConditions.saveLevel = 6;
        ENHANCE_PARAM p{};
        // The first argument decides: false leaves the stored conditions alone, true puts them all
        // back to the defaults. The changed save level makes sure that more than the resolution is
        // reset.
        panel.ShowParameters(false, p);
        QCOMPARE(config_.outputConditions.resolution, 300);
        panel.ShowParameters(true, p);
        QVERIFY(config_.outputConditions == COutputCondition());
    }

    // --- In the main window

    void restoreParametersThenUndo() {
        // A real file in a real window: opened from the command line into
        // the preview, turned, added, changed, restored, undone.
        auto scene = qrfgen::MakeColourPatches();
        const std::string folder = fixtures::TempPath("sel_window");
        fs::create_directories(folder);
        QVERIFY(qrfgen::WriteQrf(folder + "/w.qrf", qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{})));
        CMainWindow window;
        InstallPanels(window);
        auto* panel = qobject_cast<CDevelopPanel*>(window.panelArea()->selectionPanel());
        auto* preview = qobject_cast<CQRFPreView*>(window.panelArea()->preview());
        QVERIFY(panel && preview);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing can be added before the preview shows an image. The image loads after the
        // command line call returns, so the button is checked again only after the wait below.
        QVERIFY(!panel->addToListButton()->isEnabled());
        window.OpenCommandLineArgument(QString::fromStdString(folder + "/w.qrf"));
        QCOMPARE(window.folderPanel()->grid()->count(), 1);
        QCOMPARE(window.folderPanel()->grid()->currentIndex(), 0);
        QTRY_VERIFY(preview->hasImage());
        QVERIFY(panel->addToListButton()->isEnabled());

        ENHANCE_PARAM change{};
        change.exposure = 5;
        QVERIFY(preview->ApplyChange(ChangeKind::Exposure, change));
        // Turned once clockwise, the entry stores 270, as the two sides count in opposite
        // directions.
        preview->RotateClockwise();
        panel->addToListButton()->click();
        QCOMPARE(panel->count(), 1);
        CSelectionEntry entry;
        QVERIFY(panel->model().EntryAt(0, &entry));
        QCOMPARE(entry.rotation, 270);
        QCOMPARE(entry.params->exposure, 5);

        // Moves the preview away from the entry in both rotation and exposure, so that a restore
        // which changed only one of them would be noticed.
        preview->RotateCounterClockwise();
        change.exposure = -8;
        QVERIFY(preview->ApplyChange(ChangeKind::Exposure, change));
        panel->view()->SelectOnly(0);
        // Selecting the entry doesn't by itself refresh the command in this test: the panel's
        // states come first, then the window's commands, and only then is the action checked.
        panel->UpdateEnabledStates();
        window.UpdateCommandAvailability();
        QVERIFY(window.action(kCmdRestoreParameters)->isEnabled());
        window.RunCommand(kCmdRestoreParameters);
        QCOMPARE(preview->CurrentParameters().exposure, 5);
        QCOMPARE(preview->rotation(), 90);
        // The restore is one undoable step: a single Undo brings back the exposure of -8 that was
        // set just before it.
        QVERIFY(preview->Undo());
        QCOMPARE(preview->CurrentParameters().exposure, -8);
        // The entry's picture was rendered by the worker, turned as it was added.
        QTRY_VERIFY(panel->view()->HasPicture(0));
        QVERIFY(panel->view()->picture(0).height() > panel->view()->picture(0).width());
    }

    void windowDuringARun() {
        const std::string out = FreshFolder("run_window");
        CMainWindow window;
        InstallPanels(window);
        auto* panel = qobject_cast<CDevelopPanel*>(window.panelArea()->selectionPanel());
        QVERIFY(panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FakeSteps steps;
        std::atomic<bool> reached{false}, go{false};
        // Holds the first file at its third step, whatever its name, so the run is surely under
        // way while the window is tested.
        steps.hook = [&](const std::string&, int step) {
            if (step == 3 && !reached.exchange(true))
                while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        };
        panel->SetBatchSteps(&steps);
        AddFiles(*panel, {"f1.qrf", "f2.qrf"});
        CRecordingMessageBox box;
        QSignalSpy finished(panel, &CDevelopPanel::runFinished);
        QVERIFY(panel->StartRun(ConditionsInto(out)));
        QTRY_VERIFY(reached.load());
        // Ctrl+X and the close button are refused; Escape is swallowed.
        QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
        window.close();
        QTest::keyClick(panel->view(), Qt::Key_Escape);
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        // Exactly two messages, one for Ctrl+X and one for the close button. The two Escape
        // presses add none, and the window must still be visible after all four.
        QCOMPARE(Texts(box), (QStringList{"Processing is not yet complete.", "Processing is not yet complete."}));
        // Remove All is unavailable during the run; the window stays usable.
        window.UpdateCommandAvailability();
        QVERIFY(!window.action(kCmdRemoveAllFromSelection)->isEnabled());
        box.Clear();
        // The answer for the closing question has to be queued before the worker is released.
        // Cancel keeps both entries, which Remove All needs to become available again.
        box.QueueAnswer(MessageAnswer::Cancel);
        go = true;
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(FilesIn(out).size(), size_t(2));
        window.UpdateCommandAvailability();
        QVERIFY(window.action(kCmdRemoveAllFromSelection)->isEnabled());
        // The same close that was refused during the run is accepted now, so the refusal was tied
        // to the running state only.
        QVERIFY(window.close());
    }

private:
    // Shared by all tests through the application context, so changes to it carry over from one
    // test to the next unless init resets them.
    CAppConfiguration config_;
};

// Creates the QApplication that widgets need and runs the private slots as tests. A slot ending in
// _data isn't a test itself but supplies the rows for the slot of the same name.
QTEST_MAIN(TestDevelopPanel)
#include "test_develop_panel.moc"
