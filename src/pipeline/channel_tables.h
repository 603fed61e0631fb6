// Per-channel tone tables of the finishing stage (levels, contrast, colour
// balance, gamma, output offset) and the hue-group tables, for 8-bit rows
// (256 entries on the 10-bit scale 0..1020) and 16-bit rows (65536 entries on
// 0..65535).
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/film_params.h"

namespace lumidesk {

enum HueGroup : int { kGroupGreen = 0, kGroupBlue = 1, kGroupRed = 2, kGroupRed2 = 3 };

struct CHANNEL_TABLES {
    int bits = 8;
    // Final 8-bit channel tables after levels, contrast, balance and gamma
    // (0..255), kept because the 10-bit and 16-bit expansions derive from them.
    uint8_t level8[3][256] = {};
    // Channel tables T_R, T_G, T_B: 256 entries on 0..1020 (8-bit rows) or
    // 65536 entries on 0..65535 (16-bit rows).
    std::vector<uint16_t> channel[3];
    // Luminance table (14 T_B + 38 T_R + 76 T_G) >> 7 per entry.
    std::vector<uint16_t> luminance;
    // Hue-group tables, indexed like the channel tables; empty for a group
    // whose three values are all 0.
    bool groupUsed[4] = {false, false, false, false};
    std::vector<uint16_t> group[4][3];
    // A channel value and hue-group values of each entry side by side, one
    // 32-bit word per entry, so that one load gives both:
    //   pairRed:        T_c (low half) | red group_c (high half),
    //   pairGreenBlue:  green group_c (low half) | blue group_c (high half).
    // A group not in use holds T_c itself (a blend with it gives T_c back);
    // pairGreenBlue is empty when neither the green nor the blue group is.
    std::vector<uint32_t> pairRed[3];
    std::vector<uint32_t> pairGreenBlue[3];
};

// Builds every table for the given parameters and bit depth (8 or 16).
// gammaTable is the 256-entry tone gamma table used when params.gamma != 0
// (null: the knots are left as they are). Returns 0, kFinishErrBadArgument for
// levels that leave no tonal range or a bad bit depth, kFinishErrOutOfMemory.
int32_t BuildChannelTables(const FILM_PARAMS& params, int bits, const uint8_t* gammaTable,
                           CHANNEL_TABLES* out);

}  // namespace lumidesk
