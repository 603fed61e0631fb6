#include "pipeline/ycbcr_blur.h"

#include <algorithm>
#include <cstdint>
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
    Acc* acc = reinterpret_cast<Acc*>(acc_.data());
    for (int c = 0; c < 3; ++c) {
        if (!Channel(c)) continue;
        // Weight by weight over the whole row: the inner loop runs along
        // the row, and zero weights cost nothing.
        std::fill_n(acc, w, Acc{0});
        for (int i = 0; i < wh; ++i) {
            const T* r = reinterpret_cast<const T*>(rows[i]) + c;
            for (int j = 0; j < ww; ++j) {
                const Acc t = table[i * ww + j];
                if (t == 0) continue;
                const T* src = r + 3 * j;
                for (int x = 0; x < w; ++x) acc[x] += t * static_cast<Acc>(src[3 * x]);
            }
        }
        const Acc d = static_cast<Acc>(div);
        for (int x = 0; x < w; ++x) {
            const Acc m = acc[x] / d;
            o[3 * x + c] = static_cast<T>(m > maxv ? maxv : m);
        }
    }
}

int64_t CYCbCrBlur::WeightSum() const {
    int64_t sum = 0;
    for (uint8_t t : Table()) sum += t;
    return sum;
}

void CYCbCrBlur::FilterRow(const uint8_t* const* rows, uint8_t* out) {
    // The weighted sums stay below 255 x 441 x 65535 < 2^63; they fit 32
    // bits whenever weight sum x sample maximum does (the default 7 x 7
    // table: 1240 x 65535), and then both widths give the same sums.
    const size_t need = static_cast<size_t>(Width()) * sizeof(int64_t);
    if (acc_.size() < need) acc_.resize(need);
    const int64_t maxv = InPixelSize() == 6 ? 65535 : 255;
    if (WeightSum() * maxv <= INT32_MAX) {
        if (InPixelSize() == 6)
            Blur<uint16_t, int32_t>(rows, out);
        else
            Blur<uint8_t, int32_t>(rows, out);
    } else if (InPixelSize() == 6) {
        Blur<uint16_t, int64_t>(rows, out);
    } else {
        Blur<uint8_t, int64_t>(rows, out);
    }
}

}  // namespace lumidesk
