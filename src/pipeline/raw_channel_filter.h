// Raw channel noise filter: smooths each Bayer channel of the sensor data in
// place, before the raw development engine. The sensor rows form two half
// images of two-sample pixels (even rows: samples at columns 2x, 2x+1 with
// flags R and G1; odd rows: flags G2 and B), width W / 2 and height H / 2, so a
// 3x3 window covers same-colour neighbours two photosites apart. Per sample:
//   m = median of the nine window values,
//   a = weighted mean (sum weight x value / sum of weights, truncating) when
//       the sample's flag is set, else the centre value,
//   result = ((512 - blend) m + blend a) >> 9.
// Edges repeat the first / last half-row and half-column. Padding columns and
// an odd last row or column stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumidesk {

struct RAW_CHANNEL_FILTER_PARAMS {
    int32_t width = 3;   // window side; only 3 is supported
    uint8_t table[9] = {14, 14, 14, 14, 64, 14, 14, 14, 14};   // row by row
    int32_t channelR = 1;
    int32_t channelG1 = 0;
    int32_t channelG2 = 0;
    int32_t channelB = 1;
    int32_t blend = 400;   // 0 pure median .. 512 pure mean; clamped to 0..512
};

constexpr int kRawChannelFilterOk = 0;
constexpr int kRawChannelFilterBadArgument = -1;   // window not 3x3, bad geometry
constexpr int kRawChannelFilterNoMemory = -2;

// Whether the filter runs for a file: its on flag is set and the file's Exif
// GainControl is present with value 2.
bool RawChannelFilterEnabled(int32_t on, bool hasGainControl, uint32_t gainControl);

// Filters `height` rows of `width` samples (row pitch `pitch` samples) in
// place. Returns 0, or a negative code with the samples unchanged.
int RawChannelFilterApply(uint16_t* samples, uint32_t width, uint32_t height, size_t pitch,
                          const RAW_CHANNEL_FILTER_PARAMS& params);

}  // namespace lumidesk
