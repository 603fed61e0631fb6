#include "pipeline/raw_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pipeline/demosaic.h"
#include "pipeline/row_pass_target.h"

namespace lumidesk {

namespace {

// Ring rows are rounded up to a multiple of 64 bytes so each starts aligned.
constexpr size_t kRowStride = 5024;   // int16 entries per ring row (>= kRawMaxWidth)
constexpr size_t kRawRingBytes = kRawRingRows * kRowStride * sizeof(int16_t);
constexpr size_t kColourRingBytes = kRawRingRows * 3 * kRowStride * sizeof(int16_t);
constexpr size_t kLowPassBytes = 3 * kRowStride * sizeof(int16_t);
constexpr size_t kClassBytes = 3 * kRowStride;   // two class rows, one candidate row
constexpr size_t kStorageBytes = kRawRingBytes + kColourRingBytes + kLowPassBytes + kClassBytes;

// Channel on the even and odd columns of each row phase.
constexpr int kEvenChannel[4] = {0, 2, 1, 3};
constexpr int kOddChannel[4] = {1, 3, 0, 2};

// Integer part of a long double, stored as 16 bits. A value beyond the
// 32-bit range (only an impossible black level such as black >= white gives
// one: an infinite scale) saturates to the 16-bit range instead of being
// undefined; not a number (0 x infinity) gives 0.
int16_t StoreCurveEntry(long double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0L) return INT16_MAX;
    if (v <= -2147483648.0L) return INT16_MIN;
    return static_cast<int16_t>(static_cast<int32_t>(v));
}

// round(): integer part of value + 0.5.
inline int32_t RoundHalfUp(double v) { return static_cast<int32_t>(v + 0.5); }

}  // namespace

void RawEngineLoadRow(const RAW_ENGINE* e, const int16_t black[4], const uint16_t* src,
                      uint32_t width, int phase, int16_t* dst) {
    const int ce = kEvenChannel[phase];
    const int co = kOddChannel[phase];
    const int16_t* te = e->prepared[ce];
    const int16_t* to = e->prepared[co];
    const int be = black[ce];
    const int bo = black[co];
    auto index = [](int v, int b) {
        int i = v - b;
        i = i < 0 ? 0 : i;   // at or below black: entry 0
        return i > 4095 ? 4095 : i;
    };
    uint32_t x = 0;
    for (; x + 1 < width; x += 2) {
        dst[x] = te[index(src[x], be)];
        dst[x + 1] = to[index(src[x + 1], bo)];
    }
    // An odd last column takes the even-column channel.
    if (x < width) dst[x] = te[index(src[x], be)];
}

void RawEngineDemosaicRow(const RAW_ENGINE* e, const int16_t* const raw[7], int width, int phase,
                          PlanarRow out, uint8_t* classes) {
    DemosaicRow(raw, width, phase, out, classes);
    const int begin = 3, end = width - 3;
    if (end <= begin) return;
    RawHighlightApply(e->highlight, out, begin, end);
    ConvertToColourDifference(out, begin, end);
    CompressHighlights(out, begin, end);
}

namespace {

template <typename T>
void RotateRing(T* ring, int n) {
    T oldest = ring[0];
    for (int i = 0; i + 1 < n; ++i) ring[i] = ring[i + 1];
    ring[n - 1] = oldest;
}

// Demosaic of the raw ring's centre row into the newest colour ring row,
// then highlight treatment, conversion to Cr/Y/Cb and highlight compression.
void DemosaicIntoRing(RAW_ENGINE* e, int width, int centrePhase) {
    RotateRing(e->colourRing, kRawRingRows);
    std::swap(e->classRing[0], e->classRing[1]);
    const int16_t* rows[7];
    for (int k = 0; k < 7; ++k) rows[k] = e->rawRing[k];
    RawEngineDemosaicRow(e, rows, width, centrePhase, e->colourRing[kRawRingRows - 1],
                         e->classRing[1]);
}

// Chroma median and luminance smoothing of colour ring row 5 with rows 4 and
// 6, using the classes the demosaic found for row 5.
void FilterMiddleRow(RAW_ENGINE* e, int width, bool smoothing) {
    PlanarRow* r = e->colourRing;
    ChromaMedianRow(r[4], r[5], r[6], width, e->classRing[0]);
    if (smoothing) LuminanceSmoothingRow(r[4], r[5], r[6], width, e->classRing[0]);
}

}  // namespace

