#include "batch/develop_thread.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "batch/angle.h"
#include "shared/file_tools.h"
#include "shared/localize_mgr.h"

namespace lumidesk {

BatchOutcome EndOfBatchOutcome(int status) {
    int b = status & 0xFF;
    BatchOutcome o;
    if (b & (DEVELOP_MISSING_RAW | DEVELOP_FAILED)) o.notices.push_back(msg::kSomeFilesNotProcessed);
    if (b & DEVELOP_REFUSED) o.notices.push_back(msg::kNotEnoughSpace);
    o.question.push_back(b & DEVELOP_STOPPED ? msg::kProcessingCanceled : msg::kProcessingComplete);
    o.question.push_back(msg::kRemoveFromSelection);
    return o;
}

std::string EndOfBatchCounterText(bool removed, int selectionCount) {
    return removed ? std::string("0/0") : "0/" + std::to_string(selectionCount);
}

CDevelopThread::CDevelopThread(CSelectionModel& selection, IBatchSteps& steps, IDevelopListener& listener)
    : selection_(selection), steps_(steps), listener_(listener) {}

CDevelopThread::~CDevelopThread() { Wait(); }

void CDevelopThread::Prepare(const COutputCondition& conditions, const std::string& cameraFilePath) {
    cancelRequested_.store(0);
    stopSignalled_.store(false);
    conditions_ = conditions;
    conditions_.outputFolder = CFileTools::StripTrailingSlash(conditions_.outputFolder);
    cameraFilePath_ = cameraFilePath;
    total_ = selection_.Count();
    position_ = 0;
    listener_.OnProgressRange(kStepsPerFile * total_);
    listener_.OnProgressPosition(0);
}

bool CDevelopThread::Start() {
    if (worker_.joinable()) return false;
    try {
        worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CDevelopThread::Wait() {
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

int CDevelopThread::OutputPathCallbackEntry(uint64_t fileSize, const char** path, void* thread) {
    if (!thread) return 1;
    int64_t bytes = fileSize > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(fileSize);
    return static_cast<CDevelopThread*>(thread)->placement_.OnOutputPath(bytes, path);
}

void CDevelopThread::Run() {
    int status = DEVELOP_RAN;
    status_.store(status);
    index_ = 0;
    step_ = 1;
    total_ = selection_.Count();
    placement_.Reset(conditions_);

    if (!lock_.Lock(conditions_.outputFolder)) {
        // The batch does not start: status 18 (stopped and refused, without the "ran" bit).
        status = DEVELOP_STOPPED | DEVELOP_REFUSED;
    } else {
        listener_.OnProcessButton(false);
        listener_.OnCounterText("0/" + std::to_string(total_));
        selection_.ClearMarkAll(MARK_PROCESSED | MARK_ERROR);
        listener_.OnSelectionRepaint();
        step_ = 1;
        while (!stopSignalled_.load()) {
            int r = RunOneStep();
            if (r == ENG_OUTPUT_REFUSED) {
                status |= DEVELOP_STOPPED | DEVELOP_REFUSED;
                break;
            }
            if (r == ENG_CANNOT_OPEN) status |= DEVELOP_MISSING_RAW;
            else if (r != 0) status |= DEVELOP_FAILED;
            status_.store(status);
            if (cancelRequested_.load()) {
                if (listener_.ConfirmCancel()) {
                    status |= DEVELOP_STOPPED;
                    break;
                }
                cancelRequested_.store(0);
            }
        }
        // Left in the middle of a file: release its batch engine.
        if (step_ != 1) steps_.Destroy();
        steps_.DropLookahead();
    }

    listener_.OnProcessButton(true);
    listener_.OnCurrentItem(-1);
    lock_.Unlock();
    selection_.ClearMarkAll(MARK_PROCESSING);
    selection_.UnlockAll();
    listener_.OnSelectionRepaint();
    position_ = 0;
    listener_.OnProgressPosition(0);
    status_.store(status);
    listener_.OnFinished(status);
}

int CDevelopThread::RunOneStep() {
    if (index_ >= total_) {
        stopSignalled_.store(true);
        return 0;
    }
    int step = step_;
    int r = DoStep(step);
    if (r != 0) {
        selection_.SetMark(index_, MARK_ERROR);
        listener_.OnSelectionRepaint();
        position_ = position_ - step + kStepsPerFile;   // the end of this file's units
        step_ = kStepsPerFile;                           // the next call cleans up
    } else {
        if (step == kStepsPerFile) {
            ++index_;
            step_ = 1;
        } else {
            ++step_;
        }
        ++position_;
    }
    listener_.OnCounterText(std::to_string(index_) + "/" + std::to_string(total_));
    listener_.OnProgressRange(kStepsPerFile * total_);
    listener_.OnProgressPosition(position_);
    return r;
}

int CDevelopThread::DoStep(int step) {
    switch (step) {
    case 1: return StepCreate();
    case 2: return steps_.DevelopRaw();
    case 3:
        // The next file is read and developed while this one is coloured,
        // finished and written.
        LookAhead();
        return steps_.ApplyColour();
    case 4: return steps_.ApplyFinish();
    case 5: {
        std::memset(date_, 0, sizeof date_);
        int r = steps_.GetShootingDate(date_);
        date_[sizeof date_ - 1] = '\0';
        placement_.SetShootingDate(date_);
        return r;
    }
    case 6: {
        int r = steps_.WriteOutput(&CDevelopThread::OutputPathCallbackEntry, this);
        // An output name too long for the folder is this file's failure, not
        // a full disk: the batch goes on with the next file.
        if (r == ENG_OUTPUT_REFUSED && placement_.lastRefusal() == COutputPlacement::Refusal::PathTooLong)
            r = ENG_PATH_TOO_LONG;
        if (r == 0) selection_.SetMark(index_, MARK_PROCESSED);
        selection_.ClearMark(index_, MARK_PROCESSING);
        listener_.OnSelectionRepaint();
        return r;
    }
    default:
        steps_.Destroy();   // its result does not matter: the step always succeeds
        return 0;
    }
}

int CDevelopThread::StepCreate() {
    // Taken into the batch: locked against removal and shown as current.
    selection_.Lock(index_);
    listener_.OnCurrentItem(index_);
    if (!selection_.EntryAt(index_, &current_)) return ENG_BAD_ARGUMENT;
    placement_.SetCurrentItem({current_.folder, current_.name, index_});
    placement_.SetShootingDate(std::string());

    std::string path = current_.Path();
    if (!CFileTools::FileExists(path)) return ENG_CANNOT_OPEN;   // the entry shows its error mark
    selection_.SetMark(index_, MARK_PROCESSING);
    listener_.OnSelectionRepaint();
    if (path.size() > 260 || path.size() >= sizeof(BATCH_JOB::path)) return ENG_PATH_TOO_LONG;

    return steps_.Create(*JobFor(current_, path), cameraFilePath_);
}

void CDevelopThread::LookAhead() {
    if (!lookahead_ || index_ + 1 >= total_) return;
    CSelectionEntry next;
    if (!selection_.EntryAt(index_ + 1, &next)) return;
    // Only what the create step would hand over; the entry is checked again
    // when its turn comes (a changed entry gives another job, whose work
    // ahead is discarded).
    const std::string path = next.Path();
    if (path.size() > 260 || path.size() >= sizeof(BATCH_JOB::path) || !CFileTools::FileExists(path)) return;
    try {
        steps_.LookAhead(*JobFor(next, path), cameraFilePath_);
    } catch (const std::bad_alloc&) {
        // Nothing is read ahead: the file is read when its turn comes.
    }
}

std::unique_ptr<BATCH_JOB> CDevelopThread::JobFor(const CSelectionEntry& entry, const std::string& path) const {
    // The job is large (the parameter record); it lives on the heap.
    auto job = std::make_unique<BATCH_JOB>();
    std::memset(job.get(), 0, sizeof(BATCH_JOB));
    std::memcpy(job->path, path.data(), path.size());
    auto params = std::make_unique<ENHANCE_PARAM>();
    if (entry.params) *params = *entry.params;
    else SetEnhanceParamDefaults(params.get());
    params->outputColourSpace = conditions_.colourSpace;
    std::memcpy(job->param, params.get(), ENHANCE_PARAM_ENGINE_SIZE);
    job->outputWidth = conditions_.outputWidth;
    job->outputHeight = conditions_.outputHeight;
    job->rotation = CAngle(entry.rotation).degrees();
    job->bitsPerSample = conditions_.bitsPerSample;
    job->fileFormat = conditions_.fileFormat;
    job->jpegQuality = conditions_.saveLevel * 10;
    job->embedProfile = conditions_.embedProfile;
    job->resolution = conditions_.resolution;
    std::strncpy(job->software, kBatchSoftwareName, sizeof(job->software) - 1);
    return job;
}

}  // namespace lumidesk
