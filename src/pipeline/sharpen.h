// Sharpening and softening of the finishing stage on luminance
// Y = (38 R + 76 G + 14 B) >> 7 with colour differences u = R - Y, v = B - Y,
// over a 5 x 5 window. Amount a > 0 sharpens Y by an unsharp mask, a < 0
// replaces Y, u and v by a Gaussian-weighted mean; a = 0 means no stage.
#pragma once

#include <cstdint>

namespace lumidesk {

// Quotients of the 8-bit sharpening by a multiplication and a shift, exact
// over the ranges its values take with 8-bit samples and their luminance
// (0..255): n / 328 for even n in 0..328 x 255 (n / 2 times
// ceil(2^23 / 164), shifted by 23), and n / 59 truncated toward zero for
// |n| <= 41 x 255 (|n| times ceil(2^20 / 59), shifted by 20, with n's sign).
// Every value of both ranges is checked by a test.
inline int32_t SharpenQuotient328(int32_t n) { return ((n >> 1) * 51151) >> 23; }
inline int32_t SharpenQuotient59(int32_t n) {
    const int32_t q = ((n < 0 ? -n : n) * 17773) >> 20;
    return n < 0 ? -q : q;
}

class Sharpener {
public:
    static constexpr int kWindowRows = 5;
    static constexpr int kPad = 2;  // columns repeated on each side of a row

    // amount a and gradient threshold t (t = 0: every pixel is processed).
    void Configure(int32_t amount, int32_t threshold);
    bool Active() const { return amount_ != 0; }
    int32_t Amount() const { return amount_; }
    // Softening weights for offsets (dr, dc) in -2..2, row-major, and their sum.
    const int32_t* Weights() const { return weights_; }
    int64_t WeightSum() const { return weightSum_; }

    // Luminance (38 R + 76 G + 14 B) >> 7 of n pixels.
    static void Luma8(const uint8_t* row, int n, int32_t* luma);
    static void Luma16(const uint16_t* row, int n, int32_t* luma);

    // rows[0..4]: the window from two rows above to two rows below the
    // centre row, each padded with kPad repeated pixels on both sides (so
    // rows[i] points at pixel -2 of a row); luma[0..4] their luminance, padded
    // the same way. Writes width pixels to out (which must not be a window row).
    void Row8(const uint8_t* const* rows, const int32_t* const* luma, int width, uint8_t* out) const;
    void Row16(const uint16_t* const* rows, const int32_t* const* luma, int width, uint16_t* out) const;
    // The reference forms the rows above must equal: every pixel one at a
    // time, 16-bit rows in 64-bit arithmetic.
    void Row8Reference(const uint8_t* const* rows, const int32_t* const* luma, int width, uint8_t* out) const;
    void Row16Reference(const uint16_t* const* rows, const int32_t* const* luma, int width, uint16_t* out) const;

private:
    template <typename T, bool Wide>
    void RowImpl(const T* const* rows, const int32_t* const* luma, int width, T* out, bool reference) const;

    int32_t amount_ = 0;
    int32_t threshold_ = 0;
    int64_t k_ = 0;            // integer part of 256 a / 10
    int32_t weights_[25] = {};
    int64_t weightSum_ = 0;
    // Offsets (dr, dc) with a non-zero softening weight.
    int tapCount_ = 0;
    int tapRow_[25] = {};
    int tapCol_[25] = {};
    int64_t tapWeight_[25] = {};
};

}  // namespace lumidesk
