/*
 * Narrows one row of 16-bit components to bytes by dropping the low byte: 0x12FF becomes 0x12,
 * without rounding.
 */
#include "pipeline/conv_16bit_to_8bit.h"

namespace lumidesk {

void CConv16BitTo8Bit::FilterRow(const uint8_t* const* rows, uint8_t* out) {
    const uint16_t* in = reinterpret_cast<const uint16_t*>(rows[0]);
    const int n = Width() * 3;
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] >> 8);
}

}  // namespace lumidesk
