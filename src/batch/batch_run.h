// One run of the headless batch program: the inputs (raw files, or folders
// of raw files) become a Selection that the development thread develops with
// the engine's batch steps, under the same naming, placement and folder-lock
// rules as the desktop program's Process command. Progress and the closing
// report go to a stream; every failed file is named with its reason.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/output_placement.h"

namespace lumidesk {

// Exit statuses of the program.
enum BatchExit : int {
    BATCH_EXIT_OK = 0,
    BATCH_EXIT_FAILED = 1,       // some file failed, or the run stopped early
    BATCH_EXIT_USAGE = 2,        // invalid options, parameter file or folders
    BATCH_EXIT_CANCELLED = 130,  // stopped by Ctrl+C
};

struct BatchFileResult {
    // Skipped: never opened (not a regular file, or a path too long).
    enum class State { Written, Failed, NotDeveloped, Skipped };
    std::string input;           // the raw file as named on the command line (or folder + "/" + name)
    State state = State::NotDeveloped;
    std::string output;          // the file written (empty without -o)
    int step = 0;                // failing step 1..7
    int status = 0;              // its engine status
    std::string reason;          // one line for the user
};

struct BatchRunResult {
    int exitCode = BATCH_EXIT_OK;
    int status = 0;              // the development thread's status bits (0: it did not run)
    bool cancelled = false;      // Ctrl+C
    bool lockFailed = false;     // the output folder was in use
    bool outputRefused = false;  // no path or not enough free space for a file
    std::vector<BatchFileResult> files;
    std::vector<std::string> messages;   // the closing report, as printed
};

// A short text for an engine status of a batch step.
std::string BatchStatusText(int status);
// "opening the raw file", "developing the raw data", ... for steps 1..7.
const char* BatchStepName(int step);

class CBatchRun {
public:
    explicit CBatchRun(BatchOptions options);

    // Progress and the closing report (default stderr); the paths written
    // (default stdout). A null stream is silent.
    void SetProgressStream(std::FILE* stream) { progress_ = stream; }
    void SetOutputStream(std::FILE* stream) { output_ = stream; }
    // The folder whose "Setting" is used without --setting (default: the
    // folder of the running program).
    void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
    // Polled between steps; true stops the run (default: Ctrl+C was pressed).
    void SetInterruptQuery(std::function<bool()> query) { interrupted_ = std::move(query); }
    // Free bytes of the output folder (default: the file system's answer).
    void SetFreeSpaceQuery(COutputPlacement::FreeSpaceQuery query) { freeSpace_ = std::move(query); }
    // Called before each engine step with the entry index and step 1..7.
    void SetStepHook(std::function<void(int index, int step)> hook) { stepHook_ = std::move(hook); }

    BatchRunResult Run();

    // The folder of the running program.
    static std::string ExecutableFolder();

private:
    std::vector<BatchFileResult> rejected_;   // inputs named but never opened
    struct Input { std::string shown; std::string folder; std::string name; };

    bool PrepareFolders(BatchRunResult* result);
    bool CollectInputs(std::vector<Input>* inputs, BatchRunResult* result);
    // An input that is named but never opened: status 0 for "not a regular
    // file", else the engine status (ENG_PATH_TOO_LONG).
    void Reject(const std::string& path, int status);
    void ReportRejected(BatchRunResult* result);
    void Say(BatchRunResult* result, const std::string& line);

    BatchOptions options_;
    std::FILE* progress_ = stderr;
    std::FILE* output_ = stdout;
    std::string programFolder_;
    std::function<bool()> interrupted_;
    COutputPlacement::FreeSpaceQuery freeSpace_;
    std::function<void(int, int)> stepHook_;
};

}  // namespace lumidesk
