// Raw development engine: turns the camera's 12-bit Bayer mosaic into rows of
// 16-bit RGB, one output row per call, holding only a few rows of
// intermediate data (a 7-row raw ring, a 7-row colour ring and a 2-row
// direction-class ring).
//
// Per call the chain is: raw row loading (black level, per-channel curve with
// gain) -> edge-directed demosaic -> highlight treatment -> Cr/Y/Cb
// conversion -> highlight compression -> chroma median and luminance
// smoothing -> 5x5 chroma low-pass -> gray-candidate statistics -> RGB.
// White balance, colour matrices and tone are not applied here.
//
// Result codes of the Raw* operations (not engine status codes; the
// development run translates them):
//   0 success, 1 / 2 ring bookkeeping failed (bad width, bad phase, row out of
//   order, missing window row), 4 gray-candidate list overflow, 6 highlight
//   constants impossible.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/camera_data.h"
#include "pipeline/colour_difference_filters.h"
#include "pipeline/gray_stats.h"

namespace lumidesk {

constexpr int kRawMaxWidth = 5000;    // longest processed row, pixels
constexpr int kRawWindowRows = 13;    // source rows handed to each call
constexpr int kRawRingRows = 7;       // rows of the raw and colour rings
constexpr int kRawCurveSize = 4096;   // entries of a channel curve

constexpr int kRawResultOk = 0;
constexpr int kRawResultRing = 1;         // ring set-up / width failure
constexpr int kRawResultOrder = 2;        // row out of order, bad phase or window
constexpr int kRawResultCandidates = 4;   // gray-candidate list overflow
constexpr int kRawResultHighlight = 6;    // highlight constants impossible

// Parameter block filled by the development run (defaults from
// RawEngineSetDefaults, then size, black levels, smoothing, camera gains and
// curves, and the raw tuning values when the development parameters carry
// them).
struct RAW_STAGE_PARAMS {
    uint32_t rows = 0;         // source rows (bottom edge of the window)
    uint32_t columns = 0;      // processing width, at most kRawMaxWidth
    int16_t black[4] = {0, 0, 0, 0};   // per channel: 0 R, 1 G(red rows), 2 G(blue rows), 3 B
    uint32_t white = 4095;
    double gain[4] = {1.0, 1.0, 1.0, 1.0};
    const int16_t* curve[4] = {nullptr, nullptr, nullptr, nullptr};  // 4096 entries each
    uint32_t smoothing = 0;    // 1 enables the luminance smoothing along edges

    // Gray-candidate tuning: lower limit L of v and band width W of u + v,
    // each used only when its flag is 1.
    int32_t lowerLimitFlag = 0;
    double lowerLimit = -0.4;
    int32_t bandWidthFlag = 0;
    double bandWidth = 0.05;
};

// Highlight treatment constants, computed once per image from the gains.
struct RAW_HIGHLIGHT {
    int16_t mode = 0;          // 1..10, see RawHighlightMode; only 2 acts
    int32_t clip[3] = {0, 0, 0};   // clip level of R, G, B
    int32_t kB = 0, kG = 0;    // blue and green stretch, x256
    double lineS = 0.0, lineT = 0.0;   // blue line e = s R + t
    int32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;   // green plane
    // Every pixel whose clamped red is at most this level comes out as its
    // clamped values (neither stretch can act on it); -1 when none does.
    int32_t quietRed = -1;
};

struct RAW_ENGINE {
    int16_t prepared[4][kRawCurveSize];
    int16_t identity[kRawCurveSize];
    double gain[4];
    RAW_HIGHLIGHT highlight;
    GRAY_STATS gray;
    int32_t lowerLimitFlag;
    double lowerLimit;
    int32_t bandWidthFlag;
    double bandWidth;
    int32_t started;
    int32_t nextRow;           // row index the next call must carry

