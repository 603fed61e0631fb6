#include "pipeline/film_colour.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pipeline/row_pass_target.h"

namespace lumidesk {

namespace {

// The monochrome mix's sum y (weights x 128) on the row's scale: clamped to
// 0..65535 for 16-bit rows, 0..255 for 8-bit rows.
template <bool Wide>
LUMIDESK_ROW_BODY int32_t MonochromeLevel(int32_t y) {
    if constexpr (Wide)
        return y < 0 ? 0 : y >= 8388608 ? 65535 : (y >> 7);
    else
        return y < 0 ? 0 : y < 32768 ? (y >> 7) : 255;
}

// Pixels are handled in chunks, one step after the other over the chunk, so
// that each step is a short branch-free loop.
constexpr int kChunk = 256;

struct Chunk {
    int32_t in[3][kChunk];   // inputs after the monochrome mix
    int32_t hi[3][kChunk];   // the same on the 8-bit scale (hue weights)
    int32_t t0[3][kChunk];   // channel table values
    int32_t t[3][kChunk];    // values being corrected
};

// The reference form, chunk by chunk and step by step over the chunk.
// 8-bit rows work on the 10-bit table scale (0..1020) and output >> 2;
// 16-bit rows work on 0..65535 and take the hue weights from the high bytes.
template <typename T, bool Wide>
void FilmColourRowSteps(const FILM_PARAMS& p, const CHANNEL_TABLES& tb, const T* in, T* out, int width) {
    constexpr int32_t kMax = Wide ? 65535 : 1020;
    constexpr int kHi = Wide ? 8 : 0;
    const uint16_t* tab[3] = {tb.channel[0].data(), tb.channel[1].data(), tb.channel[2].data()};
    const bool mono = p.filmKind == kKindMonochrome || p.filmKind == kKindSepia;
    const int32_t mR = p.mix[0], mG = p.mix[1], mB = p.mix[2];
    const int64_t s[3] = {p.saturation[0], p.saturation[1], p.saturation[2]};
    const bool saturate = s[0] != 0 || s[1] != 0 || s[2] != 0;
    Chunk ck;

    for (int x0 = 0; x0 < width; x0 += kChunk) {
        const int n = std::min(kChunk, width - x0);
        const T* src = in + 3 * x0;
        // 1. Monochrome mix.
        if (mono) {
            for (int i = 0; i < n; ++i) {
                const int32_t y = mR * src[3 * i] + mG * src[3 * i + 1] + mB * src[3 * i + 2];
                const int32_t m = MonochromeLevel<Wide>(y);
                ck.in[0][i] = ck.in[1][i] = ck.in[2][i] = m;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                ck.in[0][i] = src[3 * i];
                ck.in[1][i] = src[3 * i + 1];
                ck.in[2][i] = src[3 * i + 2];
            }
        }
        // 2. Channel tables.
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < n; ++i) ck.t[c][i] = ck.t0[c][i] = tab[c][ck.in[c][i]];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < n; ++i) ck.hi[c][i] = ck.in[c][i] >> kHi;

