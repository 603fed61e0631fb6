// The development thread: develops every entry of the Selection with the
// batch's output conditions, seven engine steps per file, moving the progress,
// marking the entries, honouring a cancel request between steps and
// reporting the outcome.
//
// The engine is reached through IBatchSteps (the real binding calls the
// engine's batch operations; tests inject fakes) and the user interface
// through IDevelopListener, whose calls arrive on the worker thread (the
// desktop program turns them into queued signals; ConfirmCancel must block
// until the user has answered).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch/output_condition.h"
#include "batch/output_placement.h"
#include "batch/selection_model.h"
#include "engine/engine_api.h"

namespace lumidesk {

// The seven engine operations of one batch file, in calling order.
class IBatchSteps {
public:
    virtual ~IBatchSteps() = default;
    // Creates the batch engine for the job. cameraFilePath is the camera
    // parameter file the job's parameter record refers to.
    virtual int Create(const BATCH_JOB& job, const std::string& cameraFilePath) = 0;
    virtual int DevelopRaw() = 0;
    virtual int ApplyColour() = 0;
    virtual int ApplyFinish() = 0;
    // Copies the 20-byte shooting date text "YYYY:MM:DD HH:MM:SS" and its terminator.
    virtual int GetShootingDate(char date[20]) = 0;
    // Encodes the file, asks callback(size, &path, thread) for its path and writes it.
    virtual int WriteOutput(OutputPathCallback callback, void* thread) = 0;
    virtual int Destroy() = 0;
    // The next file's job, given while the current file is coloured,
    // finished and written: the steps may read and develop it ahead. The next Create with
    // the same job then answers as it would have, as does the DevelopRaw
    // after it.
    virtual void LookAhead(const BATCH_JOB& job, const std::string& cameraFilePath) {
        (void)job;
        (void)cameraFilePath;
    }
    // The run ends: work read ahead and not taken is discarded.
    virtual void DropLookahead() {}
};

// What the run reports; every call comes from the worker thread.
class IDevelopListener {
public:
    virtual ~IDevelopListener() = default;
    // The Process button: true shows it as "Process", false as "Cancel".
    virtual void OnProcessButton(bool showAsProcess) { (void)showAsProcess; }
    virtual void OnProgressRange(int maximum) { (void)maximum; }
    virtual void OnProgressPosition(int position) { (void)position; }
    // "%d/%d": files done and total.
    virtual void OnCounterText(const std::string& text) { (void)text; }
    // The entry being developed (-1 clears the current-item marker).
    virtual void OnCurrentItem(int index) { (void)index; }
    // Marks or locks changed: repaint the Selection.
    virtual void OnSelectionRepaint() {}
    // Asks "Do you want to cancel processing?" (MSG010); true for OK.
    virtual bool ConfirmCancel() = 0;
    // The run has ended with the status bits (posted after the cleanup).
    virtual void OnFinished(int status) { (void)status; }
};

// Status bits of a run.
enum DevelopStatus : int {
    DEVELOP_RAN = 1,
    DEVELOP_STOPPED = 2,         // cancel confirmed, output refused, or folder lock failed
    DEVELOP_REFUSED = 16,        // placement refused a file, or the folder lock failed
    DEVELOP_MISSING_RAW = 32,    // at least one raw file was missing
    DEVELOP_FAILED = 128,        // at least one file failed in another way
};

constexpr int kStepsPerFile = 7;
constexpr const char* kBatchSoftwareName = "ORVEL Lumidesk 1.21";

// What the panel shows when a run ends: first the notices (one message box
// each), then the question, its messages joined by a line break (OK removes
// the files from the Selection).
struct BatchOutcome {
    std::vector<int> notices;     // MSG037 and/or MSG025
    std::vector<int> question;    // MSG011 or MSG009, then MSG012
};
BatchOutcome EndOfBatchOutcome(int status);
// Counter after the question: "0/0" when the files were removed, else "0/%d".
std::string EndOfBatchCounterText(bool removed, int selectionCount);

class CDevelopThread {
public:
    CDevelopThread(CSelectionModel& selection, IBatchSteps& steps, IDevelopListener& listener);
    ~CDevelopThread();
    CDevelopThread(const CDevelopThread&) = delete;
    CDevelopThread& operator=(const CDevelopThread&) = delete;

    // Before starting: clears the cancel request, copies the conditions
    // (output folder without trailing "/"), sets the progress range to
    // 7 x files and the position to 0. cameraFilePath is the camera
    // parameter file of the Setting folder.
    void Prepare(const COutputCondition& conditions, const std::string& cameraFilePath);
    // Starts the worker; false when the thread cannot be created.
    bool Start();
    // Runs the whole batch on the calling thread (the worker's body).
    void Run();
    // Asks the worker to stop between steps (any thread).
    void RequestCancel() { cancelRequested_.store(1); }
    // Whether the next file is read and developed ahead while the current
    // one is coloured, finished and written (on unless switched off).
    void SetLookahead(bool on) { lookahead_ = on; }
    // Waits for the worker to end.
    void Wait();
    // True once every file was done (the stop event).
    bool AllDone() const { return stopSignalled_.load(); }

    int status() const { return status_.load(); }
    int progressPosition() const { return position_; }
    int progressMaximum() const { return kStepsPerFile * total_; }
    // The placement, for replacing the free-space question.
    COutputPlacement& placement() { return placement_; }
    const CFolderLock& folderLock() const { return lock_; }

    // The engine's output-path callback: thread is the CDevelopThread.
    static int OutputPathCallbackEntry(uint64_t fileSize, const char** path, void* thread);

private:
    int RunOneStep();
    int DoStep(int step);
    int StepCreate();
    // The engine job of an entry whose file is at path.
    std::unique_ptr<BATCH_JOB> JobFor(const CSelectionEntry& entry, const std::string& path) const;
    // Hands the next entry's job to the steps to be read ahead.
    void LookAhead();

    CSelectionModel& selection_;
    IBatchSteps& steps_;
    IDevelopListener& listener_;
    std::thread worker_;

    COutputCondition conditions_;
    std::string cameraFilePath_;
    std::atomic<int> cancelRequested_{0};
    std::atomic<bool> stopSignalled_{false};
    std::atomic<int> status_{DEVELOP_RAN};
    bool lookahead_ = true;
    int total_ = 0;
    int index_ = 0;
    int step_ = 1;
    int position_ = 0;
    char date_[20] = {};
    CSelectionEntry current_;
    COutputPlacement placement_;
    CFolderLock lock_;
};

}  // namespace lumidesk
