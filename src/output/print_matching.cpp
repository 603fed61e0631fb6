#include "output/print_matching.h"

#include <utility>

#include "shared/byte_stream.h"

namespace lumidesk {

namespace {

// RGB-to-XYZ (D50-adapted) matrices of the two output colour spaces, row by
// row, in units of 1/10000.
constexpr uint32_t kSrgbMatrix[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
constexpr uint32_t kAdobeMatrix[9] = {6098, 2053, 1492, 3111, 6257, 632, 194, 609, 7448};

}  // namespace

std::vector<uint8_t> BuildPrintMatchingBlock(bool adobeRgb, uint32_t matrixOffset) {
    ByteWriter w(ByteOrder::Little);
    w.bytes("Vixmark", 8);  // with its terminating zero
    w.bytes("0300", 4);
    w.u16(0);
    w.u16(3);
    w.u16(1);
    w.bytes("\x14\x00\x14\x00", 4);
    w.u16(2);
    w.u32(1);
    w.u16(3);
    w.u32(matrixOffset);
    const uint32_t* m = adobeRgb ? kAdobeMatrix : kSrgbMatrix;
    for (int i = 0; i < 9; ++i) {
        w.u32(m[i]);
        w.u32(10000);
    }
    w.zeros(kPrintMatchingSize - w.size());
    return std::move(w.buffer());
}

}  // namespace lumidesk
