#include "engine/display_order.h"

#include <cstring>
#include <utility>

#include "pipeline/row_pass_target.h"

namespace lumidesk {

// Five pixels (15 bytes) at a time by one byte shuffle of 16 bytes, whose
// last byte (the next pixel's red) stays; the next 16 bytes are loaded
// before this block is stored, so they hold the row as it was. The last
// pixels one by one.
LUMIDESK_ROW_PASS
void SwapRedBlueRow8(uint8_t* row, int32_t width) {
    int32_t x = 0;
#if defined(__GNUC__) && !defined(__clang__)
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    const Bytes16 order = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};
    if (width >= 11) {
        Bytes16 block;
        std::memcpy(&block, row, 16);
        // Each pass reads 16 bytes from pixel x + 5 on: up to the red of
        // pixel x + 10.
        for (; x + 11 <= width; x += 5) {
            Bytes16 next;
            std::memcpy(&next, row + 3 * size_t(x) + 15, 16);
            block = __builtin_shuffle(block, order);
            std::memcpy(row + 3 * size_t(x), &block, 16);
            block = next;
        }
    }
#endif
    for (uint8_t* p = row + 3 * size_t(x); x < width; ++x, p += 3) std::swap(p[0], p[2]);
}

void SwapRedBlueRow16(uint16_t* row, int32_t width) {
    for (int32_t x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

}  // namespace lumidesk
