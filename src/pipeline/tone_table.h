// The colour pass's tone table: 32768 entries built from a ramp (the 4500
// top of the scaled colour table maps to 32767), the exposure curve, the
// camera tone table and the gamma, in that order.
#pragma once

#include <cstdint>

namespace lumidesk {

constexpr int32_t kToneTableSize = 32768;

// Builds the exposure curve E (32768 entries) for an exposure of ev stops:
// with r = 2^ev and f = 2^(ev - 1), r > 1 rises with slope r up to
// k = round(26213.6 / r) (80 % of full scale) and then runs straight to full
// scale at input 32767 / max(f, 1); r < 1 is round(i r). Clamped to 0..32767.
void BuildExposureCurve(double ev, int32_t* curve);

// Builds the tone table. Returns 0, 5 when no gain reaches 1.0 (x 256) or the
// exposure denominator is 0, 7 when there is no camera tone table. Entries
// end within 0..32767.
int32_t BuildToneTable(const uint16_t gains[3], uint16_t exposureNumerator,
                       uint16_t exposureDenominator, uint16_t exposureSign,
                       const uint16_t* cameraToneTable, double gamma, uint16_t* table);

}  // namespace lumidesk
