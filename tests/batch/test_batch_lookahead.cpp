// The development thread reading and developing the next file ahead: a run
// with the lookahead writes the same files, byte for byte, under the same
// names, and sends the same messages in the same order as a run without it
// (and as one whose helper threads cannot start) - with a broken file among
// the inputs and with a cancel confirmed while a file is read ahead or while
// a file taken over from the lookahead is still being developed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/develop_thread.h"
#include "batch/engine_batch_steps.h"
#include "engine/batch_engine.h"
#include "pipeline/band_runner.h"
#include "qrfgen/scenes.h"
#include "shared/file_tools.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Every listener call, as text, in order.
class LoggingListener : public IDevelopListener {
public:
    std::vector<std::string> log;
    void OnProcessButton(bool p) override { log.push_back("button " + std::to_string(p)); }
    void OnProgressRange(int m) override { log.push_back("range " + std::to_string(m)); }
    void OnProgressPosition(int p) override { log.push_back("position " + std::to_string(p)); }
    void OnCounterText(const std::string& t) override { log.push_back("counter " + t); }
    void OnCurrentItem(int i) override { log.push_back("item " + std::to_string(i)); }
    void OnSelectionRepaint() override { log.push_back("repaint"); }
    bool ConfirmCancel() override {
        log.push_back("confirm cancel");
        return true;
    }
    void OnFinished(int s) override { log.push_back("finished " + std::to_string(s)); }
};

// The real engine steps, each call and its status written to the same log;
// a cancel is requested during one (file, step).
class LoggingSteps : public IBatchSteps {
public:
    LoggingSteps(std::vector<std::string>& log, int cancelFile, int cancelStep)
        : log_(log), cancelFile_(cancelFile), cancelStep_(cancelStep) {}
    CDevelopThread* thread = nullptr;
    int lookaheads = 0;

    int Create(const BATCH_JOB& job, const std::string& camera) override {
        ++file_;
        return Note(1, "create " + fs::path(job.path).filename().string(), inner_.Create(job, camera));
    }
    int DevelopRaw() override { return Note(2, "develop", inner_.DevelopRaw()); }
    int ApplyColour() override { return Note(3, "colour", inner_.ApplyColour()); }
    int ApplyFinish() override { return Note(4, "finish", inner_.ApplyFinish()); }
    int GetShootingDate(char date[20]) override {
        const int r = inner_.GetShootingDate(date);
        return Note(5, std::string("date ") + date, r);
    }
    int WriteOutput(OutputPathCallback callback, void* t) override {
        return Note(6, "write", inner_.WriteOutput(callback, t));
    }
    int Destroy() override { return Note(7, "destroy", inner_.Destroy()); }
    void LookAhead(const BATCH_JOB& job, const std::string& camera) override {
        ++lookaheads;   // not in the log: only the run with the lookahead has it
        inner_.LookAhead(job, camera);
    }
    void DropLookahead() override { inner_.DropLookahead(); }

private:
    int Note(int step, const std::string& what, int status) {
        log_.push_back(what + " -> " + std::to_string(status));
        if (file_ == cancelFile_ && step == cancelStep_) thread->RequestCancel();
        return status;
    }
    CEngineBatchSteps inner_;
    std::vector<std::string>& log_;
    int cancelFile_, cancelStep_;
    int file_ = -1;
};

