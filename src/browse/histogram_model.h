// The histogram display's arithmetic: the channel drawing order, the linear
// bars and the points of the exposure-value (EV) curve. The tables and the
// display scale are the engine's (four tables of 256 counts).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lumidesk {

enum class HistogramChannel : int { Y = 0, R = 1, G = 2, B = 3 };
enum class HistogramScale : int { Linear = 0, Ev = 1 };

// The four channels in drawing order, the chosen one last (on top):
// Y: B, G, R, Y; R: B, G, Y, R; G: B, R, Y, G; B: G, R, Y, B.
std::array<HistogramChannel, 4> HistogramDrawOrder(HistogramChannel chosen);

// Linear scale: bin i is a vertical line at x = i x width / 256, rising
// count x height / scale pixels from the bottom row (kept within 0..height).
int LinearBinX(int bin, int width);
int LinearBinHeight(uint32_t count, uint32_t scale, int height);

// EV scale: bins 1..255 at x = log2(i) x width / 8 (eight stops across the
// width) and height count x height / scale, kept below the top. Bin 0 is not
// drawn.
struct EvPoint {
    double x;
    double height;  // above the bottom row
};
std::vector<EvPoint> EvCurvePoints(const uint32_t counts[256], uint32_t scale, int width, int height);

}  // namespace lumidesk