    // Ring storage: rows are reused by rotation (oldest buffer becomes the
    // newest). Each ring row is padded on both sides for the kernels' reach.
    int16_t* rawRing[kRawRingRows];
    PlanarRow colourRing[kRawRingRows];
    uint8_t* classRing[2];
    PlanarRow lowPassRow;      // low-pass result before conversion to RGB
    int8_t* candidates;        // gray-candidate class per column of the output row
    void* storage;             // one allocation behind all rows
};

RAW_ENGINE* RawEngineCreate();
void RawEngineDestroy(RAW_ENGINE* engine);

// Sets the parameter defaults (gains 1, black 0, white 4095, identity curves,
// smoothing 0, tuning flags 0), resets the gray statistics, the highlight mode
// and the started flag. Returns the window height, 13.
int RawEngineSetDefaults(RAW_ENGINE* engine, RAW_STAGE_PARAMS* params);

// Copies the camera gains and channel curves into the parameter block; with
// no camera data the built-in defaults (gains 1, identity curves) stay. The
// curves point into the camera data, which must outlive RawEnginePrepare.
void RawStageParamsSetCamera(RAW_STAGE_PARAMS* params, const CAMERA_DATA* camera);

// Builds the prepared curves and the highlight constants; clears the started
// flag and the candidate counts. 0, or 6 when the highlight constants cannot
// be computed.
int RawEnginePrepare(RAW_ENGINE* engine, const RAW_STAGE_PARAMS* params);

// Develops output row `row` (0, 1, 2, ... in order). `window` holds 13
// pointers to source rows row-6 .. row+6 (reflected at the top, repeated at
// the bottom by the caller), each with `width` samples. `phase` is the row
// phase (0..3) of `row`. `out` receives width pixels of R, G, B (columns 0,
// 1, width-2 and width-1 are left as they are).
int RawEngineProcessRow(RAW_ENGINE* engine, const RAW_STAGE_PARAMS* params,
                        const uint16_t* const window[kRawWindowRows], uint32_t row,
                        uint32_t width, int phase, uint16_t* out);

// The engine's row steps, for drivers that schedule rows themselves (they
// only read the engine's prepared tables, so several threads may share one
// prepared engine):
// - loads a source row with a row phase (black level, prepared curve);
void RawEngineLoadRow(const RAW_ENGINE* engine, const int16_t black[4], const uint16_t* src,
                      uint32_t width, int phase, int16_t* dst);
// - demosaics the centre of seven loaded rows, then highlight treatment,
//   conversion to (Cr, Y, Cb) and highlight compression;
void RawEngineDemosaicRow(const RAW_ENGINE* engine, const int16_t* const raw[7], int width,
                          int phase, PlanarRow out, uint8_t* classes);
// - gray candidates of a low-passed (Cr, Y, Cb) row (columns 2 .. width-3,
//   `scratch` holds one byte per column), its conversion to RGB into `out`
//   (3 samples per pixel; lp is converted in place) and the candidates'
//   RGB >> 4 added to `stats`.
void RawEngineFinishRow(const RAW_ENGINE* engine, PlanarRow lp, int8_t* scratch, int width,
                        uint16_t* out, GRAY_STATS* stats);

// Highlight mode of normalised gains r = g0/g2, g = min(g1/g2, 1), b = g3/g2:
// 1 r >= g >= b; 2 r > b > g; 3 g > r > b; 4 g > b > r; 5 b > r > g;
// 6 b > g > r; 7 r = b > g; 8 g > r = b; 9 b > r = g; 10 g = b > r.
// Every order of the three values, ties included, falls in one mode. Only
// mode 2 changes pixels.
int RawHighlightMode(double r, double g, double b);

// Computes the highlight constants for the given gains; 0 or 6.
int RawHighlightPrepare(const double gain[4], RAW_HIGHLIGHT* out);

// Applies the highlight treatment to `count` pixels of an R, G, B planar row
// (no-op unless the mode is 2).
void RawHighlightApply(const RAW_HIGHLIGHT& h, PlanarRow row, int begin, int end);
// The same treatment pixel by pixel, every pixel through the full arithmetic:
// the reference RawHighlightApply must equal.
void RawHighlightApplyReference(const RAW_HIGHLIGHT& h, PlanarRow row, int begin, int end);

// Row phase that a CFA arrangement (0 or 1) gives to a row index; -1 for an
// unknown arrangement.
int RawRowPhase(int cfaArrangement, uint32_t row);
// Phase of the rows directly above and below a row of the given phase.
inline int RawPartnerPhase(int phase) { return phase ^ 1; }

}  // namespace lumidesk
