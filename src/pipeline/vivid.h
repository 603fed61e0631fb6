// Vivid automatic correction: statistics gathered over a sampled picture, a
// few summary values, and the parameter changes the finishing stage adds to
// the Vivid film parameters (levels, contrast, colour balance, sharpening,
// gamma 1.12 on the tone knots).
//
// Usage (once per analysis, before the first output row of the stage):
//   VividAnalysis a;
//   a.Start(Ws, Hs);                       // size of the statistics image
//   for (row = 0; row < Hs; ++row)
//       a.PushRow8(rgb8, row);             // or PushRow16 (high bytes used)
//   a.End();
//   const VIVID_CORRECTION& c = a.Correction();
//   if (c.valid) { master black += c.blackPoint; ... }
//
// Rows are interleaved R, G, B after the stage's entry conversion and
// vignetting.  Only rows whose index is a multiple of the sampling step
// k = min(Ws, Hs) / 1000 + 1 are used, at pixels 0, k, 2k, ...
#pragma once

#include <cstdint>
#include <vector>

namespace lumidesk {

// Histograms and counts over the sampled pixels (0 < L < 255).
struct VIVID_STATS {
    uint32_t n = 0;
    uint32_t histL[256] = {}, histR[256] = {}, histG[256] = {}, histB[256] = {};
    uint32_t skinCount = 0;
    uint32_t skinR[256] = {}, skinG[256] = {}, skinB[256] = {};
    uint32_t neutralCount = 0;
    uint32_t neutralL[256] = {}, neutralR[256] = {}, neutralG[256] = {}, neutralB[256] = {};
    uint32_t stepCount = 0;
    uint32_t stepHist[256] = {};  // bins 5..255 used

    // Backlight statistics.
    uint32_t band[5] = {};        // luminance bands and the strong-colour count
    // Zones of a 5 x 5 grid over the sampled picture: [0] the nine inner
    // cells, [1..4] the outer ring split into quadrants (top-left, top-right,
    // bottom-left, bottom-right).
    struct Zone {
        uint32_t count = 0, dark = 0, bright = 0, skinLike = 0;
        uint64_t skinLikeL = 0, sumL = 0;
    } zone[5];
};

struct VIVID_SUMMARY {
    int32_t n = 0;
    int32_t low = 0, high = 255;
    int32_t mean = 0, sigma = 0;
    int32_t stepPercent = 0, stepMean = 0;
    int32_t nL = 0, nR = 0, nG = 0, nB = 0;
    int32_t kR = 0, kG = 0, kB = 0;
    int32_t skinPercent = 0;
    int32_t backlight = 0;  // -100..0; negative for a backlit picture
};

struct VIVID_CORRECTION {
    bool valid = false;           // false: no correction (N = 0 or sigma = 0)
    int32_t levelsGain = 0;       // Gn, x 255
    int32_t blackPoint = 0;       // added to the master black point
    int32_t whiteReduction = 0;   // added to the master white reduction
    int32_t contrast = 0;         // added to k
    int32_t balance[3] = {0, 0, 0};  // added to cbR, cbG, cbB
    int32_t sharpAmount = 0;      // added to a
    int32_t sharpThreshold = 0;   // replaces t (0 without correction)
    int32_t gamma = 0;            // 12 with a correction, else 0 (no gamma)
};

// Integer hue, lightness, saturation on 0..255 (hue in degrees 0..359, -1
// when unset for a gray colour).
struct VIVID_HLS {
    int32_t h = -1, l = 0, s = 0;
};
VIVID_HLS VividRgbToHls(int32_t r, int32_t g, int32_t b);
void VividHlsToRgb(int32_t h, int32_t l, int32_t s, int32_t rgb[3]);

// Floor of the square root.
uint32_t VividIsqrt(uint64_t v);

// The summary of gathered statistics.
VIVID_SUMMARY VividSummarize(const VIVID_STATS& stats);
// The backlight value (-100..0) from the backlight statistics.
int32_t VividBacklight(const VIVID_STATS& stats);
// The corrections from a summary; ws, hs are the statistics image size.
VIVID_CORRECTION VividCorrect(const VIVID_SUMMARY& summary, int32_t ws, int32_t hs);

// Tone-knot gamma table for gamma gamma (12 = 1.12): Gamma[p] for p 0..255.
void VividGammaTable(int32_t gamma, uint8_t table[256]);

class VividAnalysis {
public:
    // Clears the statistics.  Returns false for a size below 1 x 1.
    bool Start(int32_t width, int32_t height);
    void PushRow8(const uint8_t* row, int32_t rowIndex);
    void PushRow16(const uint16_t* row, int32_t rowIndex);
    // Computes the summary and the corrections.
    void End();

    int32_t Step() const { return step_; }
    const VIVID_STATS& Stats() const { return stats_; }
    const VIVID_SUMMARY& Summary() const { return summary_; }
    const VIVID_CORRECTION& Correction() const { return correction_; }

private:
    template <typename T, int Shift>
    void PushRow(const T* row, int32_t rowIndex);
    void AddPixel(int32_t r, int32_t g, int32_t b, int32_t sx, int32_t sy, int32_t& prevL,
                  bool first);

    int32_t width_ = 0, height_ = 0, step_ = 1;
    int32_t cols_ = 0, rows_ = 0;  // sampled columns and rows
    VIVID_STATS stats_;
    VIVID_SUMMARY summary_;
    VIVID_CORRECTION correction_;
};

}  // namespace lumidesk
