/*
 * Turns the film parameters into lookup tables, so that each tone step becomes one table read per
 * sample. For each channel BuildLevelTable makes an 8-bit curve, and ExpandTable stretches it to
 * the 10-bit or 16-bit scale and adds the offset. Luminance, the hue-group tables and the packed
 * pair words are then derived from those channel tables, so the order of the steps in
 * BuildChannelTables matters. The curves are natural splines through a few integer knots; a spline
 * that cannot be built ends the whole build with an error.
 */
#include "pipeline/channel_tables.h"

#include <algorithm>
#include <new>

#include "pipeline/finish_codes.h"
#include "pipeline/natural_spline.h"

namespace lumidesk {

namespace {

// Spline through integer knots, evaluated at integer v with the finishing
// stage's rounding and chord extension.
struct KnotSpline {
    NaturalSpline s;
    // Neither overload checks the knot count against kMaxKnots; the callers here pass at most
    // five.
    bool Build(std::initializer_list<std::pair<int64_t, int64_t>> knots) {
        double xs[NaturalSpline::kMaxKnots];
        double ys[NaturalSpline::kMaxKnots];
        int n = 0;
        for (const auto& k : knots) {
            xs[n] = static_cast<double>(k.first);
            ys[n] = static_cast<double>(k.second);
            ++n;
        }
        return s.Build(xs, ys, n);
    }
    bool Build(const int64_t* xs, const int64_t* ys, int n) {
        double dx[NaturalSpline::kMaxKnots];
        double dy[NaturalSpline::kMaxKnots];
        for (int i = 0; i < n; ++i) dx[i] = static_cast<double>(xs[i]), dy[i] = static_cast<double>(ys[i]);
        return s.Build(dx, dy, n);
    }
    int64_t operator()(int64_t v) const { return s.EvalExtended(v); }
};

// Levels, contrast, brightness, colour balance and gamma for one channel:
// the 8-bit table L of steps 1 to 6.
bool BuildLevelTable(const FILM_PARAMS& p, int c, const uint8_t* gammaTable, uint8_t* L) {
    const int64_t x = int64_t{p.black[c]} + p.masterBlack;
    const int64_t g = int64_t{p.whiteReduction[c]} + p.masterWhite;
    const int64_t range = 255 - x - g;
    if (range <= 0) return false;  // levels that leave no tonal range
    for (int i = 0; i < 256; ++i) {
        // With x = 10 and g = 5 the range is 240: input 130 gives 255 * 120 / 240 = 127, inputs up
        // to 10 give 0 and inputs from 250 give 255.
        const int64_t v = 255 * (i - x) / range;  // truncating toward zero
        L[i] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
    }

    // The adjustments are not applied to the whole table one by one. Three sample points are
    // carried through each curve in turn, every step reading the previous step's results, and a
    // single spline through the final points is applied at the end. Changing the order of the
    // steps changes the result.
    int64_t p64 = 64, p128 = 128, p192 = 192;
    KnotSpline s;
    const int64_t k = p.contrast;
    if (k != 0) {
        if (!s.Build({{0, 0}, {64, 64 - k}, {192, 192 + k}, {255, 255}})) return false;
        p64 = s(64), p128 = s(128), p192 = s(192);
    }
    const int64_t b = p.brightness;
    if (b != 0) {
        // Brightening lifts the lower knot and darkening pulls down the upper one: b = 30 maps 64
        // to 94, b = -30 maps 192 to 162.
        const bool ok = b > 0 ? s.Build({{0, 0}, {64, 64 + b}, {255, 255}})
                              : s.Build({{0, 0}, {192, 192 + b}, {255, 255}});
        if (!ok) return false;
        p64 = s(p64), p128 = s(p128), p192 = s(p192);
    }
    const int64_t cb = p.colourBalance[c];
    const int64_t low = p.colourBalanceLow[c];
    if (low != 0) {
        // Thumbnail balance with a lower knot as well.
        if (!s.Build({{0, 0}, {64, 64 + low}, {192, 192 + cb}, {255, 255}})) return false;
        p64 = s(p64), p128 = s(p128), p192 = s(p192);
    } else if (cb != 0) {
        if (!s.Build({{0, 0}, {192, 192 + cb}, {255, 255}})) return false;
        p64 = s(p64), p128 = s(p128), p192 = s(p192);
    }
    if (p.gamma != 0 && gammaTable != nullptr) {
        // The splines can overshoot 0..255, and these values are used as table indices, hence the
        // clamp.
        p64 = gammaTable[std::clamp<int64_t>(p64, 0, 255)];
        p128 = gammaTable[std::clamp<int64_t>(p128, 0, 255)];
        p192 = gammaTable[std::clamp<int64_t>(p192, 0, 255)];
    }
    if (!s.Build({{0, 0}, {64, p64}, {128, p128}, {192, p192}, {255, 255}})) return false;
    // The curve is applied on top of the levels already in L; each entry is read before it is
    // replaced, so no second table is needed.
    for (int i = 0; i < 256; ++i) L[i] = static_cast<uint8_t>(std::clamp<int64_t>(s(L[i]), 0, 255));
    return true;
}

// Expansion of an 8-bit table L to the 10-bit (scale 1) or 16-bit (scale
// 256) channel table, with the output offset o.
bool ExpandTable(const uint8_t* L, int bits, int32_t offset, std::vector<uint16_t>& out) {
    const int64_t A = L[0];
    const int64_t Z = L[255];
    int i0 = 0, z = 0;
    // For a rising table i0 is the last index of the flat run at the bottom and e the first index
    // of the flat run at the top. If L is 0 up to index 10 and 255 from index 250, then i0 = 10, z
    // = 5 and e = 250.
    for (int i = 1; i <= 254; ++i) {
        if (L[i] == A) ++i0;
        if (L[i] == Z) ++z;
    }
    // These caps keep i0 at most 127 and e at least 129, so the knots stay in ascending order even
    // when the whole table holds one value.
    i0 = std::min(i0, 127);
    z = std::min(z, 126);
    const int e = 255 - z;

    const bool wide = bits == 16;
    const int64_t limit = wide ? 65535 : 1020;
    int64_t xs[5], ys[5];
    int n = 0;
    xs[n] = wide ? 256 * i0 : i0;
    ys[n] = wide ? 256 * A : 4 * A;
    ++n;
    for (int m : {64, 128, 192}) {
        if (m > i0 && m < e) {  // decided on the 8-bit positions
            xs[n] = wide ? 256 * m : m;
            ys[n] = wide ? 256 * int64_t{L[m]} : 4 * int64_t{L[m]};
            ++n;
        }
    }
    // The wide end knot is the last 16-bit position whose high byte is e: for z = 5 it is 64255 =
    // 256 * 250 + 255. Adding 255 to the value lets Z = 255 reach the full 65535.
    xs[n] = wide ? 65535 - 256 * z : e;
    ys[n] = wide ? 256 * Z + 255 : 4 * Z;
    ++n;
    KnotSpline s;
    if (!s.Build(xs, ys, n)) return false;
    const int size = wide ? 65536 : 256;
    const int64_t off = wide ? 256 * int64_t{offset} : 4 * int64_t{offset};
    out.resize(size);
    for (int v = 0; v < size; ++v) {
        // Clamped before the offset as well as after it, so that the offset moves the clipped
        // curve: an overshoot to 1030 with an offset of -5 gives 1020 - 20 = 1000, not 1010.
        const int64_t t = std::clamp<int64_t>(s(v), 0, limit);
        out[v] = static_cast<uint16_t>(std::clamp<int64_t>(t + off, 0, limit));
    }
    return true;
}

// Middle knot of each hue group on the 8-bit / 10-bit scale: position and
// value 4 x (group value) + base.
constexpr int kGroupKnotX[4] = {64, 192, 192, 128};
// Each base is four times the knot position, so a group value of 0 puts the knot on the straight
// line.
constexpr int kGroupKnotBase[4] = {256, 768, 768, 512};

// The result is indexed by the input sample, not by the channel value: the group curve is already
// composed with the channel table. One unit of value moves the middle knot by one 8-bit level, 4
// on the 10-bit scale or 256 on the 16-bit scale.
bool BuildGroupTable(int group, int32_t value, int bits, const std::vector<uint16_t>& channel,
                     std::vector<uint16_t>& out) {
    KnotSpline s;
    const int64_t xm = kGroupKnotX[group];
    const int64_t ym = 4 * int64_t{value} + kGroupKnotBase[group];
    const int size = bits == 16 ? 65536 : 256;
    out.resize(size);
    if (bits == 8) {
        if (!s.Build({{0, 0}, {xm, ym}, {255, 1020}})) return false;
        int64_t map[256];
        for (int v = 0; v < 256; ++v) map[v] = std::clamp<int64_t>(s(v), 0, 1020);
        // The 10-bit value is rounded to the nearest 8-bit index: 511 gives 128, and the maximum
        // 1020 gives 255, still inside map.
        for (int i = 0; i < 256; ++i) out[i] = static_cast<uint16_t>(map[(channel[i] + 2) >> 2]);
    } else {
        if (!s.Build({{0, 0}, {256 * xm, 64 * ym}, {65535, 65535}})) return false;
        std::vector<uint16_t> map(65536);
        for (int v = 0; v < 65536; ++v) map[v] = static_cast<uint16_t>(std::clamp<int64_t>(s(v), 0, 65535));
        for (int i = 0; i < 65536; ++i) out[i] = map[channel[i]];
    }
    return true;
}

}  // namespace

// On an error out may be partly rebuilt, so its tables may be used only after kFinishOk.
int32_t BuildChannelTables(const FILM_PARAMS& params, int bits, const uint8_t* gammaTable,
                           CHANNEL_TABLES* out) {
    if (out == nullptr || (bits != 8 && bits != 16)) return kFinishErrBadArgument;
    try {
        out->bits = bits;
        for (int c = 0; c < 3; ++c) {
            if (!BuildLevelTable(params, c, gammaTable, out->level8[c])) return kFinishErrBadArgument;
            if (!ExpandTable(out->level8[c], bits, params.offset[c], out->channel[c]))
                return kFinishErrBadArgument;
        }
        const int size = bits == 16 ? 65536 : 256;
        const int32_t limit = bits == 16 ? 65535 : 1020;
        out->luminance.resize(size);
        for (int i = 0; i < size; ++i) {
            // The weights add up to 128, so entries that are equal in all three channels keep
            // their value after the shift.
            const int32_t y = (14 * out->channel[2][i] + 38 * out->channel[0][i] + 76 * out->channel[1][i]) >> 7;
            out->luminance[i] = static_cast<uint16_t>(std::clamp(y, 0, limit));
        }
        // This order must match the HueGroup values, which also index the knot constants and the
        // group tables.
        const int32_t* values[4] = {params.green, params.blue, params.red, params.red2};
        for (int g = 0; g < 4; ++g) {
            out->groupUsed[g] = values[g][0] != 0 || values[g][1] != 0 || values[g][2] != 0;
            for (int c = 0; c < 3; ++c) {
                if (!out->groupUsed[g]) {
                    // Drops the table left by an earlier build when the same CHANNEL_TABLES is
                    // filled again.
                    out->group[g][c].clear();
                    continue;
                }
                if (!BuildGroupTable(g, values[g][c], bits, out->channel[c], out->group[g][c]))
                    return kFinishErrBadArgument;
            }
        }
        const bool greenBlue = out->groupUsed[kGroupGreen] || out->groupUsed[kGroupBlue];
        for (int c = 0; c < 3; ++c) {
            const uint16_t* t = out->channel[c].data();
            auto groupOr = [&](int g) { return out->groupUsed[g] ? out->group[g][c].data() : t; };
            const uint16_t* red = groupOr(kGroupRed);
            out->pairRed[c].resize(size_t(size));
            // Widened before the shift, because a uint16_t would be promoted to signed int and
            // overflow from 0x8000 upwards. T_c = 0x03FC and red = 0x0200 pack to 0x020003FC.
            for (int i = 0; i < size; ++i) out->pairRed[c][size_t(i)] = t[i] | uint32_t{red[i]} << 16;
            if (!greenBlue) {
                out->pairGreenBlue[c].clear();
                continue;
            }
            const uint16_t* green = groupOr(kGroupGreen);
            const uint16_t* blue = groupOr(kGroupBlue);
            out->pairGreenBlue[c].resize(size_t(size));
            for (int i = 0; i < size; ++i)
                out->pairGreenBlue[c][size_t(i)] = green[i] | uint32_t{blue[i]} << 16;
        }
    } catch (const std::bad_alloc&) {
        return kFinishErrOutOfMemory;
    }
    return kFinishOk;
}

}  // namespace lumidesk
