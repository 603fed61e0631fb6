#include "pipeline/raw_develop.h"

#include <cstring>
#include <new>

namespace lumidesk {

namespace {

void BuildWindow(const RAW_DEVELOP_SETUP& s, uint32_t row,
                 const uint16_t* window[kRawWindowRows]) {
    for (int k = 0; k < kRawWindowRows; ++k)
        window[k] = s.samples + size_t(RawWindowSourceRow(int64_t(row) - 6 + k, s.height)) * s.pitch;
}

void FillParams(const RAW_DEVELOP_SETUP& s, RAW_ENGINE* engine, RAW_STAGE_PARAMS* p) {
    RawEngineSetDefaults(engine, p);
    p->rows = s.height;
    p->columns = s.width;
    for (int c = 0; c < 4; ++c) p->black[c] = s.black[c];
    p->smoothing = 1;
    RawStageParamsSetCamera(p, s.camera);
    p->lowerLimitFlag = s.lowerLimitFlag;
    p->lowerLimit = s.lowerLimit;
    p->bandWidthFlag = s.bandWidthFlag;
    p->bandWidth = s.bandWidth;
}

}  // namespace

uint32_t RawWindowSourceRow(int64_t j, uint32_t height) {
    const int64_t last = int64_t(height) - 1;
    if (j < 0) j = -j;
    if (j > last) j = 2 * last + 1 - j;
    if (j < 0) j = 0;
    if (j > last) j = last;
    return static_cast<uint32_t>(j);
}

int RawDevelopCheckSetup(const RAW_DEVELOP_SETUP& s) {
    if (!s.samples) return kRawDevelopBadArgument;
    if (s.cfaArrangement != 0 && s.cfaArrangement != 1) return kRawDevelopBadArgument;
    if (s.width == 0 || s.width > static_cast<uint32_t>(kRawMaxWidth) || s.height == 0)
        return kRawDevelopBadArgument;
    if (s.pitch < s.width) return kRawDevelopBadArgument;
    if (s.outWidth == 0 || s.outHeight == 0) return kRawDevelopBadArgument;
    if (uint64_t(s.cropLeft) + s.outWidth > s.width) return kRawDevelopBadArgument;
    if (uint64_t(s.cropTop) + s.outHeight > s.height) return kRawDevelopBadArgument;
    return kRawDevelopOk;
}

RawDeveloper::RawDeveloper() = default;

RawDeveloper::~RawDeveloper() { RawEngineDestroy(engine_); }

int RawDeveloper::Begin(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch) {
    if (state_ == 1) return kRawDevelopOutOfOrder;
    engineResult_ = 0;
    const int check = RawDevelopCheckSetup(setup);
    if (check != kRawDevelopOk) return check;
    if (!image || imagePitch < 3 * size_t(setup.outWidth)) return kRawDevelopBadArgument;
    if (!engine_) {
        engine_ = RawEngineCreate();
        if (!engine_) return kRawDevelopNoMemory;
    }
    if (!rowBuffer_) {
        rowBuffer_.reset(new (std::nothrow) uint16_t[3 * size_t(kRawMaxWidth)]);
        if (!rowBuffer_) return kRawDevelopNoMemory;
    }
    // Columns the engine does not produce (0, 1, width-2, width-1) read as 0.
    std::memset(rowBuffer_.get(), 0, 3 * size_t(kRawMaxWidth) * sizeof(uint16_t));
    setup_ = setup;
    FillParams(setup_, engine_, &params_);
    const int prep = RawEnginePrepare(engine_, &params_);
    if (prep != 0) {
        engineResult_ = prep;
        state_ = 2;
        return kRawDevelopEngineFailed;
    }
    image_ = image;
    imagePitch_ = imagePitch;
    nextRow_ = 0;
    state_ = 1;
    return kRawDevelopOk;
}

int RawDeveloper::RunEngineRow(uint32_t row) {
    const uint16_t* window[kRawWindowRows];
    BuildWindow(setup_, row, window);
    const int phase = RawRowPhase(setup_.cfaArrangement, row);
    const int rc = RawEngineProcessRow(engine_, &params_, window, row, setup_.width, phase,
                                       rowBuffer_.get());
    if (rc != 0) {
        engineResult_ = rc;
        state_ = 2;
        return kRawDevelopEngineFailed;
    }
    if (row >= setup_.cropTop) {
        std::memcpy(image_ + size_t(row - setup_.cropTop) * imagePitch_,
                    rowBuffer_.get() + 3 * size_t(setup_.cropLeft),
                    3 * size_t(setup_.outWidth) * sizeof(uint16_t));
    }
    return kRawDevelopOk;
}

int RawDeveloper::DevelopRow(uint32_t r) {
    if (state_ != 1 || r != nextRow_ || r > setup_.height) return kRawDevelopOutOfOrder;
    // Output row r needs sensor rows up to r + 6, all in memory: one engine
    // row per call, until the last output row.
    if (r < setup_.cropTop + setup_.outHeight) {
        const int rc = RunEngineRow(r);
        if (rc != kRawDevelopOk) return rc;
    }
    ++nextRow_;
    return kRawDevelopOk;
}

int RawDeveloper::End() {
    if (state_ == 0) return kRawDevelopOutOfOrder;
    const bool failed = state_ == 2;
    state_ = 0;
    return failed ? kRawDevelopEngineFailed : kRawDevelopOk;
}

const GRAY_STATS& RawDeveloper::grayStats() const {
    static const GRAY_STATS kEmpty{};
    return engine_ ? engine_->gray : kEmpty;
}

int RawDevelopImage(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch,
                    GRAY_STATS* stats, int threads, int* engineResult) {
    (void)threads;
    RawDeveloper dev;
    int rc = dev.Begin(setup, image, imagePitch);
    for (uint32_t r = 0; rc == kRawDevelopOk && r <= dev.RowCount(); ++r) rc = dev.DevelopRow(r);
    const int end = dev.End();
    if (rc == kRawDevelopOk) rc = end;
    if (engineResult) *engineResult = dev.engineResult();
    if (stats) *stats = dev.grayStats();
    return rc;
}

}  // namespace lumidesk
