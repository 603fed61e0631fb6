#include "pipeline/ycbcr_blur.h"

#include <cstring>

namespace lumidesk {

CYCbCrBlur::CYCbCrBlur() : CImageFilter(3, 3) {
    SetTable(kDefaultTable);
    SetChannel(0, false);
    SetChannel(1, false);
    SetChannel(2, true);
}

template <typename T, typename Acc>
void CYCbCrBlur::Blur(const uint8_t* const* rows, uint8_t* out) {
    const int w = Width();
    const int ww = WindowWidth(), wh = WindowHeight();
    const int pad = ww / 2, half = wh / 2;
    const int64_t div = Divisor();
    const uint8_t* table = Table().data();
    T* o = reinterpret_cast<T*>(out);
    const T* centre = reinterpret_cast<const T*>(rows[half]) + 3 * pad;
    // Unfiltered channels keep their centre values.
    std::memcpy(o, centre, sizeof(T) * 3 * static_cast<size_t>(w));
    if (div <= 0) return;
    // A divisor set below the weight sum could overshoot the sample range.
    const Acc maxv = static_cast<Acc>(sizeof(T) == 1 ? 255 : 65535);
    for (int c = 0; c < 3; ++c) {
        if (!Channel(c)) continue;
        for (int x = 0; x < w; ++x) {
            Acc sum = 0;
            for (int i = 0; i < wh; ++i) {
                const T* r = reinterpret_cast<const T*>(rows[i]) + 3 * x + c;
                const uint8_t* t = table + i * ww;
                for (int j = 0; j < ww; ++j) sum += static_cast<Acc>(t[j]) * r[3 * j];
            }
            const Acc m = sum / static_cast<Acc>(div);
            o[3 * x + c] = static_cast<T>(m > maxv ? maxv : m);
        }
    }
}

void CYCbCrBlur::FilterRow(const uint8_t* const* rows, uint8_t* out) {
    // 8-bit: at most 441 x 255 x 255 fits 32 bits; 16-bit needs 64.
    if (InPixelSize() == 6)
        Blur<uint16_t, int64_t>(rows, out);
    else
        Blur<uint8_t, int32_t>(rows, out);
}

}  // namespace lumidesk
