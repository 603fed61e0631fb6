#include "engine/batch_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/engine_status.h"
#include "output/output_writer.h"
#include "pipeline/geometry.h"
#include "pipeline/iso_noise_filter.h"

namespace lumidesk {

namespace {

BatchEngine* gBatch = nullptr;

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

BatchEngine::BatchEngine() = default;
BatchEngine::~BatchEngine() = default;

int BatchEngine::Create(const BATCH_JOB& job) {
    if (step_ != -1) return ENG_BAD_ARGUMENT;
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

    // The raw file with the batch's own reader.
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
    step_ = 0;
    return ENG_OK;
}

int BatchEngine::DevelopRaw() {
    if (step_ != 0) return ENG_BAD_ARGUMENT;
    RAW_DEVELOP_SETUP setup;
    if (int rc = MakeRawDevelopSetup(raw_.info, sensor_, camera_.data(), RawTuning::Of(*record_), false, &setup))
        return rc;
    const size_t stride = Stride16(ENG_IMAGE_WIDTH);
    if (!EnsureSize(image_, stride * ENG_IMAGE_HEIGHT)) return ENG_OUT_OF_MEMORY;
    int engineResult = 0;
    gray_.reset();
    const int rc = RawDevelopImage(setup, image_.data(), stride, &gray_, 2, &engineResult);
    if (rc != kRawDevelopOk) return StatusFromRawDevelop(rc, engineResult);
    width_ = ENG_IMAGE_WIDTH;
    height_ = ENG_IMAGE_HEIGHT;
    // The sensor data is no longer needed.
    sensor_ = std::vector<uint16_t>();

    // Reduction when both output sides are below the development size.
    if (outWidth_ < ENG_IMAGE_WIDTH && outHeight_ < ENG_IMAGE_HEIGHT) {
        std::vector<uint16_t> reduced;
        if (!EnsureSize(reduced, Stride16(outWidth_) * size_t(outHeight_))) return ENG_OUT_OF_MEMORY;
        if (int r = ReduceWhole16(image_.data(), width_, height_, stride, reduced.data(), outWidth_, outHeight_))
            return r;
        image_ = std::move(reduced);
        width_ = outWidth_;
        height_ = outHeight_;
    }
    // The item's rotation; the engine turns the other way round from the
    // user's count, so 90 and 270 are exchanged.
    if (rotation_ != 0) {
        const int32_t angle = rotation_ == 90 ? 270 : rotation_ == 270 ? 90 : rotation_;
        const bool swap = angle != 180;
        const int32_t w = swap ? height_ : width_;
        const int32_t h = swap ? width_ : height_;
        std::vector<uint16_t> turned;
        if (!EnsureSize(turned, Stride16(w) * size_t(h))) return ENG_OUT_OF_MEMORY;
        ROTATE_REQUEST r;
        r.height = height_;
        r.width = width_;
        r.srcStride = static_cast<int32_t>(Stride16(width_));
        r.dstStride = static_cast<int32_t>(Stride16(w));
        r.pixelBits = 48;
        r.angle = angle;
        r.src = image_.data();
        r.dst = turned.data();
        if (int rc2 = StatusFromGeometry(RotateImage(&r), GeometryOp::Rotate)) return rc2;
        image_ = std::move(turned);
        width_ = w;
        height_ = h;
    }
    step_ = 1;
    return ENG_OK;
}

int BatchEngine::ApplyColour() {
    if (step_ != 1) return ENG_BAD_ARGUMENT;
    if (int rc = PrepareColourPass(colour_, *colourParams_, record_.get(), raw_.info, camera_.data(), gray_))
        return rc;
    const size_t stride = Stride16(width_);
    ApplyColourRows(colour_, image_.data(), stride, image_.data(), stride, width_, height_, 2);
    step_ = 2;
    return ENG_OK;
}

int BatchEngine::ApplyFinish() {
    if (step_ != 2) return ENG_BAD_ARGUMENT;
    const size_t stride = Stride16(width_);
    // The stage works on the image as it is now (equal to the geometry of
    // the set-up for every output size).
    finishGeometry_.regionWidth = width_;
    finishGeometry_.regionHeight = height_;
    if (int rc = ConfigureFinish(finish_, finishSettings_, finishGeometry_, 16)) return rc;
    finish_.SetStatisticsImage(FINISH_IMAGE_VIEW{image_.data(), width_, height_, stride, false}, true);
    std::vector<uint16_t> finished;
    if (!EnsureSize(finished, stride * size_t(height_))) return ENG_OUT_OF_MEMORY;
    if (int32_t rc = finish_.FinishRows(image_.data(), stride, finished.data(), stride)) return StatusFromFinish(rc);
    image_ = std::move(finished);
    step_ = 3;
    return ENG_OK;
}

int BatchEngine::GetShootingDate(void* record) {
    if (step_ < 0) return ENG_BAD_ARGUMENT;
    char* out = static_cast<char*>(record);
    std::memset(out, 0, 20);
    if (raw_.info.exif.hasDateTimeOriginal) {
        std::memcpy(out, raw_.info.exif.dateTimeOriginal, 19);
        out[19] = 0;
    }
    if (step_ == 3) step_ = 4;
    return ENG_OK;
}

int BatchEngine::WriteOutput(OutputPathCallback callback, void* thread) {
    if (step_ != 3 && step_ != 4) return ENG_BAD_ARGUMENT;
    // One attempt only: the image is enlarged and converted in place of the
    // finished one, so a second attempt would start from the wrong image.
    step_ = 5;
    // Enlargement to an output size above the development size.
    if (outWidth_ > ENG_IMAGE_WIDTH || outHeight_ > ENG_IMAGE_HEIGHT) {
        const bool swap = rotation_ == 90 || rotation_ == 270;
        const int32_t w = swap ? outHeight_ : outWidth_;
        const int32_t h = swap ? outWidth_ : outHeight_;
        std::vector<uint16_t> large;
        if (!EnsureSize(large, Stride16(w) * size_t(h))) return ENG_OUT_OF_MEMORY;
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
        const int rc = EnlargeImage(&e, image_.data(), large.data());
        if (int s = StatusFromGeometry(rc, GeometryOp::Enlarge)) return s;
        image_ = std::move(large);
        width_ = w;
        height_ = h;
    }
    const size_t stride16 = Stride16(width_);
    // The ISO noise filter, only for files recorded with GainControl 2.
    if (IsoNoiseFilterApplies(*record_, raw_.info.exif.gainControl.present != 0, raw_.info.exif.gainControl.value))
        if (int rc = StatusFromNoiseFilter(
                ApplyIsoNoiseFilter(*record_, image_.data(), width_, height_, stride16 * 2, 16)))
            return rc;

    OutputImage out;
    out.width = width_;
    out.height = height_;
    if (bits_ == 8) {
        const size_t stride8 = Stride8(width_);
        if (!EnsureSize(image8_, stride8 * size_t(height_))) return ENG_OUT_OF_MEMORY;
        const int rc = DitherTo8Bit(height_, width_, static_cast<int32_t>(stride16), static_cast<int32_t>(stride8),
                                    image_.data(), image8_.data());
        if (int s = StatusFromGeometry(rc, GeometryOp::Dither)) return s;
        image_ = std::vector<uint16_t>();
        imageBits_ = 8;
        out.bitsPerSample = 8;
        out.stride = static_cast<int32_t>(stride8);
        out.pixels = image8_.data();
    } else {
        out.bitsPerSample = 16;
        out.stride = static_cast<int32_t>(stride16);
        out.pixels = image_.data();
    }

    OutputSettings settings;
    settings.format = format_;
    settings.quality = quality_;
    settings.embedProfile = embedProfile_;
    settings.resolution = resolution_;
    settings.colourSpace = record_->outputColourSpace;
    std::memcpy(settings.software, software_, sizeof settings.software);
    PathBridge bridge{callback, thread};
    int rc;
    try {
        rc = StatusFromOutput(WriteOutputFile(out, &raw_.info, settings, BridgePath, &bridge));
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    return rc;
}

int BatchEngine::CurrentImage(BATCH_IMAGE* image) const {
    if (step_ < 1) return ENG_BAD_ARGUMENT;
    image->width = width_;
    image->height = height_;
    image->bitsPerSample = imageBits_;
    if (imageBits_ == 8) {
        image->stride = static_cast<int32_t>(Stride8(width_));
        image->pixels = image8_.data();
    } else {
        image->stride = static_cast<int32_t>(Stride16(width_));
        image->pixels = image_.data();
    }
    return ENG_OK;
}

BatchEngine* TheBatchEngine() { return gBatch; }

int CreateTheBatchEngine(const BATCH_JOB& job) {
    if (gBatch) return ENG_ALREADY_EXISTS;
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

}  // namespace lumidesk
