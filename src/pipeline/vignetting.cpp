#include "pipeline/vignetting.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace lumidesk {

namespace {

// Middle and edge values per focal length, units of 1/10000.
constexpr VIGNETTING_LENS kLenses[] = {
    {12, -1600, -6000}, {15, -1400, -6000}, {21, -1200, -6000},
    {25, -1200, -5600}, {28, -1000, -5400}, {35, -800, -3400},
    {50, -500, -2500},  {75, -300, -1000},  {90, -100, -300},
};

// Ordered 4 x 4 dither added before the 8-bit luminance drops its 4 extra bits.
constexpr int32_t kDither[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

// Natural cubic spline through (0, y0), (h, y1), (2h, y2), evaluated at x;
// beyond the last knot the last piece continues.
double Spline3(double h, double y0, double y1, double y2, double x) {
    // Second derivatives: 0 at both ends, m1 at the middle knot.
    const double m1 = 3.0 * (y0 - 2.0 * y1 + y2) / (2.0 * h * h);
    double a, b, c, d, t;
    if (x < h) {
        t = x;
        a = y0;
        b = (y1 - y0) / h - h * m1 / 6.0;
        c = 0.0;
        d = m1 / (6.0 * h);
    } else {
        t = x - h;
        a = y1;
        b = (y2 - y1) / h - h * (2.0 * m1) / 6.0;
        c = m1 / 2.0;
        d = -m1 / (6.0 * h);
    }
    return a + t * (b + t * (c + t * d));
}

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The rounded radius r = integer part of (sqrt(n) + 0.5) for n = dx^2 + dy^2,
// followed along a row without a square root per pixel: r is right exactly
// when r (r - 1) < n <= r (r + 1) (the halfway points (r +- 0.5)^2 are never
// integers), and n moves by less than one radius step per column.
struct RadiusWalker {
    int64_t n;
    int64_t dx;
    int32_t r;
    RadiusWalker(int64_t dx0, int64_t dy) : n(dx0 * dx0 + dy * dy), dx(dx0) {
        r = static_cast<int32_t>(std::sqrt(static_cast<double>(n)) + 0.5);
    }
    int32_t Radius() {
        while (static_cast<int64_t>(r) * (r + 1) < n) ++r;
        while (r > 0 && static_cast<int64_t>(r) * (r - 1) >= n) --r;
        return r;
    }
    void Next() {
        n += 2 * dx + 1;
        ++dx;
    }
};

// ln(Y / 65535) for every 16-bit luminance Y (-infinity at 0), built once.
const double* LogTable16() {
    static const std::vector<double> table = [] {
        std::vector<double> t(65536);
        for (int32_t v = 0; v < 65536; ++v) t[static_cast<size_t>(v)] = std::log(v / 65535.0);
        return t;
    }();
    return table.data();
}

// The 16-bit luminance term: integer part of 65535 (Y / 65535)^e.
//
// exp(e ln x) agrees with pow(x, e) to a few parts in 1e15 for the values
// that matter here (|e ln x| < 12 whenever the result reaches 1; below that
// it truncates to 0 either way), i.e. to well under 1e-9 in units of the
// result.  Only a value within 1e-6 of an integer could truncate differently,
// so exactly those (and the exact integers at Y = 0 and Y = 65535) take the
// pow route.  The result is the same integer as the pow formula, for an exp
// and a table read instead of a pow.
inline int64_t Luma16(int32_t Y, double e, const double* logs) {
    const double v = 65535.0 * std::exp(e * logs[Y]);
    const double t = std::trunc(v);
    const double f = v - t;
    if (f > 1e-6 && f < 1.0 - 1e-6) return static_cast<int64_t>(t);
    return static_cast<int64_t>(65535.0 * std::pow(Y / 65535.0, e));
}

}  // namespace

const VIGNETTING_LENS* FindVignettingLens(int32_t focalLength) {
    for (const VIGNETTING_LENS& lens : kLenses)
        if (lens.focalLength == focalLength) return &lens;
    return nullptr;
}

int32_t VignettingFocalLengthForLens(int32_t lensCode) {
    if (lensCode == 0) return 0;
    if (lensCode < 1 || lensCode > 9) return -1;
    return kLenses[lensCode - 1].focalLength;
}

int32_t VignettingCorrection::Setup(const VIGNETTING_BLOCK& block) {
    ready_ = false;
    on_ = false;
    row_ = 0;
    if (block.bitsPerSample != 8 && block.bitsPerSample != 16) return kVignettingBadArgument;
    if (block.regionWidth <= 0 || block.regionHeight <= 0) return kVignettingBadArgument;
    const int32_t offs[3] = {block.offsetRed, block.offsetGreen, block.offsetBlue};
    for (int32_t o : offs)
        if (o < 0 || o > 2) return kVignettingBadArgument;
    block_ = block;
    if (block.onFlag != kVignettingFlagOn) {
        ready_ = true;
        return kVignettingOk;
    }
    const VIGNETTING_LENS* lens = FindVignettingLens(block.focalLength);
    if (!lens) return kVignettingBadArgument;
    // Outside -20..20 the edge value leaves the range the gain curve is made
    // for (the spline can turn negative); refuse rather than guess.
    if (block.intensity < -20 || block.intensity > 20) return kVignettingBadArgument;
    if (block.zoom <= 0 || block.imageWidth <= 0 || block.imageHeight <= 0) return kVignettingBadArgument;

    // 1. Geometry in the whole image scaled by the zoom.
    const double z = block.zoom / 100.0;
    // The scaled image is at most 400 % of 3008 x 2000; far larger sizes are
    // no geometry this pipeline makes and would size the tables without bound.
    constexpr double kMaxScaled = 65536.0;
    if (z * block.imageWidth > kMaxScaled || z * block.imageHeight > kMaxScaled ||
        std::abs(z * block.regionX) > kMaxScaled || std::abs(z * block.regionY) > kMaxScaled ||
        block.regionWidth > kMaxScaled || block.regionHeight > kMaxScaled)
        return kVignettingBadArgument;
    int32_t w = static_cast<int32_t>(z * block.imageWidth);
    int32_t h = static_cast<int32_t>(z * block.imageHeight);
    int32_t x0 = static_cast<int32_t>(z * block.regionX);
    int32_t y0 = static_cast<int32_t>(z * block.regionY);
    if (block.bottomUp) y0 = h - y0 - block.regionHeight - 1;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    w = std::max(w, block.regionWidth);
    h = std::max(h, block.regionHeight);
    x0 = std::min(x0, w - block.regionWidth);
    y0 = std::min(y0, h - block.regionHeight);
    scaledW_ = w;
    scaledH_ = h;
    x0_ = x0;
    y0_ = y0;
    cx_ = (w + 1) / 2;
    cy_ = (h + 1) / 2;
    radius_ = std::sqrt(static_cast<double>(cx_) * cx_ + static_cast<double>(cy_) * cy_);

    // 2. Gain curve through (0, 1), (R / 2, 10000 / (10000 - m)), (R, 10000 / (10000 - e)).
    middle_ = Clamp(lens->middle, -9500, 9500);
    edge_ = Clamp(static_cast<int16_t>(lens->edge - 200 * block.intensity), -9500, 9500);
    const double yMid = 10000.0 / (10000 - middle_);
    const double yEdge = 10000.0 / (10000 - edge_);
    const size_t count = static_cast<size_t>(radius_) + 2;
    try {
        gains_.assign(count, 0.0);
        gainSquared_.assign(count, 0.0);
        chroma_.assign(count, 0);
        lumaReady_.assign(count, 0);
        if (block.bitsPerSample == 8 && lumaCapacity_ < count * 256) {
            lumaCache_.reset(new int16_t[count * 256]);
            lumaCapacity_ = count * 256;
        }
    } catch (const std::bad_alloc&) {
        return kVignettingOutOfMemory;
    }
    for (size_t r = 0; r < count; ++r) {
        const double g = Spline3(radius_ / 2.0, 1.0, yMid, yEdge, static_cast<double>(r));
        if (!(g > 0.0)) return kVignettingBadArgument;
        gains_[r] = g;
        gainSquared_[r] = g * g;
        chroma_[r] = static_cast<int32_t>(g >= 1.0 ? 1024.0 * std::sqrt(g) : 1024.0 / std::sqrt(g));
    }
    on_ = true;
    ready_ = true;
    return kVignettingOk;
}

void VignettingCorrection::End() {
    ready_ = false;
    on_ = false;
    gains_.clear();
    gainSquared_.clear();
    chroma_.clear();
    lumaReady_.clear();
    lumaCache_.reset();
    lumaCapacity_ = 0;
}

int32_t VignettingCorrection::Luma8(int32_t r, int32_t y) {
    int16_t* cache = lumaCache_.get() + static_cast<size_t>(r) * 256;
    if (!lumaReady_[r]) {
        std::fill(cache, cache + 256, static_cast<int16_t>(-1));
        lumaReady_[r] = 1;
    }
    if (cache[y] < 0)
        cache[y] = static_cast<int16_t>(4072.0 * std::pow(y / 255.0, gainSquared_[r]));
    return cache[y];
}

int32_t VignettingCorrection::CorrectRow(const void* in, void* out) {
    if (!ready_) return kVignettingNotReady;
    if (!in || !out) return kVignettingBadArgument;
    if (row_ >= block_.regionHeight) return kVignettingBadArgument;
    const size_t samples = static_cast<size_t>(block_.regionWidth) * 3;
    if (!on_) {
        if (in != out) {
            const size_t bytes = samples * (block_.bitsPerSample == 8 ? 1 : 2);
            std::copy(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + bytes,
                      static_cast<uint8_t*>(out));
        }
        ++row_;
        return kVignettingOk;
    }
    const int32_t y = y0_ + row_;
    if (block_.bitsPerSample == 8)
        Correct8(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out), y);
    else
        Correct16(static_cast<const uint16_t*>(in), static_cast<uint16_t*>(out), y);
    ++row_;
    return kVignettingOk;
}

