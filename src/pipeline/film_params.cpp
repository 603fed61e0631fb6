#include "pipeline/film_params.h"

#include <cstdlib>

#include "pipeline/finish_codes.h"

namespace lumidesk {

namespace {

// One base: sat +, sat -, balance +, balance -, sharpness + / -, contrast + / -,
// then the zero entries (saturation, balance, sharpness, contrast).
constexpr FilmBaseTable kBuiltIn = {
    // Color
    8, 8, 8, -8, -8, -8, 0, -2, 0, 0, 0, -2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0,
    // Monochrome
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0,
    // Sepia
    8, 8, 8, -8, -8, -8, 2, 0, -2, -2, 0, 2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0,
    // Monotone
    8, 8, 8, -8, -8, -8, 5, 3, 1, -5, -3, -1, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0,
    // Vivid
    8, 8, 8, -8, -8, -8, 0, -2, 0, 0, 0, -2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Monochrome filter weights added to the standard mix 38, 76, 14:
// Standard, Green, Yellow, Orange, Red.
constexpr int32_t kFilterWeights[5][3] = {
    {0, 0, 0}, {-51, 78, -27}, {29, 42, -70}, {39, -12, -27}, {52, -12, -40},
};

// Film inputs are a few steps each (-5..5, 0..5, -25..25 and the thumbnail
// offsets up to 127); a record or tool-parameter file holding values far
// beyond that is refused rather than let overflow the derivation.
constexpr int32_t kInputLimit = 1000;
constexpr int32_t kTableLimit = 10000;

bool Within(int32_t v, int32_t limit) { return v >= -limit && v <= limit; }

bool InputsInRange(const FILM_INPUTS& in) {
    const int32_t values[] = {in.saturation, in.edgeEnhance, in.filmTint,      in.contrast,
                              in.noiseReduction, in.highlightPoint, in.shadowPoint};
    for (int32_t v : values)
        if (!Within(v, kInputLimit)) return false;
    for (int32_t v : in.thumbnailOffsets)
        if (!Within(v, kInputLimit)) return false;
    if (in.filmTable != nullptr)
        for (int i = 0; i < kFilmBaseCount * kFilmBaseItems; ++i)
            if (!Within(in.filmTable[i], kTableLimit)) return false;
    return true;
}

}  // namespace

const FilmBaseTable& BuiltInFilmBaseTable() { return kBuiltIn; }

int32_t DeriveFilmParams(const FILM_INPUTS& in, FILM_PARAMS* out) {
    if (out == nullptr) return kFinishErrBadArgument;
    if (in.filmType < kFilmColor || in.filmType > kFilmVivid) return kFinishErrBadArgument;
    if (in.colourSpace != kColourSpaceAdobeRgb && in.colourSpace != kColourSpaceSrgb)
        return kFinishErrBadArgument;
    if (!InputsInRange(in)) return kFinishErrBadArgument;

    const int f = in.filmType;
    const int32_t* B = (in.filmTable != nullptr ? in.filmTable : kBuiltIn.data()) + kFilmBaseItems * f;

    FILM_PARAMS p;  // all zero except the defaults below
    p.sharpAmount = 8;
    p.processor = in.colourSpace == kColourSpaceAdobeRgb ? kProcessorAdobeRgb : kProcessorSrgb;

    // Deltas of the derivation; the film kind's starting colour balance and
    // offsets are added when the parameters are assembled (below).
    int32_t cb[3] = {0, 0, 0};
    int32_t noise = in.noiseReduction;

    // Film-type presets.
    switch (f) {
    case kFilmColor:
        p.red[0] += 3, p.red[1] -= 1, p.red[2] -= 3;
        break;
    case kFilmSepia:
        cb[0] -= 9, cb[2] += 9;
        break;
    case kFilmVivid:
        p.sharpAmount = 8;
        p.green[0] -= 9, p.green[1] += 9, p.green[2] += 4;
        p.blue[0] -= 15, p.blue[1] -= 14, p.blue[2] += 25;
        p.red[0] += 22, p.red[1] += 12, p.red[2] += 15;
        noise += 2;
        p.autoCorrection = true;
        break;
    default:
        break;
    }

    int32_t filter[3] = {0, 0, 0};
    if (f == kFilmBlackWhite) {
        p.filmKind = kKindMonochrome;
        const int m = (in.monoFilter >= 1 && in.monoFilter <= 4) ? in.monoFilter : 0;
        for (int c = 0; c < 3; ++c) filter[c] = kFilterWeights[m][c];
    } else {
        p.filmKind = f == kFilmSepia ? kKindSepia : f == kFilmMonotone ? kKindMonochrome : kKindColour;
        if (in.saturation != 0) {
            const int32_t* s = B + (in.saturation > 0 ? kBaseSatPlus : kBaseSatMinus);
            for (int c = 0; c < 3; ++c) p.saturation[c] += std::abs(in.saturation) * s[c];
        }
        if (in.filmTint != 0) {
            const int32_t* t = B + (in.filmTint > 0 ? kBaseBalPlus : kBaseBalMinus);
            for (int c = 0; c < 3; ++c) cb[c] += std::abs(in.filmTint) * t[c];
        }
    }
    // Sharpness and contrast, for every film type.
    if (in.edgeEnhance != 0)
        p.sharpAmount = std::abs(in.edgeEnhance) * B[in.edgeEnhance > 0 ? kBaseSharpPlus : kBaseSharpMinus] + 8;
    if (in.contrast != 0)
        p.contrast += std::abs(in.contrast) * B[in.contrast > 0 ? kBaseContrastPlus : kBaseContrastMinus];

    // Zero entries, always.
    for (int c = 0; c < 3; ++c) {
        p.saturation[c] += B[kBaseSatZero + c];
        cb[c] += B[kBaseBalZero + c];
    }
    p.sharpAmount += B[kBaseSharpZero];
    p.contrast += B[kBaseContrastZero];

    p.noiseLevel = noise > 5 ? 5 : noise;
    p.masterBlack = in.shadowPoint;
    p.masterWhite = in.highlightPoint;

    // Assembly by film kind: monochrome starts from zero balance and offsets,
    // sepia from the warm balance 25, 0, -25.
    const int32_t start[3] = {p.filmKind == kKindSepia ? 25 : 0, 0, p.filmKind == kKindSepia ? -25 : 0};
    for (int c = 0; c < 3; ++c) {
        p.colourBalance[c] = start[c] + cb[c];
        p.offset[c] = 0;
        p.mix[c] = (c == 0 ? 38 : c == 1 ? 76 : 14) + filter[c];
    }
    // Thumbnail offsets: brightness, contrast, and the lower and upper
    // colour-balance knots per channel.
    const int32_t* o = in.thumbnailOffsets;
    p.brightness += o[0];
    p.contrast += o[1];
    for (int c = 0; c < 3; ++c) {
        p.colourBalanceLow[c] += o[2 + 2 * c];
        p.colourBalance[c] += o[3 + 2 * c];
    }
    *out = p;
    return kFinishOk;
}

}  // namespace lumidesk
