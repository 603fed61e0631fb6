#include "pipeline/sharpen.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "pipeline/row_pass_target.h"

namespace lumidesk {

void Sharpener::Configure(int32_t amount, int32_t threshold) {
    amount_ = amount;
    threshold_ = threshold;
    // k = integer part of 256 a / 10. Beyond 2^24 every sharpened value is
    // clamped to the sample range anyway, so k is held there.
    k_ = amount > 0 ? std::min<int64_t>((256 * int64_t{amount}) / 10, int64_t{1} << 24) : 0;
    weightSum_ = 0;
    tapCount_ = 0;
    for (int i = 0; i < 25; ++i) weights_[i] = 0;
    if (amount >= 0) return;
    // Softening weights: q = (-50 (dr^2 + dc^2)) / a^2 (integer division),
    // weight = integer part of 256 e^q.
    const int64_t a2 = int64_t{amount} * amount;
    for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
            const int64_t q = (-50 * int64_t{dr * dr + dc * dc}) / a2;
            const int32_t w = static_cast<int32_t>(256.0 * std::exp(static_cast<double>(q)));
            weights_[(dr + 2) * 5 + (dc + 2)] = w;
            weightSum_ += w;
            if (w != 0) {
                tapRow_[tapCount_] = dr;
                tapCol_[tapCount_] = dc;
                tapWeight_[tapCount_] = w;
                ++tapCount_;
            }
        }
    }
}

namespace {

LUMIDESK_ROW_PASS
void LumaRow8(const uint8_t* row, int n, int32_t* __restrict luma) {
    for (int i = 0; i < n; ++i) luma[i] = (38 * row[3 * i] + 76 * row[3 * i + 1] + 14 * row[3 * i + 2]) >> 7;
}
LUMIDESK_ROW_PASS
void LumaRow16(const uint16_t* row, int n, int32_t* __restrict luma) {
    for (int i = 0; i < n; ++i) luma[i] = (38 * row[3 * i] + 76 * row[3 * i + 1] + 14 * row[3 * i + 2]) >> 7;
}

}  // namespace

void Sharpener::Luma8(const uint8_t* row, int n, int32_t* luma) { LumaRow8(row, n, luma); }

void Sharpener::Luma16(const uint16_t* row, int n, int32_t* luma) { LumaRow16(row, n, luma); }

