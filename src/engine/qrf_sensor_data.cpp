/*
 * Turns packed 12-bit sensor rows into one 16-bit value per sample. ReadSensorData reads bands of
 * rows one after another from info.sensorOffset, with no gap between rows, and passes each 16-byte
 * group to UnpackGroup12. The row length, height and offset in info must be filled in first.
 */
#include "engine/qrf_sensor_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lumidesk {

void UnpackGroup12(const uint8_t in[16], uint16_t out[10]) {
    // Three bytes carry two samples: hex AB CD EF becomes ABC and DEF.
    for (int k = 0; k < 5; ++k) {
        const uint8_t b0 = in[3 * k], b1 = in[3 * k + 1], b2 = in[3 * k + 2];
        out[2 * k] = static_cast<uint16_t>(b0 * 16 + (b1 >> 4));
        out[2 * k + 1] = static_cast<uint16_t>((b1 & 15) * 256 + b2);
    }
    // in[15] is padding.
}

namespace qrf {

int ReadSensorData(RawSource& src, const RAW_INFO& info, uint16_t* dst, size_t dstSamples) {
    const uint64_t l = info.rowLength, h = info.sensorHeight;
    if (l % 10 != 0 || l * h > dstSamples) return kRawBadArgument;
    std::memset(dst, 0, dstSamples * sizeof(uint16_t));
    const size_t rowBytes = static_cast<size_t>(l / 10 * 16);
    if (rowBytes == 0 || h == 0) return kRawOk;
    // Bands of rows per read keep the number of reads small (about 64 for a
    // full sensor) without holding the whole packed image.
    const uint64_t bandRows = std::max<uint64_t>(1, (uint64_t(1) << 18) / rowBytes);
    // With L = 4020 a row is 402 groups or 6432 bytes, so a band holds 262144 / 6432 = 40 rows.
    std::vector<uint8_t> band(static_cast<size_t>(std::min(bandRows, h)) * rowBytes);
    uint64_t at = info.sensorOffset;
    for (uint64_t y0 = 0; y0 < h; y0 += bandRows) {
        const uint64_t rows = std::min(bandRows, h - y0);
        const size_t bytes = static_cast<size_t>(rows) * rowBytes;
        // On failure the bands already unpacked stay in dst and the rest is zero.
        if (!src.readAt(at, band.data(), bytes)) return kRawReadFailed;
        at += bytes;
        for (uint64_t r = 0; r < rows; ++r) {
            const uint8_t* in = band.data() + r * rowBytes;
            uint16_t* out = dst + (y0 + r) * l;
            for (size_t g = 0; g < rowBytes / 16; ++g) UnpackGroup12(in + 16 * g, out + 10 * g);
        }
    }
    return kRawOk;
}

}  // namespace qrf

}  // namespace lumidesk
