/*
 * Computes a sample threshold from the preference level, then scans a bottom-up pixel buffer
 * against it and reports hits in top-down display coordinates.
 */
#include "browse/overexposure_warning.h"

#include <algorithm>

namespace lumidesk {

int OverexposureThreshold(int levelPercent, int bitsPerSample) {
    const int level = std::clamp(levelPercent, 85, 100);
    const double range = bitsPerSample == 16 ? 65535.0 : 255.0;
    // Truncation lowers the threshold slightly: 85 percent of 255 is 216.75, so samples from 216
    // count.
    return static_cast<int>(level * 0.01 * range);
}

std::vector<WarnedPixel> FindOverexposedPixels(const uint8_t* bgrBottomUp, int width, int height, int stride,
                                               int threshold) {
    std::vector<WarnedPixel> warned;
    // Unusable input gives an empty list; the stride test keeps each row's reads within its own
    // bytes.
    if (!bgrBottomUp || width <= 0 || height <= 0 || stride < width * 3) return warned;
    for (int y = 0; y < height; ++y) {
        // Display row 0 is the last row stored.
        const uint8_t* row = bgrBottomUp + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x) {
            const uint8_t* px = row + 3 * x;
            if (px[0] >= threshold && px[1] >= threshold && px[2] >= threshold) warned.push_back({x, y});
        }
    }
    return warned;
}

}  // namespace lumidesk
