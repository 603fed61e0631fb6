// Page allocator: a grown vector reads as zero past its old elements (as a
// value-initialising vector would), keeps its elements when it moves to a
// larger block, and large blocks start on a 2 MiB boundary.
#include <gtest/gtest.h>

#include <cstdint>

#include "shared/page_allocator.h"

namespace lumidesk {
namespace {

TEST(PageAllocator, GrownVectorsReadAsZeroAndKeepTheirElements) {
    // Sizes below and above the mapping threshold, and across it.
    for (size_t n : {size_t(1), size_t(1000), kPageBlockThreshold / 2 + 3, kPageBlockThreshold * 3 + 5}) {
        PageVector<uint16_t> v(n);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(v[i], 0) << n << " at " << i;
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(i * 7 + 1);
        v.resize(3 * n + 1);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(v[i], static_cast<uint16_t>(i * 7 + 1)) << n << " at " << i;
        for (size_t i = n; i < v.size(); ++i) ASSERT_EQ(v[i], 0) << n << " at " << i;
    }
}

TEST(PageAllocator, LargeBlocksAreAlignedForHugePages) {
    PageVector<uint8_t> v(kPageBlockThreshold * 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % (uintptr_t(2) << 20), 0u);
    v.back() = 1;   // the whole block is writable
    EXPECT_EQ(v.back(), 1);
}

TEST(PageAllocator, ImpossibleSizesThrow) {
    PageAllocator<uint32_t> a;
    EXPECT_THROW(a.allocate(size_t(-1) / 2), std::bad_alloc);
}

}  // namespace
}  // namespace lumidesk