        // 3. Hue groups; every change is computed from the table values of step 2.
        const int32_t* R = ck.hi[0];
        const int32_t* G = ck.hi[1];
        const int32_t* B = ck.hi[2];
        if (tb.groupUsed[kGroupGreen] || tb.groupUsed[kGroupBlue]) {
            for (int g : {kGroupGreen, kGroupBlue}) {
                if (!tb.groupUsed[g]) continue;
                const int32_t* W = g == kGroupGreen ? G : B;  // the weighting channel
                const int32_t* O1 = g == kGroupGreen ? B : G;
                for (int c = 0; c < 3; ++c) {
                    const uint16_t* gt = tb.group[g][c].data();
                    for (int i = 0; i < n; ++i) {
                        // A weight of 0 leaves the value exactly as it is.
                        int32_t w = std::min(2 * W[i] - O1[i] - R[i], 256);
                        w = (W[i] != 0 && w > 0) ? w : 0;
                        ck.t[c][i] += (((256 - w) * ck.t0[c][i] + w * gt[ck.in[c][i]]) >> 8) - ck.t0[c][i];
                    }
                }
            }
        }
        if (tb.groupUsed[kGroupRed]) {
            for (int c = 0; c < 3; ++c) {
                const uint16_t* gt = tb.group[kGroupRed][c].data();
                for (int i = 0; i < n; ++i) {
                    // Outside 0 < w < 256, u = 128 leaves the value exactly as it is.
                    const int32_t w = 2 * R[i] - B[i] - G[i];
                    const int32_t u = (w > 0 && w < 256) ? std::abs(128 - w) : 128;
                    ck.t[c][i] += ((ck.t0[c][i] * u + gt[ck.in[c][i]] * (128 - u)) >> 7) - ck.t0[c][i];
                }
            }
        }
        if (tb.groupUsed[kGroupRed2]) {
            for (int c = 0; c < 3; ++c) {
                const uint16_t* gt = tb.group[kGroupRed2][c].data();
                for (int i = 0; i < n; ++i) {
                    int32_t w = 2 * R[i] - B[i] - G[i];
                    w = (R[i] != 0 && w > 0) ? w : 0;
                    ck.t[c][i] += (((512 - w) * ck.t0[c][i] + w * gt[ck.in[c][i]]) >> 9) - ck.t0[c][i];
                }
            }
        }
        // 4. Saturation around the mean, in 1/128 steps.
        if (saturate) {
            for (int i = 0; i < n; ++i) {
                const int32_t I = (ck.t[0][i] + ck.t[1][i] + ck.t[2][i]) / 3;
                for (int c = 0; c < 3; ++c)
                    ck.t[c][i] += static_cast<int32_t>((int64_t{ck.t[c][i] - I} * s[c] + 64) >> 7);
            }
        }
        // 5. Clamp and output.
        T* dst = out + 3 * x0;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                const int32_t v = std::clamp(ck.t[c][i], 0, kMax);
                dst[3 * i + c] = static_cast<T>(Wide ? v : (v >> 2));
            }
        }
    }
}

