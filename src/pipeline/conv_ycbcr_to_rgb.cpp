/*
 * Turns one row of YCbCr pixels back into RGB of the same depth, with FilterRow choosing the 8-bit
 * or 16-bit converter from the input pixel size.
 */
#include "pipeline/conv_ycbcr_to_rgb.h"

#include <algorithm>

namespace lumidesk {

void CConvYCbCrtoRGB::Convert8(int y, int cb, int cr, uint8_t* rgb) {
    const int r = (65536 * y + 91881 * (cr - 128) + 32768) >> 16;
    const int g = (65536 * y - 22554 * (cb - 128) - 46802 * (cr - 128) + 32768) >> 16;
    const int b = (65536 * y + 116130 * (cb - 128) + 32768) >> 16;
    // Many YCbCr triples lie outside the RGB range, so both clamps are needed: Y 255 with Cr 255
    // gives R = 433, and Y 0 with Cr 0 gives R = -179.
    rgb[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    rgb[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
    rgb[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
}

void CConvYCbCrtoRGB::Convert16(int64_t y, int64_t cb, int64_t cr, uint16_t* rgb) {
    const int64_t r = (65536 * y + 91881 * (cr - 32768) + 32768) >> 16;
    const int64_t g = (65536 * y - 22554 * (cb - 32768) - 46802 * (cr - 32768) + 32768) >> 16;
    const int64_t b = (65536 * y + 116130 * (cb - 32768) + 32768) >> 16;
    rgb[0] = static_cast<uint16_t>(std::clamp<int64_t>(r, 0, 65535));
    rgb[1] = static_cast<uint16_t>(std::clamp<int64_t>(g, 0, 65535));
    rgb[2] = static_cast<uint16_t>(std::clamp<int64_t>(b, 0, 65535));
}

void CConvYCbCrtoRGB::FilterRow(const uint8_t* const* rows, uint8_t* out) {
    const int w = Width();
    if (InPixelSize() == 6) {
        const uint16_t* in = reinterpret_cast<const uint16_t*>(rows[0]);
        uint16_t* o = reinterpret_cast<uint16_t*>(out);
        // The three samples are passed by value before any result is written, so a pixel may be
        // converted onto itself.
        for (int x = 0; x < w; ++x, in += 3, o += 3) Convert16(in[0], in[1], in[2], o);
    } else {
        const uint8_t* in = rows[0];
        for (int x = 0; x < w; ++x, in += 3, out += 3) Convert8(in[0], in[1], in[2], out);
    }
}

}  // namespace lumidesk
