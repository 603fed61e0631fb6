// The development thread with fake engine steps: progress arithmetic, marks,
// missing files, refused output, cancel, the folder lock and the outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "batch/develop_thread.h"
#include "shared/file_tools.h"
#include "support/scoped_temp_dir.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Runs the development thread against fake engine steps and a recording listener, so order,
// progress, marks and end status can be checked without decoding an image. Fixture ties them
// together: it fills a selection with small raw files, passes the conditions to Prepare and runs
// the thread, which calls the steps and reports to the listener. Tests plant failures or cancel
// requests by file and step before the run and read the records afterwards. The fakes keep their
// records without locking, so a run on a separate thread has to be waited for before they are
// read.
struct TempDir : lumidesk::test::ScopedTempDir {
    TempDir() : ScopedTempDir("dev") {}
};

// Engine steps that record what they were asked and write a small file.
class FakeSteps : public IBatchSteps {
public:
    struct Call { int file; int step; };
    std::vector<Call> calls;
    std::vector<std::string> createdPaths;
    std::vector<std::string> written;
    std::vector<BATCH_JOB> jobs;
    std::string cameraPath;
    // Keys hold the zero-based count of created files and the step number, 1 for Create to 6 for
    // WriteOutput. The count follows Create calls, not selection entries, so a missing raw file
    // that is skipped shifts the numbers after it.
    std::map<std::pair<int, int>, int> failures;   // (file, step) -> status
    std::map<std::pair<int, int>, CDevelopThread*> cancelAt;   // request cancel during (file, step)
    uint64_t fileSize = 10;
    bool engine = false;
    // Starts at -1 because Create increments it first, which makes the first created file number
    // 0.
    int file = -1;

    int Create(const BATCH_JOB& job, const std::string& camera) override {
        ++file;
        jobs.push_back(job);
        createdPaths.push_back(job.path);
        cameraPath = camera;
        int r = Step(2 - 1);
        // The engine counts as created only when step 1 returned 0. A planted failure in Create
        // therefore makes the later Destroy answer ENG_NOT_CREATED.
        engine = r == 0;
        return r;
    }
    int DevelopRaw() override { return Step(2); }
    int ApplyColour() override { return Step(3); }
    int ApplyFinish() override { return Step(4); }
    int GetShootingDate(char date[20]) override {
        std::strcpy(date, "2005:03:15 14:32:07");
        return Step(5);
    }
    int WriteOutput(OutputPathCallback callback, void* thread) override {
        int r = Step(6);
        if (r != 0) return r;
        const char* path = nullptr;
        // The callback receives the size of the finished data and supplies the path, so a refusal
        // for lack of space comes here, after the file has gone through the earlier steps. A
        // refused file is neither created on disk nor listed in written.
        if (callback(fileSize, &path, thread) != 0) return ENG_OUTPUT_REFUSED;
        std::ofstream(path) << std::string(fileSize, 'x');
        written.push_back(path);
        return 0;
    }
    int Destroy() override {
        // Logged directly instead of through Step, so entries in failures or cancelAt for step 7
        // have no effect. The call is recorded even when there is no engine to destroy.
        calls.push_back({file, 7});
        if (!engine) return ENG_NOT_CREATED;
        engine = false;
        return 0;
    }

private:
    // Records the call before anything else, so a failing step still shows up in calls. A planted
    // cancel only raises the request: the step itself goes on to return its planted status or 0,
    // and reacting to the request is left to the thread.
    int Step(int step) {
        calls.push_back({file, step});
        auto c = cancelAt.find({file, step});
        if (c != cancelAt.end()) c->second->RequestCancel();
        auto f = failures.find({file, step});
        return f == failures.end() ? 0 : f->second;
    }
};

class RecordingListener : public IDevelopListener {
public:
    std::vector<int> positions;
    std::vector<std::string> counters;
    std::vector<bool> buttons;
    std::vector<bool> answers;   // answers to the cancel question, in order
    int questions = 0;
    int finishedStatus = -1;

