#include "pipeline/film_colour.h"

#include <algorithm>
#include <cstdlib>

namespace lumidesk {

namespace {

// 8-bit rows work on the 10-bit table scale (0..1020) and output >> 2;
// 16-bit rows work on 0..65535 and take the hue weights from the high bytes.
template <typename T, bool Wide>
void FilmColourRow(const FILM_PARAMS& p, const CHANNEL_TABLES& tb, const T* in, T* out, int width) {
    constexpr int32_t kMax = Wide ? 65535 : 1020;
    const uint16_t* tab[3] = {tb.channel[0].data(), tb.channel[1].data(), tb.channel[2].data()};
    const uint16_t* grp[4][3] = {};
    for (int g = 0; g < 4; ++g)
        if (tb.groupUsed[g])
            for (int c = 0; c < 3; ++c) grp[g][c] = tb.group[g][c].data();
    const bool mono = p.filmKind == kKindMonochrome || p.filmKind == kKindSepia;
    const int32_t mR = p.mix[0], mG = p.mix[1], mB = p.mix[2];
    const int32_t s[3] = {p.saturation[0], p.saturation[1], p.saturation[2]};
    const bool saturate = s[0] != 0 || s[1] != 0 || s[2] != 0;

    for (int x = 0; x < width; ++x) {
        int32_t in3[3] = {in[3 * x], in[3 * x + 1], in[3 * x + 2]};
        if (mono) {
            const int32_t y = mR * in3[0] + mG * in3[1] + mB * in3[2];
            int32_t m;
            if (y < 0)
                m = 0;
            else if (Wide)
                m = y >= 8388608 ? 65535 : (y >> 7);
            else
                m = y < 32768 ? (y >> 7) : 255;
            in3[0] = in3[1] = in3[2] = m;
        }
        const int32_t t0[3] = {tab[0][in3[0]], tab[1][in3[1]], tab[2][in3[2]]};
        int32_t t[3] = {t0[0], t0[1], t0[2]};

        // Hue weights on the 8-bit scale (high bytes of 16-bit samples).
        const int32_t R = Wide ? in3[0] >> 8 : in3[0];
        const int32_t G = Wide ? in3[1] >> 8 : in3[1];
        const int32_t B = Wide ? in3[2] >> 8 : in3[2];

        if (grp[kGroupGreen][0] != nullptr && G != 0) {
            int32_t w = 2 * G - B - R;
            if (w > 0) {
                w = std::min(w, 256);
                for (int c = 0; c < 3; ++c)
                    t[c] += (((256 - w) * t0[c] + w * grp[kGroupGreen][c][in3[c]]) >> 8) - t0[c];
            }
        }
        if (grp[kGroupBlue][0] != nullptr && B != 0) {
            int32_t w = 2 * B - G - R;
            if (w > 0) {
                w = std::min(w, 256);
                for (int c = 0; c < 3; ++c)
                    t[c] += (((256 - w) * t0[c] + w * grp[kGroupBlue][c][in3[c]]) >> 8) - t0[c];
            }
        }
        if (grp[kGroupRed][0] != nullptr) {
            const int32_t w = 2 * R - B - G;
            if (w > 0 && w < 256) {
                const int32_t u = std::abs(128 - w);
                for (int c = 0; c < 3; ++c)
                    t[c] += ((t0[c] * u + grp[kGroupRed][c][in3[c]] * (128 - u)) >> 7) - t0[c];
            }
        }
        if (grp[kGroupRed2][0] != nullptr && R != 0) {
            const int32_t w = 2 * R - B - G;
            if (w > 0)
                for (int c = 0; c < 3; ++c)
                    t[c] += (((512 - w) * t0[c] + w * grp[kGroupRed2][c][in3[c]]) >> 9) - t0[c];
        }

        if (saturate) {
            const int32_t I = (t[0] + t[1] + t[2]) / 3;
            for (int c = 0; c < 3; ++c)
                t[c] += static_cast<int32_t>((int64_t{t[c] - I} * s[c] + 64) >> 7);
        }
        for (int c = 0; c < 3; ++c) {
            const int32_t v = std::clamp(t[c], 0, kMax);
            out[3 * x + c] = static_cast<T>(Wide ? v : (v >> 2));
        }
    }
}

}  // namespace

void FilmColourRow8(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint8_t* in,
                    uint8_t* out, int width) {
    FilmColourRow<uint8_t, false>(params, tables, in, out, width);
}

void FilmColourRow16(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint16_t* in,
                     uint16_t* out, int width) {
    FilmColourRow<uint16_t, true>(params, tables, in, out, width);
}

}  // namespace lumidesk
