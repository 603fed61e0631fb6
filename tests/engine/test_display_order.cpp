// The display buffer's blue-green-red order: each pixel's red and blue
// exchanged, green and every byte past the row's pixels untouched, for row
// widths around the five-pixel blocks of the 8-bit form.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/display_order.h"

namespace lumidesk {
namespace {

TEST(DisplayOrder, RedAndBlueExchangedInEveryPixel) {
    std::vector<int32_t> widths;
    for (int32_t w = 0; w <= 40; ++w) widths.push_back(w);
    widths.push_back(1600);
    widths.push_back(1504);
    for (int32_t w : widths) {
        // Each sample its own value: sample i of the row is i * 7 + 3 (mod 256),
        // with four bytes of padding after the pixels.
        std::vector<uint8_t> row(3 * size_t(w) + 4);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7 + 3);
        const std::vector<uint8_t> before = row;
        SwapRedBlueRow8(row.data(), w);
        for (int32_t x = 0; x < w; ++x) {
            const size_t p = 3 * size_t(x);
            ASSERT_EQ(row[p], before[p + 2]) << w << " pixel " << x;
            ASSERT_EQ(row[p + 1], before[p + 1]) << w << " pixel " << x;
            ASSERT_EQ(row[p + 2], before[p]) << w << " pixel " << x;
        }
        for (size_t i = 3 * size_t(w); i < row.size(); ++i) ASSERT_EQ(row[i], before[i]) << w;

        std::vector<uint16_t> row16(3 * size_t(w));
        for (size_t i = 0; i < row16.size(); ++i) row16[i] = static_cast<uint16_t>(i * 1009 + 5);
        const std::vector<uint16_t> before16 = row16;
        SwapRedBlueRow16(row16.data(), w);
        for (int32_t x = 0; x < w; ++x) {
            const size_t p = 3 * size_t(x);
            ASSERT_EQ(row16[p], before16[p + 2]) << w;
            ASSERT_EQ(row16[p + 1], before16[p + 1]) << w;
            ASSERT_EQ(row16[p + 2], before16[p]) << w;
        }
    }
}

}  // namespace
}  // namespace lumidesk