// The same arithmetic pixel by pixel. A hue group whose weight is 0 for a
// pixel leaves its values exactly as they are (the blend gives back the
// table value), so its table is only read where the weight is not 0: on a
// photograph most pixels skip most groups, and the large 16-bit tables are
// read far less.
template <typename T, bool Wide>
void FilmColourRowFused(const FILM_PARAMS& p, const CHANNEL_TABLES& tb, const T* in, T* out, int width) {
    constexpr int32_t kMax = Wide ? 65535 : 1020;
    constexpr int kHi = Wide ? 8 : 0;
    const uint16_t* const tab0 = tb.channel[0].data();
    const uint16_t* const tab1 = tb.channel[1].data();
    const uint16_t* const tab2 = tb.channel[2].data();
    auto groupTables = [&](int g, const uint16_t* t[3]) {
        for (int c = 0; c < 3; ++c) t[c] = tb.groupUsed[g] ? tb.group[g][c].data() : nullptr;
        return tb.groupUsed[g];
    };
    const uint16_t *gG[3], *gB[3], *gR[3], *gR2[3];
    const bool useG = groupTables(kGroupGreen, gG);
    const bool useB = groupTables(kGroupBlue, gB);
    const bool useR = groupTables(kGroupRed, gR);
    const bool useR2 = groupTables(kGroupRed2, gR2);
    const bool mono = p.filmKind == kKindMonochrome || p.filmKind == kKindSepia;
    const int32_t mR = p.mix[0], mG = p.mix[1], mB = p.mix[2];
    const int64_t s[3] = {p.saturation[0], p.saturation[1], p.saturation[2]};
    const bool saturate = s[0] != 0 || s[1] != 0 || s[2] != 0;

    for (int x = 0; x < width; ++x, in += 3, out += 3) {
        int32_t v[3];
        if (mono) {
            const int32_t y = mR * in[0] + mG * in[1] + mB * in[2];
            const int32_t m = MonochromeLevel<Wide>(y);
            v[0] = v[1] = v[2] = m;
        } else {
            v[0] = in[0];
            v[1] = in[1];
            v[2] = in[2];
        }
        const int32_t t0[3] = {tab0[v[0]], tab1[v[1]], tab2[v[2]]};
        int32_t t[3] = {t0[0], t0[1], t0[2]};
        const int32_t R = v[0] >> kHi, G = v[1] >> kHi, B = v[2] >> kHi;
        if (useG) {
            const int32_t w = std::min(2 * G - B - R, 256);
            if (G != 0 && w > 0)
                for (int c = 0; c < 3; ++c) t[c] += (((256 - w) * t0[c] + w * gG[c][v[c]]) >> 8) - t0[c];
        }
        if (useB) {
            const int32_t w = std::min(2 * B - G - R, 256);
            if (B != 0 && w > 0)
                for (int c = 0; c < 3; ++c) t[c] += (((256 - w) * t0[c] + w * gB[c][v[c]]) >> 8) - t0[c];
        }
        const int32_t wr = 2 * R - B - G;
        if (useR && wr > 0 && wr < 256) {
            const int32_t u = std::abs(128 - wr);
            for (int c = 0; c < 3; ++c) t[c] += ((t0[c] * u + gR[c][v[c]] * (128 - u)) >> 7) - t0[c];
        }
        if (useR2 && R != 0 && wr > 0)
            for (int c = 0; c < 3; ++c) t[c] += (((512 - wr) * t0[c] + wr * gR2[c][v[c]]) >> 9) - t0[c];
        if (saturate) {
            const int32_t I = (t[0] + t[1] + t[2]) / 3;
            for (int c = 0; c < 3; ++c) t[c] += static_cast<int32_t>((int64_t{t[c] - I} * s[c] + 64) >> 7);
        }
        for (int c = 0; c < 3; ++c) {
            const int32_t o = std::clamp(t[c], 0, kMax);
            out[c] = static_cast<T>(Wide ? o : (o >> 2));
        }
    }
}

// Rows through the paired tables: per channel one load gives the table value
// and the red group's value, one more (when the green or blue group is in
// use) the green and blue groups' values. Every group blend is computed for
// every pixel, with a weight that makes it give back the table value where
// the group does not act; no branch depends on the pixel, so the loop is one
// straight body for the vectoriser (table reads become gathers).
struct PairedSetup {
    const uint32_t* red[3];
    const uint32_t* greenBlue[3];   // null when neither group is in use
    int32_t mix[3];
    int32_t s[3];
    bool mono, saturate;
};

// Saturations up to this size keep (t - I) s in 32 bits: every value is
// within -4 x 65535 .. 5 x 65535 (the table value plus up to four group
// changes of at most 65535 each), so |t - I| <= 9 x 65535 < 2^20.
constexpr int32_t kPairedSaturationLimit = 1023;