int32_t VignettingCorrection::SeekRow(int32_t row) {
    if (!ready_) return kVignettingNotReady;
    if (row < 0 || row >= block_.regionHeight) return kVignettingBadArgument;
    row_ = row;
    return kVignettingOk;
}

void VignettingCorrection::Correct8(const uint8_t* in, uint8_t* out, int32_t y) {
    const int32_t oR = block_.offsetRed, oG = block_.offsetGreen, oB = block_.offsetBlue;
    const int32_t* dither = kDither + (y & 3) * 4;
    RadiusWalker walk(x0_ - cx_, y - cy_);
    for (int32_t i = 0; i < block_.regionWidth; ++i, in += 3, out += 3, walk.Next()) {
        const int32_t x = x0_ + i;
        const int32_t R = in[oR], G = in[oG], B = in[oB];
        const int32_t Y = (306 * R + 601 * G + 117 * B) >> 10;
        const int32_t Cb = (((512 * B - 339 * G - 173 * R) >> 10) + 128) & 0xFF;
        const int32_t Cr = (((512 * R - 429 * G - 83 * B) >> 10) + 128) & 0xFF;
        const int32_t r = walk.Radius();
        const int16_t* cache = lumaCache_.get() + static_cast<size_t>(r) * 256;
        const int32_t luma = lumaReady_[r] && cache[Y] >= 0 ? cache[Y] : Luma8(r, Y);
        const int32_t Y2 = (dither[x & 3] + luma) >> 4;
        const int32_t k = chroma_[r];
        const int32_t cb = Clamp((((Cb - 128) * k) >> 10) + 128, 0, 255);
        const int32_t cr = Clamp((((Cr - 128) * k) >> 10) + 128, 0, 255);
        const int32_t R2 = (1024 * Y2 + 1436 * (cr - 128)) >> 10;
        const int32_t G2 = (1024 * Y2 - 352 * (cb - 128) - 731 * (cr - 128)) >> 10;
        const int32_t B2 = (1024 * Y2 + 1815 * (cb - 128)) >> 10;
        out[oR] = static_cast<uint8_t>(Clamp(R2, 0, 255));
        out[oG] = static_cast<uint8_t>(Clamp(G2, 0, 255));
        out[oB] = static_cast<uint8_t>(Clamp(B2, 0, 255));
    }
}

