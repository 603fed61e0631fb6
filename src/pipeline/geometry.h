// Whole-image geometry and bit-depth operations: quarter-turn rotation,
// nearest-neighbour cuts and reductions, the edge-adaptive enlargement to the
// largest output size, and the ordered-dither conversion from 16 to 8 bits.
//
// Images are rows of interleaved three-sample pixels. Strides count samples:
// 16-bit units for 48-bit pixels, bytes for 24-bit pixels.
#pragma once

#include <cstdint>

namespace lumidesk {

// Result codes of the geometry operations.
constexpr int kGeometryOk = 0;
constexpr int kGeometryBadArgument = -1000;
constexpr int kGeometryNoMemory = -1001;
constexpr int kDitherMissingBuffer = -1010;

struct ROTATE_REQUEST {
    int32_t height = 0;       // source rows H
    int32_t width = 0;        // source pixels per row W
    int32_t srcStride = 0;    // samples
    int32_t dstStride = 0;    // samples
    int32_t pixelBits = 0;    // 24 or 48
    int32_t angle = 0;        // 90, 180 or 270
    const void* src = nullptr;
    void* dst = nullptr;      // W rows for 90/270, H rows for 180
};

struct SCALE_REQUEST {
    int32_t height = 0;       // source H
    int32_t width = 0;        // source W
    int32_t dstHeight = 0;    // H'
    int32_t dstWidth = 0;     // W'
    int32_t srcStride = 0;    // samples
    int32_t dstStride = 0;    // samples
    int32_t pixelBits = 0;    // 24 or 48
    int32_t x = 0;            // region start, source pixels
    int32_t y = 0;
    int32_t zoom = 0;         // percent
};

struct ENLARGE_REQUEST {
    int32_t height = 0;
    int32_t width = 0;
    int32_t dstHeight = 0;
    int32_t dstWidth = 0;
    int32_t srcStride = 0;
    int32_t dstStride = 0;
    int32_t pixelBits = 0;    // must be 48
    int32_t clarixPresent = 0;
    int32_t clarixW1 = 0;     // only the low 8 bits count
    int32_t clarixW2 = 0;     // only the low 8 bits count; a divisor
};

// Stride in samples the engine uses for an image of the given width:
// 3 * width rounded up to a multiple of four.
inline int32_t GeometryStride(int32_t width) { return (3 * width + 3) & ~3; }

// Output (i, j) of a 90 turn is source (H-1-j, i); of 180 source (H-1-i, W-1-j);
// of 270 source (j, W-1-i). For a top-first image 90 turns clockwise.
int RotateImage(const ROTATE_REQUEST* req);

// Nearest-neighbour cut of the region starting at (x, y) at the given zoom.
// Top-first form: source and destination rows are both counted from the
// first row in memory. Bottom-first form (the preview's view cut): both
// buffers hold the picture bottom row first in memory, while x and y are
// picture coordinates counted from the top-left corner of the picture.
int ScaleRegionNearest(const SCALE_REQUEST* req, const void* src, void* dst, bool bottomFirst);

// Where ScaleRegionNearest's cut starts: output row r (counted from the
// picture's top) takes source row min(floor((g + r) f), height - 1) and
// output column s source column min(floor((m + s) f), width - 1), f = 100 /
// zoom. False when the cut refuses the region (the pointers and strides of
// the request are not looked at).
bool NearestRegionStart(const SCALE_REQUEST* req, bool bottomFirst, int64_t* g, int64_t* m);

// Nearest-neighbour reduction to exactly dstWidth x dstHeight.
int ReduceNearest(const SCALE_REQUEST* req, const void* src, void* dst);

// Enlargement of a 48-bit image through YCbCr with the luminance prefilter
// and cubic (luminance) / linear (chroma) resampling.
int EnlargeImage(const ENLARGE_REQUEST* req, const uint16_t* src, uint16_t* dst);

// 16-bit to 8-bit conversion with a 4 x 4 ordered dither whose row phase
// comes from a process-wide row counter (never reset).
int DitherTo8Bit(int32_t height, int32_t width, int32_t srcStride, int32_t dstStride,
                 const uint16_t* src, uint8_t* dst);
// The same conversion into the image's own memory: 8-bit row y starts at
// byte y x dstStride (3 x width <= dstStride <= 2 x srcStride; the bytes
// between 3 x width and dstStride are set to 0). kGeometryBadArgument for
// other strides.
int DitherTo8BitInPlace(int32_t height, int32_t width, int32_t srcStride, int32_t dstStride, uint16_t* image);
// One row of the dither pixel by pixel, as first written: the reference the
// row-at-once form is tested against. r is the row counter's value.
void DitherRowReference(const uint16_t* src, uint8_t* dst, int32_t width, uint32_t r);

// --- Building blocks of the enlargement, exposed for tests ----------------

struct RESAMPLE_STEP {
    int32_t cubic[4] = {0, 0, 0, 0};  // x 1/1024, taps b-1, b, b+1, b+2
    int32_t linear[2] = {64, 0};      // x 1/64, taps b, b+1
    int32_t phase = 0;                // 0..64
    int32_t advance = 0;
    int32_t base = 0;                 // source index b of the step
};

// Cubic weights of phase 0..64 (1024 = 1.0).
void CubicWeightsForPhase(int phase, int32_t out[4]);

// The steps of one axis for source length n and output length N (N >= n >= 1).
// Returns false when the lengths are unusable.
bool BuildResampleSteps(int32_t n, int32_t N, RESAMPLE_STEP* steps);

// Luminance prefilter combination of the smoothed value S with the centre Yc
// for the given (already low-byte) weights.
uint32_t ClarixCombine(int64_t S, int64_t Yc, uint32_t w1, uint32_t w2);

// The 5 x 5 integer Gaussian kernel for sigma index 0 (0.5), 1 (0.7), 2 (1.0),
// and its divisor.
void PrefilterGaussianKernel(int sigmaIndex, int32_t kernel[25], int32_t* divisor);

}  // namespace lumidesk
