// The luminance smoothing row against its reference form (the per-pixel
// switch over the direction class): random rows with every class (and
// classes beyond 4, which leave the pixel) over narrow, wide and extreme
// values, long runs along the row (the longest chains of smoothed left
// neighbours), and widths on both sides of the row's blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/colour_difference_filters.h"

namespace lumidesk {
namespace {

struct Rows {
    std::vector<int16_t> data;
    PlanarRow row[3];
    explicit Rows(int width) : data(9 * size_t(width)) { Point(width); }
    Rows(const Rows& o) : data(o.data) { Point(int(data.size() / 9)); }
    void Point(int width) {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) row[k].c[c] = &data[(3 * k + c) * size_t(width)];
    }
};

bool Agree(const Rows& in, int width, const std::vector<uint8_t>& classes) {
    Rows fast = in, reference = in;
    LuminanceSmoothingRow(fast.row[0], fast.row[1], fast.row[2], width, classes.data());
    LuminanceSmoothingRowReference(reference.row[0], reference.row[1], reference.row[2], width, classes.data());
    return fast.data == reference.data;
}

TEST(LuminanceSmoothingRows, RandomRowsAndClasses) {
    std::mt19937 rng(21);
    for (int width : {1, 2, 3, 4, 5, 17, 511, 512, 513, 514, 1025, 3040}) {
        for (int round = 0; round < 24; ++round) {
            Rows rows(width);
            const int range = round % 3 == 0 ? 3 : round % 3 == 1 ? 300 : 32768;
            for (int16_t& v : rows.data)
                v = static_cast<int16_t>(range == 32768 ? int16_t(rng()) : int(rng() % (2 * range + 1)) - range);
            std::vector<uint8_t> classes(width);
            const int kind = round / 3 % 4;
            for (int x = 0; x < width; ++x) {
                switch (kind) {
                case 0: classes[x] = static_cast<uint8_t>(rng() % 6); break;               // every class, 5 leaves
                case 1: classes[x] = static_cast<uint8_t>(rng() % 8 == 0 ? rng() % 5 : 3); break;   // long runs along the row
                case 2: classes[x] = 3; break;                                              // one run over the row
                default: classes[x] = static_cast<uint8_t>(rng() % 2 ? 0 : 1 + rng() % 4); break;
                }
            }
            EXPECT_TRUE(Agree(rows, width, classes)) << width << " round " << round;
        }
    }
}

TEST(LuminanceSmoothingRows, ExtremeValuesAlongEveryClass) {
    // Sums at both ends of the range: -32768 and 32767 everywhere, and
    // alternating, for each class over the whole row.
    const int width = 600;
    for (int pattern = 0; pattern < 3; ++pattern) {
        Rows rows(width);
        for (size_t i = 0; i < rows.data.size(); ++i)
            rows.data[i] = static_cast<int16_t>(pattern == 0 ? -32768 : pattern == 1 ? 32767 : (i % 2 ? 32767 : -32768));
        for (uint8_t k = 0; k <= 5; ++k) EXPECT_TRUE(Agree(rows, width, std::vector<uint8_t>(width, k))) << int(k);
    }
}

}  // namespace
}  // namespace lumidesk
