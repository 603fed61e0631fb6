// Memory for the large image and sensor buffers. Large blocks are mapped
// from the kernel directly (whole pages, aligned to 2 MiB and offered for
// huge pages, which makes their first touch far cheaper than 4 KiB pages);
// small ones come from calloc. Either way a fresh block reads as zero, so
// the allocator constructs elements without initialising them: growing a
// PageVector costs no pass over the new elements, and still yields the
// zeros a value-initialising vector would write. Elements once written keep
// their values until they are written again (a reused buffer is not
// cleared).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumidesk {

// Zeroed memory of at least `bytes` bytes, or nullptr. Blocks of
// kPageBlockThreshold bytes and more are mapped pages.
void* AllocateZeroedBlock(size_t bytes);
// Returns a block of AllocateZeroedBlock with the size it was asked for.
void FreeZeroedBlock(void* block, size_t bytes);
// Blocks from this size on are mapped from the kernel.
constexpr size_t kPageBlockThreshold = size_t(1) << 20;
// Makes the kernel back `bytes` bytes of a block from AllocateZeroedBlock
// with memory now (the first-touch cost paid up front, for instance on a
// thread that has nothing else to do). The contents stay zero.
void PopulateBlock(void* block, size_t bytes);

template <typename T>
struct PageAllocator {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                  "PageAllocator holds plain samples only");
    using value_type = T;
    PageAllocator() noexcept = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = AllocateZeroedBlock(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { FreeZeroedBlock(p, n * sizeof(T)); }

    // Default construction leaves the (already zero) memory as it is.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const PageAllocator<U>&) const noexcept {
        return true;
    }
};

// A vector of samples in PageAllocator memory.
template <typename T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace lumidesk
