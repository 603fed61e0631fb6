// Vivid automatic correction: analysis, summary, corrections, gamma table.
//
// All statistics are integer counts over sampled 8-bit pixels; the summary
// and the corrections use integer arithmetic with divisions truncating toward
// zero.  Floating point appears only in the skin-tone weight, the backlight
// correlation and the gamma table's logarithms.

#include "pipeline/vivid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumidesk {
namespace {

// Overall Vivid strength s on a scale of 5.
constexpr int32_t kStrength = 1;

// ---- Backlight detection --------------------------------------------------
//
// Luminance bands (fractions of N): 0..50, 51..101, 102..152, 153..203 plus
// the pixels whose max - min exceeds 128, and 204..255.  The band vector is
// compared (normalised dot product, scale 32768) with two reference shapes of
// a backlit picture: mostly dark with a bright tenth, or dark and lower
// mid-tones with a bright tenth.  Above kCorrelationMin the zone tests
// decide:
//  - the nine inner cells of a 5 x 5 grid (the subject) hold at least
//    kCentreDarkPercent % dark pixels (L <= 50);
//  - at least kBrightQuadrantsMin of the four quadrants of the outer ring
//    (the surround) hold at least kBrightPercent % bright pixels (L >= 204);
//  - the surround's mean luminance exceeds the subject's by at least
//    kContrastMin;
//  - if the subject holds skin-like pixels (skin hue, any brightness) for at
//    least kSkinPercent % of its pixels, their mean luminance is below
//    kSkinDarkL (a face in shadow; a well-lit face is not backlit).
// The value is then -(correlation - 16384) / 164, at least 1 and at most 100
// in magnitude.
constexpr double kShape1[5] = {0.8, 0.1, 0.0, 0.0, 0.1};
constexpr double kShape2[5] = {0.3, 0.6, 0.0, 0.0, 0.1};
constexpr int32_t kCorrelationMin = 16384;
constexpr int32_t kDarkMaxL = 50;
constexpr int32_t kBrightMinL = 204;
constexpr uint32_t kCentreDarkPercent = 50;
constexpr uint32_t kBrightPercent = 20;
constexpr int kBrightQuadrantsMin = 2;
constexpr int64_t kContrastMin = 48;
constexpr uint32_t kSkinPercent = 5;
constexpr int64_t kSkinDarkL = 100;

int32_t Correlation(const uint32_t band[5], const double shape[5]) {
    double dot = 0, aa = 0, rr = 0;
    for (int i = 0; i < 5; ++i) {
        dot += band[i] * shape[i];
        aa += static_cast<double>(band[i]) * band[i];
        rr += shape[i] * shape[i];
    }
    if (aa <= 0) return 0;
    return static_cast<int32_t>(32768.0 * dot / (std::sqrt(aa) * std::sqrt(rr)));
}

// Hue (degrees 0..359, -1 for gray) and saturation (x 256) of a pixel.
inline void HueSat(int32_t r, int32_t g, int32_t b, int32_t mx, int32_t mn, int32_t& hue,
                   int32_t& sat) {
    if (mx == mn) {
        hue = -1;
        sat = 0;
        return;
    }
    const int32_t d = mx - mn;
    sat = mx + mn > 255 ? (d << 8) / (510 - mx - mn) : (d << 8) / (mx + mn);
    int32_t n;
    if (r == mx)
        n = ((g - b) * 256) / d;
    else if (g == mx)
        n = ((b - r) * 256) / d + 512;
    else
        n = ((r - g) * 256) / d + 1024;
    if (n < 0) n += 1536;
    if (n > 1536) n -= 1536;
    hue = (60 * n) >> 8;
    if (hue == 360) hue = 0;
}

int32_t HistMean(const uint32_t* h, uint32_t count) {
    if (count == 0) return 0;
    uint64_t s = 0;
    for (int i = 0; i < 256; ++i) s += static_cast<uint64_t>(i) * h[i];
    return static_cast<int32_t>(s / count);
}

}  // namespace

uint32_t VividIsqrt(uint64_t v) {
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return static_cast<uint32_t>(r);
}

