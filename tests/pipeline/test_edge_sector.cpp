// Edge sector: the comparison form against the arc-tangent form over every
// gradient pair the noise reduction can form.  Its gradients are sums of
// three column differences of Y, u or v on the 0..255 scale: |Y| <= 255,
// |u| <= 180 and |v| <= 228 at 8 bits (the 16-bit sums are brought to that
// scale), so every component lies within +-3 x 2 x 228 = +-1368; the test
// covers +-1600.  Further pairs reach the ends of the int range.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "pipeline/edge_sector.h"

namespace lumidesk {
namespace {

TEST(EdgeSector, EveryReachablePairMatchesTheArcTangentForm) {
    constexpr int kReach = 1600;
    long long mismatches = 0;
    for (int e = -kReach; e <= kReach; ++e)
        for (int i = -kReach; i <= kReach; ++i)
            if (EdgeSector(e, i) != EdgeSectorReference(e, i)) {
                if (mismatches < 5) ADD_FAILURE() << "e " << e << " i " << i;
                ++mismatches;
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(EdgeSector, WidePairsMatchTheArcTangentForm) {
    std::mt19937 rng(3);
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    std::uniform_int_distribution<int> any(lo, hi);
    std::uniform_int_distribution<int> mid(-100000, 100000);
    for (int t = 0; t < 200000; ++t) {
        const int e = t % 2 ? any(rng) : mid(rng), i = t % 3 ? any(rng) : mid(rng);
        ASSERT_EQ(EdgeSector(e, i), EdgeSectorReference(e, i)) << "e " << e << " i " << i;
    }
    for (const int e : {lo, lo + 1, -1, 0, 1, hi})
        for (const int i : {lo, lo + 1, -1, 0, 1, hi})
            EXPECT_EQ(EdgeSector(e, i), EdgeSectorReference(e, i)) << "e " << e << " i " << i;
}

TEST(EdgeSector, AxesAndDiagonals) {
    // Horizontal gradient (i = 0): sector 0; vertical (e = 0): sector 4;
    // i = e: 45 degrees, sector 2; i = -e: 135 degrees, sector 6.
    const struct {
        int e, i, sector;
    } cases[] = {{5, 0, 0}, {-5, 0, 0}, {0, 7, 4}, {0, -7, 4}, {0, 0, 4},
                 {9, 9, 2}, {-9, -9, 2}, {9, -9, 6}, {-9, 9, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(EdgeSectorReference(c.e, c.i), c.sector) << c.e << " " << c.i;
        EXPECT_EQ(EdgeSector(c.e, c.i), c.sector) << c.e << " " << c.i;
    }
}

}  // namespace
}  // namespace lumidesk