void VignettingCorrection::Correct16(const uint16_t* in, uint16_t* out, int32_t y) {
    const int32_t oR = block_.offsetRed, oG = block_.offsetGreen, oB = block_.offsetBlue;
    const double* logs = LogTable16();
    RadiusWalker walk(x0_ - cx_, y - cy_);
    for (int32_t i = 0; i < block_.regionWidth; ++i, in += 3, out += 3, walk.Next()) {
        const int32_t R = in[oR], G = in[oG], B = in[oB];
        const int32_t Y = (306 * R + 601 * G + 117 * B) >> 10;
        const int32_t Cb = (((512 * B - 339 * G - 173 * R) >> 10) + 32768) & 0xFFFF;
        const int32_t Cr = (((512 * R - 429 * G - 83 * B) >> 10) + 32768) & 0xFFFF;
        const int32_t r = walk.Radius();
        const int64_t Y2 = Luma16(Y, gainSquared_[r], logs);
        const int64_t k = chroma_[r];
        const int64_t cb = std::clamp<int64_t>((((Cb - 32768) * k) >> 10) + 32768, 0, 65535);
        const int64_t cr = std::clamp<int64_t>((((Cr - 32768) * k) >> 10) + 32768, 0, 65535);
        const int64_t R2 = (1024 * Y2 + 1436 * (cr - 32768)) >> 10;
        const int64_t G2 = (1024 * Y2 - 352 * (cb - 32768) - 731 * (cr - 32768)) >> 10;
        const int64_t B2 = (1024 * Y2 + 1815 * (cb - 32768)) >> 10;
        out[oR] = static_cast<uint16_t>(std::clamp<int64_t>(R2, 0, 65535));
        out[oG] = static_cast<uint16_t>(std::clamp<int64_t>(G2, 0, 65535));
        out[oB] = static_cast<uint16_t>(std::clamp<int64_t>(B2, 0, 65535));
    }
}

}  // namespace lumidesk