template <typename T, bool Wide, bool Mono, bool GreenBlue, bool Saturate>
LUMIDESK_ROW_BODY void PairedBody(const PairedSetup& k, const T* __restrict in, T* __restrict out, int n) {
    constexpr int32_t kMax = Wide ? 65535 : 1020;
    constexpr int kHi = Wide ? 8 : 0;
    const uint32_t* __restrict p0 = k.red[0];
    const uint32_t* __restrict p1 = k.red[1];
    const uint32_t* __restrict p2 = k.red[2];
    const uint32_t* __restrict q0 = k.greenBlue[0];
    const uint32_t* __restrict q1 = k.greenBlue[1];
    const uint32_t* __restrict q2 = k.greenBlue[2];
    const int32_t mR = k.mix[0], mG = k.mix[1], mB = k.mix[2];
    const int32_t s0 = k.s[0], s1 = k.s[1], s2 = k.s[2];
    for (int i = 0; i < n; ++i) {
        int32_t v0, v1, v2;
        if constexpr (Mono) {
            const int32_t y = mR * in[3 * i] + mG * in[3 * i + 1] + mB * in[3 * i + 2];
            const int32_t m = MonochromeLevel<Wide>(y);
            v0 = v1 = v2 = m;
        } else {
            v0 = in[3 * i];
            v1 = in[3 * i + 1];
            v2 = in[3 * i + 2];
        }
        const uint32_t e0 = p0[v0], e1 = p1[v1], e2 = p2[v2];
        const int32_t a0 = int32_t(e0 & 0xFFFF), a1 = int32_t(e1 & 0xFFFF), a2 = int32_t(e2 & 0xFFFF);
        int32_t t0, t1, t2;
        if constexpr (Mono) {
            // Equal channels: every hue weight is 0, no group acts.
            t0 = a0, t1 = a1, t2 = a2;
        } else {
            const int32_t R = v0 >> kHi, G = v1 >> kHi, B = v2 >> kHi;
            const int32_t wr = 2 * R - B - G;
            const int32_t d = 128 - wr;
            const int32_t u = (wr > 0 && wr < 256) ? (d < 0 ? -d : d) : 128;
            t0 = (a0 * u + int32_t(e0 >> 16) * (128 - u)) >> 7;
            t1 = (a1 * u + int32_t(e1 >> 16) * (128 - u)) >> 7;
            t2 = (a2 * u + int32_t(e2 >> 16) * (128 - u)) >> 7;
            if constexpr (GreenBlue) {
                int32_t wg = std::min(2 * G - B - R, 256);
                wg = (G != 0 && wg > 0) ? wg : 0;
                int32_t wb = std::min(2 * B - G - R, 256);
                wb = (B != 0 && wb > 0) ? wb : 0;
                const uint32_t f0 = q0[v0], f1 = q1[v1], f2 = q2[v2];
                t0 += (((256 - wg) * a0 + wg * int32_t(f0 & 0xFFFF)) >> 8) +
                      (((256 - wb) * a0 + wb * int32_t(f0 >> 16)) >> 8) - 2 * a0;
                t1 += (((256 - wg) * a1 + wg * int32_t(f1 & 0xFFFF)) >> 8) +
                      (((256 - wb) * a1 + wb * int32_t(f1 >> 16)) >> 8) - 2 * a1;
                t2 += (((256 - wg) * a2 + wg * int32_t(f2 & 0xFFFF)) >> 8) +
                      (((256 - wb) * a2 + wb * int32_t(f2 >> 16)) >> 8) - 2 * a2;
            }
        }
        if constexpr (Saturate) {
            const int32_t I = (t0 + t1 + t2) / 3;
            t0 += ((t0 - I) * s0 + 64) >> 7;
            t1 += ((t1 - I) * s1 + 64) >> 7;
            t2 += ((t2 - I) * s2 + 64) >> 7;
        }
        t0 = std::clamp(t0, 0, kMax);
        t1 = std::clamp(t1, 0, kMax);
        t2 = std::clamp(t2, 0, kMax);
        out[3 * i] = static_cast<T>(Wide ? t0 : (t0 >> 2));
        out[3 * i + 1] = static_cast<T>(Wide ? t1 : (t1 >> 2));
        out[3 * i + 2] = static_cast<T>(Wide ? t2 : (t2 >> 2));
    }
}

