// Vignetting correction: a radial tone adjustment that lifts (or, with some
// settings, lowers) the luminance towards the corners of the picture and
// scales the colour differences with it. The gain over the distance from the
// image centre is a natural cubic spline through three knots built from two
// values stored per lens focal length.
//
// The correction works in the coordinates of the whole image scaled by the
// zoom, so a preview region at any zoom gets the same picture-relative shape
// as the whole image. Rows come in order from the first row of the region;
// image row y starts at the region's y0 and grows by one per corrected row.
//
// Usage (the finishing stage, once per region):
//   VignettingCorrection v;
//   VIGNETTING_BLOCK b{...};
//   if (int rc = v.Setup(b)) fail(rc);
//   for each region row: v.CorrectRow(in, out);   // in == out allowed
//   v.End();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumidesk {

// Result codes (0 is success).
enum VignettingResult : int32_t {
    kVignettingOk = 0,
    // Unknown focal length, intensity outside -20..20, bits other than 8 or
    // 16, zoom or sizes not positive, a scaled image or region above 65536
    // pixels a side, a missing row buffer, or a row past the end of the region.
    kVignettingBadArgument = -1000,
    // The gain table or the luminance cache could not be allocated.
    kVignettingOutOfMemory = -1001,
    // CorrectRow before a successful Setup.
    kVignettingNotReady = -1002,
};

enum : int32_t { kVignettingFlagOn = 200, kVignettingFlagOff = 201 };

// The set-up block: the lens, the intensity and the region's geometry.
struct VIGNETTING_BLOCK {
    int32_t onFlag = kVignettingFlagOff;  // 200 on, 201 off (off: rows pass unchanged)
    int32_t focalLength = 0;              // mm: 12, 15, 21, 25, 28, 35, 50, 75 or 90
    int32_t intensity = 0;                // -20..20
    int32_t imageHeight = 0;              // whole image, before zoom
    int32_t imageWidth = 0;
    int32_t regionX = 0;                  // region origin in whole-image pixels
    int32_t regionY = 0;                  //   (counted from the top)
    int32_t zoom = 100;                   // percent
    int32_t bottomUp = 0;                 // 1 when row 0 of the region is its bottom row
    int32_t regionWidth = 0;              // pixels per row (after zoom)
    int32_t regionHeight = 0;             // rows (after zoom)
    int32_t bitsPerSample = 8;            // 8 or 16
    // Sample offsets of red, green and blue inside a 3-sample pixel.
    int32_t offsetRed = 0;
    int32_t offsetGreen = 1;
    int32_t offsetBlue = 2;
};

// The lens table, in units of 1/10000: middle value m and edge value e0.
struct VIGNETTING_LENS {
    int32_t focalLength;
    int16_t middle;
    int16_t edge;
};

// The lens entry for a focal length in mm, or nullptr when there is none.
const VIGNETTING_LENS* FindVignettingLens(int32_t focalLength);

// Focal length in mm for the record's lens code 1..9 (12, 15, 21, 25, 28, 35,
// 50, 75, 90); 0 for code 0 (correction off); -1 for any other code.
int32_t VignettingFocalLengthForLens(int32_t lensCode);

class VignettingCorrection {
public:
    VignettingCorrection() = default;

    // Builds the geometry and the gain table. With onFlag 201 every row
    // passes unchanged. Returns 0 or a VignettingResult code; a failed set-up
    // leaves the object not ready.
    int32_t Setup(const VIGNETTING_BLOCK& block);

    // Corrects the next region row: regionWidth pixels of three samples,
    // uint8_t or uint16_t as the bit depth says. in and out may be the same
    // buffer. Returns 0 or a VignettingResult code.
    int32_t CorrectRow(const void* in, void* out);

    // Makes region row `row` (0 .. regionHeight - 1) the next one CorrectRow
    // corrects, so that a band of rows can be corrected by an object of its
    // own. Returns 0 or kVignettingBadArgument / kVignettingNotReady.
    int32_t SeekRow(int32_t row);

    // Frees the tables; the object is not ready until the next Setup.
    void End();

    bool Ready() const { return ready_; }
    bool Active() const { return ready_ && on_; }

    // Geometry after Setup (scaled image coordinates), for inspection.
    int32_t ScaledWidth() const { return scaledW_; }
    int32_t ScaledHeight() const { return scaledH_; }
    int32_t RegionX0() const { return x0_; }
    int32_t RegionY0() const { return y0_; }
    int32_t CentreX() const { return cx_; }
    int32_t CentreY() const { return cy_; }
    double HalfDiagonal() const { return radius_; }
    // Gain at integer radius r (0 .. integer part of R + 1).
    double Gain(int32_t r) const { return gains_[static_cast<size_t>(r)]; }
    int32_t GainCount() const { return static_cast<int32_t>(gains_.size()); }
    // The edge value after the intensity and the clamp to -9500..9500.
    int32_t EdgeValue() const { return edge_; }
    int32_t MiddleValue() const { return middle_; }
    int32_t RowsDone() const { return row_; }

private:
    void Correct8(const uint8_t* in, uint8_t* out, int32_t y);
    void Correct16(const uint16_t* in, uint16_t* out, int32_t y);
    // 8-bit luminance term integer part of 4072 (Y / 255)^(g^2) for radius r,
    // computed once per (r, Y) pair and then reused.
    int32_t Luma8(int32_t r, int32_t y);

    bool ready_ = false;
    bool on_ = false;
    VIGNETTING_BLOCK block_{};
    int32_t scaledW_ = 0, scaledH_ = 0;
    int32_t x0_ = 0, y0_ = 0;
    int32_t cx_ = 0, cy_ = 0;
    double radius_ = 0.0;
    int32_t middle_ = 0, edge_ = 0;
    int32_t row_ = 0;
    std::vector<double> gains_;        // G[r]
    std::vector<double> gainSquared_;  // g^2, the luminance exponent
    std::vector<int32_t> chroma_;      // k per radius (x 1024)
    std::vector<uint8_t> lumaReady_;   // per radius: cache row initialised
    // Per radius 256 entries, -1 = not yet computed; a row is filled with -1
    // the first time its radius is met, so a set-up touches only the radii
    // the region uses. Kept between set-ups while large enough.
    std::unique_ptr<int16_t[]> lumaCache_;
    size_t lumaCapacity_ = 0;
};

}  // namespace lumidesk
