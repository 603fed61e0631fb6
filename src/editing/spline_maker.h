// The curve the tone-curve editor draws: the current channel's valid points
// (count and (input, output) pairs, as in the record) and the 256-entry table
// built from them by the engine's own table builder, so that the curve shown
// is the curve the development applies. Also the editor's geometry: the map
// from the control's client rectangle to the 256 x 256 grid.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/tone_curve_point_que.h"
#include "shared/enhance_param.h"

namespace lumidesk {

// A position on the curve grid.
struct ToneGridPoint {
    int x = 0;
    int y = 0;
};

class CSplineMaker {
public:
    // Curve colours (0xRRGGBB): black while the editor is enabled, gray when not.
    static constexpr uint32_t kCurveColour = 0x000000;
    static constexpr uint32_t kDisabledCurveColour = 0x808080;
    // A grid position is near the curve within this many output levels.
    static constexpr int kNearCurve = 64;

    // Takes the valid points of the list and builds the table; false (and
    // no table) when the engine refuses the curve.
    bool SetPoints(const std::vector<CToneCurvePoint>& points);

    const TONE_CURVE& curve() const { return curve_; }
    bool hasTable() const { return hasTable_; }
    const uint8_t* table() const { return table_; }

    // True when the grid position lies within 64 output levels of the curve.
    bool IsNearCurve(int gx, int gy) const;

    // The client rectangle (left, top, width, height; bottom = top + height)
    // to the grid: x' = 256 / width * (x - left), y' = 256 / height *
    // (bottom - y - 1), each truncated toward zero.
    static ToneGridPoint GridFromClient(int x, int y, int left, int top, int width, int height);
    // The pixel where a grid position is drawn (the inverse map, rounded down).
    static ToneGridPoint ClientFromGrid(int gx, int gy, int left, int top, int width, int height);

private:
    TONE_CURVE curve_{};
    uint8_t table_[256] = {};
    bool hasTable_ = false;
};

}  // namespace lumidesk
