#include "pipeline/white_balance.h"

#include <cmath>

#include "pipeline/cie_data.h"
#include "pipeline/colour_matrix.h"

namespace lumidesk {

const WB_PRESET kWbPresets[kWbPresetCount] = {
    {5500, 50},   // Fine Weather
    {6000, 50},   // Cloudy Weather
    {8000, 50},   // Shade
    {4200, 100},  // Fluorescent: Cool White
    {3000, 100},  // Fluorescent: Bulb
    {3700, 100},  // Fluorescent: White
    {5000, 100},  // Fluorescent: Neutral White
    {6700, 100},  // Fluorescent: Daylight
    {4200, 50},   // HCR Fluorescent: Cool White
    {3000, 50},   // HCR Fluorescent: Bulb
    {3700, 50},   // HCR Fluorescent: White
    {5000, 50},   // HCR Fluorescent: Neutral White
    {6700, 50},   // HCR Fluorescent: Daylight
    {3000, 0},    // Incandescent
    {5400, 0},    // Flash
};

namespace {

constexpr double kTintUnit = 0.000078125;  // uv per tint step
constexpr double kSecondRadiation = 14388000.0;  // c2 in nm K

void XyToUv(double x, double y, double* u, double* v) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    *u = 4.0 * x / d;
    *v = 6.0 * y / d;
}

}  // namespace

void PlanckianChromaticity(double temperature, double* x, double* y) {
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const CIE_CMF_ROW& row : kCie1931Cmf) {
        const double lambda = row.wavelength;
        const double m = std::pow(lambda, -5.0) / (std::exp(kSecondRadiation / (lambda * temperature)) - 1.0);
        sx += m * row.xbar;
        sy += m * row.ybar;
        sz += m * row.zbar;
    }
    const double s = sx + sy + sz;
    if (s == 0.0) {
        *x = 1.0 / 3.0;
        *y = 1.0 / 3.0;
        return;
    }
    *x = sx / s;
    *y = sy / s;
}

void TemperatureTintChromaticity(int32_t temperature, int32_t tint, double* x, double* y) {
    PlanckianChromaticity(temperature, x, y);
    if (tint == 0) return;
    double xl, yl, xh, yh;
    PlanckianChromaticity(temperature - 1, &xl, &yl);
    PlanckianChromaticity(temperature + 1, &xh, &yh);
    double u, v, ul, vl, uh, vh;
    XyToUv(*x, *y, &u, &v);
    XyToUv(xl, yl, &ul, &vl);
    XyToUv(xh, yh, &uh, &vh);
    // Slope of the normal to the locus, then a step of tint units along it.
    const double m = -1.0 / ((vh - vl) / (uh - ul));
    const double delta = tint * kTintUnit / std::sqrt(m * m + 1.0);
    const double u2 = u - delta;
    const double v2 = v - delta * m;
    const double d = 2.0 * u2 - 8.0 * v2 + 4.0;
    *x = 3.0 * u2 / d;
    *y = 2.0 * v2 / d;
}

int32_t GainsFromChromaticity(const double adapt[9], const double adaptInverse[9], double x,
                              double y, uint16_t gains[3]) {
    const double xyz[3] = {x, y, 1.0 - x - y};
    double illum[3];
    MatVec3(adapt, xyz, illum);
    // Negative (or not a number, from a chromaticity that is no colour):
    // the illuminant lies outside the working gamut.
    if (!(illum[0] >= 0.0) || !(illum[1] >= 0.0) || !(illum[2] >= 0.0)) return 40;
    // The working white: the XYZ of working RGB (1, 1, 1) are the row sums of T^-1.
    const double x0 = adaptInverse[0] + adaptInverse[1] + adaptInverse[2];
    const double y0 = adaptInverse[3] + adaptInverse[4] + adaptInverse[5];
    const double z0 = adaptInverse[6] + adaptInverse[7] + adaptInverse[8];
    const double s = x0 + y0 + z0;
    double w[3] = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    if (s != 0.0) {
        w[0] = x0 / s;
        w[1] = y0 / s;
        w[2] = 1.0 - w[0] - w[1];
    }
    double white[3];
    MatVec3(adapt, w, white);
    for (int c = 0; c < 3; ++c) {
        if (illum[c] == 0.0) {
            gains[c] = 256;
            continue;
        }
        const double g = 256.0 * white[c] / illum[c] + 0.5;
        gains[c] = g > 32767.0 ? 32767 : (g >= 0.0 ? static_cast<uint16_t>(g) : 0);
    }
    return 0;
}

int32_t GainsFromTemperatureTint(const double adapt[9], const double adaptInverse[9],
                                 int32_t temperature, int32_t tint, uint16_t gains[3],
                                 int32_t* tintUsed) {
    if (temperature < 2000 || temperature > 10000 || tint < -256 || tint > 256) return 4;
    double x, y;
    TemperatureTintChromaticity(temperature, tint, &x, &y);
    if (GainsFromChromaticity(adapt, adaptInverse, x, y, gains) == 0) {
        if (tintUsed) *tintUsed = tint;
        return 0;
    }
    if (tint == 0) return 40;
    // Walk from tint 0 toward the requested side until the illuminant leaves
    // the gamut; keep the last tint that stayed inside.
    const int32_t step = tint > 0 ? 1 : -1;
    int32_t last = 0;
    bool any = false;
    uint16_t trial[3];
    for (int32_t t = 0; t >= -256 && t <= 256; t += step) {
        TemperatureTintChromaticity(temperature, t, &x, &y);
        if (GainsFromChromaticity(adapt, adaptInverse, x, y, trial) != 0) break;
        last = t;
        any = true;
    }
    if (!any) return 40;
    TemperatureTintChromaticity(temperature, last, &x, &y);
    GainsFromChromaticity(adapt, adaptInverse, x, y, gains);
    if (tintUsed) *tintUsed = last;
    return 0;
}

double EstimateTemperature(const double matrix[9], const int32_t rgb[3], uint16_t gains[3]) {
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = rgb[k] < 1 ? 1.0 : static_cast<double>(rgb[k]);
    double xyz[3];
    MatVec3(matrix, c, xyz);
    const double s = xyz[0] + xyz[1] + xyz[2];
    double x = 1.0 / 3.0, y = 1.0 / 3.0;
    if (s != 0.0) {
        x = xyz[0] / s;
        y = xyz[1] / s;
    }
    const double n = (x - 0.332) / (y - 0.1858);
    const double t = 3601.0 * n * n - 473.0 * n * n * n - 6861.0 * n + 5514.31;
    if (gains) {
        const double m = static_cast<double>(RoundHalfUpTrunc(0.25 * c[0] + 0.5 * c[1] + 0.25 * c[2]));
        for (int k = 0; k < 3; ++k) {
            double g = m / c[k];
            if (!(g > 0.0)) g = 0.0;
            if (g > 127.0) g = 127.0;
            gains[k] = static_cast<uint16_t>(256.0 * g);
        }
    }
    return std::isfinite(t) ? t : NAN;
}

int32_t ClampEstimatedTemperature(double estimate) {
    if (std::isnan(estimate)) return 5200;
    if (estimate < 2000.0) return 2000;
    if (estimate > 10000.0) return 10000;
    return static_cast<int32_t>(estimate);
}

uint16_t WeakenGain(uint16_t gain, double strength) {
    const double g = ((gain / 256.0 - 1.0) * strength + 1.0) * 256.0;
    if (!(g > 0.0)) return 0;
    if (g > 32767.0) return 32767;
    return static_cast<uint16_t>(g);
}

}  // namespace lumidesk
