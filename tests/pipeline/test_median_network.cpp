// Median networks: every sequence of zeros and ones (which by the 0-1
// principle covers every input of a comparator network), random tables
// against the sorting form, and the extreme values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "pipeline/median_network.h"

namespace lumidesk {
namespace {

int32_t Network(int32_t* a, int n) {
    switch (n) {
    case 3: return MedianOf3(a);
    case 5: return MedianOf5(a);
    case 9: return MedianOf9(a);
    case 11: return MedianOf11(a);
    default: return MedianOf13(a);
    }
}

constexpr int kSizes[] = {3, 5, 9, 11, 13};

TEST(MedianNetwork, EveryZeroOneSequence) {
    for (const int n : kSizes) {
        for (uint32_t bits = 0; bits < (1u << n); ++bits) {
            int32_t a[13];
            int ones = 0;
            for (int k = 0; k < n; ++k) {
                a[k] = static_cast<int32_t>((bits >> k) & 1u);
                ones += a[k];
            }
            // The middle of n sorted zeros and ones is 1 when more than n / 2 are ones.
            const int32_t expected = ones > n / 2 ? 1 : 0;
            ASSERT_EQ(Network(a, n), expected) << "n " << n << " bits " << bits;
        }
    }
}

TEST(MedianNetwork, RandomTablesAndExtremesMatchSorting) {
    std::mt19937 rng(7);
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Narrow ranges give many equal values; the wide ones reach both ends.
    const int32_t ranges[][2] = {{0, 3}, {-2, 2}, {-65535, 65535}, {lo, hi}};
    for (const int n : kSizes) {
        for (const auto& r : ranges) {
            std::uniform_int_distribution<int32_t> value(r[0], r[1]);
            for (int t = 0; t < 20000; ++t) {
                int32_t a[13], b[13];
                for (int k = 0; k < n; ++k) a[k] = b[k] = value(rng);
                ASSERT_EQ(Network(a, n), MedianBySorting(b, n)) << "n " << n;
            }
        }
        for (const int32_t v : {lo, -1, 0, 1, hi}) {
            int32_t a[13];
            std::fill(a, a + n, v);
            EXPECT_EQ(Network(a, n), v);
        }
        // Descending runs of the extremes: n/2 + 1 copies of hi, the rest lo.
        int32_t a[13];
        for (int k = 0; k < n; ++k) a[k] = k <= n / 2 ? hi : lo;
        EXPECT_EQ(Network(a, n), hi) << "n " << n;
    }
}

#ifdef LUMIDESK_MEDIAN_LANES
// Each lane of a vector network is the median of that lane's values.
TEST(MedianNetwork, LanesAreIndependentMedians) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> value(-70000, 70000), small(0, 2);
    for (const int n : kSizes) {
        for (int t = 0; t < 20000; ++t) {
            MedianLanes a[13];
            int32_t lane[4][13];
            for (int k = 0; k < n; ++k) {
                for (int l = 0; l < 4; ++l) lane[l][k] = l == 3 ? small(rng) : value(rng);
                a[k] = MedianLanes{lane[0][k], lane[1][k], lane[2][k], lane[3][k]};
            }
            MedianLanes m;
            switch (n) {
            case 3: m = MedianOf3(a); break;
            case 5: m = MedianOf5(a); break;
            case 9: m = MedianOf9(a); break;
            case 11: m = MedianOf11(a); break;
            default: m = MedianOf13(a); break;
            }
            for (int l = 0; l < 4; ++l) ASSERT_EQ(m[l], MedianBySorting(lane[l], n)) << "n " << n << " lane " << l;
        }
    }
}
#endif

}  // namespace
}  // namespace lumidesk
