// Gray-candidate statistics gathered by the raw development engine over a
// whole image and read by the colour pass's automatic white balance.
#pragma once

#include <cstdint>

namespace lumidesk {

struct GRAY_STATS {
    // Per candidate class (0 and 1): sums of red >> 4, green >> 4, blue >> 4.
    // Kept in 64 bits: 32-bit sums overflow on a bright 6-megapixel scene.
    uint64_t sumRed[2] = {0, 0};
    uint64_t sumGreen[2] = {0, 0};
    uint64_t sumBlue[2] = {0, 0};
    uint32_t count[2] = {0, 0};

    void reset() { *this = GRAY_STATS{}; }
    void add(const GRAY_STATS& o) {
        for (int c = 0; c < 2; ++c) {
            sumRed[c] += o.sumRed[c];
            sumGreen[c] += o.sumGreen[c];
            sumBlue[c] += o.sumBlue[c];
            count[c] += o.count[c];
        }
    }
};

}  // namespace lumidesk
