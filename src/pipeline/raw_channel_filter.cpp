/*
 * Blends a 3x3 median with a weighted mean for each sample of interleaved sensor data, overwriting
 * the samples as it goes. The apply function checks its arguments, allocates one scratch buffer,
 * then runs the same routine over the even sensor rows and again over the odd ones. The two passes
 * touch disjoint rows, so they can share the buffer one after the other. Within a pass, three
 * rolling row copies supply the unfiltered neighbours that the in-place writes would otherwise
 * destroy. The enable test stands apart: applying the filter does not consult it.
 */
#include "pipeline/raw_channel_filter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace lumidesk {

namespace {

inline void SortPair(int& a, int& b) {
    const int lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// Fifth smallest of nine values (19-exchange selection network).
inline int Median9(const int* v) {
    int p0 = v[0], p1 = v[1], p2 = v[2], p3 = v[3], p4 = v[4], p5 = v[5], p6 = v[6], p7 = v[7],
        p8 = v[8];
    SortPair(p1, p2); SortPair(p4, p5); SortPair(p7, p8);
    SortPair(p0, p1); SortPair(p3, p4); SortPair(p6, p7);
    SortPair(p1, p2); SortPair(p4, p5); SortPair(p7, p8);
    // With each triple sorted, these two lines leave the largest low in p6 and the smallest high
    // in p2; the median of the middles then reaches p4, and the median of those three is the
    // result.
    SortPair(p0, p3); SortPair(p5, p8); SortPair(p4, p7);
    SortPair(p3, p6); SortPair(p1, p4); SortPair(p2, p5);
    // Argument order matters from here: SortPair(p6, p4) puts the larger value in p4, not the
    // smaller.
    SortPair(p4, p7); SortPair(p4, p2); SortPair(p6, p4);
    SortPair(p4, p2);
    return p4;
}

// Filters one half image (sensor rows parity, parity + 2, ...), reading the
// unfiltered values from copies of its rows.
// `store` holds three rows of 2 x halfWidth samples.
void FilterHalfImage(uint16_t* samples, uint32_t halfWidth, uint32_t halfHeight, size_t pitch,
                     int parity, const bool flags[2], const uint8_t table[9], int blend,
                     uint16_t* store) {
    const size_t n = 2 * size_t(halfWidth);
    auto sensorRow = [&](uint32_t y) { return samples + (2 * size_t(y) + parity) * pitch; };
    uint16_t* prev = store;
    uint16_t* cur = prev + n;
    uint16_t* next = cur + n;
    std::memcpy(cur, sensorRow(0), n * sizeof(uint16_t));
    std::memcpy(prev, cur, n * sizeof(uint16_t));   // the top edge repeats the first row
    std::memcpy(next, sensorRow(std::min<uint32_t>(1, halfHeight - 1)), n * sizeof(uint16_t));

    int divisor = 0;
    for (int i = 0; i < 9; ++i) divisor += table[i];
    const int64_t keep = 512 - blend;

    for (uint32_t y = 0; y < halfHeight; ++y) {
        uint16_t* dst = sensorRow(y);
        const uint16_t* rows[3] = {prev, cur, next};
        for (uint32_t x = 0; x < halfWidth; ++x) {
            const uint32_t xl = x == 0 ? 0 : x - 1;
            const uint32_t xr = x + 1 < halfWidth ? x + 1 : x;
            for (int s = 0; s < 2; ++s) {
                int v[9];
                for (int r = 0; r < 3; ++r) {
                    v[3 * r] = rows[r][2 * xl + s];
                    v[3 * r + 1] = rows[r][2 * x + s];
                    v[3 * r + 2] = rows[r][2 * xr + s];
                }
                const int m = Median9(v);
                int a = v[4];
                // A table whose weights sum to 0 leaves the mean at the centre value.
                if (flags[s] && divisor != 0) {
                    int sum = 0;
                    for (int i = 0; i < 9; ++i) sum += table[i] * v[i];
                    a = sum / divisor;
                }
                // The weights sum to 512, so the result lies between m and a and fits 16 bits.
                // With blend 400, m 100 and a 110: (112 * 100 + 400 * 110) >> 9 = 107.
                dst[2 * x + s] = static_cast<uint16_t>((keep * m + int64_t(blend) * a) >> 9);
            }
        }
        // Rotate the copies; the next row down is copied before it is written.
        uint16_t* oldest = prev;
        prev = cur;
        cur = next;
        next = oldest;
        // At the bottom the index clamps to row y + 1, which is still unfiltered because only rows
        // up to y have been written.
        if (y + 1 < halfHeight)
            std::memcpy(next, sensorRow(std::min(y + 2, halfHeight - 1)), n * sizeof(uint16_t));
    }
}

}  // namespace

bool RawChannelFilterEnabled(int32_t on, bool hasGainControl, uint32_t gainControl) {
    return on != 0 && hasGainControl && gainControl == 2;
}

int RawChannelFilterApply(uint16_t* samples, uint32_t width, uint32_t height, size_t pitch,
                          const RAW_CHANNEL_FILTER_PARAMS& params) {
    if (params.width != 3) return kRawChannelFilterBadArgument;
    if (!samples || pitch < width) return kRawChannelFilterBadArgument;
    const uint32_t halfWidth = width / 2, halfHeight = height / 2;
    if (halfWidth == 0 || halfHeight == 0) return kRawChannelFilterOk;
    // A blend outside 0..512 would push results outside the sample range.
    const int blend = std::clamp(params.blend, 0, 512);
    const bool evenFlags[2] = {params.channelR != 0, params.channelG1 != 0};
    const bool oddFlags[2] = {params.channelG2 != 0, params.channelB != 0};
    // Allocated before the first write, so a failure leaves the samples unchanged.
    std::unique_ptr<uint16_t[]> store(new (std::nothrow) uint16_t[6 * size_t(halfWidth)]);
    if (!store) return kRawChannelFilterNoMemory;
    FilterHalfImage(samples, halfWidth, halfHeight, pitch, 0, evenFlags, params.table, blend,
                    store.get());
    FilterHalfImage(samples, halfWidth, halfHeight, pitch, 1, oddFlags, params.table, blend,
                    store.get());
    return kRawChannelFilterOk;
}

}  // namespace lumidesk
