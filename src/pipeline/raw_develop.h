// Whole-sensor development into the working image: drives the raw development
// engine over the sensor rows (13-row source window reflected at sensor row 0
// and repeated at the last sensor row), crops, and gathers the gray
// statistics. Usable in one pass or row by row (begin / develop row r for
// r = 0 .. R / end, R being the sensor height); both give identical bytes.
//
// The processed source is the whole sensor from row 0, column 0; the CFA phase
// of a row counts from sensor row 0. Engine rows 0 .. cropTop + outHeight - 1
// are run; rows from cropTop on are copied from column cropLeft.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "shared/camera_data.h"
#include "pipeline/gray_stats.h"
#include "pipeline/raw_engine.h"

namespace lumidesk {

constexpr uint32_t kWorkingImageWidth = 3008;
constexpr uint32_t kWorkingImageHeight = 2000;

// Samples per row of a 16-bit RGB image: (3 x width + 3) rounded down to a
// multiple of 4.
inline size_t Rgb16RowSamples(uint32_t width) { return ((3 * size_t(width) + 3) / 4) * 4; }

constexpr int kRawDevelopOk = 0;
constexpr int kRawDevelopBadArgument = -1;   // geometry, arrangement, null buffers
constexpr int kRawDevelopNoMemory = -2;
constexpr int kRawDevelopEngineFailed = -3;  // the engine returned non-zero (see engineResult)
constexpr int kRawDevelopOutOfOrder = -4;    // call order not begin / rows in order / end

struct RAW_DEVELOP_SETUP {
    const uint16_t* samples = nullptr;   // sensor data, `height` rows of `pitch` samples
    uint32_t width = 0;                  // processing width W (<= 5000)
    uint32_t height = 0;                 // sensor rows H
    size_t pitch = 0;                    // row pitch L in samples (>= width)
    int cfaArrangement = 0;              // 0 or 1
    int16_t black[4] = {0, 0, 0, 0};     // per channel 0 R, 1 G, 2 G, 3 B
    uint32_t cropTop = 0;                // rows skipped before the first output row
    uint32_t cropLeft = 0;               // output x offset in pixels
    uint32_t outWidth = kWorkingImageWidth;
    uint32_t outHeight = kWorkingImageHeight;
    const CAMERA_DATA* camera = nullptr; // gains and curves; built-in when null
    // Gray-candidate tuning (copied from the raw tuning block when present).
    int32_t lowerLimitFlag = 0;
    double lowerLimit = -0.4;
    int32_t bandWidthFlag = 0;
    double bandWidth = 0.05;
    // Output row k (from the top) goes to memory row outHeight - 1 - k: the
    // image is written bottom row first.
    bool bottomUp = false;
};

// Memory row of output row k (counted from the top).
inline size_t RawOutputRow(const RAW_DEVELOP_SETUP& s, uint32_t k) {
    return s.bottomUp ? size_t(s.outHeight - 1 - k) : size_t(k);
}

// Row-by-row development. Output rows are written top row first into
// `image`, `imagePitch` samples apart (at least 3 x outWidth).
class RawDeveloper {
public:
    RawDeveloper();
    ~RawDeveloper();
    RawDeveloper(const RawDeveloper&) = delete;
    RawDeveloper& operator=(const RawDeveloper&) = delete;

    // Checks the set-up, prepares the engine. The setup's buffers (samples,
    // camera) and the image must stay valid until End.
    int Begin(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch);
    // Develops what sensor row r allows; r runs 0 .. RowCount() in order.
    int DevelopRow(uint32_t r);
    // Ends the development (rows not yet developed stay as they are).
    int End();

    // R: the sensor height; DevelopRow takes r = 0 .. R.
    uint32_t RowCount() const { return setup_.height; }
    const GRAY_STATS& grayStats() const;
    // The engine's own result of the last failure (1, 2, 4 or 6), else 0.
    int engineResult() const { return engineResult_; }

private:
    int RunEngineRow(uint32_t row);

    RAW_DEVELOP_SETUP setup_{};
    RAW_ENGINE* engine_ = nullptr;
    RAW_STAGE_PARAMS params_{};
    uint16_t* image_ = nullptr;
    size_t imagePitch_ = 0;
    std::unique_ptr<uint16_t[]> rowBuffer_;
    uint32_t nextRow_ = 0;
    int state_ = 0;        // 0 idle, 1 developing, 2 failed
    int engineResult_ = 0;
};

// Row-by-row development through the two-thread pipeline of
// RawDevelopImage: the same bytes and statistics as RawDeveloper, with a
// helper thread demosaicing and finishing the chunks beside the one whose
// sequential filter chain this thread runs. The calls are RawDeveloper's:
// DevelopRow(r) for r = 0 .. RowCount() in order advances the pipeline in
// proportion to r, and the last row completes it. When End comes early, the
// rows not yet written stay as they are.
class PipelinedDeveloper {
public:
    PipelinedDeveloper();
    ~PipelinedDeveloper();
    PipelinedDeveloper(const PipelinedDeveloper&) = delete;
    PipelinedDeveloper& operator=(const PipelinedDeveloper&) = delete;

    int Begin(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch);
    int DevelopRow(uint32_t r);
    int End();

    uint32_t RowCount() const { return setup_.height; }
    // The statistics of the rows finished so far (all of them after the last row).
    GRAY_STATS grayStats() const;
    // Output rows written so far, from the top: rows 0 .. n - 1 are complete,
    // no later row has been touched.
    uint32_t OutputRowsWritten() const;
    int engineResult() const { return engineResult_; }

private:
    struct Pipeline;
    RAW_DEVELOP_SETUP setup_{};
    RAW_ENGINE* engine_ = nullptr;
    std::unique_ptr<Pipeline> pipeline_;
    uint32_t nextRow_ = 0;
    int state_ = 0;        // 0 idle, 1 developing, 2 failed
    int engineResult_ = 0;
};

// One-pass development of the whole image with `threads` threads (1, or 2
// and more for two); the output bytes and statistics do not depend on the
// thread count. With two threads the rows are done in chunks (each thread
// demosaics and finishes part of a chunk; the chroma median and luminance
// smoothing, a sequential chain down the image, run in between), holding 56
// demosaiced rows instead of the engine's rings. `stats` (optional)
// receives the gray statistics; `engineResult` the engine's own failure code.
int RawDevelopImage(const RAW_DEVELOP_SETUP& setup, uint16_t* image, size_t imagePitch,
                    GRAY_STATS* stats, int threads = 1, int* engineResult = nullptr);

// Sensor row that stands for nominal row j in the source window: reflected
// without repeating row 0 above the top (-1 -> 1, -2 -> 2), the last row
// repeated below the bottom (last + 1 -> last, last + 2 -> last - 1), and
// clamped into the sensor for images shorter than the window's reach.
uint32_t RawWindowSourceRow(int64_t j, uint32_t height);

// Checks a set-up: arrangement, sizes, crop inside the sensor, width <= 5000.
int RawDevelopCheckSetup(const RAW_DEVELOP_SETUP& setup);

}  // namespace lumidesk