    void OnProcessButton(bool p) override { buttons.push_back(p); }
    void OnProgressPosition(int p) override { positions.push_back(p); }
    void OnCounterText(const std::string& t) override { counters.push_back(t); }
    bool ConfirmCancel() override {
        // Once the prepared answers run out, the reply is false, which declines the cancel.
        bool a = static_cast<size_t>(questions) < answers.size() ? answers[static_cast<size_t>(questions)] : false;
        ++questions;
        return a;
    }
    void OnFinished(int s) override { finishedStatus = s; }
    // The bar goes back to 0 at the end of a run, so the last position cannot show how far it got;
    // the highest one does.
    int maxPosition() const {
        int m = 0;
        for (int p : positions) m = std::max(m, p);
        return m;
    }
};

struct Fixture {
    TempDir in, out;
    CSelectionModel selection;
    FakeSteps steps;
    RecordingListener listener;
    // Declared after the three objects it is constructed from, because members are initialised in
    // declaration order and destroyed in reverse.
    CDevelopThread thread{selection, steps, listener};
    COutputCondition conditions;

    // Indices in missing still get a selection entry, but no file is written for them, so the
    // thread finds the gap only when it reaches the entry.
    explicit Fixture(int files, std::vector<int> missing = {}) {
        for (int i = 0; i < files; ++i) {
            std::string name = "photo000" + std::to_string(i + 1) + ".qrf";
            bool isMissing = std::find(missing.begin(), missing.end(), i) != missing.end();
            if (!isMissing) std::ofstream(in.path() + "/" + name) << "raw";
            selection.Add(in.path(), name, 0, nullptr);
        }
        conditions.outputFolder = out.path() + "/";
        conditions.outputWidth = 3008;
        conditions.outputHeight = 2000;
    }
    // Calls the thread's Run directly, so the whole batch has finished, on the test's own thread,
    // when this returns.
    void Run() {
        thread.Prepare(conditions, "/opt/lumidesk/Setting/ORVEL_T-Q9.dat");
        thread.Run();
    }
    uint32_t Marks(int i) {
        CSelectionEntry e;
        selection.EntryAt(i, &e);
        return e.marks;
    }
};

}  // namespace

TEST(DevelopOutcome, MessagesByStatus) {
    // The status is a set of bits. In these cases 2 swaps question 9 for 11, 32 or 128 adds notice
    // 37, and 16 adds notice 25. The order counts, since vectors are compared: with 16 and 32 both
    // set, 37 comes before 25.
    struct Case { int status; std::vector<int> notices; std::vector<int> question; };
    const Case cases[] = {
        {1, {}, {9, 12}},
        {1 | 32, {37}, {9, 12}},
        {1 | 128, {37}, {9, 12}},
        {1 | 2, {}, {11, 12}},
        {1 | 2 | 16, {25}, {11, 12}},
        {18, {25}, {11, 12}},
        {1 | 2 | 16 | 32, {37, 25}, {11, 12}},
    };
    for (const Case& c : cases) {
        BatchOutcome o = EndOfBatchOutcome(c.status);
        EXPECT_EQ(o.notices, c.notices) << c.status;
        EXPECT_EQ(o.question, c.question) << c.status;
    }
    EXPECT_EQ(EndOfBatchCounterText(true, 3), "0/0");
    EXPECT_EQ(EndOfBatchCounterText(false, 3), "0/3");
}

TEST(DevelopThread, ThreeGoodFiles) {
    Fixture f(3);
    f.Run();
    EXPECT_EQ(f.listener.finishedStatus, 1);
    // Each file takes seven steps, so three files end at 3 * 7 = 21.
    EXPECT_EQ(f.listener.maxPosition(), 21);
    EXPECT_EQ(f.listener.positions.back(), 0);
    EXPECT_EQ(f.steps.written.size(), 3u);
    EXPECT_EQ(f.listener.counters.back(), "3/3");
    EXPECT_EQ(f.listener.buttons, (std::vector<bool>{false, true}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.Marks(i), MARK_PROCESSED) << i;
        CSelectionEntry e;
        f.selection.EntryAt(i, &e);
        EXPECT_FALSE(e.locked);
    }
    EXPECT_FALSE(CFileTools::FileExists(f.out.path() + "/folder.lck"));
    EXPECT_EQ(f.steps.written[0], f.out.path() + "/photo0001.jpg");
}