namespace {

// The RGB row into its output samples, and the sums of the gray candidates'
// RGB >> 4 by class (0, then 1: red, green, blue, count); plain loops for the
// vectoriser. Per-row sums fit 32 bits (5000 x 2047); masks instead of
// branches.
LUMIDESK_ROW_PASS
void FinishRowPasses(const int16_t* __restrict r, const int16_t* __restrict g, const int16_t* __restrict b,
                     const int8_t* __restrict cls, int n, uint16_t* __restrict out, uint32_t sums[8]) {
    for (int x = 0; x < n; ++x) {
        out[3 * x] = static_cast<uint16_t>(r[x]);
        out[3 * x + 1] = static_cast<uint16_t>(g[x]);
        out[3 * x + 2] = static_cast<uint16_t>(b[x]);
    }
    uint32_t sr0 = 0, sg0 = 0, sb0 = 0, n0 = 0, sr1 = 0, sg1 = 0, sb1 = 0, n1 = 0;
    for (int x = 0; x < n; ++x) {
        const uint32_t m0 = cls[x] == 0 ? ~0u : 0u;
        const uint32_t m1 = cls[x] == 1 ? ~0u : 0u;
        const uint32_t rr = uint32_t(r[x] >> 4), gg = uint32_t(g[x] >> 4), bb = uint32_t(b[x] >> 4);
        sr0 += rr & m0;
        sg0 += gg & m0;
        sb0 += bb & m0;
        n0 += m0 & 1u;
        sr1 += rr & m1;
        sg1 += gg & m1;
        sb1 += bb & m1;
        n1 += m1 & 1u;
    }
    const uint32_t all[8] = {sr0, sg0, sb0, n0, sr1, sg1, sb1, n1};
    for (int k = 0; k < 8; ++k) sums[k] = all[k];
}

}  // namespace

void RawEngineFinishRow(const RAW_ENGINE* engine, PlanarRow lp, int8_t* cls, int width,
                        uint16_t* out, GRAY_STATS* stats) {
    if (width < 5) return;
    const double lower = engine->lowerLimitFlag ? engine->lowerLimit : -0.4;
    const double band = engine->bandWidthFlag ? engine->bandWidth : 0.05;
    // Gray candidates on the (Cr, Y, Cb) row, then the row back to RGB.
    const int16_t* cr = lp.c[0];
    const int16_t* yy = lp.c[1];
    const int16_t* cb = lp.c[2];
    GrayCandidateRow(cr, yy, cb, 2, width - 2, lower, band, cls);
    ConvertToRgb(lp, 2, width - 2);
    uint32_t sums[8];
    FinishRowPasses(lp.c[0] + 2, lp.c[1] + 2, lp.c[2] + 2, cls + 2, width - 4, out + 6, sums);
    const uint32_t sr0 = sums[0], sg0 = sums[1], sb0 = sums[2], n0 = sums[3];
    const uint32_t sr1 = sums[4], sg1 = sums[5], sb1 = sums[6], n1 = sums[7];
    stats->sumRed[0] += sr0;
    stats->sumGreen[0] += sg0;
    stats->sumBlue[0] += sb0;
    stats->count[0] += n0;
    stats->sumRed[1] += sr1;
    stats->sumGreen[1] += sg1;
    stats->sumBlue[1] += sb1;
    stats->count[1] += n1;
}

RAW_ENGINE* RawEngineCreate() {
    RAW_ENGINE* e = new (std::nothrow) RAW_ENGINE{};
    if (!e) return nullptr;
    e->storage = std::calloc(1, kStorageBytes + 64);
    if (!e->storage) {
        delete e;
        return nullptr;
    }
    auto base = reinterpret_cast<uintptr_t>(e->storage);
    auto* p = reinterpret_cast<uint8_t*>((base + 63) & ~uintptr_t(63));
    for (int k = 0; k < kRawRingRows; ++k) {
        e->rawRing[k] = reinterpret_cast<int16_t*>(p);
        p += kRowStride * sizeof(int16_t);
    }
    for (int k = 0; k < kRawRingRows; ++k) {
        for (int c = 0; c < 3; ++c) {
            e->colourRing[k].c[c] = reinterpret_cast<int16_t*>(p);
            p += kRowStride * sizeof(int16_t);
        }
    }
    for (int c = 0; c < 3; ++c) {
        e->lowPassRow.c[c] = reinterpret_cast<int16_t*>(p);
        p += kRowStride * sizeof(int16_t);
    }
    e->classRing[0] = p;
    e->classRing[1] = p + kRowStride;
    e->candidates = reinterpret_cast<int8_t*>(p + 2 * kRowStride);
    for (int i = 0; i < kRawCurveSize; ++i) e->identity[i] = static_cast<int16_t>(i);
    for (int c = 0; c < 4; ++c) e->gain[c] = 1.0;
    return e;
}