// Chunks through a local buffer, so that the row may be converted in place.
template <typename T, bool Wide>
LUMIDESK_ROW_BODY void PairedRow(const PairedSetup& k, const T* in, T* out, int width) {
    constexpr int kPixels = 128;
    T buffer[3 * kPixels];
    for (int x0 = 0; x0 < width; x0 += kPixels) {
        const int n = std::min(kPixels, width - x0);
        const T* src = in + 3 * x0;
        if (k.mono) {
            if (k.saturate)
                PairedBody<T, Wide, true, false, true>(k, src, buffer, n);
            else
                PairedBody<T, Wide, true, false, false>(k, src, buffer, n);
        } else if (k.greenBlue[0] != nullptr) {
            if (k.saturate)
                PairedBody<T, Wide, false, true, true>(k, src, buffer, n);
            else
                PairedBody<T, Wide, false, true, false>(k, src, buffer, n);
        } else {
            if (k.saturate)
                PairedBody<T, Wide, false, false, true>(k, src, buffer, n);
            else
                PairedBody<T, Wide, false, false, false>(k, src, buffer, n);
        }
        std::memcpy(out + 3 * x0, buffer, sizeof(T) * 3 * size_t(n));
    }
}

LUMIDESK_ROW_PASS
void PairedRow8(const PairedSetup& k, const uint8_t* in, uint8_t* out, int width) {
    PairedRow<uint8_t, false>(k, in, out, width);
}

LUMIDESK_ROW_PASS
void PairedRow16(const PairedSetup& k, const uint16_t* in, uint16_t* out, int width) {
    PairedRow<uint16_t, true>(k, in, out, width);
}

// The paired rows' settings, or false where they do not apply: tables not
// built for this depth, the second red group acting on colour films (it has
// no pair), saturations beyond the 32-bit bound.
bool PairedSetupOf(const FILM_PARAMS& p, const CHANNEL_TABLES& tb, int bits, PairedSetup* k) {
    const size_t size = bits == 16 ? 65536 : 256;
    if (tb.bits != bits) return false;
    k->mono = p.filmKind == kKindMonochrome || p.filmKind == kKindSepia;
    const bool greenBlue = !k->mono && (tb.groupUsed[kGroupGreen] || tb.groupUsed[kGroupBlue]);
    if (!k->mono && tb.groupUsed[kGroupRed2]) return false;
    for (int c = 0; c < 3; ++c) {
        if (tb.pairRed[c].size() != size) return false;
        if (greenBlue && tb.pairGreenBlue[c].size() != size) return false;
        if (p.saturation[c] < -kPairedSaturationLimit || p.saturation[c] > kPairedSaturationLimit)
            return false;
        k->red[c] = tb.pairRed[c].data();
        k->greenBlue[c] = greenBlue ? tb.pairGreenBlue[c].data() : nullptr;
        k->mix[c] = p.mix[c];
        k->s[c] = p.saturation[c];
    }
    k->saturate = k->s[0] != 0 || k->s[1] != 0 || k->s[2] != 0;
    return true;
}

}  // namespace

void FilmColourRow8(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint8_t* in,
                    uint8_t* out, int width) {
    PairedSetup k;
    if (PairedSetupOf(params, tables, 8, &k)) {
        PairedRow8(k, in, out, width);
        return;
    }
    FilmColourRowFused<uint8_t, false>(params, tables, in, out, width);
}

void FilmColourRow16(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint16_t* in,
                     uint16_t* out, int width) {
    PairedSetup k;
    if (PairedSetupOf(params, tables, 16, &k)) {
        PairedRow16(k, in, out, width);
        return;
    }
    FilmColourRowFused<uint16_t, true>(params, tables, in, out, width);
}

void FilmColourRow8Reference(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint8_t* in,
                             uint8_t* out, int width) {
    FilmColourRowSteps<uint8_t, false>(params, tables, in, out, width);
}

void FilmColourRow16Reference(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint16_t* in,
                              uint16_t* out, int width) {
    FilmColourRowSteps<uint16_t, true>(params, tables, in, out, width);
}

}  // namespace lumidesk
