#include "pipeline/film_colour.h"

#include <algorithm>
#include <cstdlib>

namespace lumidesk {

namespace {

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
                int32_t m;
                if constexpr (Wide)
                    m = y < 0 ? 0 : y >= 8388608 ? 65535 : (y >> 7);
                else
                    m = y < 0 ? 0 : y < 32768 ? (y >> 7) : 255;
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
            int32_t m;
            if constexpr (Wide)
                m = y < 0 ? 0 : y >= 8388608 ? 65535 : (y >> 7);
            else
                m = y < 0 ? 0 : y < 32768 ? (y >> 7) : 255;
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

// 8-bit colour films whose only hue group is the red one (Color, and any
// colour film without hue groups): the table step and the red group are one
// lookup per channel in the prepared blend table.
void ColourRow8Red(const FILM_PARAMS& p, const CHANNEL_TABLES& tb, const uint8_t* in, uint8_t* out,
                   int width) {
    const uint16_t* rb[3] = {tb.redBlend8[0].data(), tb.redBlend8[1].data(), tb.redBlend8[2].data()};
    const bool red = tb.groupUsed[kGroupRed];
    const int32_t s0 = p.saturation[0], s1 = p.saturation[1], s2 = p.saturation[2];
    const bool saturate = s0 != 0 || s1 != 0 || s2 != 0;
    for (int x = 0; x < width; ++x) {
        const int32_t R = in[3 * x], G = in[3 * x + 1], B = in[3 * x + 2];
        const int32_t w = 2 * R - B - G;
        const int32_t u = (red && w > 0 && w < 256) ? std::abs(128 - w) : 128;
        const int base = u * 256;
        int32_t f = rb[0][base + R], g = rb[1][base + G], h = rb[2][base + B];
        if (saturate) {
            const int32_t I = (f + g + h) / 3;
            f += static_cast<int32_t>((int64_t{f - I} * s0 + 64) >> 7);
            g += static_cast<int32_t>((int64_t{g - I} * s1 + 64) >> 7);
            h += static_cast<int32_t>((int64_t{h - I} * s2 + 64) >> 7);
        }
        out[3 * x] = static_cast<uint8_t>(std::clamp(f, 0, 1020) >> 2);
        out[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0, 1020) >> 2);
        out[3 * x + 2] = static_cast<uint8_t>(std::clamp(h, 0, 1020) >> 2);
    }
}

}  // namespace

void FilmColourRow8(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint8_t* in,
                    uint8_t* out, int width) {
    if (params.filmKind == kKindColour && !tables.groupUsed[kGroupGreen] && !tables.groupUsed[kGroupBlue] &&
        !tables.groupUsed[kGroupRed2] && tables.redBlend8[0].size() == 129 * 256) {
        ColourRow8Red(params, tables, in, out, width);
        return;
    }
    FilmColourRowFused<uint8_t, false>(params, tables, in, out, width);
}

void FilmColourRow16(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint16_t* in,
                     uint16_t* out, int width) {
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