void RawEngineDestroy(RAW_ENGINE* engine) {
    if (!engine) return;
    std::free(engine->storage);
    delete engine;
}

int RawEngineSetDefaults(RAW_ENGINE* engine, RAW_STAGE_PARAMS* params) {
    if (params) {
        *params = RAW_STAGE_PARAMS{};
        for (int c = 0; c < 4; ++c) params->curve[c] = engine ? engine->identity : nullptr;
    }
    if (engine) {
        engine->gray.reset();
        engine->highlight.mode = 0;
        engine->started = 0;
        engine->nextRow = 0;
        engine->lowerLimitFlag = 0;
    }
    return kRawWindowRows;
}

void RawStageParamsSetCamera(RAW_STAGE_PARAMS* params, const CAMERA_DATA* camera) {
    if (!params || !camera) return;
    for (int c = 0; c < 4; ++c) {
        params->gain[c] = camera->gains[c];
        // The block keeps the curves as 16-bit words; the engine reads them as
        // signed entries.
        params->curve[c] = reinterpret_cast<const int16_t*>(camera->curves[c]);
    }
}

namespace {

// Blue line e(R) of the highlight treatment. (A line steep enough to leave
// the 32-bit range is held at its ends.)
inline int64_t HighlightLine(const RAW_HIGHLIGHT& h, int R) {
    const double ed = h.lineS * R + h.lineT;
    return ed >= 2147483647.0 ? INT32_MAX
           : ed <= -2147483648.0 ? INT32_MIN
                                 : int64_t(static_cast<int32_t>(ed));
}

// Green plane h(R, B). Values far outside the 16-bit range (only from
// extreme gains) are held so that the 64-bit products cannot overflow.
inline int64_t HighlightPlane(const RAW_HIGHLIGHT& h, int R, int64_t B) {
    const int64_t Bp = std::clamp<int64_t>(B, -(int64_t(1) << 24), int64_t(1) << 24);
    const int64_t plane = ((int64_t(h.c0) - h.c3 * Bp - int64_t(h.c1) * R) * h.c2) >> 16;
    return std::clamp<int64_t>(plane, INT32_MIN, INT32_MAX);
}

// One pixel, already clamped to the clip levels.
inline void HighlightPixel(const RAW_HIGHLIGHT& h, int R, int G, int B, int16_t& r, int16_t& g,
                           int16_t& b) {
    int64_t Bo = B;
    // Blue is stretched above the line e(R) as red nears its clip level.
    const int64_t e = HighlightLine(h, R);
    if (e < Bo) Bo = e + (((Bo - e) * h.kB) >> 8);
    // Green is stretched above the plane h(R, B).
    const int64_t plane = HighlightPlane(h, R, Bo);
    int Gout = G;
    if (G > plane) Gout = static_cast<int>(plane + (((G - plane) * h.kG) >> 8));
    r = static_cast<int16_t>(R);
    g = static_cast<int16_t>(Gout);
    b = static_cast<int16_t>(Bo);
}

// The largest red level up to which no pixel is stretched: for every clamped
// blue 0 .. clip B the line stays at or above it, and for every such blue the
// plane stays at or above the green clip level. (The plane before its shift
// is a straight line in B, so its least value over 0 .. clip B is at one of
// the ends.) Red beyond 32767 never occurs in a 16-bit row.
int32_t QuietRedLevel(const RAW_HIGHLIGHT& h) {
    const int top = std::min(h.clip[0], 32767);
    int32_t quiet = -1;
    for (int R = 0; R <= top; ++R) {
        if (HighlightLine(h, R) < h.clip[2]) break;
        if (HighlightPlane(h, R, 0) < h.clip[1] || HighlightPlane(h, R, h.clip[2]) < h.clip[1]) break;
        quiet = R;
    }
    return quiet;
}

// The clamp to the clip levels, over the whole row (a plain loop for the
// vectoriser); the clip levels are at least 0 and held at 32767.
LUMIDESK_ROW_PASS
void ClampRow(int16_t* rr, int16_t* gg, int16_t* bb, int n, int16_t cr, int16_t cg, int16_t cb) {
    for (int x = 0; x < n; ++x) {
        rr[x] = std::clamp<int16_t>(rr[x], 0, cr);
        gg[x] = std::clamp<int16_t>(gg[x], 0, cg);
        bb[x] = std::clamp<int16_t>(bb[x], 0, cb);
    }
}

// Largest of n red values (n > 0), for the vectoriser.
LUMIDESK_ROW_PASS
int16_t MaxOf(const int16_t* v, int n) {
    int16_t m = v[0];
    for (int x = 1; x < n; ++x) m = std::max(m, v[x]);
    return m;
}

inline int16_t ClipLevel(int32_t c) { return static_cast<int16_t>(std::clamp(c, 0, 32767)); }

}  // namespace

