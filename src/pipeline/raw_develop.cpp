#include "pipeline/raw_develop.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "pipeline/band_runner.h"
#include "pipeline/colour_difference_filters.h"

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
        std::memcpy(image_ + RawOutputRow(setup_, row - setup_.cropTop) * imagePitch_,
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

namespace {

// Two-thread one-pass development with the engine's exact row order of
// results. Each output row depends on demosaiced rows (independent of each
// other), on the chroma median and luminance smoothing (a sequential chain:
// each row reads the already filtered row above and its own filtered left
// neighbour) and on the low-pass (independent per row). So the image is done
// in chunks of output rows, as a pipeline: while this thread runs the filter
// chain over chunk k, the helper demosaics the new rows of chunk k + 1 and
// low-passes and finishes the output rows of chunk k - 1. With chunk k's
// output rows a .. b - 1 and the previous chunk ending at p: the chain reads
// rows p + 1 .. b + 2 and writes rows p + 2 .. b + 1; the helper's demosaic
// writes rows b + 3 and below, and its finishing of chunk k - 1 reads rows
// up to p + 1 only. So the two never touch the same row, except for both
// reading row p + 1. The ring of demosaiced rows holds the 149 rows of three
// chunks that are in use at once. The first chunk's demosaic and the last
// chunk's finishing are shared half and half. The gray statistics are sums,
// gathered in two parts (the first and second half of every chunk's output
// rows) and added at the end.
class TwoThreadDevelop {
public:
    static constexpr int kChunk = 48;                 // output rows per chunk
    static constexpr int kSlots = 3 * kChunk + 8;     // demosaiced rows kept

    TwoThreadDevelop(const RAW_DEVELOP_SETUP& s, const RAW_ENGINE* engine, uint16_t* image,
                     size_t imagePitch)
        : s_(s), engine_(engine), image_(image), imagePitch_(imagePitch), w_(int(s.width)) {}

    int Run(GRAY_STATS* stats) {
        if (int rc = Start()) return rc;
        while (!Done()) Step();
        Complete(stats);
        return kRawDevelopOk;
    }

    // The buffers and the helper thread. kRawDevelopNoMemory when memory fails.
    int Start() {
        const size_t w = size_t(w_);
        // Zero-filled: columns the demosaic never reaches stay 0, as in the engine.
        planes_.reset(new (std::nothrow) int16_t[kSlots * 3 * w]());
        classes_.reset(new (std::nothrow) uint8_t[kSlots * w]());
        for (auto& t : thread_) {
            t.raw.reset(new (std::nothrow) int16_t[7 * w]());
            t.lowPass.reset(new (std::nothrow) int16_t[3 * w]());
            t.scratch.reset(new (std::nothrow) int8_t[w]());
            t.out.reset(new (std::nothrow) uint16_t[3 * w]());
            if (!t.raw || !t.lowPass || !t.scratch || !t.out) return kRawDevelopNoMemory;
        }
        if (!planes_ || !classes_) return kRawDevelopNoMemory;
        // Without a helper thread the worker's jobs run here: the same bytes.
        worker_.emplace();
        rows_ = int64_t(s_.cropTop) + s_.outHeight;   // engine rows 0 .. rows-1
        chunks_ = rows_ <= 0 ? 0 : (rows_ + kChunk - 1) / kChunk;
        next_ = 0;
        return kRawDevelopOk;
    }

    int64_t ChunkCount() const { return chunks_; }
    int64_t ChunksDone() const { return next_; }
    bool Done() const { return next_ >= chunks_; }

    // The filter chain over the next chunk, the helper demosaicing the chunk
    // after it and finishing the one before.
    void Step() {
        BandWorker& worker = *worker_;
        const int64_t k = next_, chunks = chunks_;
        // Chunk k: output rows a .. b - 1 (a = k kChunk); its demosaic covers
        // rows DemosaicFrom(k) .. b + 2, its filter chain FilterFrom(k) .. b + 1.
        if (k == 0) {
            const int64_t dFrom = DemosaicFrom(0), dEnd = ChunkEnd(0) + 3;
            const int64_t dMid = dFrom + (dEnd - dFrom) / 2;
            worker.Start([&, dMid, dEnd] { Demosaic(thread_[1], dMid, dEnd); });
            Demosaic(thread_[0], dFrom, dMid);
            worker.Wait();
        }
        worker.Start([&, k, chunks] {
            if (k + 1 < chunks) Demosaic(thread_[1], DemosaicFrom(k + 1), ChunkEnd(k + 1) + 3);
            if (k > 0) {
                FinishChunk(thread_[1], k - 1, 0);
                FinishChunk(thread_[1], k - 1, 1);
            }
        });
        for (int64_t n = FilterFrom(k); n <= ChunkEnd(k) + 1; ++n) {
            const PlanarRow above = Slot(n - 1), centre = Slot(n), below = Slot(n + 1);
            ChromaMedianRow(above, centre, below, w_, Classes(n));
            LuminanceSmoothingRow(above, centre, below, w_, Classes(n));
        }
        worker.Wait();
        ++next_;
    }

    // After the last step: the last chunk's finishing, shared half and half,
    // and the statistics.
    void Complete(GRAY_STATS* stats) {
        completed_ = true;
        if (chunks_ > 0) {
            worker_->Start([&] { FinishChunk(thread_[1], chunks_ - 1, 1); });
            FinishChunk(thread_[0], chunks_ - 1, 0);
            worker_->Wait();
        }
        if (stats) Statistics(stats);
    }

    // Engine rows whose output is written: all rows before it, none after.
    int64_t EngineRowsFinished() const {
        if (completed_) return rows_;
        return next_ >= 2 ? ChunkEnd(next_ - 2) : 0;
    }

    // Lets the helper thread go (the statistics stay).
    void StopHelper() { worker_.reset(); }

    // The statistics gathered so far.
    void Statistics(GRAY_STATS* stats) const {
        *stats = stats_[0];
        stats->add(stats_[1]);
    }

private:
    struct PerThread {
        std::unique_ptr<int16_t[]> raw, lowPass;
        std::unique_ptr<int8_t[]> scratch;
        std::unique_ptr<uint16_t[]> out;
        int16_t* ring[7];
        int64_t lastCentre = INT64_MIN;
    };

    int64_t ChunkEnd(int64_t k) const { return std::min<int64_t>((k + 1) * kChunk, rows_); }
    int64_t DemosaicFrom(int64_t k) const { return k == 0 ? -3 : ChunkEnd(k - 1) + 3; }
    int64_t FilterFrom(int64_t k) const { return k == 0 ? -2 : ChunkEnd(k - 1) + 2; }
    // Low-pass and finish the first (half 0) or second half of chunk k's
    // output rows, into that half's statistics.
    void FinishChunk(PerThread& t, int64_t k, int half) {
        const int64_t a = k * kChunk, b = ChunkEnd(k), mid = (a + b + 1) / 2;
        if (half == 0) Finish(t, stats_[0], a, mid);
        else Finish(t, stats_[1], mid, b);
    }

    PlanarRow Slot(int64_t n) const {
        const size_t k = size_t((n + 3) % kSlots);
        PlanarRow r;
        for (int c = 0; c < 3; ++c) r.c[c] = planes_.get() + (k * 3 + c) * size_t(w_);
        return r;
    }
    uint8_t* Classes(int64_t n) const { return classes_.get() + size_t((n + 3) % kSlots) * size_t(w_); }

    // Nominal row j of the source window loaded with its row phase.
    void Load(int64_t j, int16_t* dst) const {
        const uint16_t* src = s_.samples + size_t(RawWindowSourceRow(j, s_.height)) * s_.pitch;
        RawEngineLoadRow(engine_, s_.black, src, s_.width, RawRowPhase(s_.cfaArrangement, uint32_t(j & 1)), dst);
    }

    void Demosaic(PerThread& t, int64_t from, int64_t to) {
        for (int64_t n = from; n < to; ++n) {
            if (t.lastCentre + 1 == n) {
                // Slide the raw rows down by one and load the new bottom row.
                int16_t* oldest = t.ring[0];
                for (int k = 0; k < 6; ++k) t.ring[k] = t.ring[k + 1];
                t.ring[6] = oldest;
                Load(n + 3, t.ring[6]);
            } else {
                for (int k = 0; k < 7; ++k) {
                    t.ring[k] = t.raw.get() + size_t(k) * size_t(w_);
                    Load(n - 3 + k, t.ring[k]);
                }
            }
            t.lastCentre = n;
            const int16_t* rows[7];
            for (int k = 0; k < 7; ++k) rows[k] = t.ring[k];
            RawEngineDemosaicRow(engine_, rows, w_, RawRowPhase(s_.cfaArrangement, uint32_t(n & 1)), Slot(n), Classes(n));
        }
    }

    void Finish(PerThread& t, GRAY_STATS& stats, int64_t from, int64_t to) {
        PlanarRow lp;
        for (int c = 0; c < 3; ++c) lp.c[c] = t.lowPass.get() + size_t(c) * size_t(w_);
        for (int64_t i = from; i < to; ++i) {
            const PlanarRow rows[5] = {Slot(i - 2), Slot(i - 1), Slot(i), Slot(i + 1), Slot(i + 2)};
            ChromaLowPassRow(rows, w_, lp);
            RawEngineFinishRow(engine_, lp, t.scratch.get(), w_, t.out.get(), &stats);
            if (i >= int64_t(s_.cropTop))
                std::memcpy(image_ + RawOutputRow(s_, uint32_t(i - s_.cropTop)) * imagePitch_,
                            t.out.get() + 3 * size_t(s_.cropLeft),
                            3 * size_t(s_.outWidth) * sizeof(uint16_t));
        }
    }

    const RAW_DEVELOP_SETUP& s_;
    const RAW_ENGINE* engine_;
    uint16_t* image_;
    size_t imagePitch_;
    int w_;
    std::unique_ptr<int16_t[]> planes_;
    std::unique_ptr<uint8_t[]> classes_;
    PerThread thread_[2];
    GRAY_STATS stats_[2];
    int64_t rows_ = 0;
    int64_t chunks_ = 0;
    int64_t next_ = 0;   // the next chunk Step runs
    bool completed_ = false;
    std::optional<BandWorker> worker_;
};

}  // namespace

// --- PipelinedDeveloper -------------------------------------------------------

struct PipelinedDeveloper::Pipeline {
    Pipeline(const RAW_DEVELOP_SETUP& s, const RAW_ENGINE* engine, uint16_t* image, size_t imagePitch)
        : setup(s), dev(setup, engine, image, imagePitch) {}
    RAW_DEVELOP_SETUP setup;   // the pipeline keeps a reference to it
    TwoThreadDevelop dev;
};

PipelinedDeveloper::PipelinedDeveloper() = default;

PipelinedDeveloper::~PipelinedDeveloper() {
    pipeline_.reset();
    RawEngineDestroy(engine_);
}

int PipelinedDeveloper::Begin(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch) {
    if (state_ == 1) return kRawDevelopOutOfOrder;
    engineResult_ = 0;
    pipeline_.reset();
    const int check = RawDevelopCheckSetup(setup);
    if (check != kRawDevelopOk) return check;
    if (!image || imagePitch < 3 * size_t(setup.outWidth)) return kRawDevelopBadArgument;
    if (!engine_) {
        engine_ = RawEngineCreate();
        if (!engine_) return kRawDevelopNoMemory;
    }
    setup_ = setup;
    RAW_STAGE_PARAMS params;
    FillParams(setup_, engine_, &params);
    const int prep = RawEnginePrepare(engine_, &params);
    if (prep != 0) {
        engineResult_ = prep;
        state_ = 2;
        return kRawDevelopEngineFailed;
    }
    try {
        pipeline_ = std::make_unique<Pipeline>(setup_, engine_, image, imagePitch);
        if (pipeline_->dev.Start() != kRawDevelopOk) {
            pipeline_.reset();
            return kRawDevelopNoMemory;
        }
    } catch (const std::bad_alloc&) {
        pipeline_.reset();
        return kRawDevelopNoMemory;
    }
    nextRow_ = 0;
    state_ = 1;
    return kRawDevelopOk;
}

int PipelinedDeveloper::DevelopRow(uint32_t r) {
    if (state_ != 1 || r != nextRow_ || r > setup_.height) return kRawDevelopOutOfOrder;
    TwoThreadDevelop& dev = pipeline_->dev;
    // Chunks in proportion to the rows asked for; the last row runs the rest
    // and the last chunk's finishing.
    const uint64_t total = uint64_t(setup_.height) + 1;
    const int64_t want = r == setup_.height ? dev.ChunkCount()
                                            : int64_t(uint64_t(dev.ChunkCount()) * (uint64_t(r) + 1) / total);
    try {
        while (dev.ChunksDone() < want) dev.Step();
        if (r == setup_.height) dev.Complete(nullptr);
    } catch (...) {
        state_ = 2;
        return kRawDevelopNoMemory;
    }
    ++nextRow_;
    return kRawDevelopOk;
}

int PipelinedDeveloper::End() {
    if (state_ == 0) return kRawDevelopOutOfOrder;
    const bool failed = state_ == 2;
    state_ = 0;
    if (pipeline_) pipeline_->dev.StopHelper();
    return failed ? kRawDevelopEngineFailed : kRawDevelopOk;
}

uint32_t PipelinedDeveloper::OutputRowsWritten() const {
    if (!pipeline_) return 0;
    const int64_t rows = pipeline_->dev.EngineRowsFinished() - int64_t(setup_.cropTop);
    return rows <= 0 ? 0 : uint32_t(std::min<int64_t>(rows, setup_.outHeight));
}

GRAY_STATS PipelinedDeveloper::grayStats() const {
    GRAY_STATS stats;
    if (pipeline_) pipeline_->dev.Statistics(&stats);
    return stats;
}

int RawDevelopImage(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch,
                    GRAY_STATS* stats, int threads, int* engineResult) {
    if (engineResult) *engineResult = 0;
    if (threads >= 2) {
        const int check = RawDevelopCheckSetup(setup);
        if (check != kRawDevelopOk) return check;
        if (!image || imagePitch < 3 * size_t(setup.outWidth)) return kRawDevelopBadArgument;
        RAW_ENGINE* engine = RawEngineCreate();
        if (!engine) return kRawDevelopNoMemory;
        RAW_STAGE_PARAMS params;
        FillParams(setup, engine, &params);
        int rc = RawEnginePrepare(engine, &params);
        if (rc != 0) {
            if (engineResult) *engineResult = rc;
            rc = kRawDevelopEngineFailed;
        } else {
            try {
                TwoThreadDevelop dev(setup, engine, image, imagePitch);
                rc = dev.Run(stats);
            } catch (const std::bad_alloc&) {
                rc = kRawDevelopNoMemory;
            }
        }
        RawEngineDestroy(engine);
        return rc;
    }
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
