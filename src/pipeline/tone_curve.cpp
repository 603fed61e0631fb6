/*
 * Turns control-point curves into lookup tables and maps rows of interleaved three-sample pixels
 * through them. The table builder samples a spline at each possible input value. Prepare builds
 * the tables for one bit depth, composes channel and master into one table per channel, and marks
 * the set active only once they are all stored. The Apply methods then do one lookup per sample,
 * or pass the row through unchanged when the set is inactive or was prepared for the other depth.
 */
#include "pipeline/tone_curve.h"

#include <algorithm>
#include <new>

#include "pipeline/finish_codes.h"
#include "pipeline/natural_spline.h"

namespace lumidesk {

namespace {

// Fills table[0..limit] from the curve's points scaled by `scale` (1 for
// 8-bit tables, 256 for 16-bit tables).
template <typename T>
int32_t BuildTable(const TONE_CURVE* curve, T* table, int limit, double scale) {
    if (curve == nullptr || table == nullptr) return kFinishErrBadArgument;
    const int n = curve->count;
    // Checked before the loop below because xs, ys and the curve's own point array hold ten
    // entries.
    if (n < 2 || n > 10) return kFinishErrBadCurve;
    double xs[10];
    double ys[10];
    for (int i = 0; i < n; ++i) {
        xs[i] = scale * curve->points[i][0];
        ys[i] = scale * curve->points[i][1];
    }
    NaturalSpline spline;
    // Equal or decreasing inputs are outside the editor's contract; they are
    // refused here rather than divided by.
    if (!spline.Build(xs, ys, n)) return kFinishErrBadCurve;
    // Inputs outside the control points hold the nearest end point's output; the spline is
    // evaluated only between the first and last point.
    for (int v = 0; v <= limit; ++v) {
        int64_t value;
        if (v < xs[0])
            value = static_cast<int64_t>(ys[0]);
        else if (v > xs[n - 1])
            value = static_cast<int64_t>(ys[n - 1]);
        else
            value = RoundHalfUpTrunc(spline.Inside(v));
        // A spline can overshoot between its points, so the value is clamped before narrowing: at
        // 8 bits an unclamped 260 would wrap to 4.
        table[v] = static_cast<T>(std::clamp<int64_t>(value, 0, limit));
    }
    return kFinishOk;
}

}  // namespace

TONE_CURVE IdentityToneCurve() {
    // The member initialisers already set points[0] to (0, 0), so only the far end is filled in.
    TONE_CURVE c;
    c.count = 2;
    c.points[1][0] = 255;
    c.points[1][1] = 255;
    return c;
}

int32_t BuildToneCurveTable8(const TONE_CURVE* curve, uint8_t* table256) {
    return BuildTable(curve, table256, 255, 1.0);
}

// The last point of the identity curve lands at 255 x 256 = 65280, so inputs 65281..65535 all give
// 65280 and this table is not an exact identity.
int32_t BuildToneCurveTable16(const TONE_CURVE* curve, uint16_t* table65536) {
    return BuildTable(curve, table65536, 65535, 256.0);
}

int32_t ToneCurveSet::Prepare(const std::array<TONE_CURVE, 4>& curves, bool blackAndWhite,
                              int bitsPerSample) {
    // Cleared first, so that after any early return the Apply methods copy rows instead of reading
    // old or half-replaced tables.
    active_ = false;
    if (bitsPerSample != 8 && bitsPerSample != 16) return kFinishErrBadArgument;
    bits_ = bitsPerSample;
    const bool used[4] = {curves[kCurveMaster].count != 0,
                          !blackAndWhite && curves[kCurveRed].count != 0,
                          !blackAndWhite && curves[kCurveGreen].count != 0,
                          !blackAndWhite && curves[kCurveBlue].count != 0};
    if (!used[0] && !used[1] && !used[2] && !used[3]) {
        for (auto& t : table8_) t.clear();
        for (auto& t : table16_) t.clear();
        return kFinishOk;
    }
    const int size = bits_ == 8 ? 256 : 65536;
    try {
        // Per-channel table first, then the master: folded into one table per
        // channel so that a sample costs one lookup.
        std::vector<uint16_t> master;
        std::vector<uint16_t> chan;
        std::vector<uint8_t> scratch8;
        // Both depths come out as 16-bit entries, so the folding below needs one form only; 8-bit
        // tables are built in scratch8 and widened.
        auto build = [&](const TONE_CURVE& c, std::vector<uint16_t>& out) -> int32_t {
            out.assign(size, 0);
            if (bits_ == 16) return BuildToneCurveTable16(&c, out.data());
            scratch8.assign(256, 0);
            const int32_t r = BuildToneCurveTable8(&c, scratch8.data());
            std::copy(scratch8.begin(), scratch8.end(), out.begin());
            return r;
        };
        if (used[0]) {
            if (const int32_t r = build(curves[kCurveMaster], master)) return r;
        }
        std::vector<uint16_t> folded[3];
        for (int c = 0; c < 3; ++c) {
            if (used[1 + c]) {
                if (const int32_t r = build(curves[1 + c], chan)) return r;
            } else {
                // A channel without its own curve starts as the identity, so folding leaves it
                // with the master alone.
                chan.resize(size);
                for (int v = 0; v < size; ++v) chan[v] = static_cast<uint16_t>(v);
            }
            // The index stays in range because the builder clamps entries to size - 1. If the
            // channel maps 100 to 120 and the master 120 to 140, the folded entry 100 is 140.
            if (used[0])
                for (int v = 0; v < size; ++v) chan[v] = master[chan[v]];
            folded[c] = chan;
        }
        // Curves that fold to the identity in every channel change nothing
        // (the default curves at 8 bits): there is nothing to apply.
        bool identity = true;
        for (int c = 0; c < 3 && identity; ++c)
            for (int v = 0; v < size && identity; ++v) identity = folded[c][v] == v;
        if (identity) {
            for (auto& t : table8_) t.clear();
            for (auto& t : table16_) t.clear();
            return kFinishOk;
        }
        for (int c = 0; c < 3; ++c) {
            if (bits_ == 8) {
                // Narrowing back to 8 bits loses nothing, as entries are at most 255 here.
                table8_[c].assign(folded[c].begin(), folded[c].end());
                table16_[c].clear();
            } else {
                table16_[c] = std::move(folded[c]);
                table8_[c].clear();
            }
        }
    } catch (const std::bad_alloc&) {
        return kFinishErrOutOfMemory;
    }
    active_ = true;
    return kFinishOk;
}

void ToneCurveSet::Apply8(const uint8_t* in, uint8_t* out, int width) const {
    if (!active_ || bits_ != 8) {
        if (in != out) std::copy(in, in + 3 * width, out);
        return;
    }
    const uint8_t* r = table8_[0].data();
    const uint8_t* g = table8_[1].data();
    const uint8_t* b = table8_[2].data();
    for (int x = 0; x < width; ++x) {
        // Each sample is read before its own position is written, which is what lets in and out be
        // the same row.
        out[3 * x] = r[in[3 * x]];
        out[3 * x + 1] = g[in[3 * x + 1]];
        out[3 * x + 2] = b[in[3 * x + 2]];
    }
}

void ToneCurveSet::Apply16(const uint16_t* in, uint16_t* out, int width) const {
    // Tables of the depth not prepared are empty, so this test also keeps the lookups below from
    // indexing them.
    if (!active_ || bits_ != 16) {
        if (in != out) std::copy(in, in + 3 * width, out);
        return;
    }
    const uint16_t* r = table16_[0].data();
    const uint16_t* g = table16_[1].data();
    const uint16_t* b = table16_[2].data();
    for (int x = 0; x < width; ++x) {
        out[3 * x] = r[in[3 * x]];
        out[3 * x + 1] = g[in[3 * x + 1]];
        out[3 * x + 2] = b[in[3 * x + 2]];
    }
}

}  // namespace lumidesk