VIVID_HLS VividRgbToHls(int32_t r, int32_t g, int32_t b) {
    VIVID_HLS o;
    const int32_t mx = std::max(r, std::max(g, b));
    const int32_t mn = std::min(r, std::min(g, b));
    o.l = (mx + mn) >> 1;
    if (mx == mn) {
        o.s = 0;
        o.h = -1;
        return o;
    }
    const int32_t d = mx - mn;
    o.s = o.l > 128 ? d * 255 / (510 - mx - mn) : d * 255 / (mx + mn);
    int32_t h = 0;
    if (r == mx) h = (g - b) * 60 / d;
    if (g == mx) h = (b - r) * 60 / d + 120;  // later rules win
    if (b == mx) h = (r - g) * 60 / d + 240;
    if (h < 0) h += 360;
    o.h = h;
    return o;
}

void VividHlsToRgb(int32_t h, int32_t l, int32_t s, int32_t rgb[3]) {
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = std::clamp(l, 0, 255);
        return;
    }
    const int32_t m2 = l > 128 ? l + s - l * s / 255 : l * (s + 255) / 255;
    const int32_t m1 = 2 * l - m2;
    auto value = [&](int32_t x) {
        if (x > 360) x -= 360;
        if (x < 0) x += 360;
        int32_t v;
        if (x < 60)
            v = m1 + (m2 - m1) * x / 60;
        else if (x < 180)
            v = m2;
        else if (x < 240)
            v = m1 + (m2 - m1) * (240 - x) / 60;
        else
            v = m1;
        return std::clamp(v, 0, 255);
    };
    rgb[0] = value(h + 120);
    rgb[1] = value(h);
    rgb[2] = value(h - 120);
}

int32_t VividBacklight(const VIVID_STATS& st) {
    if (st.n == 0) return 0;
    const int32_t corr = std::max(Correlation(st.band, kShape1), Correlation(st.band, kShape2));
    if (corr <= kCorrelationMin) return 0;

    const VIVID_STATS::Zone& centre = st.zone[0];
    if (centre.count == 0 || centre.dark * 100u < kCentreDarkPercent * centre.count) return 0;
    int brightQuadrants = 0;
    uint64_t borderCount = 0, borderSum = 0;
    for (int q = 1; q <= 4; ++q) {
        const VIVID_STATS::Zone& z = st.zone[q];
        borderCount += z.count;
        borderSum += z.sumL;
        if (z.count > 0 && z.bright * 100u >= kBrightPercent * z.count) ++brightQuadrants;
    }
    if (brightQuadrants < kBrightQuadrantsMin || borderCount == 0) return 0;
    const int64_t centreMean = static_cast<int64_t>(centre.sumL / centre.count);
    const int64_t borderMean = static_cast<int64_t>(borderSum / borderCount);
    if (borderMean - centreMean < kContrastMin) return 0;
    if (centre.skinLike * 100u >= kSkinPercent * centre.count &&
        static_cast<int64_t>(centre.skinLikeL / centre.skinLike) >= kSkinDarkL)
        return 0;
    return -std::clamp((corr - kCorrelationMin) / 164, 1, 100);
}

VIVID_SUMMARY VividSummarize(const VIVID_STATS& st) {
    VIVID_SUMMARY s;
    s.n = static_cast<int32_t>(st.n);
    if (st.n == 0) return s;
    const uint32_t n = st.n;

    // Levels: 1/500 tail from the bottom, 1/200 tail from the top.
    const uint32_t* hists[4] = {st.histL, st.histR, st.histG, st.histB};
    int32_t low = 12, high = 236;
    for (const uint32_t* h : hists) {
        int32_t lo = 0;
        uint64_t sum = 0;
        for (int i = 0; i < 256; ++i) {
            sum += h[i];
            if (sum > n / 500) {
                lo = i - 1;
                break;
            }
        }
        int32_t hi = 255;
        sum = 0;
        for (int i = 255; i >= 0; --i) {
            sum += h[i];
            if (sum > n / 200) {
                hi = i + 1;
                break;
            }
        }
        low = std::min(low, lo);
        high = std::max(high, hi);
    }
    s.low = low;
    s.high = high;

    // Mean and spread of the luminance.
    s.mean = HistMean(st.histL, n);
    uint64_t var = 0;
    for (int i = 0; i < 256; ++i) {
        const int64_t d = i - s.mean;
        var += static_cast<uint64_t>(d * d / 10) * st.histL[i];
    }
    s.sigma = static_cast<int32_t>(VividIsqrt(10 * (var / n)));

    // Fine detail: share of luminance steps and their mean size.
    s.stepPercent = static_cast<int32_t>(static_cast<uint64_t>(st.stepCount) * 100 / n);
    s.stepMean = HistMean(st.stepHist, st.stepCount);

    s.nL = HistMean(st.neutralL, st.neutralCount);
    s.nR = HistMean(st.neutralR, st.neutralCount);
    s.nG = HistMean(st.neutralG, st.neutralCount);
    s.nB = HistMean(st.neutralB, st.neutralCount);

    s.skinPercent = static_cast<int32_t>(static_cast<uint64_t>(st.skinCount) * 100 / n);
    s.kR = HistMean(st.skinR, st.skinCount);
    s.kG = HistMean(st.skinG, st.skinCount);
    s.kB = HistMean(st.skinB, st.skinCount);

    s.backlight = VividBacklight(st);
    return s;
}

