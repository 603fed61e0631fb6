// The preview's overexposure warning: which displayed pixels are painted
// red. A pixel is warned when all three of its samples are at or above the
// threshold, the preference level (85..100 percent) of the sample range.
#pragma once

#include <cstdint>
#include <vector>

namespace lumidesk {

struct WarnedPixel {
    int x;  // display column
    int y;  // display row counted from the top
    bool operator==(const WarnedPixel& o) const { return x == o.x && y == o.y; }
};

// level x 0.01 x 255 (x 65535 for 16-bit samples), truncated. The level is
// first kept within 85..100, the range the preferences allow.
int OverexposureThreshold(int levelPercent, int bitsPerSample);

// Scans a 24-bit blue-green-red buffer stored bottom row first (rows of
// `stride` bytes) and lists the warned pixels, top row first, left to right.
std::vector<WarnedPixel> FindOverexposedPixels(const uint8_t* bgrBottomUp, int width, int height, int stride,
                                               int threshold);

}  // namespace lumidesk