int RawHighlightMode(double r, double g, double b) {
    if (r >= g && g >= b) return 1;
    if (r > b && b > g) return 2;
    if (g > r && r > b) return 3;
    if (g > b && b > r) return 4;
    if (b > r && r > g) return 5;
    if (b > g && g > r) return 6;
    if (r == b && b > g) return 7;
    if (g > r && r == b) return 8;
    if (b > r && r == g) return 9;
    if (g == b && b > r) return 10;
    return 0;   // unordered (not a number)
}

int RawHighlightPrepare(const double gain[4], RAW_HIGHLIGHT* out) {
    *out = RAW_HIGHLIGHT{};
    const double r = gain[0] / gain[2];
    const double g = std::min(gain[1] / gain[2], 1.0);
    const double b = gain[3] / gain[2];
    out->mode = static_cast<int16_t>(RawHighlightMode(r, g, b));
    if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || r == 0 || g == 0 ||
        b == 0)
        return kRawResultHighlight;
    if (out->mode != 2) return kRawResultOk;

    // Scaled levels, X > Y > Z: red clips highest, then blue, then green.
    const double X = 4095 * r, Y = 4095 * b, Z = 4095 * g;
    // Gains so far apart (a broken camera parameter file) that a constant
    // would leave the range the per-pixel arithmetic is sized for cannot be
    // treated: 512 X below 2^31, the stretch factors and c2 below 2^24.
    const double limit = 16777216.0;
    if (512 * X >= 2147483648.0 || 256 * r / g >= limit) return kRawResultHighlight;
    out->clip[0] = RoundHalfUp(4095 * r);
    out->clip[1] = RoundHalfUp(4095 * g);
    out->clip[2] = RoundHalfUp(4095 * b);
    out->kB = RoundHalfUp(256 * r / b);
    out->kG = RoundHalfUp(256 * r / g);
    // Blue line through (X, 0) with slope -Y / (X - Y).
    out->lineS = -Y / (X - Y);
    out->lineT = -out->lineS * X;
    // Green plane.
    const int m = static_cast<int16_t>(static_cast<int32_t>(2 * Z - X));
    const double dx = m - X;
    if (dx == 0 || std::fabs(256 * Z / dx) >= limit) return kRawResultHighlight;
    const double D = Z * dx;
    out->c1 = RoundHalfUp((256 / D) * D);
    out->c3 = RoundHalfUp((256 / D) * D);
    out->c0 = RoundHalfUp(512 * X);
    out->c2 = RoundHalfUp(-256 * Z / dx);
    out->quietRed = QuietRedLevel(*out);
    return kRawResultOk;
}

void RawHighlightApply(const RAW_HIGHLIGHT& h, PlanarRow row, int begin, int end) {
    if (h.mode != 2 || end <= begin) return;
    int16_t* rr = row.c[0] + begin;
    int16_t* gg = row.c[1] + begin;
    int16_t* bb = row.c[2] + begin;
    const int n = end - begin;
    ClampRow(rr, gg, bb, n, ClipLevel(h.clip[0]), ClipLevel(h.clip[1]), ClipLevel(h.clip[2]));
    // Only pixels with red above the quiet level can change further; they
    // are few (highlights), so blocks without one are passed over.
    constexpr int kBlock = 64;
    for (int x0 = 0; x0 < n; x0 += kBlock) {
        const int m = std::min(kBlock, n - x0);
        if (MaxOf(rr + x0, m) <= h.quietRed) continue;
        for (int x = x0; x < x0 + m; ++x)
            if (rr[x] > h.quietRed) HighlightPixel(h, rr[x], gg[x], bb[x], rr[x], gg[x], bb[x]);
    }
}

void RawHighlightApplyReference(const RAW_HIGHLIGHT& h, PlanarRow row, int begin, int end) {
    if (h.mode != 2) return;
    int16_t* rr = row.c[0];
    int16_t* gg = row.c[1];
    int16_t* bb = row.c[2];
    for (int x = begin; x < end; ++x) {
        const int R = std::clamp<int>(rr[x], 0, h.clip[0]);
        const int G = std::clamp<int>(gg[x], 0, h.clip[1]);
        const int B = std::clamp<int>(bb[x], 0, h.clip[2]);
        HighlightPixel(h, R, G, B, rr[x], gg[x], bb[x]);
    }
}

