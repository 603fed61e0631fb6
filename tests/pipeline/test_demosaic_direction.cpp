// The demosaic's integer direction class against the sector of atan2 it
// replaces, over every gradient pair that can meet a class boundary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "pipeline/demosaic.h"

namespace lumidesk {
namespace {

// Largest gradient component: green sites add three and subtract three
// 16-bit samples, red and blue sites four and four.
constexpr int32_t kGreenRange = 3 * 32767 + 3 * 32768;
constexpr int32_t kOtherRange = 4 * 32767 + 4 * 32768;

int Mismatches(int32_t gx, int32_t gy, bool green) {
    return DirectionClass(gx, gy, green) != DirectionClassBySector(gx, gy, green);
}

TEST(DemosaicDirection, EveryPairOfTheCentralSquare) {
    // Every pair with both components within +-2500, both kinds of site.
    int bad = 0;
    for (int32_t gx = -2500; gx <= 2500; ++gx)
        for (int32_t gy = -2500; gy <= 2500; ++gy) bad += Mismatches(gx, gy, true) + Mismatches(gx, gy, false);
    EXPECT_EQ(bad, 0);
}

TEST(DemosaicDirection, EveryPairNextToABoundaryOverTheWholeRange) {
    // The class is constant inside each sector; the two forms can only part
    // next to a boundary line gy = +-gx tan(pi/8) or gx = +-gy tan(pi/8).
    // For every value of the other component over the whole range, the four
    // integers around each line.
    const double t = std::tan(M_PI / 8);
    for (bool green : {true, false}) {
        const int32_t range = green ? kGreenRange : kOtherRange;
        int bad = 0;
        for (int32_t u = -range; u <= range; ++u) {
            const int32_t base = static_cast<int32_t>(std::floor(u * t));
            for (int32_t v = base - 1; v <= base + 2; ++v)
                bad += Mismatches(u, v, green) + Mismatches(u, -v, green) + Mismatches(v, u, green) +
                       Mismatches(-v, u, green);
        }
        EXPECT_EQ(bad, 0) << (green ? "green sites" : "red and blue sites");
    }
}

TEST(DemosaicDirection, ThresholdAndAxes) {
    // Worked by hand: 599^2 + 0 < 600^2 is flat at a green site; 600 along
    // the row is class 2, along the column 4; 400 is the red/blue threshold.
    // The diagonals: (500, 500) is class 3, (500, -500) class 1.
    struct Case {
        int32_t gx, gy;
        bool green;
        int cls;
    } cases[] = {
        {599, 0, true, 0}, {600, 0, true, 2},     {0, 600, true, 4},    {0, -600, true, 4},
        {-600, 0, true, 2}, {399, 0, false, 0},   {400, 0, false, 2},   {500, 500, false, 3},
        {500, -500, false, 1}, {-500, -500, true, 3}, {-500, 500, true, 1},
        // Near tan(pi/8) = 0.41421: 1000 x 0.41421 = 414.2, so gy 414 is
        // class 2 and 415 class 3.
        {1000, 414, true, 2}, {1000, 415, true, 3}, {-1000, -415, true, 3}, {1000, -415, true, 1},
        {414, 1000, false, 4}, {415, 1000, false, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirectionClass(c.gx, c.gy, c.green), c.cls) << c.gx << "," << c.gy;
        EXPECT_EQ(DirectionClassBySector(c.gx, c.gy, c.green), c.cls) << c.gx << "," << c.gy;
    }
}

}  // namespace
}  // namespace lumidesk