TEST(DevelopThread, JobIsBuiltFromEntryAndConditions) {
    Fixture f(0);
    std::ofstream(f.in.path() + "/a.qrf") << "raw";
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    p.exposure = 7;
    f.selection.Add(f.in.path(), "a.qrf", 270, &p);
    f.conditions.colourSpace = 2;
    f.conditions.saveLevel = 8;
    f.conditions.fileFormat = 2;
    f.conditions.bitsPerSample = 16;
    f.conditions.resolution = 300;
    f.conditions.embedProfile = 1;
    f.Run();
    ASSERT_EQ(f.steps.jobs.size(), 1u);
    const BATCH_JOB& job = f.steps.jobs[0];
    EXPECT_EQ(std::string(job.path), f.in.path() + "/a.qrf");
    EXPECT_EQ(job.rotation, 270);
    // Save level 8 becomes JPEG quality 80, ten per level.
    EXPECT_EQ(job.jpegQuality, 80);
    EXPECT_EQ(job.fileFormat, 2);
    EXPECT_EQ(job.bitsPerSample, 16);
    EXPECT_EQ(job.resolution, 300);
    EXPECT_EQ(job.embedProfile, 1);
    EXPECT_EQ(job.outputWidth, 3008);
    EXPECT_EQ(job.outputHeight, 2000);
    EXPECT_STREQ(job.software, "ORVEL Lumidesk 1.21");
    ENHANCE_PARAM sent;
    // Only the first ENHANCE_PARAM_ENGINE_SIZE bytes come from the job, so only fields inside that
    // part can be checked on sent.
    std::memcpy(&sent, job.param, ENHANCE_PARAM_ENGINE_SIZE);
    EXPECT_EQ(sent.exposure, 7);
    EXPECT_EQ(sent.outputColourSpace, 2);
    EXPECT_EQ(f.steps.cameraPath, "/opt/lumidesk/Setting/ORVEL_T-Q9.dat");
    EXPECT_EQ(f.steps.written[0], f.out.path() + "/a.tif");
}

TEST(DevelopThread, MissingRawFileMarksEntryAndRunGoesOn) {
    Fixture f(3, {1});
    f.Run();
    EXPECT_EQ(f.listener.finishedStatus, 1 | 32);
    EXPECT_EQ(f.steps.written.size(), 2u);
    EXPECT_EQ(f.steps.createdPaths.size(), 2u);
    EXPECT_EQ(f.Marks(0), MARK_PROCESSED);
    EXPECT_EQ(f.Marks(1), MARK_ERROR);
    EXPECT_EQ(f.Marks(2), MARK_PROCESSED);
    // The skipped file still accounts for its seven steps; with two files counted the bar would
    // stop at 14.
    EXPECT_EQ(f.listener.maxPosition(), 21);
    EXPECT_EQ(EndOfBatchOutcome(f.listener.finishedStatus).notices, (std::vector<int>{37}));
}

TEST(DevelopThread, ProgressJumpsToTheEndOfAFailedFile) {
    Fixture f(1);
    // The engine's own number does not reach the end status: 848 shows up there only as bit 128.
    f.steps.failures[{0, 3}] = 848;
    f.Run();
    // Steps 1 and 2 move to 2; step 3 fails: 2 - 3 + 7 = 6; step 7 moves to 7; cleanup 0.
    EXPECT_EQ(f.listener.positions, (std::vector<int>{0, 1, 2, 6, 7, 0}));
    EXPECT_EQ(f.listener.finishedStatus, 1 | 128);
    EXPECT_EQ(f.Marks(0), MARK_ERROR);
    // After the failure only the destroy step ran.
    ASSERT_EQ(f.steps.calls.size(), 4u);
    EXPECT_EQ(f.steps.calls[3].step, 7);
}

