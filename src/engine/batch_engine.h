// The batch engine: develops one Selection file into one output file in
// seven steps driven by the development thread (create, develop, colour,
// finish, shooting date, write, destroy). Each step replaces the current
// image with its result; the steps must come in that order.
//
// Image sizes through the steps: the raw development gives 3008 x 2000; it
// is reduced to the output size when both output dimensions are smaller,
// then turned by the item's rotation (90 and 270 exchange the sides); the
// colour and finishing stages run at that size (16 bits); the write step
// enlarges to 4512 x 3000 when that size was asked, and converts to 8 bits
// for the 8-bit formats.
//
// Used from the development thread only; it shares nothing with the
// preview engine (own reader, own stages).
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/development_run.h"
#include "engine/batch_lookahead.h"
#include "engine/development_stages.h"
#include "engine/engine_api.h"
#include "engine/qrf_reader.h"
#include "engine/rotate_stage.h"

namespace lumidesk {

class BatchEngine {
public:
    BatchEngine();
    ~BatchEngine();
    BatchEngine(const BatchEngine&) = delete;
    BatchEngine& operator=(const BatchEngine&) = delete;

    // Every step returns an engine status; a step called out of order is 256.
    int Create(const BATCH_JOB& job);
    int DevelopRaw();
    int ApplyColour();
    int ApplyFinish();
    int GetShootingDate(void* record);
    int WriteOutput(OutputPathCallback callback, void* thread);
    int CurrentImage(BATCH_IMAGE* image) const;

    // The develop step's work on a lookahead's thread, right after Create:
    // the status is handed to the DevelopRaw call that follows (the phase
    // moves on only there).
    int DevelopAhead();
    // An engine created ahead keeps its lookahead to wait for that work.
    void KeepLookahead(std::unique_ptr<BatchLookahead> ahead) { ahead_ = std::move(ahead); }

    // How far the job has come (the write step runs once, whatever its
    // outcome; it may follow the shooting date or come straight after the
    // finishing).
    enum class BatchPhase { None, Created, Developed, Coloured, Finished, DateRead, WriteAttempted };
    BatchPhase phase() const { return phase_; }

private:
    int PrepareStage(StageId id);
    int RunStage(StageId id);
    int RunSteps(StageId first, StageId last);
    int WriteFile();
    // spare_ (the image a reduction, rotation or enlargement left behind)
    // goes back to the kept buffers.
    void GiveBackSpare();
    // The buffer for the develop step: a kept one, or a new one made ready
    // on a helper thread while the raw file is read; the develop step waits
    // for it.
    void PrepareImageBuffer();
    void WaitImagePrepared();
    // The 8-bit image after the dither step: in the 16-bit image's memory.
    uint8_t* Image8() { return reinterpret_cast<uint8_t*>(image_.data()); }
    const uint8_t* Image8() const { return reinterpret_cast<const uint8_t*>(image_.data()); }

    // The job's settings.
    char path_[ENG_PATH_CAPACITY] = {};
    std::unique_ptr<ENHANCE_PARAM> record_;
    int32_t outWidth_ = 0, outHeight_ = 0;   // unrotated landscape output size
    int32_t rotation_ = 0;
    int32_t bits_ = 8;
    int32_t format_ = 1;
    int32_t quality_ = 100;
    int32_t embedProfile_ = 0;
    int32_t resolution_ = 72;
    char software_[32] = {};

    QrfReader reader_;                 // the batch's own reader
    RawInfoHolder raw_;
    PageVector<uint16_t> sensor_;
    CameraSetup camera_;
    CameraPictureValues picture_;
    GRAY_STATS gray_;
    COLOUR_PASS colour_;
    std::unique_ptr<COLOUR_PARAMS> colourParams_;
    RotateStage rotate_;
    FinishStage finish_;
    FinishSettings finishSettings_;
    FINISH_GEOMETRY finishGeometry_;

    // The current image: 16-bit until the write step's 8-bit conversion.
    PageVector<uint16_t> image_;
    PageVector<uint16_t> spare_;     // a stage's output before it becomes image_ (held only within a stage)
    RAW_DEVELOP_SETUP setup_;
    OutputPathCallback callback_ = nullptr;
    void* thread_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    int32_t imageBits_ = 16;
    BatchPhase phase_ = BatchPhase::None;
    std::unique_ptr<BatchLookahead> ahead_;   // runs this engine's develop step ahead
    std::thread preparing_;                  // makes image_ ready (PrepareImageBuffer)
};

// The process-wide batch engine, or nullptr.
BatchEngine* TheBatchEngine();
// Creates it for the job; on failure nothing remains. Engine status.
int CreateTheBatchEngine(const BATCH_JOB& job);
void DestroyTheBatchEngine();

// Creates the batch engine of `job` and runs its develop step ahead on a
// thread of its own (nothing runs ahead when the thread cannot start); the
// next CreateTheBatchEngine with the same job takes it over, any other job
// or DropBatchLookahead discards it. Replaces an earlier lookahead.
void StartBatchLookahead(const BATCH_JOB& job);
void DropBatchLookahead();
// How many engines were taken over from a lookahead since the process began.
int BatchLookaheadsTaken();
// Frees the image and sensor buffers kept for the next file (which then
// allocates its own afresh).
void FreeKeptBatchBuffers();

}  // namespace lumidesk