VIVID_CORRECTION VividCorrect(const VIVID_SUMMARY& sm, int32_t ws, int32_t hs) {
    VIVID_CORRECTION c;
    if (sm.n == 0 || sm.sigma == 0) return c;  // no correction at all
    c.valid = true;
    const int32_t s = kStrength;

    const int32_t gn = (255 * 255) / (255 - ((255 - sm.high) * s) / 5 - (sm.low * s) / 5);
    c.levelsGain = gn;
    c.blackPoint = (sm.low * s) / 5 - (sm.backlight < 0 ? 1 : 0);
    c.whiteReduction = ((255 - sm.high) * s) / 5;

    const int32_t f = (sm.sigma * gn) / 255;
    c.contrast = f < 64 ? (static_cast<int32_t>(VividIsqrt(static_cast<uint64_t>(64 - f))) * s) / 5
                        : 0;

    if (!(sm.nR == sm.nG && sm.nG == sm.nB)) {
        const VIVID_HLS ref = VividRgbToHls(230, 191, 184);
        const VIVID_HLS skin = VividRgbToHls(sm.kR, sm.kG, sm.kB);
        const VIVID_HLS neutral = VividRgbToHls(sm.nR, sm.nG, sm.nB);
        int32_t t[3];
        VividHlsToRgb(ref.h, skin.l, skin.s, t);
        const int32_t k[3] = {sm.kR, sm.kG, sm.kB};
        const int32_t nc[3] = {sm.nR, sm.nG, sm.nB};
        const bool skinPull = neutral.h > 250 || neutral.h < 20;
        const double w = std::sqrt(0.02 * sm.skinPercent);
        for (int i = 0; i < 3; ++i) {
            int32_t fc;
            if (skinPull)
                fc = static_cast<int32_t>(((w * (t[i] - k[i]) + sm.nL - nc[i]) * gn) / 510.0);
            else
                fc = ((sm.nL - nc[i]) * gn) / 510;
            c.balance[i] = ((fc * 4 / 5) * s) / 5;
        }
    }

    const int64_t detail = static_cast<int64_t>(gn) * sm.stepMean;
    const int64_t e = detail >= 256 ? 200 / (detail >> 8) : 0;
    const int64_t side = std::min(ws, hs);
    c.sharpAmount = static_cast<int32_t>((std::clamp<int64_t>((e * side) / 2500, 0, 50) * s) / 5);
    const int64_t busy = static_cast<int64_t>(gn) * sm.stepPercent;
    c.sharpThreshold = busy >= 256 ? static_cast<int32_t>(std::clamp<int64_t>(100 / (busy >> 8), 2, 30))
                                   : 2;
    c.gamma = 12;
    return c;
}

void VividGammaTable(int32_t gamma, uint8_t table[256]) {
    // lambda(n): sum over the prime factors p of n (with multiplicity) of
    // round(5000 ln p), about 5000 ln n, exact in integers once tabulated.
    int32_t lambda[512];
    lambda[0] = 0;
    lambda[1] = 0;
    for (int n = 2; n < 512; ++n) {
        int m = n, sum = 0;
        for (int p = 2; p * p <= m; ++p)
            while (m % p == 0) {
                sum += static_cast<int32_t>(std::lround(5000.0 * std::log(static_cast<double>(p))));
                m /= p;
            }
        if (m > 1) sum += static_cast<int32_t>(std::lround(5000.0 * std::log(static_cast<double>(m))));
        lambda[n] = sum;
    }
    const int64_t a = ((100 + static_cast<int64_t>(gamma)) * 2048) / 100;
    const int64_t b = 27706 * a - 63855256;
    table[0] = 0;
    table[255] = 255;
    int d = 1;
    for (int i = 1; i <= 254; ++i) {
        while (d < 511 && 2048 * static_cast<int64_t>(lambda[d]) + b <= a * lambda[i]) d += 2;
        table[i] = static_cast<uint8_t>(std::min(d / 2, 255));
    }
}