TEST(DevelopThread, CancelConfirmedDuringSecondFile) {
    Fixture f(5);
    // The request is raised during the colour step of the second file, so one file is complete and
    // one is half done when the question is asked.
    f.steps.cancelAt[{1, 3}] = &f.thread;
    f.listener.answers = {true};
    f.Run();
    EXPECT_EQ(f.listener.questions, 1);
    EXPECT_EQ(f.listener.finishedStatus, 1 | 2);
    EXPECT_EQ(f.steps.written.size(), 1u);
    EXPECT_EQ(f.steps.createdPaths.size(), 2u);   // files 3 to 5 untouched
    // File 2's engine is destroyed.
    EXPECT_EQ(f.steps.calls.back().file, 1);
    EXPECT_EQ(f.steps.calls.back().step, 7);
    EXPECT_FALSE(f.steps.engine);
    // A cancelled file is marked neither processed nor failed.
    EXPECT_EQ(f.Marks(1), 0u);
    EXPECT_EQ(EndOfBatchOutcome(f.listener.finishedStatus).question, (std::vector<int>{11, 12}));
}

TEST(DevelopThread, CancelDeclinedGoesOn) {
    Fixture f(5);
    f.steps.cancelAt[{1, 3}] = &f.thread;
    f.listener.answers = {false};
    f.Run();
    EXPECT_EQ(f.listener.questions, 1);
    EXPECT_EQ(f.listener.finishedStatus, 1);
    EXPECT_EQ(f.steps.written.size(), 5u);
}

TEST(DevelopThread, NotEnoughSpaceStopsBeforeTheFile) {
    Fixture f(5);
    f.thread.Prepare(f.conditions, "cam");
    int64_t freeBytes = 35;   // room for three files of 10 bytes
    // Free space shrinks by 10 for each file written: 35, 25, 15, then 5, which is too little for
    // the fourth file. The query is installed after Prepare, so the test starts the thread itself;
    // Fixture's Run would call Prepare again.
    f.thread.placement().SetFreeSpaceQuery([&](const std::string&) {
        return freeBytes - 10 * static_cast<int64_t>(f.steps.written.size());
    });
    f.thread.Run();
    EXPECT_EQ(f.listener.finishedStatus, 1 | 2 | 16);
    EXPECT_EQ(f.steps.written.size(), 3u);
    for (const std::string& p : f.steps.written) EXPECT_TRUE(CFileTools::FileExists(p));
    EXPECT_FALSE(CFileTools::FileExists(f.out.path() + "/photo0004.jpg"));
    EXPECT_EQ(f.Marks(3), MARK_ERROR);
    // The fourth file was already created in the engine when its output was refused, hence four
    // creations against three written files, and its engine still has to be destroyed.
    EXPECT_EQ(f.steps.createdPaths.size(), 4u);
    EXPECT_EQ(f.steps.calls.back().step, 7);
    EXPECT_FALSE(f.steps.engine);
    BatchOutcome o = EndOfBatchOutcome(f.listener.finishedStatus);
    EXPECT_EQ(o.notices, (std::vector<int>{25}));
    EXPECT_EQ(o.question, (std::vector<int>{11, 12}));
}

TEST(DevelopThread, HeldFolderLockStopsBeforeTheFirstFile) {
    Fixture f(2);
    CFolderLock other;
    ASSERT_TRUE(other.Lock(f.out.path()));
    f.Run();
    // 18 is 2 | 16 without bit 1, unlike the runs that got as far as a file.
    EXPECT_EQ(f.listener.finishedStatus, 18);
    EXPECT_TRUE(f.steps.calls.empty());
    // The lock file belongs to the other holder, so the refused run must leave it in place.
    EXPECT_TRUE(CFileTools::FileExists(f.out.path() + "/folder.lck"));
}

TEST(DevelopThread, RunsOnItsOwnThread) {
    Fixture f(2);
    f.thread.Prepare(f.conditions, "cam");
    ASSERT_TRUE(f.thread.Start());
    // Wait has to come before the checks, because the listener and the steps are filled from the
    // other thread.
    f.thread.Wait();
    EXPECT_TRUE(f.thread.AllDone());
    EXPECT_EQ(f.listener.finishedStatus, 1);
    EXPECT_EQ(f.steps.written.size(), 2u);
}
