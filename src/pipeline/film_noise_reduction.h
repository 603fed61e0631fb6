// Film noise reduction: the "Noise Reduction" step of the finishing stage.
//
// The step smooths the colour differences u = R - Y and v = B - Y (and, at
// levels 4 and 5, the luminance Y) along edges.  It is a window step: to
// produce output row y it reads the input rows y - Radius() .. y + Radius().
// The finishing stage owns the rows and hands them in as a window of row
// pointers; rows above the first and below the last image row are the edge
// rows repeated (window[i] = row clamp(y - Radius() + i, 0, H - 1)).  Columns
// beyond the left and right edge repeat the first and last pixel; the step
// handles that itself.
//
// Every neighbourhood is read from the input rows, never from pixels the step
// has already filtered, so the output row must not alias any window row.
//
// Level  window rows  radius
//   1         5          2
//   2         7          3
//  3..5      21         10
//
// Usage per image:
//   FilmNoiseReduction nr;
//   if (nr.Prepare(level, bits, width) != 0) ...       // once per image
//   for (y = 0; y < H; ++y) {
//       fill window[0 .. nr.WindowRows() - 1];          // edge rows repeated
//       nr.ProcessRow8(window, y, out);                 // or ProcessRow16
//   }
//
// Rows are interleaved R, G, B; 8-bit samples 0..255 or 16-bit samples
// 0..65535.  `y` is the image row of the window centre; the step uses it only
// to reuse the colour differences it has already computed for a row, so rows
// must be fed in increasing order within one image (any order still gives
// correct results, only slower).  Prepare() starts a new image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pipeline/band_runner.h"

namespace lumidesk {

// Results of Prepare() and FilmNoiseReduceImage*().
enum FilmNoiseResult : int {
    kFilmNoiseOk = 0,
    kFilmNoiseBadArgument = -1,  // level outside 1..5, bits not 8/16, width < 1
    kFilmNoiseOutOfMemory = -2,
};

class FilmNoiseReduction {
public:
    FilmNoiseReduction() = default;

    // Level 1..5 (level 0 means the finishing stage builds no step), bits per
    // sample 8 or 16, image width in pixels.  Returns a FilmNoiseResult.
    int Prepare(int level, int bitsPerSample, int width);

    int Level() const { return level_; }
    int Radius() const { return radius_; }
    int WindowRows() const { return 2 * radius_ + 1; }

    // window: WindowRows() pointers to input rows, centre at Radius().
    // out: width x 3 samples.  Prepare() must have succeeded with the
    // matching bit depth.
    void ProcessRow8(const uint8_t* const* window, int y, uint8_t* out);
    void ProcessRow16(const uint16_t* const* window, int y, uint16_t* out);

private:
    friend class FilmNoiseInPlace;

    struct YuvRow {
        long long tag = -1;          // image row index it holds, -1 = none
        const void* source = nullptr;
        std::vector<int32_t> y, u, v;  // padded by radius_ columns each side
    };

    template <typename T>
    void ProcessRow(const T* const* window, int y, T* out);
    template <typename T>
    const YuvRow& Convert(const T* row, long long tag);

    int level_ = 0;
    int bits_ = 8;
    int width_ = 0;
    int radius_ = 0;
    std::vector<YuvRow> ring_;
    // Per-column sums over the current window (see the .cpp), so that the
    // per-pixel kernels only add a few columns.
    static constexpr int kColumnArrays = 28;
    std::vector<int32_t> cols_[kColumnArrays];
    // Per-pixel results of the current row: the chosen gradient, the edge
    // flag, the flatness class and the new Y, u and v (see the .cpp).
    static constexpr int kPixelArrays = 8;
    std::vector<int32_t> pixels_[kPixelArrays];
};

// Whole-image filtering in place, on two threads for images of more than a
// few windows of rows.  Each output row depends only on input rows, so the
// image is cut into an upper and a lower band; each band writes a row back
// only once no later row of its band reads it, and reads the few rows across
// the cut from copies taken before either band starts.  The bytes are those
// of FilmNoiseReduceImage*() into a separate buffer.  The object keeps its
// buffers between images.
class FilmNoiseInPlace {
public:
    // `pitch` in samples.  Returns a FilmNoiseResult.
    int Run8(uint8_t* image, size_t pitch, int width, int height, int level);
    int Run16(uint16_t* image, size_t pitch, int width, int height, int level);

private:
    template <typename T>
    int Run(T* image, size_t pitch, int width, int height, int level);
    template <typename T>
    void RunBand(const Band& band, T* image, size_t pitch, int height);

    FilmNoiseReduction bands_[kMaxBands];
    std::vector<uint8_t> pending_[kMaxBands];  // rows finished but still read by the band
    std::vector<uint8_t> seam_;        // copies of the rows around the cut
};

// Whole-image helpers (edge rows repeated), used where a complete image is at
// hand.  `pitch` is the row pitch in samples; src and dst must not overlap.
int FilmNoiseReduceImage8(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch,
                          int width, int height, int level);
int FilmNoiseReduceImage16(const uint16_t* src, size_t srcPitch, uint16_t* dst, size_t dstPitch,
                           int width, int height, int level);

}  // namespace lumidesk
