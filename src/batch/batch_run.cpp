/*
 * Turns the batch options into one development run and a report on each input. Run loads the
 * settings, prepares the folders, gathers the inputs into a selection and lets the development
 * thread work through it on the calling thread. A wrapper around the engine steps notes failures
 * and written paths under the index the listener holds for the current file. Once the thread has
 * finished, Run joins those records with the selection's marks by the same index. That makes the
 * order of the inputs, shown names, selection entries and step records one shared rule: position i
 * must mean the same file in each.
 */
#include "batch/batch_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "batch/console_interrupt.h"
#include "batch/console_listener.h"
#include "batch/develop_thread.h"
#include "batch/engine_batch_steps.h"
#include "shared/file_tools.h"
#include "batch/selection_model.h"
#include "batch/folder_listing.h"
#include "editing/param_files.h"
#include "shared/data_base_item.h"
#include "engine/engine_api.h"
#include "shared/enhance_param.h"
#include "engine/tool_params.h"
#include "shared/atomic_file.h"
#include "shared/install_layout.h"
#include "shared/localize_mgr.h"
#include "shared/safe_file.h"

namespace lumidesk {

// Codes with a text of their own are matched first, so such a code keeps its text even where its
// number lies inside one of the ranges below. A code that matches nothing is still reported by its
// number.
std::string BatchStatusText(int status) {
    switch (status) {
    case ENG_BAD_ARGUMENT: return "invalid job (a path of 260 characters or more?)";
    case ENG_ALREADY_EXISTS: return "another batch engine is running in this process";
    case ENG_NOT_CREATED: return "no batch engine";
    case ENG_OUT_OF_MEMORY: return "out of memory";
    case ENG_READER_OPEN_FAILED:
    case ENG_READER_CLOSE_FAILED:
    case ENG_READER_NO_FILE: return "the raw file cannot be read";
    case ENG_CANNOT_OPEN: return "the raw file is missing or cannot be opened";
    case ENG_OUTPUT_REFUSED: return "no output path (not enough free space on the disk, or no free name or folder)";
    case ENG_STRUCTURE_ERROR: return "not a raw file of the camera (structure error)";
    case ENG_FOREIGN_MAKER_NOTE: return "the maker note is not the camera maker's";
    case ENG_UNEXPECTED_TYPE: return "a value of the raw file has an unexpected type";
    case ENG_PATH_TOO_LONG: return "path too long";
    case ENG_FILE_ERROR: return "file or format error";
    case ENG_JPEG_WRITE_FAILED: return "the JPEG file could not be written";
    case ENG_TIFF_WRITE_FAILED: return "the TIFF file could not be written";
    case ENG_FINISH_RELEASE_FAILED:
    case ENG_CORE_RELEASE_FAILED: return "the batch engine could not be released";
    default: break;
    }
    // Both ends of these ranges are included. The order of the enum values in the engine header
    // therefore decides which text a new code gets.
    if (status >= ENG_FINISH_FAILED_1100 && status <= ENG_FINISH_NOT_SET_UP) return "the finishing stage failed";
    if (status >= ENG_CORE_FAILED_1000 && status <= ENG_ALREADY_DEVELOPED) return "the raw development failed";
    return "engine status " + std::to_string(status);
}

// Steps count from 1 and the table from 0: step 3 reads kNames[2], "colour". A step outside 1..7,
// such as the 0 of a file without a failure, gives "?".
const char* BatchStepName(int step) {
    static const char* const kNames[] = {"opening the raw file", "developing the raw data", "colour",
                                         "finishing", "reading the shooting date", "writing the output file",
                                         "releasing the batch engine"};
    return step >= 1 && step <= 7 ? kNames[step - 1] : "?";
}

namespace {

// The folder is cut off before the dot is searched, so a dot in a folder name does no harm:
// "v1.2/shot" gives "shot". Only the last extension goes: "a.b.raw" gives "a.b".
std::string StemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// The current batch image as a binary PPM: P6, maxval 65535, big-endian
// samples, top row first. Written unnamed and put in place of an older
// dump only when complete; a link under the name is replaced, never followed.
bool WriteStagePpm(const std::string& path) {
    BATCH_IMAGE im{};
    // An image that is missing, empty or not 16 bits per sample is refused before the file is
    // created, so an older dump stays as it was.
    if (EngBatchGetImage(&im) != 0 || im.bitsPerSample != 16 || im.width <= 0 || im.height <= 0) return false;
    CAtomicFile file;
    if (!file.Create(path)) return false;
    std::FILE* f = file.stream();
    std::fprintf(f, "P6\n%d %d\n65535\n", im.width, im.height);
    // Three samples of two bytes make 6 bytes a pixel; a width of 4000 needs a row of 24000 bytes.
    std::vector<uint8_t> row(size_t(im.width) * 6);
    bool ok = true;
    for (int32_t y = 0; y < im.height && ok; ++y) {
        // The stride is added to a 16-bit pointer, so it counts samples, not bytes. Stepping by it
        // rather than by width * 3 skips any padding at the end of a row.
        const uint16_t* p = static_cast<const uint16_t*>(im.pixels) + size_t(y) * size_t(im.stride);
        for (size_t i = 0; i < size_t(im.width) * 3; ++i) {
            // The bytes are split by shifting, which gives the order PPM wants on any host: 0x1234
            // is stored as 0x12, 0x34.
            row[2 * i] = static_cast<uint8_t>(p[i] >> 8);
            row[2 * i + 1] = static_cast<uint8_t>(p[i] & 0xFF);
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    if (!ok) {
        // A short write, for example on a full disk, gives up the new file instead of committing a
        // truncated image over the old one.
        file.Abandon();
        return false;
    }
    return file.CommitReplacing();
}

// The engine steps as the thread calls them, with what the console needs on
// the way: each file's failing step and status, the path each written file
// got, the stage images of --dump-stages, and the test hook.
class CReportingSteps : public IBatchSteps {
public:
    // Step 0 means that no engine step has failed for this file; Run relies on that to tell engine
    // failures from the thread's own checks.
    struct Record { int step = 0; int status = 0; std::string output; };

    // The listener, the shown names and the hook are kept as references and must outlive this
    // object. The names must be complete by now, because their count fixes the number of records.
    CReportingSteps(IBatchSteps& inner, const CConsoleListener& listener, const std::vector<std::string>& shown,
                    bool writeOutput, const std::string& dumpDir, std::FILE* output, char separator,
                    const std::function<void(int, int)>& hook)
        : inner_(inner), listener_(listener), shown_(shown), records_(shown.size()), writeOutput_(writeOutput),
          dumpDir_(dumpDir), output_(output), separator_(separator), hook_(hook) {}

    // The pattern of the steps: the hook runs before the engine is called, then the result passes
    // through Note, which records a failure and hands the same status back to the thread.
    int Create(const BATCH_JOB& job, const std::string& cameraFilePath) override {
        Hook(1);
        return Note(1, inner_.Create(job, cameraFilePath));
    }
    int DevelopRaw() override {
        Hook(2);
        return Dumped(2, inner_.DevelopRaw(), "-raw.ppm");
    }
    int ApplyColour() override {
        Hook(3);
        return Dumped(3, inner_.ApplyColour(), "-colour.ppm");
    }
    int ApplyFinish() override {
        Hook(4);
        return Dumped(4, inner_.ApplyFinish(), "-finish.ppm");
    }
    int GetShootingDate(char date[20]) override {
        Hook(5);
        return Note(5, inner_.GetShootingDate(date));
    }
    int WriteOutput(OutputPathCallback callback, void* thread) override {
        Hook(6);
        // Without an output folder the step counts as a success and the engine's writer is not
        // called, so no path is asked for and the record's output stays empty.
        if (!writeOutput_) return 0;   // stage images only
        // The thread's callback and its argument are parked here before the engine call, since
        // PathEntry needs them while that call is in progress. Clearing chosen_ keeps the previous
        // file's path out of this file's report.
        callback_ = callback;
        thread_ = thread;
        chosen_.clear();
        int r = inner_.WriteOutput(&CReportingSteps::PathEntry, this);
        // A name too long for its folder is reported as such, not as a full disk.
        if (r == ENG_OUTPUT_REFUSED && placement_ &&
            placement_->lastRefusal() == COutputPlacement::Refusal::PathTooLong)
            r = ENG_PATH_TOO_LONG;
        // The path is recorded and printed after the writer has succeeded, so a script reading the
        // output stream is not told of a file whose writing failed.
        if (r == 0) {
            if (Record* rec = Current()) rec->output = chosen_;
            WritePath(chosen_);
        }
        return Note(6, r);
    }
    // The release status goes back to the thread without passing through Note. A failure here
    // therefore cannot overwrite the step and status that made the file fail earlier.
    int Destroy() override {
        Hook(7);
        return inner_.Destroy();
    }
    // Passed on without hook or record, because both are tied to the listener's current index and
    // to the numbered steps, and this call is neither.
    void LookAhead(const BATCH_JOB& job, const std::string& cameraFilePath) override {
        inner_.LookAhead(job, cameraFilePath);
    }
    void DropLookahead() override { inner_.DropLookahead(); }

    const Record& record(size_t index) const { return records_[index]; }
    void SetPlacement(const COutputPlacement* placement) { placement_ = placement; }

private:
    // Gives null while the listener has no current file (index -1) or the index is past the
    // records, so callers must test the result before they write.
    Record* Current() {
        const int i = listener_.currentIndex();
        return i >= 0 && size_t(i) < records_.size() ? &records_[size_t(i)] : nullptr;
    }
    // A written file's path for scripts, ended by a line break or NUL.
    void WritePath(const std::string& path) {
        if (!output_) return;
        std::fwrite(path.data(), 1, path.size(), output_);
        std::fputc(separator_, output_);
        // Flushed after each path, so a script on the other end of a pipe can take up a file while
        // the next one is being developed.
        std::fflush(output_);
    }
    void Hook(int step) {
        if (hook_) hook_(listener_.currentIndex(), step);
    }
    // A failure replaces the whole record, including an output path set before; a success leaves
    // it untouched. If several noted steps fail for one file, the last one is what the report
    // shows.
    int Note(int step, int r) {
        if (r != 0)
            if (Record* rec = Current()) *rec = {step, r, std::string()};
        return r;
    }
    // Must run straight after its step, while the engine's current image is still that step's
    // result. For "in/A1.raw" and "-colour.ppm" the dump is "A1-colour.ppm" in the dump folder. If
    // the dump cannot be written, the step itself is reported as failed with ENG_FILE_ERROR,
    // though the engine succeeded.
    int Dumped(int step, int r, const char* suffix) {
        if (r == 0 && !dumpDir_.empty()) {
            const int i = listener_.currentIndex();
            const std::string path =
                CFileTools::Join(dumpDir_, StemOf(i >= 0 && size_t(i) < shown_.size() ? shown_[size_t(i)] : "") + suffix);
            if (!WriteStagePpm(path)) {
                r = ENG_FILE_ERROR;
            } else {
                WritePath(path);
            }
        }
        return Note(step, r);
    }
    // The writer asks for the path: the thread's placement decides; the
    // accepted path is kept for the report.
    static int PathEntry(uint64_t size, const char** path, void* self) {
        // The engine takes a plain function and a void pointer, so WriteOutput passes this object
        // as that pointer and it is cast back here.
        auto* s = static_cast<CReportingSteps*>(self);
        const int r = s->callback_(size, path, s->thread_);
        // The text is copied into a string of our own, so the later report does not depend on how
        // long the callback's pointer stays valid.
        if (r == 0 && path && *path) s->chosen_ = *path;
        return r;
    }

    IBatchSteps& inner_;
    const CConsoleListener& listener_;
    const std::vector<std::string>& shown_;
    std::vector<Record> records_;
    bool writeOutput_;
    std::string dumpDir_;
    std::FILE* output_;
    char separator_;
    // Null until SetPlacement is called; a refused output then keeps its plain ENG_OUTPUT_REFUSED
    // status.
    const COutputPlacement* placement_ = nullptr;
    const std::function<void(int, int)>& hook_;
    OutputPathCallback callback_ = nullptr;
    void* thread_ = nullptr;
    std::string chosen_;
};

}  // namespace

CBatchRun::CBatchRun(BatchOptions options) : options_(std::move(options)) {}

std::string CBatchRun::ExecutableFolder() {
    std::vector<char> buf(4096);
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    // When the link cannot be read, the current folder stands in.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    const std::string exe(buf.data(), size_t(n));
    const size_t slash = exe.rfind('/');
    // A program directly under the root has its slash at position 0; cutting there would give an
    // empty name, so "/" is returned.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : exe.substr(0, slash);
}

// The line is kept in the result even with a null progress stream, so a caller can run silently
// and still read the messages. The program prefix goes to the stream alone.
void CBatchRun::Say(BatchRunResult* result, const std::string& line) {
    result->messages.push_back(line);
    if (progress_) {
        std::fprintf(progress_, "lumidesk-batch: %s\n", line.c_str());
        std::fflush(progress_);
    }
}

// An empty option means that folder is not used and is skipped. The first folder that fails ends
// the check with the exit code set, so Run can return at once; a folder created before that stays.
bool CBatchRun::PrepareFolders(BatchRunResult* result) {
    const CAppLocalizeMgr texts;   // the compiled English messages
    for (const std::string* dir : {&options_.outputDir, &options_.dumpDir}) {
        if (dir->empty()) continue;
        switch (CheckOutputFolder(*dir)) {
        case FolderCheck::Accepted:
            break;
        case FolderCheck::TooLong:
            Say(result, *dir + ": " + texts.Message(msg::kFolderNameTooLong) + texts.Message(msg::kFolderCannotBeSelected));
            result->exitCode = BATCH_EXIT_USAGE;
            return false;
        case FolderCheck::AskCreate:
            // The console's answer to "Do you want to create the folder?" is yes.
            if (CFileTools::CreateFolderTree(*dir)) break;
            [[fallthrough]];
        default:
            Say(result, *dir + ": " + texts.Message(msg::kCouldNotCreateFolder));
            result->exitCode = BATCH_EXIT_FAILED;
            return false;
        }
    }
    return true;
}

// Inputs keep the order of the command line, with a folder replaced in place by its raw files.
// Returns false with the exit code set when nothing is left to develop or the selection could not
// hold the list.
bool CBatchRun::CollectInputs(std::vector<Input>* inputs, BatchRunResult* result) {
    // The raw-file check of the folder listing needs the preview engine.
    const bool ownEngine = EngCreatePreviewEngine() == ENG_OK;
    for (const std::string& arg : options_.inputs) {
        if (CFileTools::FolderExists(arg)) {
            const std::string folder = TrimTrailingSeparator(arg);
            // Entries that cannot be developed are named, never dropped in silence.
            for (const SkippedRawName& s : SkippedRawNames(folder))
                Reject(CFileTools::Join(folder, s.name), s.tooLong ? ENG_PATH_TOO_LONG : 0);
            const std::vector<std::string> names = ListRawFiles(folder);
            if (names.empty()) Say(result, "no raw files in " + arg);
            for (const std::string& name : names) inputs->push_back({CFileTools::Join(folder, name), folder, name});
            continue;
        }
        // A file (missing ones too: the run marks them and goes on). Only a
        // regular file is ever opened: a FIFO or device would block the run.
        struct stat st;
        // stat follows links, so a link to a regular file is accepted. When stat itself fails, as
        // for a missing file, the name still goes into the list and is reported later as a failed
        // file.
        if (::stat(arg.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            Reject(arg, 0);
            continue;
        }
        // Splits the name into folder and file: "a.raw" gives "." and "a.raw", "/a.raw" gives "/"
        // and "a.raw", "d/a.raw" gives "d" and "a.raw". The name as typed is kept for messages.
        const size_t slash = arg.rfind('/');
        if (slash == std::string::npos) inputs->push_back({arg, ".", arg});
        else inputs->push_back({arg, slash == 0 ? "/" : arg.substr(0, slash), arg.substr(slash + 1)});
    }
    // Destroyed only if the call above created it, and before the early returns below, so no path
    // leaves it behind.
    if (ownEngine) EngDestroyPreviewEngine();
    const CAppLocalizeMgr texts;
    if (inputs->empty()) {
        // Run returns without its closing report in this case, so the rejected inputs have to be
        // named here.
        ReportRejected(result);
        Say(result, texts.Message(msg::kNoFilesInList));
        result->exitCode = BATCH_EXIT_FAILED;
        return false;
    }
    if (inputs->size() > size_t(CSelectionModel::kCapacity)) {
        Say(result, texts.Message(msg::kSelectionFull) + " (" + std::to_string(inputs->size()) + " given)");
        result->exitCode = BATCH_EXIT_USAGE;
        return false;
    }
    return true;
}

void CBatchRun::Reject(const std::string& path, int status) {
    BatchFileResult file;
    file.input = path;
    // Step 1 is the opening of the raw file, the step this input did not get past. Run later
    // appends these entries after the files the thread was given.
    file.state = BatchFileResult::State::Skipped;
    file.step = 1;
    file.status = status;
    file.reason = status == 0 ? std::string("not a regular file (a FIFO, device or folder)") : BatchStatusText(status);
    rejected_.push_back(std::move(file));
}

void CBatchRun::ReportRejected(BatchRunResult* result) {
    for (const BatchFileResult& f : rejected_) Say(result, "skipped: " + f.input + ": " + f.reason);
}

BatchRunResult CBatchRun::Run() {
    BatchRunResult result;
    // Cleared so that a second Run on the same object does not repeat the rejected inputs of an
    // earlier one that returned early.
    rejected_.clear();

    // The Setting folder: tool parameters and camera parameter file.
    std::string setting = options_.settingDir;
    if (setting.empty()) {
        // "Setting" beside the program, else the installed one.
        setting = CInstallLayout::Find(programFolder_.empty() ? ExecutableFolder() : programFolder_).settingFolder;
    } else if (!CFileTools::FolderExists(setting)) {
        Say(&result, "the Setting folder " + setting + " does not exist");
        result.exitCode = BATCH_EXIT_USAGE;
        return result;
    }
    WholeSetBlock wholeSet;
    // Loaded before PrepareFolders, so an unreadable parameter file ends the run before any folder
    // has been created.
    if (!options_.paramsFile.empty()) {
        std::string error;
        if (!LoadWholeSetFile(options_.paramsFile, &wholeSet, &error)) {
            Say(&result, error);
            result.exitCode = BATCH_EXIT_USAGE;
            return result;
        }
    }
    if (!PrepareFolders(&result)) return result;
    std::vector<Input> inputs;
    if (!CollectInputs(&inputs, &result)) return result;

    // One parameter record for every file: defaults, the tool parameters,
    // then the command line (and the whole parameter set at its place).
    auto record = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(record.get());
    const std::string toolFile = CFileTools::Join(setting, "ExtParameters.bin");
    {
        CDataBaseItem tree;
        if (LoadToolParameterFile(toolFile.c_str(), &tree) == 0) ApplyToolParameters(record.get(), &tree);
        else Say(&result, "note: " + toolFile + " cannot be read; the default tool parameters are used");
    }
    std::string cameraFile = CFileTools::Join(setting, "ORVEL_T-Q9.dat");
    if (!CFileTools::FileExists(cameraFile)) {
        Say(&result, "note: " + cameraFile + " not found; the built-in camera data is used");
        // An empty path is what tells Prepare that there is no camera file to use.
        cameraFile.clear();
    }
    // Applied last, so the command line wins over the defaults and the tool parameters. The whole
    // set is passed as null unless a file was named, since the block would otherwise hold nothing
    // that was loaded.
    ApplyBatchOptions(options_, options_.paramsFile.empty() ? nullptr : &wholeSet, record.get());

    CSelectionModel selection;
    std::vector<CSelectionModel::NewEntry> entries;
    std::vector<std::string> shown;
    const int itemRotation = ItemRotationFromPreview(options_.rotationClockwise);
    for (const Input& in : inputs) {
        entries.push_back({in.folder, in.name, itemRotation, 0});
        shown.push_back(in.shown);
    }
    selection.AddAll(entries, record.get());

    COutputCondition conditions = BatchConditions(options_);
    const bool writeOutput = !options_.outputDir.empty();
    // Stage images only: the run still holds the lock of the folder it writes into.
    if (!writeOutput) conditions.outputFolder = options_.dumpDir;

    CEngineBatchSteps engine;
    // The order of these objects matters: the steps refer to the listener, and the thread to both.
    // The thread's placement and cancel request exist only once it is built, so they are linked
    // back below, before Run starts.
    CConsoleListener listener(selection, progress_,
                              interrupted_ ? interrupted_ : std::function<bool()>(&CConsoleInterrupt::Requested));
    CReportingSteps steps(engine, listener, shown, writeOutput, options_.dumpDir, output_,
                          options_.nullSeparated ? '\0' : '\n', stepHook_);
    CDevelopThread thread(selection, steps, listener);
    steps.SetPlacement(&thread.placement());
    listener.Attach(&thread);
    listener.SetDisplayNames(shown);
    if (freeSpace_) thread.placement().SetFreeSpaceQuery(freeSpace_);
    thread.Prepare(conditions, cameraFile);
    thread.Run();   // on this thread: the console has nothing else to do meanwhile

    // The report.
    const int status = thread.status();
    result.status = status;
    result.cancelled = listener.cancelConfirmed();
    // A run without the DEVELOP_RAN bit is taken as one that did not get the folder lock. The
    // refusal bit is looked at only when the thread did run.
    result.lockFailed = (status & DEVELOP_RAN) == 0;
    result.outputRefused = !result.lockFailed && (status & DEVELOP_REFUSED) != 0;
    int written = 0, failed = 0, skipped = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        CSelectionEntry entry;
        selection.EntryAt(int(i), &entry);
        BatchFileResult file;
        file.input = shown[i];
        const auto& rec = steps.record(i);
        // An entry with neither mark was not reached, for example after a cancel; it keeps the
        // default state NotDeveloped and counts as skipped.
        if (entry.marks & MARK_PROCESSED) {
            file.state = BatchFileResult::State::Written;
            file.output = rec.output;
            ++written;
        } else if (entry.marks & MARK_ERROR) {
            file.state = BatchFileResult::State::Failed;
            // No recorded step means the thread turned the file down itself. It is reported as
            // step 1, and the status is worked out from the path: a missing file first, then its
            // length, then a bad argument.
            file.step = rec.step ? rec.step : 1;
            // A failure before the engine was asked: the thread's own checks.
            file.status = rec.step                                   ? rec.status
                          : !CFileTools::FileExists(entry.Path()) ? ENG_CANNOT_OPEN
                          : entry.Path().size() > 260             ? ENG_PATH_TOO_LONG
                                                                  : ENG_BAD_ARGUMENT;
            file.reason = BatchStatusText(file.status);
            ++failed;
        } else {
            ++skipped;
        }
        result.files.push_back(std::move(file));
    }

    const CAppLocalizeMgr texts;
    if (result.lockFailed) {
        const std::string lockPath = CFileTools::Join(conditions.outputFolder, CFolderLock::kLockName);
        const CSafeFile::Problem problem = thread.folderLock().problem();
        // A link or special file under the lock's name will not go away when another batch ends,
        // so the user is told to remove it instead of being told that the folder is in use.
        if (problem == CSafeFile::kLinked || problem == CSafeFile::kNotRegular)
            Say(&result, lockPath + " is " + CSafeFile::ProblemText(problem) +
                             ", not a lock file of this program: nothing was written (remove it and run again)");
        else
            Say(&result, "the output folder " + conditions.outputFolder + " is in use by another batch (" + lockPath +
                             " is held) or cannot be written");
    }
    for (const BatchFileResult& f : result.files) {
        if (f.state != BatchFileResult::State::Failed) continue;
        Say(&result, "failed: " + f.input + ": " + BatchStepName(f.step) + " failed with status " +
                         std::to_string(f.status) + " (" + f.reason + ")");
    }
    if (!result.lockFailed && skipped > 0) {
        for (const BatchFileResult& f : result.files)
            if (f.state == BatchFileResult::State::NotDeveloped) Say(&result, "not developed: " + f.input);
    }
    // The inputs never opened come last, each with its reason.
    ReportRejected(&result);
    // The count is taken before the entries are moved into the result and the list is cleared; the
    // totals and the exit code below still need it.
    const size_t refused = rejected_.size();
    for (BatchFileResult& f : rejected_) result.files.push_back(std::move(f));
    rejected_.clear();
    if (!result.lockFailed) {
        for (int n : EndOfBatchOutcome(status).notices) Say(&result, texts.Message(n));
        // Rejected inputs count in the total. With 5 inputs, 3 written, 1 failed, 1 not reached
        // and 2 rejected, the line ends "3 of 7 files written, 1 failed, 2 skipped"; the file not
        // reached has its own line above.
        Say(&result, texts.Message(status & DEVELOP_STOPPED ? msg::kProcessingCanceled : msg::kProcessingComplete) +
                         " " + std::to_string(written) + " of " + std::to_string(inputs.size() + refused) + " files " +
                         (writeOutput ? "written" : "developed") + (failed ? ", " + std::to_string(failed) + " failed" : "") +
                         (refused ? ", " + std::to_string(refused) + " skipped" : ""));
    }

    // A confirmed cancel is tested first, so it gives 130 even when files failed as well.
    // Otherwise a single file failed, not reached or rejected is enough to make the run a failure.
    if (result.cancelled) result.exitCode = BATCH_EXIT_CANCELLED;
    else if (result.lockFailed || result.outputRefused || failed > 0 || skipped > 0 || refused > 0)
        result.exitCode = BATCH_EXIT_FAILED;
    else result.exitCode = BATCH_EXIT_OK;
    return result;
}

}  // namespace lumidesk
