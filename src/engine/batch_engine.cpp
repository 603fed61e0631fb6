#include "engine/batch_engine.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

#include "engine/engine_status.h"
#include "output/output_writer.h"
#include "pipeline/band_runner.h"
#include "pipeline/geometry.h"
#include "pipeline/iso_noise_filter.h"

namespace lumidesk {

namespace {

BatchEngine* gBatch = nullptr;
// The next file's engine, read and developed ahead (development thread only).
std::unique_ptr<BatchLookahead> gLookahead;
int gLookaheadsTaken = 0;

// The large buffers outlive the batch engine of a file, so the next file
// reads, develops, reduces, turns and enlarges into memory that is already
// there (fresh memory is costly: the kernel zero-fills every page on first
// touch). Kept: up to two 16-bit image buffers and the sensor data. An
// engine takes an image buffer when a stage needs one (the smallest kept
// one that is large enough) and gives back the one a reduction, rotation or
// enlargement leaves behind at once, since the colour pass, the finishing
// and the 8-bit conversion work in place; so the buffers of a file, or of a
// file and the next one read ahead, take turns instead of being allocated
// anew. The development thread and a lookahead's thread take and give; the
// lock keeps them apart.
constexpr size_t kKeptImages = 2;
std::mutex gKeptMutex;
std::vector<PageVector<uint16_t>> gKeptImages;
PageVector<uint16_t> gKeptSensor;

PageVector<uint16_t> TakeKeptSensor() {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    return std::move(gKeptSensor);
}

void KeepSensor(PageVector<uint16_t>&& buffer) {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    if (buffer.size() > gKeptSensor.size()) gKeptSensor = std::move(buffer);
}

void KeepImageBuffer(PageVector<uint16_t>&& buffer) {
    if (buffer.empty()) return;
    std::lock_guard<std::mutex> lock(gKeptMutex);
    gKeptImages.push_back(std::move(buffer));
    if (gKeptImages.size() > kKeptImages) {
        // The smallest one goes.
        auto smallest = std::min_element(gKeptImages.begin(), gKeptImages.end(),
                                         [](const auto& p, const auto& q) { return p.size() < q.size(); });
        gKeptImages.erase(smallest);
    }
}

// The smallest kept buffer that holds n samples (taken from the kept ones),
// or an empty one.
PageVector<uint16_t> TakeKeptImage(size_t n) {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    auto best = gKeptImages.end();
    for (auto it = gKeptImages.begin(); it != gKeptImages.end(); ++it)
        if (it->size() >= n && (best == gKeptImages.end() || it->size() < best->size())) best = it;
    if (best == gKeptImages.end()) return {};
    PageVector<uint16_t> taken = std::move(*best);
    gKeptImages.erase(best);
    return taken;
}

// `buffer` made to hold n samples: itself when it does, else the smallest
// kept buffer that does (the other one is kept in its place), else a new
// block. False when memory fails.
bool ImageBufferOf(PageVector<uint16_t>& buffer, size_t n) {
    if (buffer.size() >= n) return true;
    PageVector<uint16_t> taken = TakeKeptImage(n);
    KeepImageBuffer(std::move(buffer));
    buffer = std::move(taken);
    // Growing an empty vector copies nothing.
    return EnsureSize(buffer, n);
}

// Samples of the developed image.
size_t DevelopedSamples() { return Stride16(ENG_IMAGE_WIDTH) * size_t(ENG_IMAGE_HEIGHT); }

// The writers ask for the path with a 32-bit size; the interface's callback
// takes 64 bits.
struct PathBridge {
    OutputPathCallback callback;
    void* thread;
};
int BridgePath(uint64_t byteCount, const char** path, void* context) {
    const PathBridge* b = static_cast<const PathBridge*>(context);
    return b->callback(byteCount, path, b->thread);
}

}  // namespace

BatchEngine::BatchEngine() : sensor_(TakeKeptSensor()) {}

BatchEngine::~BatchEngine() {
    ahead_.reset();   // waits for a develop step running ahead on this engine
    WaitImagePrepared();
    KeepImageBuffer(std::move(image_));
    KeepImageBuffer(std::move(spare_));
    KeepSensor(std::move(sensor_));
}

void BatchEngine::PrepareImageBuffer() {
    if (image_.size() >= DevelopedSamples()) return;
    PageVector<uint16_t> kept = TakeKeptImage(DevelopedSamples());
    if (!kept.empty()) {
        KeepImageBuffer(std::move(image_));
        image_ = std::move(kept);
        return;
    }
    // A new block: mapped and backed with memory on a helper thread while
    // this one reads the raw file (the develop step would otherwise pay for
    // every first touch). Without a thread the develop step allocates it.
    try {
        preparing_ = StartHelperThread([this] {
            if (EnsureSize(image_, DevelopedSamples())) PopulateBlock(image_.data(), DevelopedSamples() * sizeof(uint16_t));
        });
    } catch (const std::system_error&) {
    }
}

void BatchEngine::WaitImagePrepared() {
    if (preparing_.joinable()) preparing_.join();
}

void BatchEngine::GiveBackSpare() {
    KeepImageBuffer(std::move(spare_));
    spare_ = PageVector<uint16_t>();
}

int BatchEngine::Create(const BATCH_JOB& job) {
    if (phase_ != BatchPhase::None) return ENG_BAD_ARGUMENT;
    const size_t len = strnlen(job.path, sizeof job.path);
    if (len >= ENG_PATH_CAPACITY) return ENG_FILE_ERROR;
    if (job.outputWidth <= 0 || job.outputHeight <= 0) return ENG_BAD_ARGUMENT;
    if (job.rotation != 0 && job.rotation != 90 && job.rotation != 180 && job.rotation != 270)
        return ENG_BAD_ARGUMENT;
    if (job.bitsPerSample != 8 && job.bitsPerSample != 16) return ENG_BAD_ARGUMENT;

    // Settings of the job; the record without its redo flags.
    std::memcpy(path_, job.path, len);
    path_[len] = 0;
    try {
        record_ = std::make_unique<ENHANCE_PARAM>();
        colourParams_ = std::make_unique<COLOUR_PARAMS>();
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    std::memset(record_.get(), 0, sizeof *record_);
    std::memcpy(record_.get(), job.param, ENHANCE_PARAM_ENGINE_SIZE);
    record_->redoSmallPreview = 0;
    record_->redoColour = 0;
    outWidth_ = job.outputWidth;
    outHeight_ = job.outputHeight;
    rotation_ = job.rotation;
    bits_ = job.bitsPerSample;
    format_ = job.fileFormat;
    quality_ = job.jpegQuality;
    embedProfile_ = job.embedProfile;
    resolution_ = job.resolution;
    std::memcpy(software_, job.software, sizeof software_);
    software_[sizeof software_ - 1] = 0;

    // The raw file with the batch's own reader, the image buffer made ready
    // meanwhile.
    PrepareImageBuffer();
    if (int rc = ReadRawFile(reader_, path_, *record_, &raw_.info, sensor_)) return rc;
    picture_ = PictureValuesOf(raw_.info);
    // The core's camera data: the camera parameter file, or the override block.
    if (int rc = camera_.Select(*record_)) return rc;

    // The finishing stage for the output image: the output size, clamped to
    // the development size, sides exchanged for a quarter turn.
    int32_t w = outWidth_, h = outHeight_;
    if (w > ENG_IMAGE_WIDTH || h > ENG_IMAGE_HEIGHT) {
        w = ENG_IMAGE_WIDTH;
        h = ENG_IMAGE_HEIGHT;
    }
    if (rotation_ == 90 || rotation_ == 270) std::swap(w, h);
    finishSettings_ = FinishSettingsFrom(*record_, picture_);
    finishGeometry_ = WholeImageGeometry(w, h, false);
    if (int rc = ConfigureFinish(finish_, finishSettings_, finishGeometry_, 16)) return rc;
    phase_ = BatchPhase::Created;
    return ENG_OK;
}

// --- Stages --------------------------------------------------------------------
//
// The batch configuration of the stage table: develop, reduce, rotate in the
// develop step; colour; finish; enlarge, ISO noise, dither and write in the
// write step. The image lives in image_; a stage that cannot work in place
// writes into spare_ and the two are exchanged.

int BatchEngine::PrepareStage(StageId id) {
    switch (id) {
    case StageId::Develop:
        return MakeRawDevelopSetup(raw_.info, sensor_, camera_.data(), RawTuning::Of(*record_), false, &setup_);
    case StageId::Rotate:
        // The item's rotation, on the unturned development.
        rotate_.Prepare(0, RotateStage::EngineRotation(rotation_));
        return ENG_OK;
    case StageId::Colour:
        return PrepareColourPass(colour_, *colourParams_, record_.get(), raw_.info, camera_.data(), gray_);
    case StageId::Finish:
        // The stage works on the image as it is now (equal to the geometry of
        // the set-up for every output size).
        finishGeometry_.regionWidth = width_;
        finishGeometry_.regionHeight = height_;
        return ConfigureFinish(finish_, finishSettings_, finishGeometry_, 16);
    default:
        return ENG_OK;
    }
}

int BatchEngine::RunStage(StageId id) {
    switch (id) {
    case StageId::Develop: {
        const size_t stride = Stride16(ENG_IMAGE_WIDTH);
        WaitImagePrepared();
        if (!ImageBufferOf(image_, DevelopedSamples())) return ENG_OUT_OF_MEMORY;
        int engineResult = 0;
        gray_.reset();
        const int rc = RawDevelopImage(setup_, image_.data(), stride, &gray_, 2, &engineResult);
        if (rc != kRawDevelopOk) return StatusFromRawDevelop(rc, engineResult);
        width_ = ENG_IMAGE_WIDTH;
        height_ = ENG_IMAGE_HEIGHT;
        // The sensor data is not read again: its buffer goes back at once,
        // so that the next file, read ahead, finds it there.
        KeepSensor(std::move(sensor_));
        sensor_ = PageVector<uint16_t>();
        return ENG_OK;
    }
    case StageId::Reduce: {
        // Only when both output sides are below the development size.
        if (outWidth_ >= ENG_IMAGE_WIDTH || outHeight_ >= ENG_IMAGE_HEIGHT) return ENG_OK;
        if (!ImageBufferOf(spare_, Stride16(outWidth_) * size_t(outHeight_))) return ENG_OUT_OF_MEMORY;
        if (int r = ReduceWhole16(image_.data(), width_, height_, Stride16(width_), spare_.data(), outWidth_,
                                  outHeight_))
            return r;
        std::swap(image_, spare_);
        GiveBackSpare();   // the development is not read again
        width_ = outWidth_;
        height_ = outHeight_;
        return ENG_OK;
    }
    case StageId::Rotate: {
        if (rotate_.turn() == 0) return ENG_OK;
        if (!ImageBufferOf(spare_, Stride16(width_) * size_t(height_))) return ENG_OUT_OF_MEMORY;
        const int rc = rotate_.Run(image_, spare_, &width_, &height_);
        GiveBackSpare();   // the unturned image is not read again
        return rc;
    }
    case StageId::Colour: {
        const size_t stride = Stride16(width_);
        ApplyColourRows(colour_, image_.data(), stride, image_.data(), stride, width_, height_, 2);
        return ENG_OK;
    }
    case StageId::Finish: {
        const size_t stride = Stride16(width_);
        finish_.SetStatisticsImage(FINISH_IMAGE_VIEW{image_.data(), width_, height_, stride, false}, true);
        // In place: each finished row replaces its own, already read, input row.
        if (int32_t rc = finish_.FinishRows(image_.data(), stride, image_.data(), stride)) return StatusFromFinish(rc);
        return ENG_OK;
    }
    case StageId::Enlarge: {
        // To an output size above the development size.
        if (outWidth_ <= ENG_IMAGE_WIDTH && outHeight_ <= ENG_IMAGE_HEIGHT) return ENG_OK;
        const bool swap = rotation_ == 90 || rotation_ == 270;
        const int32_t w = swap ? outHeight_ : outWidth_;
        const int32_t h = swap ? outWidth_ : outHeight_;
        if (!ImageBufferOf(spare_, Stride16(w) * size_t(h))) return ENG_OUT_OF_MEMORY;
        ENLARGE_REQUEST e;
        e.height = height_;
        e.width = width_;
        e.dstHeight = h;
        e.dstWidth = w;
        e.srcStride = static_cast<int32_t>(Stride16(width_));
        e.dstStride = static_cast<int32_t>(Stride16(w));
        e.pixelBits = 48;
        e.clarixPresent = record_->clarixPresent;
        e.clarixW1 = record_->clarixW1;
        e.clarixW2 = record_->clarixW2;
        if (int s = StatusFromGeometry(EnlargeImage(&e, image_.data(), spare_.data()), GeometryOp::Enlarge))
            return s;
        std::swap(image_, spare_);
        GiveBackSpare();
        width_ = w;
        height_ = h;
        return ENG_OK;
    }
    case StageId::IsoNoise:
        // Only for files recorded with GainControl 2.
        if (!IsoNoiseFilterApplies(*record_, raw_.info.exif.gainControl.present != 0,
                                   raw_.info.exif.gainControl.value))
            return ENG_OK;
        return StatusFromNoiseFilter(
            ApplyIsoNoiseFilter(*record_, image_.data(), width_, height_, Stride16(width_) * 2, 16));
    case StageId::Dither: {
        if (bits_ != 8) return ENG_OK;
        // In place: the 8-bit image takes the first part of the 16-bit
        // image's memory, which is kept for the next file afterwards.
        const int rc = DitherTo8BitInPlace(height_, width_, static_cast<int32_t>(Stride16(width_)),
                                           static_cast<int32_t>(Stride8(width_)), image_.data());
        if (int s = StatusFromGeometry(rc, GeometryOp::Dither)) return s;
        imageBits_ = 8;
        return ENG_OK;
    }
    case StageId::Write:
        return WriteFile();
    default:
        return ENG_OK;
    }
}

int BatchEngine::RunSteps(StageId first, StageId last) {
    return RunStages(
        Configuration::Batch, first, last, [this](StageId id) { return PrepareStage(id); },
        [this](StageId id) { return RunStage(id); });
}

int BatchEngine::DevelopRaw() {
    if (phase_ != BatchPhase::Created) return ENG_BAD_ARGUMENT;
    int rc;
    if (ahead_) {
        // Taken over from a lookahead: its develop step's outcome.
        std::unique_ptr<BatchLookahead> ahead = std::move(ahead_);
        rc = ahead->WaitDeveloped();
    } else {
        rc = RunSteps(StageId::Develop, StageId::Rotate);
    }
    if (rc) return rc;
    phase_ = BatchPhase::Developed;
    return ENG_OK;
}

int BatchEngine::DevelopAhead() {
    if (phase_ != BatchPhase::Created) return ENG_BAD_ARGUMENT;
    return RunSteps(StageId::Develop, StageId::Rotate);
}

int BatchEngine::ApplyColour() {
    if (phase_ != BatchPhase::Developed) return ENG_BAD_ARGUMENT;
    if (int rc = RunSteps(StageId::Colour, StageId::Colour)) return rc;
    phase_ = BatchPhase::Coloured;
    return ENG_OK;
}

int BatchEngine::ApplyFinish() {
    if (phase_ != BatchPhase::Coloured) return ENG_BAD_ARGUMENT;
    if (int rc = RunSteps(StageId::Finish, StageId::Finish)) return rc;
    phase_ = BatchPhase::Finished;
    return ENG_OK;
}

int BatchEngine::GetShootingDate(void* record) {
    if (phase_ == BatchPhase::None) return ENG_BAD_ARGUMENT;
    char* out = static_cast<char*>(record);
    std::memset(out, 0, 20);
    if (raw_.info.exif.hasDateTimeOriginal) {
        std::memcpy(out, raw_.info.exif.dateTimeOriginal, 19);
        out[19] = 0;
    }
    if (phase_ == BatchPhase::Finished) phase_ = BatchPhase::DateRead;
    return ENG_OK;
}

int BatchEngine::WriteOutput(OutputPathCallback callback, void* thread) {
    if (phase_ != BatchPhase::Finished && phase_ != BatchPhase::DateRead) return ENG_BAD_ARGUMENT;
    // One attempt only: the image is enlarged and converted in place of the
    // finished one, so a second attempt would start from the wrong image.
    phase_ = BatchPhase::WriteAttempted;
    callback_ = callback;
    thread_ = thread;
    return RunSteps(StageId::Enlarge, StageId::Write);
}

int BatchEngine::WriteFile() {
    OutputImage out;
    out.width = width_;
    out.height = height_;
    if (imageBits_ == 8) {
        out.bitsPerSample = 8;
        out.stride = static_cast<int32_t>(Stride8(width_));
        out.pixels = Image8();
        // The 16-bit image's memory past the 8-bit image is free: the JPEG
        // stream is built there (memory already in use, not fresh pages).
        const size_t used = (Stride8(width_) * size_t(height_) + 63) / 64 * 64;
        const size_t bytes = image_.size() * sizeof(uint16_t);
        if (used < bytes) {
            out.scratch = Image8() + used;
            out.scratchBytes = bytes - used;
        }
    } else {
        out.bitsPerSample = 16;
        out.stride = static_cast<int32_t>(Stride16(width_));
        out.pixels = image_.data();
    }
    OutputSettings settings;
    settings.format = format_;
    settings.quality = quality_;
    settings.embedProfile = embedProfile_;
    settings.resolution = resolution_;
    settings.colourSpace = record_->outputColourSpace;
    std::memcpy(settings.software, software_, sizeof settings.software);
    PathBridge bridge{callback_, thread_};
    try {
        return StatusFromOutput(WriteOutputFile(out, &raw_.info, settings, BridgePath, &bridge));
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
}

int BatchEngine::CurrentImage(BATCH_IMAGE* image) const {
    if (phase_ == BatchPhase::None || phase_ == BatchPhase::Created) return ENG_BAD_ARGUMENT;
    image->width = width_;
    image->height = height_;
    image->bitsPerSample = imageBits_;
    if (imageBits_ == 8) {
        image->stride = static_cast<int32_t>(Stride8(width_));
        image->pixels = Image8();
    } else {
        image->stride = static_cast<int32_t>(Stride16(width_));
        image->pixels = image_.data();
    }
    return ENG_OK;
}

BatchEngine* TheBatchEngine() { return gBatch; }

int CreateTheBatchEngine(const BATCH_JOB& job) {
    if (gBatch) return ENG_ALREADY_EXISTS;
    if (std::unique_ptr<BatchLookahead> ahead = std::move(gLookahead)) {
        if (ahead->Matches(job)) {
            const int rc = ahead->WaitCreated();
            if (rc != ENG_OK) return rc;   // the lookahead frees its engine: nothing remains
            gBatch = ahead->ReleaseEngine();
            gBatch->KeepLookahead(std::move(ahead));
            ++gLookaheadsTaken;
            return ENG_OK;
        }
    }   // another job: the work ahead is discarded
    gBatch = new (std::nothrow) BatchEngine();
    if (!gBatch) return ENG_OUT_OF_MEMORY;
    int rc;
    try {
        rc = gBatch->Create(job);
    } catch (const std::bad_alloc&) {
        rc = ENG_OUT_OF_MEMORY;
    }
    if (rc != ENG_OK) DestroyTheBatchEngine();
    return rc;
}

void DestroyTheBatchEngine() {
    delete gBatch;
    gBatch = nullptr;
}

void StartBatchLookahead(const BATCH_JOB& job) {
    gLookahead.reset();
    try {
        auto ahead = std::make_unique<BatchLookahead>(job);
        if (ahead->Start()) gLookahead = std::move(ahead);
    } catch (const std::bad_alloc&) {
        // Nothing runs ahead: the file is read when its turn comes.
    }
}

void DropBatchLookahead() { gLookahead.reset(); }

int BatchLookaheadsTaken() { return gLookaheadsTaken; }

void FreeKeptBatchBuffers() {
    std::vector<PageVector<uint16_t>> images;
    PageVector<uint16_t> sensor;
    {
        std::lock_guard<std::mutex> lock(gKeptMutex);
        images.swap(gKeptImages);
        sensor.swap(gKeptSensor);
    }
}

}  // namespace lumidesk
