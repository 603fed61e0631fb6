// Sharpening rows against their reference form: random windows, the extreme
// samples and flat windows (equal neighbours), for amounts on both sides of
// the largest k the 32-bit row takes (k = 256 a / 10 <= 32767, a <= 1279)
// and for softening and gradient thresholds (0 = every pixel, up to the
// largest the 32-bit row takes, beyond, and negative).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/sharpen.h"

namespace lumidesk {
namespace {

template <typename T>
void CompareRows(int maxv, unsigned seed) {
    std::mt19937 rng(seed);
    const int widths[] = {1, 2, 5, 67};
    const int32_t amounts[] = {1, 8, 37, 300, 1279, 1280, 5000, 700000, -1, -3};
    const int32_t thresholds[] = {0, 1, 3, 30, 32767, 40000, -3};
    for (const int width : widths) {
        const int padded = width + 2 * Sharpener::kPad;
        for (int kind = 0; kind < 4; ++kind) {
            std::vector<T> rows[5];
            std::vector<int32_t> luma[5];
            std::uniform_int_distribution<int> full(0, maxv), pick(0, 1);
            for (int r = 0; r < 5; ++r) {
                rows[r].resize(static_cast<size_t>(padded) * 3);
                for (size_t i = 0; i < rows[r].size(); ++i) {
                    int v = full(rng);
                    if (kind == 1) v = pick(rng) ? maxv : 0;
                    if (kind == 2) v = maxv / 3;
                    if (kind == 3) v = static_cast<int>((i % 3) * static_cast<size_t>(maxv) / 2);
                    rows[r][i] = static_cast<T>(v);
                }
                luma[r].resize(static_cast<size_t>(padded));
                if constexpr (sizeof(T) == 1)
                    Sharpener::Luma8(rows[r].data(), padded, luma[r].data());
                else
                    Sharpener::Luma16(rows[r].data(), padded, luma[r].data());
            }
            const T* rp[5];
            const int32_t* lp[5];
            for (int r = 0; r < 5; ++r) rp[r] = rows[r].data(), lp[r] = luma[r].data();
            for (const int32_t amount : amounts) {
                for (const int32_t threshold : thresholds) {
                    Sharpener s;
                    s.Configure(amount, threshold);
                    std::vector<T> fast(static_cast<size_t>(width) * 3), reference(fast.size());
                    if constexpr (sizeof(T) == 1) {
                        s.Row8(rp, lp, width, fast.data());
                        s.Row8Reference(rp, lp, width, reference.data());
                    } else {
                        s.Row16(rp, lp, width, fast.data());
                        s.Row16Reference(rp, lp, width, reference.data());
                    }
                    ASSERT_EQ(fast, reference) << "width " << width << " kind " << kind << " amount " << amount
                                               << " threshold " << threshold;
                }
            }
        }
    }
}

TEST(SharpenRows, EightBitRowsEqualTheReference) {
    for (unsigned t = 0; t < 20; ++t) CompareRows<uint8_t>(255, t);
}

// The 8-bit row's quotients by multiplication over every value they take.
TEST(SharpenRows, EightBitQuotientsAreExactOverTheirRanges) {
    for (int32_t n = 0; n <= 328 * 255; n += 2) ASSERT_EQ(SharpenQuotient328(n), n / 328) << n;
    for (int32_t n = -41 * 255; n <= 41 * 255; ++n) ASSERT_EQ(SharpenQuotient59(n), n / 59) << n;
}

TEST(SharpenRows, SixteenBitRowsEqualTheReference) {
    for (unsigned t = 0; t < 20; ++t) CompareRows<uint16_t>(65535, t);
}

}  // namespace
}  // namespace lumidesk