std::thread RefuseThreads(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

struct RunResult {
    std::vector<std::string> log;
    std::map<std::string, std::vector<uint8_t>> files;   // output name -> bytes
    int lookaheads = 0;   // jobs handed to the lookahead
    int taken = 0;        // engines taken over from it
};

enum class Mode { Sequential, Lookahead, ThreadsRefused };

RunResult RunBatch(const std::vector<std::string>& names, Mode mode, int cancelFile, int cancelStep,
                   const std::string& outName) {
    CSelectionModel selection;
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    for (const std::string& n : names) selection.Add(fixtures::TempDir(), n, 0, &p);
    const std::string out = fixtures::TempPath(outName);
    EXPECT_TRUE(CFileTools::CreateFolderTree(out));
    COutputCondition c;
    c.outputFolder = out;
    AcceptDialogValues(DialogValuesFrom(c, out), &c);
    c.sizeIndex = 4;
    c.outputWidth = 640;
    c.outputHeight = 432;

    RunResult r;
    LoggingListener listener;
    LoggingSteps steps(listener.log, cancelFile, cancelStep);
    CDevelopThread thread(selection, steps, listener);
    steps.thread = &thread;
    thread.SetLookahead(mode != Mode::Sequential);
    if (mode == Mode::ThreadsRefused) SetThreadStarter(&RefuseThreads);
    const int takenBefore = BatchLookaheadsTaken();
    thread.Prepare(c, std::string());
    thread.Run();
    SetThreadStarter(nullptr);
    r.taken = BatchLookaheadsTaken() - takenBefore;
    r.lookaheads = steps.lookaheads;
    r.log = listener.log;
    for (const auto& e : fs::directory_iterator(out)) r.files[e.path().filename().string()] = fixtures::ReadFileBytes(e.path());
    EXPECT_EQ(EngDestroyBatch(), ENG_NOT_CREATED);
    return r;
}

// "YYYY:MM:DD HH:MM:SS" at p.
bool DateTimeAt(const std::vector<uint8_t>& b, size_t p) {
    static const char kShape[] = "dddd:dd:dd dd:dd:dd";
    if (p + 19 > b.size()) return false;
    for (size_t i = 0; i < 19; ++i) {
        const bool digit = b[p + i] >= '0' && b[p + i] <= '9';
        if (kShape[i] == 'd' ? !digit : b[p + i] != static_cast<uint8_t>(kShape[i])) return false;
    }
    return true;
}

// Equal bytes, except where both hold a date and time (the writer records
// the time the file was made, which differs between two runs).
bool SameApartFromWriteTime(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t* at) {
    if (a.size() != b.size()) {
        *at = std::min(a.size(), b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        size_t start = i >= 18 ? i - 18 : 0;
        while (start <= i && !(DateTimeAt(a, start) && DateTimeAt(b, start))) ++start;
        if (start > i) {
            *at = i;
            return false;
        }
        i = start + 18;
    }
    return true;
}

void ExpectSameRun(const RunResult& want, const RunResult& got, const std::string& what) {
    EXPECT_EQ(got.log, want.log) << what;
    ASSERT_EQ(got.files.size(), want.files.size()) << what;
    for (const auto& [name, bytes] : want.files) {
        auto it = got.files.find(name);
        ASSERT_TRUE(it != got.files.end()) << what << ": " << name << " missing";
        size_t at = 0;
        EXPECT_TRUE(SameApartFromWriteTime(bytes, it->second, &at))
            << what << ": " << name << " differs from byte " << at << " of " << bytes.size() << " ("
            << it->second.size() << " bytes)";
    }
}

}  // namespace

TEST(BatchLookahead, SameFilesAndMessagesWithABrokenFileAndCancels) {
    // Two different pictures, then a file that is no raw file at all.
    qrfgen::QrfFile ramps = qrfgen::MakeCameraQrf(*qrfgen::MakeRamps(), qrfgen::CameraModel{});
    qrfgen::QrfFile patches = qrfgen::MakeCameraQrf(*qrfgen::MakeColourPatches(), qrfgen::CameraModel{});
    ASSERT_FALSE(fixtures::WriteQrfFixture("ahead1.qrf", ramps).empty());
    ASSERT_FALSE(fixtures::WriteQrfFixture("ahead2.qrf", patches).empty());
    ASSERT_FALSE(fixtures::WriteBytesFixture("ahead3.qrf", std::vector<uint8_t>(4096, 0x5A)).empty());
    const std::vector<std::string> names = {"ahead1.qrf", "ahead2.qrf", "ahead3.qrf"};

    struct Case {
        const char* what;
        int cancelFile, cancelStep;   // cancel requested (and confirmed) there; -1 none
        int lookaheads, taken;        // with the lookahead on
    };
    const Case cases[] = {
        // File 2 is read ahead during file 1 and taken over; the broken file
        // is read ahead during file 2, and its create step fails as it would.
        {"whole run", -1, -1, 2, 1},
        // Stopped after file 1's colour step: file 2, read ahead from then on, is dropped.
        {"cancel while the next file is read ahead", 0, 3, 1, 0},
        // Stopped after file 1's shooting date: the same.
        {"cancel after the shooting date", 0, 5, 1, 0},
        // Stopped right after file 2 was taken over, its development running ahead.
        {"cancel during a file taken over", 1, 1, 1, 1},
    };
    int run = 0;
    RunResult whole;
    for (const Case& c : cases) {
        const RunResult sequential = RunBatch(names, Mode::Sequential, c.cancelFile, c.cancelStep,
                                              "seq" + std::to_string(run));
        EXPECT_EQ(sequential.lookaheads, 0) << c.what;
        EXPECT_EQ(sequential.taken, 0) << c.what;
        const RunResult ahead = RunBatch(names, Mode::Lookahead, c.cancelFile, c.cancelStep,
                                         "ahead" + std::to_string(run));
        EXPECT_EQ(ahead.lookaheads, c.lookaheads) << c.what;
        EXPECT_EQ(ahead.taken, c.taken) << c.what;
        ExpectSameRun(sequential, ahead, c.what);
        if (run++ == 0) whole = sequential;
    }
    // The whole run's outcome, as worked out: two files written, the broken
    // one failed at its create step (status 1, ran; 128, another failure).
    EXPECT_EQ(whole.files.size(), 2u);
    ASSERT_FALSE(whole.log.empty());
    EXPECT_EQ(whole.log.back(), "finished 129");
    // Helper threads refused: nothing is taken over, the same run.
    const RunResult refused = RunBatch(names, Mode::ThreadsRefused, -1, -1, "refused");
    EXPECT_EQ(refused.taken, 0);
    ExpectSameRun(whole, refused, "threads refused");
}