namespace {

// Sharpening in 32-bit arithmetic: M is at most 328 x 65535 and
// |k (Y - M)| < 2^31 while k <= 32767 (|Y - M| <= 65535), so every value is
// the one the 64-bit form computes.  A pixel is sharpened where
// (gv^2 + gh^2) >> 2 >= t2 (gradients of the high bytes at 16 bits, at most
// 2 x 255^2); t2 = 0 passes every pixel.  An unsharpened pixel goes through
// the same conversion with its own Y, which gives back its u and v.
// TestAll false: t2 is 0, so every pixel passes and the gradients are not
// needed.
template <typename T, bool TestAll>
LUMIDESK_ROW_BODY void Sharpen32(const T* C, const int32_t* L0, const int32_t* L1, const int32_t* L2,
                                 const int32_t* L3, const int32_t* L4, int width, int32_t k, int32_t t2,
                                 T* __restrict out) {
    constexpr int32_t kMax = sizeof(T) == 1 ? 255 : 65535;
    constexpr int kShift = sizeof(T) == 1 ? 0 : 8;
    for (int x = 0; x < width; ++x) {
        const int32_t Y = L2[x];
        const int32_t u = int32_t{C[3 * x]} - Y;
        const int32_t v = int32_t{C[3 * x + 2]} - Y;
        bool pass = true;
        if constexpr (TestAll) {
            const int32_t gv = (L1[x] >> kShift) - (L3[x] >> kShift);
            const int32_t gh = (L2[x - 1] >> kShift) - (L2[x + 1] >> kShift);
            pass = ((gv * gv + gh * gh) >> 2) >= t2;
        }
        const int32_t sum = 128 * Y + 32 * (L1[x - 1] + L1[x + 1] + L3[x - 1] + L3[x + 1]) +
                            16 * (L0[x] + L4[x] + L2[x - 2] + L2[x + 2]) +
                            2 * (L0[x - 2] + L0[x + 2] + L4[x - 2] + L4[x + 2]);
        // 8-bit values: the quotients by a multiplication (see sharpen.h).
        const int32_t M = sizeof(T) == 1 ? SharpenQuotient328(sum) : sum / 328;
        const int32_t sharp = std::clamp(Y + ((k * (Y - M)) >> 8), 0, kMax);
        const int32_t Yn = pass ? sharp : Y;
        const int32_t uv = 11 * v + 30 * u;
        out[3 * x] = static_cast<T>(std::clamp(Yn + u, 0, kMax));
        out[3 * x + 1] = static_cast<T>(std::clamp(Yn - (sizeof(T) == 1 ? SharpenQuotient59(uv) : uv / 59), 0, kMax));
        out[3 * x + 2] = static_cast<T>(std::clamp(Yn + v, 0, kMax));
    }
}
LUMIDESK_ROW_PASS
void SharpenRow32(const uint16_t* C, const int32_t* L0, const int32_t* L1, const int32_t* L2, const int32_t* L3,
                  const int32_t* L4, int width, int32_t k, int32_t t2, uint16_t* __restrict out) {
    if (t2 == 0)
        Sharpen32<uint16_t, false>(C, L0, L1, L2, L3, L4, width, k, t2, out);
    else
        Sharpen32<uint16_t, true>(C, L0, L1, L2, L3, L4, width, k, t2, out);
}
LUMIDESK_ROW_PASS
void SharpenRow32(const uint8_t* C, const int32_t* L0, const int32_t* L1, const int32_t* L2, const int32_t* L3,
                  const int32_t* L4, int width, int32_t k, int32_t t2, uint8_t* __restrict out) {
    if (t2 == 0)
        Sharpen32<uint8_t, false>(C, L0, L1, L2, L3, L4, width, k, t2, out);
    else
        Sharpen32<uint8_t, true>(C, L0, L1, L2, L3, L4, width, k, t2, out);
}

}  // namespace

