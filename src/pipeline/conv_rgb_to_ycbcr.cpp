/*
 * Turns one row of RGB pixels into YCbCr of the same depth: FilterRow picks the 8-bit or 16-bit
 * converter from the input pixel size and calls it pixel by pixel.
 */
#include "pipeline/conv_rgb_to_ycbcr.h"

#include <algorithm>

namespace lumidesk {

void CConvRGBtoYCbCr::Convert8(int r, int g, int b, uint8_t* ycc) {
    const int y = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
    // The negative weights add up to 32768, so red and green at 255 with blue 0 give -127 + 128 =
    // 1 and no lower clamp is needed. Blue alone at 255 gives 128 + 128 = 256, one too many for a
    // byte, hence the min.
    const int cb = ((32768 * b - 21709 * g - 11059 * r + 32768) >> 16) + 128;
    const int cr = ((32768 * r - 27439 * g - 5329 * b + 32768) >> 16) + 128;
    ycc[0] = static_cast<uint8_t>(y);
    ycc[1] = static_cast<uint8_t>(std::min(cb, 255));
    ycc[2] = static_cast<uint8_t>(std::min(cr, 255));
}

// 32768 x 65535 + 32768 does not fit a 32-bit signed int: 64-bit throughout.
void CConvRGBtoYCbCr::Convert16(int64_t r, int64_t g, int64_t b, uint16_t* ycc) {
    const int64_t y = (19595 * r + 38470 * g + 7471 * b + 32768) >> 16;
    const int64_t cb = ((32768 * b - 21709 * g - 11059 * r + 32768) >> 16) + 32768;
    const int64_t cr = ((32768 * r - 27439 * g - 5329 * b + 32768) >> 16) + 32768;
    ycc[0] = static_cast<uint16_t>(std::min<int64_t>(y, 65535));
    ycc[1] = static_cast<uint16_t>(std::min<int64_t>(cb, 65535));
    ycc[2] = static_cast<uint16_t>(std::min<int64_t>(cr, 65535));
}

void CConvRGBtoYCbCr::FilterRow(const uint8_t* const* rows, uint8_t* out) {
    const int w = Width();
    if (InPixelSize() == 6) {
        const uint16_t* in = reinterpret_cast<const uint16_t*>(rows[0]);
        uint16_t* o = reinterpret_cast<uint16_t*>(out);
        for (int x = 0; x < w; ++x, in += 3, o += 3) Convert16(in[0], in[1], in[2], o);
    } else {
        const uint8_t* in = rows[0];
        for (int x = 0; x < w; ++x, in += 3, out += 3) Convert8(in[0], in[1], in[2], out);
    }
}

}  // namespace lumidesk
