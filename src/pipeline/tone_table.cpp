#include "pipeline/tone_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pipeline/colour_matrix.h"

namespace lumidesk {

namespace {

int32_t Clamp15(long long v) { return static_cast<int32_t>(std::clamp<long long>(v, 0, 32767)); }

// round() of a non-negative bounded value, clamped to the 15-bit range.
int32_t RoundClamp15(double v) {
    if (!(v > -0.5)) return 0;
    if (v >= 32767.0) return 32767;
    return Clamp15(RoundHalfUpTrunc(v));
}

// The gamma step of every 15-bit value for one exponent. Kept per thread for
// the next table with the same exponent (a change of exposure or white
// balance keeps it), so its 32768 powers are computed once.
const uint16_t* GammaStep(double gamma) {
    thread_local double keptGamma = 0.0;   // no gamma step is kept for 0
    thread_local std::vector<uint16_t> step;
    if (step.empty() || keptGamma != gamma) {
        step.resize(kToneTableSize);
        for (int32_t v = 0; v < kToneTableSize; ++v) {
            const double g = 32768.0 * std::pow(v / 32767.0, gamma);
            step[size_t(v)] = static_cast<uint16_t>(g >= 32768.0 ? 32767 : static_cast<int32_t>(g));
        }
        keptGamma = gamma;
    }
    return step.data();
}

}  // namespace

void BuildExposureCurve(double ev, int32_t* curve) {
    const double r = std::pow(2.0, ev);
    const double f = std::pow(2.0, ev - 1.0);
    if (r > 1.0) {
        const int32_t k = static_cast<int32_t>(RoundHalfUpTrunc(26213.6 / r));
        for (int32_t i = 0; i <= k; ++i) curve[i] = RoundClamp15(i * r);
        const double h = curve[k];
        // Straight from (k, h) to (32767 / max(f, 1), 32767).
        const double slope = (32767.0 - h) / (32767.0 / std::max(f, 1.0) - k);
        for (int32_t j = k; j < kToneTableSize; ++j) curve[j] = RoundClamp15(slope * (j - k) + h);
    } else {
        for (int32_t i = 0; i < kToneTableSize; ++i) curve[i] = RoundClamp15(i * r);
    }
}

int32_t BuildToneTable(const uint16_t gains[3], uint16_t exposureNumerator,
                       uint16_t exposureDenominator, uint16_t exposureSign,
                       const uint16_t* cameraToneTable, double gamma, uint16_t* table) {
    const uint16_t top = std::max({gains[0], gains[1], gains[2]});
    if (top / 256.0 < 1.0) return 5;
    if (exposureDenominator == 0) return 5;
    if (!cameraToneTable) return 7;

    // 1. Ramp: the scaled colour table's white (4500) reaches full scale.
    std::vector<int32_t> t(kToneTableSize);
    for (int32_t i = 0; i < kToneTableSize; ++i)
        t[i] = i <= 4500 ? static_cast<int32_t>(RoundHalfUpTrunc(32767.0 * i / 4500.0)) : 32767;

    // 2. Exposure.
    if (exposureNumerator != 0) {
        const double ev = (exposureSign ? 1.0 : -1.0) * exposureNumerator / exposureDenominator;
        std::vector<int32_t> e(kToneTableSize);
        BuildExposureCurve(ev, e.data());
        for (int32_t& v : t) v = e[v];
    }

    // 3. Camera tone table; its entries may use the full 16 bits, the working
    // range is 15 bits.
    for (int32_t& v : t) v = std::min<int32_t>(cameraToneTable[std::max(v, 0)], 32767);

    // 4. Gamma (the values are within 0..32767 here).
    if (gamma > 0.0) {
        const uint16_t* step = GammaStep(gamma);
        for (int32_t& v : t) v = step[v];
    }
    for (int32_t i = 0; i < kToneTableSize; ++i) table[i] = static_cast<uint16_t>(t[i]);
    return 0;
}

}  // namespace lumidesk
