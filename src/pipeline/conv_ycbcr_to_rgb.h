// CConvYCbCrtoRGB: full-range YCbCr back to RGB, 8 or 16 bits:
//   R = (65536 Y + 91881 (Cr - 128) + 32768) >> 16
//   G = (65536 Y - 22554 (Cb - 128) - 46802 (Cr - 128) + 32768) >> 16
//   B = (65536 Y + 116130 (Cb - 128) + 32768) >> 16
// each clamped to 0..255; 16-bit pixels use 32768 for 128, clamp to
// 0..65535 and compute in 64 bits.
#pragma once

#include "pipeline/image_filter.h"

namespace lumidesk {

class CConvYCbCrtoRGB : public CImageFilter {
public:
    CConvYCbCrtoRGB() : CImageFilter(1, 1) {}
    const char* GetName() const override { return "ConvYCbCrtoRGB"; }

    static void Convert8(int y, int cb, int cr, uint8_t* rgb);
    static void Convert16(int64_t y, int64_t cb, int64_t cr, uint16_t* rgb);

protected:
    void FilterRow(const uint8_t* const* rows, uint8_t* out) override;
};

}  // namespace lumidesk
