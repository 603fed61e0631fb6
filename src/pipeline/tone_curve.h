// Tone curves: the master, red, green and blue curves of the development
// parameters, turned into lookup tables by a natural cubic spline through
// 2..10 control points, and applied to finished rows (per-channel curve first,
// then the master curve). The same table builder feeds the curve editor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumidesk {

// One curve as kept with the finishing-stage settings: count 0 means "not
// used"; points are (input, output) on 0..255 in increasing input order.
struct TONE_CURVE {
    int32_t count = 0;
    uint8_t points[10][2] = {};
};

// The identity curve: two points (0, 0) and (255, 255).
TONE_CURVE IdentityToneCurve();

// Builds the 256-entry 8-bit table of a curve. Returns 0, kFinishErrBadArgument
// for a null pointer, kFinishErrBadCurve for a count outside 2..10.
int32_t BuildToneCurveTable8(const TONE_CURVE* curve, uint8_t* table256);

// Builds the 65536-entry 16-bit table: the control points are scaled by 256,
// so the curve spans 0..65280. Same results as the 8-bit builder.
int32_t BuildToneCurveTable16(const TONE_CURVE* curve, uint16_t* table65536);

// The four curves of a finishing stage in the order master, red, green, blue.
enum ToneCurveIndex { kCurveMaster = 0, kCurveRed = 1, kCurveGreen = 2, kCurveBlue = 3 };

// Prepared tables of the four curves for one bit depth. The per-channel and
// master tables are folded into one table per channel, so applying them is
// one lookup per sample.
class ToneCurveSet {
public:
    // Builds the tables of the used curves (count != 0). With blackAndWhite
    // the red, green and blue curves are ignored; only the master applies.
    // Returns 0 or a finishing-stage code (a used curve with a bad count fails).
    int32_t Prepare(const std::array<TONE_CURVE, 4>& curves, bool blackAndWhite, int bitsPerSample);

    // True when applying the curves changes some sample: at least one curve
    // is used and their folded tables are not all the identity.
    bool Active() const { return active_; }

    // Maps width pixels of three samples (red, green, blue); in and out may be
    // the same row.
    void Apply8(const uint8_t* in, uint8_t* out, int width) const;
    void Apply16(const uint16_t* in, uint16_t* out, int width) const;

private:
    bool active_ = false;
    int bits_ = 8;
    std::vector<uint8_t> table8_[3];
    std::vector<uint16_t> table16_[3];
};

}  // namespace lumidesk
