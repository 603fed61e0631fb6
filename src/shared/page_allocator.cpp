#include "shared/page_allocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace lumidesk {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t RoundUp(size_t v, size_t to) { return (v + to - 1) / to * to; }

}  // namespace

// A mapped block is aligned to kHugePage (a larger mapping is cut down to
// the aligned part) so that the kernel can back it with huge pages.
void* AllocateZeroedBlock(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kPageBlockThreshold) return std::calloc(1, bytes);
    if (bytes > size_t(-1) - 2 * kHugePage) return nullptr;
    const size_t length = RoundUp(bytes, kHugePage);
    const size_t mapped = length + kHugePage;
    void* m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(m);
    const uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start) munmap(m, aligned - start);
    const uintptr_t end = start + mapped;
    if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE);   // a hint; refusal changes nothing
#endif
    return block;
}

void PopulateBlock(void* block, size_t bytes) {
    if (!block || bytes == 0) return;
#ifdef MADV_POPULATE_WRITE
    if (bytes >= kPageBlockThreshold && madvise(block, RoundUp(bytes, kHugePage), MADV_POPULATE_WRITE) == 0) return;
#endif
    // Without the kernel's help: one write per page, of the zero already there.
    volatile unsigned char* p = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 0;
}

void FreeZeroedBlock(void* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kPageBlockThreshold) {
        std::free(block);
        return;
    }
    munmap(block, RoundUp(bytes, kHugePage));
}

}  // namespace lumidesk
