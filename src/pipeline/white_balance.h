// White-balance arithmetic of the colour pass: the Planckian locus from the
// CIE 1931 colour-matching functions, the tint offset perpendicular to the
// locus in CIE 1960 uv, gains from an illuminant chromaticity, and the
// automatic estimate of a temperature from a colour.
#pragma once

#include <cstdint>

namespace lumidesk {

// The colour pass's white-balance presets (index 0..14).
struct WB_PRESET {
    int32_t temperature;  // kelvin
    int32_t tint;         // units of 0.000078125 in uv
};
constexpr int kWbPresetCount = 15;
extern const WB_PRESET kWbPresets[kWbPresetCount];

// Chromaticity (x, y) of a black body at temperature kelvin: the Planck
// spectrum M = lambda^-5 / (exp(14388000 / (lambda T)) - 1), lambda in nm,
// summed against the 81 colour-matching rows. Both 1/3 when X + Y + Z is 0.
void PlanckianChromaticity(double temperature, double* x, double* y);

// The chromaticity of temperature with tint: for a non-zero tint the point
// moves perpendicular to the locus by tint x 0.000078125 in CIE 1960 uv
// (the direction taken from the locus at temperature - 1 and + 1).
void TemperatureTintChromaticity(int32_t temperature, int32_t tint, double* x, double* y);

// Gains (x 256) from an illuminant chromaticity. adapt is T (adapted XYZ ->
// working RGB), adaptInverse is T^-1. Returns 0 with the gains written, or
// 40 (gains untouched) when the illuminant has a negative working component.
int32_t GainsFromChromaticity(const double adapt[9], const double adaptInverse[9], double x,
                              double y, uint16_t gains[3]);

// Gains for a temperature (2000..10000) and tint (-256..256). Returns 0 on
// success (gains written; *tintUsed the tint that worked, smaller in size
// than the requested one when that fell outside the gamut), 4 when the
// temperature or tint is out of range, 40 when not even tint 0 is inside the
// working gamut (gains untouched).
int32_t GainsFromTemperatureTint(const double adapt[9], const double adaptInverse[9],
                                 int32_t temperature, int32_t tint, uint16_t gains[3],
                                 int32_t* tintUsed);

// The automatic estimate from a working-RGB colour: components below 1
// become 1, XYZ = matrix x (R, G, B), n = (x - 0.332) / (y - 0.1858) and the
// temperature polynomial 3601 n^2 - 473 n^3 - 6861 n + 5514.31 (returned as
// computed, before the integer part; NaN when it cannot be formed). When
// gains is not null it receives M / c (M = round(R/4 + G/2 + B/4)) clamped
// to 0..127, stored as the integer part of 256 x gain.
double EstimateTemperature(const double matrix[9], const int32_t rgb[3], uint16_t gains[3]);

// The estimate as a whole temperature clamped to 2000..10000 (the locus
// path accepts no other); NaN gives 5200.
int32_t ClampEstimatedTemperature(double estimate);

// Weakens a gain toward 1.0: integer part of (((g / 256 - 1) s + 1) 256).
uint16_t WeakenGain(uint16_t gain, double strength);

}  // namespace lumidesk
