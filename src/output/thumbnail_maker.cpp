/*
 * Makes the thumbnail in two stages. PlanThumbnail fixes a whole reduction factor and the final
 * rectangle; addRow then averages factor x factor blocks into a small picture while rows arrive,
 * so the full image is never held here. finish fits that picture into the rectangle with the cubic
 * resizer and places it on a black canvas. The calls go create, addRow for each row, finish;
 * create also resets the object for another image.
 */
#include "output/thumbnail_maker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumidesk {

namespace {

// round(a / b) for positive numbers, halves up.
int64_t RoundDiv(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

// Cubic convolution kernel with a = -1. It is 1 at distance 0 and 0 at distances 1 and 2, so a
// target point that falls exactly on a source sample takes that sample alone.
double KernelA1(double d) {
    const double a = -1.0;
    d = std::fabs(d);
    if (d <= 1.0) return (a + 2) * d * d * d - (a + 3) * d * d + 1;
    if (d < 2.0) return a * d * d * d - 5 * a * d * d + 8 * a * d - 4 * a;
    return 0.0;
}

// Kernel weights in units of 1/1024 for 64 positions between two samples. Phase 0 gives 0, 1024,
// 0, 0; phase 32, halfway, gives -128, 640, 640, -128.
struct PhaseWeights {
    int32_t w[64][4];
    PhaseWeights() {
        for (int p = 0; p < 64; ++p) {
            const double t = p / 64.0;
            const double d[4] = {1 + t, t, 1 - t, 2 - t};
            for (int k = 0; k < 4; ++k) w[p][k] = int32_t(std::floor(1024.0 * KernelA1(d[k]) + 0.5));
        }
    }
};

const PhaseWeights& Weights() {
    static const PhaseWeights w;
    return w;
}

struct AxisTap {
    int32_t idx[4];
    int32_t phase;
};

// Maps target positions to source positions so that the first and last samples of both axes
// coincide. With sn 200 and dn 160, target 1 lies at 199/159, about 1.25: s is 1, the phase 16,
// and the taps are 0 to 3. A single target sample uses source 0, which also avoids dividing by
// zero.
std::vector<AxisTap> AxisTaps(int32_t sn, int32_t dn) {
    std::vector<AxisTap> taps(static_cast<size_t>(dn));
    for (int32_t j = 0; j < dn; ++j) {
        int64_t s = 0, phase = 0;
        if (dn > 1) {
            s = int64_t(j) * (sn - 1) / (dn - 1);
            phase = (int64_t(j) * (sn - 1) * 64 / (dn - 1)) % 64;
        }
        // Taps beyond the edge repeat the edge sample.
        for (int k = 0; k < 4; ++k) taps[j].idx[k] = int32_t(std::clamp<int64_t>(s - 1 + k, 0, sn - 1));
        taps[j].phase = int32_t(phase);
    }
    return taps;
}

}  // namespace

ThumbPlan PlanThumbnail(int32_t width, int32_t height) {
    ThumbPlan p;
    if (width <= 0 || height <= 0) return p;
    int32_t n = 1;
    if (width > kThumbWidth || height > kThumbHeight) {
        int32_t i = 2;
        // Looks for the first divisor that brings one side down to the canvas size and takes the
        // one before it, so the reduced picture still covers the canvas limits. 6000 x 4000 stops
        // at 34 (4000 / 34 = 117), so the factor is 33 and the reduced size 181 x 121. The factor
        // ends at 64, which keeps the 16-bit band sums in range.
        while (height / i > kThumbHeight && width / i > kThumbWidth) {
            if (i + 1 > 65) {
                i = 65;
                break;
            }
            ++i;
        }
        n = i - 1;
    }
    p.factor = n;
    p.reducedWidth = width / n;
    p.reducedHeight = height / n;
    int64_t tw = p.reducedWidth, th = p.reducedHeight;
    if (tw > 0 && th > 0 && (th > kThumbHeight || tw > kThumbWidth)) {
        // Fits the width first, and the height instead if that comes out too tall. 181 x 121 gives
        // round(121 x 160 / 181) = 107, so the picture is 160 x 107 at y = 6. A very flat image
        // can round to height 0, which makes the plan unusable.
        const int64_t q = RoundDiv(th * kThumbWidth, tw);
        if (q <= kThumbHeight) {
            tw = kThumbWidth;
            th = q;
        } else {
            tw = RoundDiv(int64_t(p.reducedWidth) * kThumbHeight, th);
            th = kThumbHeight;
        }
    }
    p.rect = ThumbRect{int32_t((kThumbWidth - tw) / 2), int32_t((kThumbHeight - th) / 2), int32_t(tw),
                       int32_t(th)};
    return p;
}

int ThumbnailMaker::create(int32_t width, int32_t height) {
    *this = ThumbnailMaker();
    width_ = width;
    height_ = height;
    plan_ = PlanThumbnail(width, height);
    if (!plan_.usable()) return kCannotMake;
    band_.assign(size_t(plan_.reducedWidth) * plan_.factor * 3, 0);
    reduced_.assign(size_t(plan_.reducedWidth) * plan_.reducedHeight * 3, 0);
    return 0;
}

// Rows past the height are ignored. A null row is counted but adds nothing to the band. Columns
// and rows left over after the last whole block are dropped: 6000 x 4000 at factor 33 loses 27
// columns and 7 rows.
int32_t ThumbnailMaker::addRow(const uint8_t* rgb) {
    if (received_ >= height_) return 0;
    ++received_;
    if (!plan_.usable() || !rgb) return height_ - received_;
    const int32_t n = plan_.factor;
    if (reducedRows_ < plan_.reducedHeight) {
        const int32_t rw = plan_.reducedWidth;
        // The band's rows are added sample by sample (a loop the vectoriser
        // takes); the columns of each block are added when the band is full.
        uint16_t* sums = band_.data();
        for (size_t i = 0; i < band_.size(); ++i) sums[i] = static_cast<uint16_t>(sums[i] + rgb[i]);
        if (++bandRows_ == n) {
            const uint32_t area = uint32_t(n) * uint32_t(n);
            uint8_t* out = &reduced_[size_t(reducedRows_) * rw * 3];
            for (int32_t c = 0; c < rw; ++c) {
                const uint16_t* p = sums + size_t(c) * n * 3;
                uint32_t s[3] = {0, 0, 0};
                for (int32_t k = 0; k < n; ++k, p += 3) {
                    s[0] += p[0];
                    s[1] += p[1];
                    s[2] += p[2];
                }
                for (int ch = 0; ch < 3; ++ch) out[size_t(c) * 3 + size_t(ch)] = uint8_t(s[ch] / area);
            }
            std::fill(band_.begin(), band_.end(), 0);
            bandRows_ = 0;
            ++reducedRows_;
        }
    }
    return height_ - received_;
}

bool ThumbnailMaker::finish(std::vector<uint8_t>* canvas, ThumbRect* rect) {
    if (!plan_.usable() || !canvas) return false;
    canvas->assign(kThumbCanvasBytes, 0);
    const ThumbRect& r = plan_.rect;
    std::vector<uint8_t> fitted(size_t(r.width) * r.height * 3);
    ResizeCubicA1(reduced_.data(), plan_.reducedWidth, plan_.reducedHeight, fitted.data(), r.width, r.height);
    for (int32_t y = 0; y < r.height; ++y)
        std::memcpy(&(*canvas)[(size_t(r.y + y) * kThumbWidth + r.x) * 3], &fitted[size_t(y) * r.width * 3],
                    size_t(r.width) * 3);
    if (rect) *rect = r;
    return true;
}

// Filters vertically into one row of sums, then horizontally across that row. The vertical sums
// stay unrounded, so the result carries a scale of 1024 x 1024 = 2^20, removed once with half
// added for rounding. The kernel's negative weights can push a result outside 0 to 255, hence the
// clamp. Equal source and target sizes give an exact copy.
void ResizeCubicA1(const uint8_t* src, int32_t sw, int32_t sh, uint8_t* dst, int32_t dw, int32_t dh) {
    const PhaseWeights& W = Weights();
    const std::vector<AxisTap> cols = AxisTaps(sw, dw), rows = AxisTaps(sh, dh);
    std::vector<int64_t> vert(size_t(sw) * 3);
    for (int32_t i = 0; i < dh; ++i) {
        const AxisTap& rt = rows[i];
        const int32_t* wv = W.w[rt.phase];
        for (int32_t x = 0; x < sw * 3; ++x) {
            int64_t acc = 0;
            for (int k = 0; k < 4; ++k) acc += int64_t(wv[k]) * src[size_t(rt.idx[k]) * sw * 3 + x];
            vert[x] = acc;
        }
        uint8_t* out = dst + size_t(i) * dw * 3;
        for (int32_t j = 0; j < dw; ++j) {
            const AxisTap& ct = cols[j];
            const int32_t* wh = W.w[ct.phase];
            for (int c = 0; c < 3; ++c) {
                int64_t acc = 0;
                for (int k = 0; k < 4; ++k) acc += int64_t(wh[k]) * vert[size_t(ct.idx[k]) * 3 + c];
                out[size_t(j) * 3 + c] = uint8_t(std::clamp<int64_t>((acc + (1 << 19)) >> 20, 0, 255));
            }
        }
    }
}

}  // namespace lumidesk
