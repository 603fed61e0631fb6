// The display buffer's sample order: blue, green, red. The finishing writes
// red, green, blue; these exchange red and blue of each pixel in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumidesk {

// One row of width pixels of three 8-bit samples.
void SwapRedBlueRow8(uint8_t* row, int32_t width);
// One row of width pixels of three 16-bit samples.
void SwapRedBlueRow16(uint16_t* row, int32_t width);

// Every row of an image (stride in samples).
template <typename T>
void SwapRedBlue(T* image, int32_t width, int32_t height, size_t stride) {
    for (int32_t y = 0; y < height; ++y) {
        if constexpr (sizeof(T) == 1)
            SwapRedBlueRow8(image + size_t(y) * stride, width);
        else
            SwapRedBlueRow16(image + size_t(y) * stride, width);
    }
}

}  // namespace lumidesk
