/*
 * Turns count tables into drawing data without drawing anything itself. Both scales share
 * LinearBinHeight, so a bin has the same height on either and differs in its x position.
 */
#include "browse/histogram_model.h"

#include <algorithm>
#include <cmath>

namespace lumidesk {

std::array<HistogramChannel, 4> HistogramDrawOrder(HistogramChannel chosen) {
    using C = HistogramChannel;
    switch (chosen) {
    case C::R: return {C::B, C::G, C::Y, C::R};
    case C::G: return {C::B, C::R, C::Y, C::G};
    case C::B: return {C::G, C::R, C::Y, C::B};
    case C::Y:
    default: return {C::B, C::G, C::R, C::Y};
    }
}

// Below 256 pixels of width, neighbouring bins share a column: at 128, bins 0 and 1 both land on x
// = 0.
int LinearBinX(int bin, int width) { return bin * width / 256; }

int LinearBinHeight(uint32_t count, uint32_t scale, int height) {
    // A scale of 0 (no data yet) draws nothing rather than dividing by zero.
    if (scale == 0 || height <= 0) return 0;
    // The product needs 64 bits; counts above the scale are cut to the full height.
    const uint64_t h = static_cast<uint64_t>(count) * static_cast<uint64_t>(height) / scale;
    return static_cast<int>(std::min<uint64_t>(h, static_cast<uint64_t>(height)));
}

std::vector<EvPoint> EvCurvePoints(const uint32_t counts[256], uint32_t scale, int width, int height) {
    std::vector<EvPoint> points;
    points.reserve(255);
    // Starts at 1 because log2(0) is not finite. Bin 128 lies at seven eighths of the width.
    for (int i = 1; i < 256; ++i) {
        const double x = std::log2(static_cast<double>(i)) * width / 8.0;
        points.push_back({x, static_cast<double>(LinearBinHeight(counts[i], scale, height))});
    }
    return points;
}

}  // namespace lumidesk
