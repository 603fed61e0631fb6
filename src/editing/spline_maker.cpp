/*
 * Packs the valid control points into the engine's curve form, has the engine build the lookup
 * table from them, and converts between client pixels and grid positions. SetPoints must have
 * succeeded before IsNearCurve can return true, because hasTable_ guards the table. The two
 * conversion functions use no state of the object.
 */
#include "editing/spline_maker.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine_api.h"

namespace lumidesk {

bool CSplineMaker::SetPoints(const std::vector<CToneCurvePoint>& points) {
    std::memset(&curve_, 0, sizeof curve_);
    int n = 0;
    for (const CToneCurvePoint& p : points) {
        if (!p.valid || n >= TONE_CURVE_ROOM) continue;
        curve_.points[n][0] = static_cast<uint8_t>(p.x);
        curve_.points[n][1] = static_cast<uint8_t>(p.y);
        ++n;
    }
    curve_.count = n;
    hasTable_ = EngComputeToneCurve(&curve_, table_) == ENG_OK;
    if (!hasTable_) std::memset(table_, 0, sizeof table_);
    return hasTable_;
}

bool CSplineMaker::IsNearCurve(int gx, int gy) const {
    if (!hasTable_ || gx < 0 || gx > 255) return false;
    return std::abs(gy - table_[gx]) <= kNearCurve;
}

ToneGridPoint CSplineMaker::GridFromClient(int x, int y, int left, int top, int width, int height) {
    ToneGridPoint g;
    if (width <= 0 || height <= 0) return g;
    const int bottom = top + height;
    g.x = static_cast<int>(256.0 / width * (x - left));
    // The bottom pixel row is output 0. With a height of 512, y = top + 511 gives 0 and y = top
    // gives 0.5 * 511 = 255.5, cut to 255.
    g.y = static_cast<int>(256.0 / height * (bottom - y - 1));
    return g;
}

ToneGridPoint CSplineMaker::ClientFromGrid(int gx, int gy, int left, int top, int width, int height) {
    ToneGridPoint c;
    c.x = left + gx * width / 256;
    c.y = top + height - 1 - gy * height / 256;
    return c;
}

}  // namespace lumidesk
