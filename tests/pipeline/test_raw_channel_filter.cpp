// Raw channel noise filter on sensor data.
#include <gtest/gtest.h>

#include <vector>

#include "pipeline/raw_channel_filter.h"

namespace lumidesk {
namespace {

// A sensor of w x h samples (pitch p) filled with 0.
struct Sensor {
    Sensor(uint32_t w, uint32_t h, size_t p) : width(w), height(h), pitch(p), s(p * h, 0) {}
    uint16_t& at(uint32_t row, uint32_t col) { return s[row * pitch + col]; }
    uint32_t width, height;
    size_t pitch;
    std::vector<uint16_t> s;
};

struct SpotCase {
    const char* name;
    uint32_t row, col;    // the one non-zero sample (900)
    int32_t flagR, flagG1, flagG2, flagB, blend;
    int centre, neighbour;   // expected at the spot and at its 8 same-colour neighbours
};

// 6 x 6 sensor: each half image is 3 x 3, the spot sits at half pixel (1, 1).
// Default table: 14 around 64, divisor 8 x 14 + 64 = 176.
//   Spot: median 0, mean 64 x 900 / 176 = 327; a neighbour (edges repeated)
//   sees the spot once with weight 14: median 0, mean 12600 / 176 = 71.
const SpotCase kSpotCases[] = {
    // Blend 400: (400 x 327) >> 9 = 255; (400 x 71) >> 9 = 55.
    {"red, flag on", 2, 2, 1, 0, 0, 1, 400, 255, 55},
    {"blue, flag on", 3, 3, 1, 0, 0, 1, 400, 255, 55},
    // Flag off: the mean is the centre value: (400 x 900) >> 9 = 703; 0 around.
    {"red, flag off", 2, 2, 0, 0, 0, 1, 400, 703, 0},
    // G1 and G2 with the default flags (off): (112 x median + 400 x centre) >> 9.
    {"green 1, default flags", 2, 3, 1, 0, 0, 1, 400, 703, 0},
    {"green 2, default flags", 3, 2, 1, 0, 0, 1, 400, 703, 0},
    {"green 1, flag on", 2, 3, 0, 1, 0, 0, 400, 255, 55},
    // Blend 0: the pure median.
    {"blend 0", 2, 2, 1, 0, 0, 1, 0, 0, 0},
    // Blend 512: the pure weighted mean.
    {"blend 512", 2, 2, 1, 0, 0, 1, 512, 327, 71},
    // Blends outside 0..512 are clamped.
    {"blend 600", 2, 2, 1, 0, 0, 1, 600, 327, 71},
    {"blend -5", 2, 2, 1, 0, 0, 1, -5, 0, 0},
};

class RawChannelFilterSpot : public ::testing::TestWithParam<SpotCase> {};

TEST_P(RawChannelFilterSpot, FiltersItsOwnChannel) {
    const SpotCase& c = GetParam();
    Sensor sensor(6, 6, 6);
    sensor.at(c.row, c.col) = 900;
    RAW_CHANNEL_FILTER_PARAMS p;
    p.channelR = c.flagR;
    p.channelG1 = c.flagG1;
    p.channelG2 = c.flagG2;
    p.channelB = c.flagB;
    p.blend = c.blend;
    ASSERT_EQ(RawChannelFilterApply(sensor.s.data(), 6, 6, 6, p), 0);
    for (uint32_t row = 0; row < 6; ++row) {
        for (uint32_t col = 0; col < 6; ++col) {
            int expected = 0;
            if ((row & 1) == (c.row & 1) && (col & 1) == (c.col & 1))
                expected = (row == c.row && col == c.col) ? c.centre : c.neighbour;
            EXPECT_EQ(sensor.at(row, col), expected) << row << "," << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RawChannelFilterSpot, ::testing::ValuesIn(kSpotCases),
                         [](const auto& param_info) {
                             std::string n = param_info.param.name;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(RawChannelFilter, OddLastRowColumnAndPaddingStay) {
    // 7 x 7 samples, pitch 8: half images 3 x 3; row 6, column 6 and the
    // padding column 7 are not part of them.
    Sensor sensor(7, 7, 8);
    for (uint32_t i = 0; i < 8; ++i) sensor.at(6, i) = 1000;
    for (uint32_t r = 0; r < 7; ++r) {
        sensor.at(r, 6) = 1000;
        sensor.at(r, 7) = 1234;
    }
    RAW_CHANNEL_FILTER_PARAMS p;
    p.channelG1 = p.channelG2 = 1;
    p.blend = 512;
    ASSERT_EQ(RawChannelFilterApply(sensor.s.data(), 7, 7, 8, p), 0);
    for (uint32_t r = 0; r < 6; ++r) {
        for (uint32_t c = 0; c < 6; ++c) EXPECT_EQ(sensor.at(r, c), 0) << r << "," << c;
        EXPECT_EQ(sensor.at(r, 6), 1000);
        EXPECT_EQ(sensor.at(r, 7), 1234);
    }
    for (uint32_t c = 0; c < 7; ++c) EXPECT_EQ(sensor.at(6, c), 1000);
}

TEST(RawChannelFilter, ReadsUnfilteredNeighbours) {
    // 6 x 10 sensor, red half image 3 wide x 5 high; red column at half x = 1
    // holds 0, 900, 900, 0, 0 down the half rows (sensor rows 0, 2, 4, 6, 8),
    // everything else 0. Blend 512 (pure mean), weights 14/64, divisor 176.
    // Half row 0: below 900 (weight 14): 12600 / 176 = 71.
    // Half row 1: centre 900 (64), below 900 (14): 70200 / 176 = 398.
    // Half row 2: above 900 (14), centre 900 (64): 398 again; reading the
    // filtered 398 above would give (14 x 398 + 64 x 900) / 176 = 358.
    // Half row 3: above 900 (14): 71 (the filtered 398 would give 31).
    Sensor sensor(6, 10, 6);
    sensor.at(2, 2) = 900;
    sensor.at(4, 2) = 900;
    RAW_CHANNEL_FILTER_PARAMS p;
    p.blend = 512;
    ASSERT_EQ(RawChannelFilterApply(sensor.s.data(), 6, 10, 6, p), 0);
    EXPECT_EQ(sensor.at(0, 2), 71);    // below 900 with weight 14
    EXPECT_EQ(sensor.at(2, 2), 398);
    EXPECT_EQ(sensor.at(4, 2), 398);
    EXPECT_EQ(sensor.at(6, 2), 71);
    EXPECT_EQ(sensor.at(8, 2), 0);
}

TEST(RawChannelFilter, ZeroWeightTableKeepsTheCentreAsMean) {
    Sensor sensor(6, 6, 6);
    sensor.at(2, 2) = 900;
    RAW_CHANNEL_FILTER_PARAMS p;
    for (auto& t : p.table) t = 0;
    p.blend = 512;
    ASSERT_EQ(RawChannelFilterApply(sensor.s.data(), 6, 6, 6, p), 0);
    EXPECT_EQ(sensor.at(2, 2), 900);   // (512 x 900) >> 9
    EXPECT_EQ(sensor.at(0, 0), 0);
}

TEST(RawChannelFilter, OnlyThreeByThreeWindows) {
    Sensor sensor(6, 6, 6);
    sensor.at(2, 2) = 900;
    RAW_CHANNEL_FILTER_PARAMS p;
    p.width = 5;
    EXPECT_EQ(RawChannelFilterApply(sensor.s.data(), 6, 6, 6, p), kRawChannelFilterBadArgument);
    EXPECT_EQ(sensor.at(2, 2), 900);
    p.width = 3;
    EXPECT_EQ(RawChannelFilterApply(sensor.s.data(), 6, 6, 5, p), kRawChannelFilterBadArgument);
}

TEST(RawChannelFilter, RunsOnlyWithItsFlagAndGainControlTwo) {
    EXPECT_TRUE(RawChannelFilterEnabled(1, true, 2));
    EXPECT_FALSE(RawChannelFilterEnabled(1, true, 1));
    EXPECT_FALSE(RawChannelFilterEnabled(1, false, 2));
    EXPECT_FALSE(RawChannelFilterEnabled(0, true, 2));
}

}  // namespace
}  // namespace lumidesk