int RawRowPhase(int cfaArrangement, uint32_t row) {
    if (cfaArrangement != 0 && cfaArrangement != 1) return -1;
    return cfaArrangement * 2 + static_cast<int>(row & 1);
}

int RawEnginePrepare(RAW_ENGINE* engine, const RAW_STAGE_PARAMS* params) {
    if (!engine || !params) return kRawResultRing;
    const long double white = params->white;
    for (int c = 0; c < 4; ++c) {
        const int16_t* curve = params->curve[c] ? params->curve[c] : engine->identity;
        engine->gain[c] = params->gain[c];
        // gain x 4095 / (white - black) x curve[i] + 0.5, left to right, in
        // extended precision, then the integer part.
        const long double scale =
            static_cast<long double>(params->gain[c]) * 4095 / (white - params->black[c]);
        for (int i = 0; i < kRawCurveSize; ++i)
            engine->prepared[c][i] = StoreCurveEntry(scale * curve[i] + 0.5L);
    }
    engine->lowerLimitFlag = params->lowerLimitFlag;
    engine->lowerLimit = params->lowerLimit;
    engine->bandWidthFlag = params->bandWidthFlag;
    engine->bandWidth = params->bandWidth;
    engine->started = 0;
    engine->nextRow = 0;
    engine->gray.count[0] = engine->gray.count[1] = 0;
    // A new run starts from zero-filled rings, as on a fresh engine.
    auto base = reinterpret_cast<uintptr_t>(engine->storage);
    std::memset(reinterpret_cast<void*>((base + 63) & ~uintptr_t(63)), 0, kStorageBytes);
    return RawHighlightPrepare(engine->gain, &engine->highlight);
}

int RawEngineProcessRow(RAW_ENGINE* engine, const RAW_STAGE_PARAMS* params,
                        const uint16_t* const window[kRawWindowRows], uint32_t row,
                        uint32_t width, int phase, uint16_t* out) {
    if (!engine || !params || !window || !out) return kRawResultOrder;
    if (width == 0 || width > static_cast<uint32_t>(kRawMaxWidth)) return kRawResultRing;
    if (phase < 0 || phase > 3) return kRawResultOrder;
    if (row != static_cast<uint32_t>(engine->nextRow) || (row == 0) == (engine->started != 0))
        return kRawResultOrder;
    const int w = static_cast<int>(width);
    const int partner = RawPartnerPhase(phase);
    const bool smoothing = params->smoothing != 0;

    if (!engine->started) {
        for (int k = 0; k < kRawWindowRows; ++k)
            if (!window[k]) return kRawResultOrder;
        // Priming: raw rows from window entries 0..6, then one demosaic per
        // further entry; seven demosaiced rows (source rows i-3 .. i+3).
        for (int k = 0; k < 7; ++k)
            RawEngineLoadRow(engine, params->black, window[k], width, (k & 1) ? partner : phase,
                       engine->rawRing[k]);
        DemosaicIntoRing(engine, w, partner);   // centre: entry 3
        for (int k = 7; k < kRawWindowRows; ++k) {
            RotateRing(engine->rawRing, kRawRingRows);
            RawEngineLoadRow(engine, params->black, window[k], width, (k & 1) ? partner : phase,
                       engine->rawRing[kRawRingRows - 1]);
            DemosaicIntoRing(engine, w, ((k - 3) & 1) ? partner : phase);
            const int done = k - 5;   // demosaics so far
            if (done >= 3 && done != 7) FilterMiddleRow(engine, w, smoothing);
        }
    } else {
        if (!window[kRawWindowRows - 1]) return kRawResultOrder;
        RotateRing(engine->rawRing, kRawRingRows);
        RawEngineLoadRow(engine, params->black, window[kRawWindowRows - 1], width, phase,
                   engine->rawRing[kRawRingRows - 1]);
        DemosaicIntoRing(engine, w, partner);   // centre: source row i + 3
    }

    FilterMiddleRow(engine, w, smoothing);
    ChromaLowPassRow(engine->colourRing + 1, w, engine->lowPassRow);

    RawEngineFinishRow(engine, engine->lowPassRow, engine->candidates, w, out, &engine->gray);
    engine->started = 1;
    engine->nextRow = static_cast<int32_t>(row) + 1;
    return kRawResultOk;
}

}  // namespace lumidesk
