// Page allocator: a grown vector reads as zero past its old elements (as a
// value-initialising vector would), keeps its elements when it moves to a
// larger block, large blocks start on a 2 MiB boundary, and a populated
// block is resident.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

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

// A populated block is backed with memory (every page resident) and still
// reads as zero; small blocks (from calloc) too.
TEST(PageAllocator, PopulatedBlocksAreResidentAndZero) {
    for (size_t bytes : {size_t(5000), kPageBlockThreshold * 3 + 5}) {
        void* block = AllocateZeroedBlock(bytes);
        ASSERT_NE(block, nullptr);
        PopulateBlock(block, bytes);
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const uintptr_t first = reinterpret_cast<uintptr_t>(block) / page * page;
        const size_t span = reinterpret_cast<uintptr_t>(block) + bytes - first;
        std::vector<unsigned char> resident((span + page - 1) / page);
        ASSERT_EQ(mincore(reinterpret_cast<void*>(first), span, resident.data()), 0);
        for (size_t i = 0; i < resident.size(); ++i) ASSERT_TRUE(resident[i] & 1) << bytes << " page " << i;
        const unsigned char* p = static_cast<const unsigned char*>(block);
        for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(p[i], 0) << bytes << " at " << i;
        FreeZeroedBlock(block, bytes);
    }
}

TEST(PageAllocator, ImpossibleSizesThrow) {
    PageAllocator<uint32_t> a;
    EXPECT_THROW(a.allocate(size_t(-1) / 2), std::bad_alloc);
}

}  // namespace
}  // namespace lumidesk