bool VividAnalysis::Start(int32_t width, int32_t height) {
    stats_ = VIVID_STATS{};
    summary_ = VIVID_SUMMARY{};
    correction_ = VIVID_CORRECTION{};
    if (width < 1 || height < 1) {
        width_ = height_ = cols_ = rows_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    step_ = std::min(width, height) / 1000 + 1;
    cols_ = width / step_;
    rows_ = (height + step_ - 1) / step_;  // row indices 0, k, 2k, ... below height
    return true;
}

void VividAnalysis::AddPixel(int32_t r, int32_t g, int32_t b, int32_t sx, int32_t sy,
                             int32_t& prevL, bool first) {
    const int32_t lum = (38 * r + 76 * g + 14 * b) >> 7;
    const int32_t d = first ? 15 : std::abs(lum - prevL);
    prevL = lum;
    if (lum == 0 || lum == 255) return;

    const int32_t mx = std::max(r, std::max(g, b));
    const int32_t mn = std::min(r, std::min(g, b));
    int32_t hue, sat;
    HueSat(r, g, b, mx, mn, hue, sat);

    VIVID_STATS& st = stats_;
    ++st.n;
    ++st.histL[lum];
    ++st.histR[r];
    ++st.histG[g];
    ++st.histB[b];

    const bool skinHue = hue >= 345 || hue <= 46;  // gray (-1) included
    if (sat < 135 && r > 145 && skinHue) {
        ++st.skinCount;
        ++st.skinR[r];
        ++st.skinG[g];
        ++st.skinB[b];
    } else {
        if (hue > 46 && hue < 307 && sat < 56 && lum > 82) {
            ++st.neutralCount;
            ++st.neutralL[(r + g + b) / 3];
            ++st.neutralR[r];
            ++st.neutralG[g];
            ++st.neutralB[b];
        }
        if (d > 4) {
            ++st.stepCount;
            ++st.stepHist[d];
        }
    }

    // Backlight bands and zones.
    if (lum <= 50)
        ++st.band[0];
    else if (lum <= 101)
        ++st.band[1];
    else if (lum <= 152)
        ++st.band[2];
    else if (lum <= 203)
        ++st.band[3];
    else
        ++st.band[4];
    if (mx - mn > 128) ++st.band[3];

    const int32_t gx = cols_ > 0 ? sx * 5 / cols_ : 0;
    const int32_t gy = rows_ > 0 ? sy * 5 / rows_ : 0;
    int zi;
    if (gx >= 1 && gx <= 3 && gy >= 1 && gy <= 3)
        zi = 0;
    else
        zi = 1 + (2 * sx >= cols_ ? 1 : 0) + (2 * sy >= rows_ ? 2 : 0);
    VIVID_STATS::Zone& z = st.zone[zi];
    ++z.count;
    z.sumL += static_cast<uint64_t>(lum);
    if (lum <= kDarkMaxL) ++z.dark;
    if (lum >= kBrightMinL) ++z.bright;
    if (hue >= 0 && skinHue && sat < 135) {
        ++z.skinLike;
        z.skinLikeL += static_cast<uint64_t>(lum);
    }
}

template <typename T, int Shift>
void VividAnalysis::PushRow(const T* row, int32_t rowIndex) {
    if (!row || cols_ == 0 || rowIndex < 0 || rowIndex >= height_ || rowIndex % step_ != 0) return;
    const int32_t sy = rowIndex / step_;
    int32_t prevL = 0;
    for (int32_t sx = 0; sx < cols_; ++sx) {
        const T* p = row + 3 * static_cast<size_t>(sx) * static_cast<size_t>(step_);
        AddPixel(p[0] >> Shift, p[1] >> Shift, p[2] >> Shift, sx, sy, prevL, sx == 0);
    }
}

void VividAnalysis::PushRow8(const uint8_t* row, int32_t rowIndex) {
    PushRow<uint8_t, 0>(row, rowIndex);
}

void VividAnalysis::PushRow16(const uint16_t* row, int32_t rowIndex) {
    PushRow<uint16_t, 8>(row, rowIndex);
}

void VividAnalysis::End() {
    summary_ = VividSummarize(stats_);
    correction_ = VividCorrect(summary_, width_, height_);
}

}  // namespace lumidesk
