// Per-row stages on the colour-difference form of the raw development engine:
// conversion between RGB and (Cr, Y, Cb), highlight compression, the chroma
// median and luminance smoothing along edges, the 5x5 chroma low-pass, and
// the gray-candidate test.
//
// Rows are planar: three arrays of 16-bit signed samples, slot 0 red or Cr,
// slot 1 green or Y, slot 2 blue or Cb. All arithmetic is 32-bit integer;
// ">> n" floors, "/ n" truncates toward zero.
#pragma once

#include <cstdint>

namespace lumidesk {

struct PlanarRow {
    int16_t* c[3] = {nullptr, nullptr, nullptr};   // R/Cr, G/Y, B/Cb
};

// (R, G, B) -> (Cr, Y, Cb) in place on columns [begin, end):
//   Y = (76 R + 150 G + 29 B) >> 8, Cb = (127 B - 43 R - 84 G) >> 8,
//   Cr = (127 R - 107 G - 20 B) >> 8.
void ConvertToColourDifference(PlanarRow row, int begin, int end);

// Highlight compression in place on columns [begin, end): colour fades to gray
// between Y = 3000 and 6000, luminance above 4000 is compressed 8:1.
void CompressHighlights(PlanarRow row, int begin, int end);

// Chroma median on the centre row, columns 1 .. width-2 left to right, only
// where classes[x] != 0: Cr and Cb become the median of their 3x3
// neighbourhood (the left neighbour already filtered).
void ChromaMedianRow(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                     const uint8_t* classes);
// The reference form ChromaMedianRow must equal: a full selection network of
// the nine values for every filtered pixel.
void ChromaMedianRowReference(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                              const uint8_t* classes);

// Luminance smoothing on the centre row along the direction class, columns
// 1 .. width-2 left to right (the left neighbour already smoothed).
void LuminanceSmoothingRow(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                           const uint8_t* classes);
// The reference form LuminanceSmoothingRow must equal: class 1 averages with
// the pixels above and below, 2 with above-left and below-right, 3 with the
// (smoothed) left and the right neighbour, 4 with above-right and
// below-left: (s + 2 c) >> 2; any other class leaves the pixel.
void LuminanceSmoothingRowReference(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                                    const uint8_t* classes);

// 5x5 chroma low-pass of rows[0..4] (centre rows[2]) into out, columns
// 2 .. width-3: Cr and Cb = (sum K x value) / 400 with K the outer product of
// (2, 5, 6, 5, 2); Y is the centre pixel's.
void ChromaLowPassRow(const PlanarRow rows[5], int width, PlanarRow out);

// (Cr, Y, Cb) -> (R, G, B) in place on columns [begin, end), each clamped to
// 0 .. 32767: R = (256 Y + 358 Cr) >> 8, G = (256 Y - 182 Cr - 88 Cb) >> 8,
// B = (256 Y + 453 Cb) >> 8.
void ConvertToRgb(PlanarRow row, int begin, int end);

// The same conversion for one pixel.
inline void ColourDifferenceToRgb(int cr, int y, int cb, int& r, int& g, int& b) {
    auto clamp15 = [](int v) { return v < 0 ? 0 : (v > 32767 ? 32767 : v); };
    r = clamp15((256 * y + 358 * cr) >> 8);
    g = clamp15((256 * y - 182 * cr - 88 * cb) >> 8);
    b = clamp15((256 * y + 453 * cb) >> 8);
}

// Gray-candidate class of one (Cr, Y, Cb) pixel: 0 or 1, or -1 when it is no
// candidate. lowerLimit is L (default -0.4), bandWidth is W (default 0.05).
// u = Cr / Y and v = Cb / Y in double precision; a pixel of luminance 0
// carries no colour ratio and is never a candidate. Every test is evaluated
// (no short circuit) so a row of pixels runs without data-dependent branches.
inline int GrayCandidateClass(int cr, int y, int cb, double lowerLimit, double bandWidth) {
    const bool lit = y != 0;
    const double yd = lit ? static_cast<double>(y) : 1.0;
    const double u = static_cast<double>(cr) / yd;
    const double v = static_cast<double>(cb) / yd;
    const bool class0 = lit & (-0.22 < v) & (v < -0.19) & (0.03 < u) & (u < 0.06);
    const bool class1 = lit & (u < -v + bandWidth) & (u > -v - 0.17) & (v > lowerLimit) &
                        (u > -0.14);
    return class0 ? 0 : (class1 ? 1 : -1);
}

// GrayCandidateClass of columns [begin, end) into out[begin .. end-1]. Uses
// the wider vector instructions where the processor has them (the same
// divisions and comparisons, so the same classes).
void GrayCandidateRow(const int16_t* cr, const int16_t* y, const int16_t* cb, int begin, int end,
                      double lowerLimit, double bandWidth, int8_t* out);

}  // namespace lumidesk
