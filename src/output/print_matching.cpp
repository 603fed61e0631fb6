#include "output/print_matching.h"

#include <cstring>

namespace lumidesk {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// RGB-to-XYZ (D50-adapted) matrices of the two output colour spaces, row by
// row, in units of 1/10000.
constexpr uint32_t kSrgbMatrix[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
constexpr uint32_t kAdobeMatrix[9] = {6098, 2053, 1492, 3111, 6257, 632, 194, 609, 7448};

}  // namespace

std::vector<uint8_t> BuildPrintMatchingBlock(bool adobeRgb, uint32_t matrixOffset) {
    std::vector<uint8_t> b(kPrintMatchingSize, 0);
    std::memcpy(&b[0], "Vixmark", 8);  // with its terminating zero
    std::memcpy(&b[8], "0300", 4);
    Put16(b, 12, 0);
    Put16(b, 14, 3);
    Put16(b, 16, 1);
    b[18] = 0x14;
    b[19] = 0x00;
    b[20] = 0x14;
    b[21] = 0x00;
    Put16(b, 22, 2);
    Put32(b, 24, 1);
    Put16(b, 28, 3);
    Put32(b, 30, matrixOffset);
    const uint32_t* m = adobeRgb ? kAdobeMatrix : kSrgbMatrix;
    for (int i = 0; i < 9; ++i) {
        Put32(b, 34 + 8 * i, m[i]);
        Put32(b, 38 + 8 * i, 10000);
    }
    return b;
}

}  // namespace lumidesk