template <typename T, bool Wide>
void Sharpener::RowImpl(const T* const* rows, const int32_t* const* luma, int width, T* out,
                        bool reference) const {
    // 8-bit values keep every product within 32 bits; 16-bit ones use 64.
    using Acc = std::conditional_t<Wide, int64_t, int32_t>;
    constexpr Acc kMax = Wide ? 65535 : 255;
    constexpr int kShift = Wide ? 8 : 0;  // the gradient test works on high bytes
    const int64_t t2 = int64_t{threshold_} * threshold_;
    const bool testAll = threshold_ != 0;
    // Pointers at pixel 0 of each row.
    const T* P[5];
    const int32_t* L[5];
    for (int i = 0; i < 5; ++i) P[i] = rows[i] + 3 * kPad, L[i] = luma[i] + kPad;
    const int32_t* L0 = L[0];
    const int32_t* L1 = L[1];
    const int32_t* L2 = L[2];
    const int32_t* L3 = L[3];
    const int32_t* L4 = L[4];
    const T* C = P[2];

    // 8-bit products stay in 32 bits: |Y - M| <= 255 and a k of 2^16 already
    // moves every differing pixel past the sample range.
    const Acc k = Wide ? static_cast<Acc>(k_) : static_cast<Acc>(std::min<int64_t>(k_, 65536));
    if (amount_ > 0 && k <= 32767 && threshold_ >= 0 && threshold_ <= 32767 && !reference) {
        // The common cases, in 32 bits.
        SharpenRow32(C, L0, L1, L2, L3, L4, width, static_cast<int32_t>(k), static_cast<int32_t>(t2), out);
        return;
    }
    if (amount_ > 0 && !testAll) {
        // Sharpen every pixel with a large k.
        for (int x = 0; x < width; ++x) {
            const Acc Y = L2[x];
            const Acc u = Acc{C[3 * x]} - Y;
            const Acc v = Acc{C[3 * x + 2]} - Y;
            const Acc M = (128 * Y + 32 * (Acc{L1[x - 1]} + L1[x + 1] + L3[x - 1] + L3[x + 1]) +
                           16 * (Acc{L0[x]} + L4[x] + L2[x - 2] + L2[x + 2]) +
                           2 * (Acc{L0[x - 2]} + L0[x + 2] + L4[x - 2] + L4[x + 2])) /
                          328;
            const Acc Yn = std::clamp<Acc>(Y + ((k * (Y - M)) >> 8), 0, kMax);
            out[3 * x] = static_cast<T>(std::clamp<Acc>(Yn + u, 0, kMax));
            out[3 * x + 1] = static_cast<T>(std::clamp<Acc>(Yn - (11 * v + 30 * u) / 59, 0, kMax));
            out[3 * x + 2] = static_cast<T>(std::clamp<Acc>(Yn + v, 0, kMax));
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const Acc Y = L2[x];
        const Acc u = Acc{C[3 * x]} - Y;
        const Acc v = Acc{C[3 * x + 2]} - Y;
        bool pass = true;
        if (testAll) {
            const int64_t gv = (L1[x] >> kShift) - (L3[x] >> kShift);
            const int64_t gh = (L2[x - 1] >> kShift) - (L2[x + 1] >> kShift);
            pass = ((gv * gv + gh * gh) >> 2) >= t2;
        }
        Acc Yn = Y, un = u, vn = v;
        if (pass) {
            if (amount_ > 0) {
                const Acc M = (128 * Y + 32 * (Acc{L1[x - 1]} + L1[x + 1] + L3[x - 1] + L3[x + 1]) +
                               16 * (Acc{L0[x]} + L4[x] + L2[x - 2] + L2[x + 2]) +
                               2 * (Acc{L0[x - 2]} + L0[x + 2] + L4[x - 2] + L4[x + 2])) /
                              328;
                Yn = std::clamp<Acc>(Y + ((k * (Y - M)) >> 8), 0, kMax);
            } else {
                int64_t sy = 0, su = 0, sv = 0;
                for (int i = 0; i < tapCount_; ++i) {
                    const int r = tapRow_[i] + 2;
                    const int c = x + tapCol_[i];
                    const int64_t w = tapWeight_[i];
                    const int64_t ly = L[r][c];
                    sy += w * ly;
                    su += w * (int64_t{P[r][3 * c]} - ly);
                    sv += w * (int64_t{P[r][3 * c + 2]} - ly);
                }
                Yn = static_cast<Acc>(sy / weightSum_);
                un = static_cast<Acc>(su / weightSum_);
                vn = static_cast<Acc>(sv / weightSum_);
            }
        }
        out[3 * x] = static_cast<T>(std::clamp<Acc>(Yn + un, 0, kMax));
        out[3 * x + 1] = static_cast<T>(std::clamp<Acc>(Yn - (11 * vn + 30 * un) / 59, 0, kMax));
        out[3 * x + 2] = static_cast<T>(std::clamp<Acc>(Yn + vn, 0, kMax));
    }
}

void Sharpener::Row8(const uint8_t* const* rows, const int32_t* const* luma, int width, uint8_t* out) const {
    RowImpl<uint8_t, false>(rows, luma, width, out, false);
}

void Sharpener::Row16(const uint16_t* const* rows, const int32_t* const* luma, int width,
                      uint16_t* out) const {
    RowImpl<uint16_t, true>(rows, luma, width, out, false);
}

void Sharpener::Row8Reference(const uint8_t* const* rows, const int32_t* const* luma, int width,
                              uint8_t* out) const {
    RowImpl<uint8_t, false>(rows, luma, width, out, true);
}

void Sharpener::Row16Reference(const uint16_t* const* rows, const int32_t* const* luma, int width,
                               uint16_t* out) const {
    RowImpl<uint16_t, true>(rows, luma, width, out, true);
}

}  // namespace lumidesk
