// CConvRGBtoYCbCr: RGB to full-range YCbCr, 8 bits (3-byte pixels) or 16 bits
// (6-byte pixels), coefficients scaled by 65536:
//   Y  = (19595 R + 38470 G + 7471 B + 32768) >> 16
//   Cb = ((32768 B - 21709 G - 11059 R + 32768) >> 16) + 128, at most 255
//   Cr = ((32768 R - 27439 G - 5329 B + 32768) >> 16) + 128, at most 255
// 16-bit pixels use 32768 for 128 and 65535 for 255, in 64-bit arithmetic.
#pragma once

#include "pipeline/image_filter.h"

namespace lumidesk {

class CConvRGBtoYCbCr : public CImageFilter {
public:
    CConvRGBtoYCbCr() : CImageFilter(1, 1) {}
    const char* GetName() const override { return "ConvRGBtoYCbCr"; }

    static void Convert8(int r, int g, int b, uint8_t* ycc);
    static void Convert16(int64_t r, int64_t g, int64_t b, uint16_t* ycc);

protected:
    void FilterRow(const uint8_t* const* rows, uint8_t* out) override;
};

}  // namespace lumidesk
