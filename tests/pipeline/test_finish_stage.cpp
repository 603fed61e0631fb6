// Finishing stage: parameter derivation from the film inputs, channel tables
// (levels, contrast, colour balance), the film colour step, sharpening and
// softening, the row windows and the stage protocol. Expected values are
// worked by hand from the stage's formulas; the working is in the comments.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "pipeline/band_runner.h"
#include "pipeline/film_params.h"
#include "pipeline/finish_codes.h"
#include "pipeline/finish_stage.h"

namespace lumidesk {
namespace {

FILM_INPUTS Film(int type) {
    FILM_INPUTS f;
    f.filmType = type;
    return f;
}

// A uniform w x h image of one 8-bit-scale colour, as 15-bit working values
// (v << 7, so the 8-bit entry conversion v >> 7 gives v back and the 16-bit
// one gives v << 8).
std::vector<uint16_t> Uniform(int w, int h, int r, int g, int b) {
    std::vector<uint16_t> img(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < img.size(); i += 3) {
        img[i] = static_cast<uint16_t>(r << 7);
        img[i + 1] = static_cast<uint16_t>(g << 7);
        img[i + 2] = static_cast<uint16_t>(b << 7);
    }
    return img;
}

FINISH_GEOMETRY Geometry(int w, int h) {
    FINISH_GEOMETRY g;
    g.imageWidth = w;
    g.imageHeight = h;
    g.regionWidth = w;
    g.regionHeight = h;
    return g;
}

template <typename T>
std::vector<T> Finish(const FILM_INPUTS& film, int w, int h, const std::vector<uint16_t>& in,
                      const std::array<TONE_CURVE, 4>* curves = nullptr) {
    FinishStage st;
    EXPECT_EQ(st.SetFilm(film), kFinishOk);
    EXPECT_EQ(st.SetGeometry(Geometry(w, h), sizeof(T) * 8), kFinishOk);
    if (curves != nullptr) { EXPECT_EQ(st.SetToneCurves(*curves), kFinishOk); }
    std::vector<T> out(static_cast<size_t>(w) * h * 3, 0);
    EXPECT_EQ(st.FinishRows(in.data(), static_cast<size_t>(w) * 3, out.data(), static_cast<size_t>(w) * 3),
              kFinishOk);
    return out;
}

// Every pixel of a uniform result must be the expected colour.
template <typename T>
void ExpectAll(const std::vector<T>& img, int r, int g, int b, const char* what) {
    for (size_t i = 0; i < img.size(); i += 3) {
        ASSERT_EQ(img[i], r) << what << " pixel " << i / 3;
        ASSERT_EQ(img[i + 1], g) << what << " pixel " << i / 3;
        ASSERT_EQ(img[i + 2], b) << what << " pixel " << i / 3;
    }
}

// ---------------------------------------------------------------- derivation

TEST(FilmParams, DerivationFromFilmInputs) {
    struct Case {
        const char* what;
        FILM_INPUTS in;
        int32_t kind, mix[3], cb[3], sat[3], sharp, contrast, noise;
    };
    auto in = [](int type, int s, int e, int t, int q, int n, int filter) {
        FILM_INPUTS f = Film(type);
        f.saturation = s, f.edgeEnhance = e, f.filmTint = t, f.contrast = q, f.noiseReduction = n;
        f.monoFilter = filter;
        return f;
    };
    const Case cases[] = {
        // Red filter: 38 + 52, 76 - 12, 14 - 40 = 90, 64, -26 (sum 128).
        {"B&W red", in(kFilmBlackWhite, 0, 0, 0, 0, 0, 4), 1, {90, 64, -26}, {0, 0, 0}, {0, 0, 0}, 8, 0, 0},
        // Green filter: 38 - 51, 76 + 78, 14 - 27.
        {"B&W green", in(kFilmBlackWhite, 0, 0, 0, 0, 0, 1), 1, {-13, 154, -13}, {0, 0, 0}, {0, 0, 0}, 8, 0, 0},
        // Saturation and tint are not used by Black & White.
        {"B&W sat", in(kFilmBlackWhite, 3, 0, 4, 0, 0, 0), 1, {38, 76, 14}, {0, 0, 0}, {0, 0, 0}, 8, 0, 0},
        // Sepia: 25 - 9, 0, -25 + 9; the filter is ignored outside Black & White.
        {"Sepia", in(kFilmSepia, 0, 0, 0, 0, 0, 4), 2, {38, 76, 14}, {16, 0, -16}, {0, 0, 0}, 8, 0, 0},
        // Sepia tint +2: 16 + 2 x 2, 0, -16 + 2 x (-2).
        {"Sepia tint", in(kFilmSepia, 0, 0, 2, 0, 0, 0), 2, {38, 76, 14}, {20, 0, -20}, {0, 0, 0}, 8, 0, 0},
        // Monotone tint -1: 1 x (-5, -3, -1); saturation +1: 8 each.
        {"Monotone", in(kFilmMonotone, 1, 0, -1, 0, 0, 0), 1, {38, 76, 14}, {-5, -3, -1}, {8, 8, 8}, 8, 0, 0},
        // Color: edge enhance 5 gives 5 x 4 + 8 = 28, contrast 5 gives 5 x 4 = 20,
        // saturation -2 gives 2 x (-8), tint 1 gives (0, -2, 0).
        {"Color", in(kFilmColor, -2, 5, 1, 5, 3, 0), 0, {38, 76, 14}, {0, -2, 0}, {-16, -16, -16}, 28, 20, 3},
        // Edge enhance -4: 4 x (-2) + 8 = 0; contrast -2: 2 x (-3) = -6; tint -1: (0, 0, -2).
        {"Color E-4", in(kFilmColor, 0, -4, -1, -2, 0, 0), 0, {38, 76, 14}, {0, 0, -2}, {0, 0, 0}, 0, -6, 0},
        // Edge enhance -5: 5 x (-2) + 8 = -2.
        {"Color E-5", in(kFilmColor, 0, -5, 0, 0, 0, 0), 0, {38, 76, 14}, {0, 0, 0}, {0, 0, 0}, -2, 0, 0},
        // Vivid: noise reduction 4 + 2 capped at 5.
        {"Vivid", in(kFilmVivid, 0, 0, 0, 0, 4, 0), 0, {38, 76, 14}, {0, 0, 0}, {0, 0, 0}, 8, 0, 5},
    };
    for (const Case& k : cases) {
        FILM_PARAMS p;
        ASSERT_EQ(DeriveFilmParams(k.in, &p), kFinishOk) << k.what;
        EXPECT_EQ(p.filmKind, k.kind) << k.what;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(p.mix[c], k.mix[c]) << k.what << " mix " << c;
            EXPECT_EQ(p.colourBalance[c], k.cb[c]) << k.what << " cb " << c;
            EXPECT_EQ(p.saturation[c], k.sat[c]) << k.what << " sat " << c;
            EXPECT_EQ(p.offset[c], 0) << k.what;
        }
        EXPECT_EQ(p.sharpAmount, k.sharp) << k.what;
        EXPECT_EQ(p.contrast, k.contrast) << k.what;
        EXPECT_EQ(p.noiseLevel, k.noise) << k.what;
        EXPECT_EQ(p.sharpThreshold, 0) << k.what;
        EXPECT_EQ(p.processor, kProcessorSrgb) << k.what;
    }
}

TEST(FilmParams, HueGroupPresets) {
    FILM_PARAMS c, v;
    ASSERT_EQ(DeriveFilmParams(Film(kFilmColor), &c), kFinishOk);
    ASSERT_EQ(DeriveFilmParams(Film(kFilmVivid), &v), kFinishOk);
    const int32_t colorRed[3] = {3, -1, -3};
    const int32_t vividGreen[3] = {-9, 9, 4}, vividBlue[3] = {-15, -14, 25}, vividRed[3] = {22, 12, 15};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.red[i], colorRed[i]);
        EXPECT_EQ(c.green[i], 0);
        EXPECT_EQ(v.green[i], vividGreen[i]);
        EXPECT_EQ(v.blue[i], vividBlue[i]);
        EXPECT_EQ(v.red[i], vividRed[i]);
    }
    EXPECT_FALSE(c.autoCorrection);
    EXPECT_TRUE(v.autoCorrection);
}

TEST(FilmParams, ToolFilmTableReplacesTheBuiltInOne) {
    // Color base with sharpness plus 6 and the zero entries set: edge enhance
    // 2 gives 2 x 6 + 8 + 1 (sharpness zero) = 21; saturation zero (1, 2, 3);
    // balance zero (0, 0, 4); contrast zero 7.
    std::vector<int32_t> table(120, 0);
    table[12] = 6;
    table[16] = 1, table[17] = 2, table[18] = 3;
    table[21] = 4;
    table[22] = 1;
    table[23] = 7;
    FILM_INPUTS in = Film(kFilmColor);
    in.edgeEnhance = 2;
    in.filmTable = table.data();
    FILM_PARAMS p;
    ASSERT_EQ(DeriveFilmParams(in, &p), kFinishOk);
    EXPECT_EQ(p.sharpAmount, 21);
    EXPECT_EQ(p.contrast, 7);
    EXPECT_EQ(p.saturation[0], 1);
    EXPECT_EQ(p.saturation[2], 3);
    EXPECT_EQ(p.colourBalance[2], 4);
}

TEST(FilmParams, BadFilmTypeOrColourSpaceIsRefused) {
    const struct {
        int type, space, expect;
    } cases[] = {
        {-1, kColourSpaceSrgb, kFinishErrBadArgument},
        {5, kColourSpaceSrgb, kFinishErrBadArgument},
        {kFilmColor, 102, kFinishErrBadArgument},
        {kFilmColor, 0, kFinishErrBadArgument},
        {kFilmColor, kColourSpaceAdobeRgb, kFinishOk},
    };
    for (const auto& k : cases) {
        FILM_INPUTS in = Film(k.type);
        in.colourSpace = k.space;
        FILM_PARAMS p;
        EXPECT_EQ(DeriveFilmParams(in, &p), k.expect) << k.type << " " << k.space;
        FinishStage st;
        EXPECT_EQ(st.SetFilm(in), k.expect) << k.type << " " << k.space;
        if (k.expect == kFinishOk) { EXPECT_EQ(p.processor, kProcessorAdobeRgb); }
    }
}

TEST(FilmParams, ValuesFarOutsideTheSettingsAreRefused) {
    FILM_INPUTS a = Film(kFilmColor);
    a.saturation = 5000;
    FILM_INPUTS b = Film(kFilmColor);
    b.contrast = -2147483647 - 1;
    std::vector<int32_t> table(120, 0);
    table[14] = 1 << 30;
    FILM_INPUTS c = Film(kFilmColor);
    c.filmTable = table.data();
    FILM_PARAMS p;
    for (const FILM_INPUTS& in : {a, b, c}) EXPECT_EQ(DeriveFilmParams(in, &p), kFinishErrBadArgument);
}

TEST(FinishStageProtocol, LevelsWithoutTonalRangeAreRefused) {
    // Shadow 200 and highlight 100 leave 255 - 200 - 100 < 0 levels.
    FILM_INPUTS f = Film(kFilmColor);
    f.shadowPoint = 200;
    f.highlightPoint = 100;
    FinishStage st;
    ASSERT_EQ(st.SetFilm(f), kFinishOk);
    ASSERT_EQ(st.SetGeometry(Geometry(2, 2), 8), kFinishOk);
    EXPECT_EQ(st.Begin(), kFinishErrBadArgument);
}

// -------------------------------------------------------------------- pixels

// One uniform colour through the whole stage in 8 bits and in 16 bits.
// Uniform images pass sharpening unchanged except for the rounding of the
// conversion back to RGB, G = Y - (11 v + 30 u) / 59, worked out per case.
struct PixelCase {
    const char* what;
    FILM_INPUTS film;
    int in[3];
    int out8[3];
    int out16[3];  // -1: not checked
};

FILM_INPUTS With(int type, void (*set)(FILM_INPUTS&)) {
    FILM_INPUTS f = Film(type);
    set(f);
    return f;
}

TEST(FinishStagePixels, UniformColours8And16Bits) {
    const PixelCase cases[] = {
        // Black & White, Red filter, pure blue: y = -26 x 255 < 0 -> 0.
        // (Sharpening first: Y = 14 x 255 >> 7 = 27, u = -27, v = 228,
        // G = 27 - (2508 - 810) / 59 = 27 - 28 -> clamped 0; blue stays.)
        {"B&W red, blue", With(kFilmBlackWhite, [](FILM_INPUTS& f) { f.monoFilter = 4; }),
         {0, 0, 255}, {0, 0, 0}, {0, 0, 0}},
        // Black & White, Red filter, (200, 100, 50). 8 bits: Y = 15900 >> 7 = 124,
        // u = 76, v = -74, G = 124 - 1466 / 59 = 124 - 24 = 100 (unchanged);
        // y = 90 x 200 + 64 x 100 - 26 x 50 = 23100, >> 7 = 180; tables 4 x identity.
        // 16 bits (51200, 25600, 12800): Y = 31800, u = 19400, v = -19000,
        // G = 31800 - 373000 / 59 = 31800 - 6322 = 25478;
        // y = 4608000 + 1630592 - 332800 = 5905792, >> 7 = 46139.
        {"B&W red, orange", With(kFilmBlackWhite, [](FILM_INPUTS& f) { f.monoFilter = 4; }),
         {200, 100, 50}, {180, 180, 180}, {46139, 46139, 46139}},
        // Sepia on gray 128: the mix gives 128 everywhere; red balance +16 re-evaluates
        // p128 through the spline (0,0), (192,208), (255,255):
        //   c1 = (47/63 - 208/192) / 510 = -0.000661375,
        //   S(128) = 128 (208/192 + c1 (-192 + 128 x 128 / 192)) = 147.697 -> 148;
        // blue -16 through (0,0), (192,176), (255,255): c1 = +0.000661375,
        //   S(128) = 128 (176/192 - 106.667 c1) = 108.303 -> 108.
        // 128 is a knot of every later spline, so T_R[128] = 4 x 148, T_B[128] = 4 x 108;
        // in 16 bits the knot (32768, 256 L[128]).
        {"Sepia gray", Film(kFilmSepia), {128, 128, 128}, {148, 128, 108}, {37888, 32768, 27648}},
        // Shadow point 25: L[i] = 255 (i - 25) / 230; L[64] = 43, L[128] = 114.
        // Knots (25, 0), (64, 172), (128, 456), (192, 740), (255, 1020).
        {"Shadow 25 at 25", With(kFilmColor, [](FILM_INPUTS& f) { f.shadowPoint = 25; }),
         {25, 25, 25}, {0, 0, 0}, {-1, -1, -1}},
        {"Shadow 25 at 0", With(kFilmColor, [](FILM_INPUTS& f) { f.shadowPoint = 25; }),
         {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"Shadow 25 at 64", With(kFilmColor, [](FILM_INPUTS& f) { f.shadowPoint = 25; }),
         {64, 64, 64}, {43, 43, 43}, {11008, 11008, 11008}},
        {"Shadow 25 at 128", With(kFilmColor, [](FILM_INPUTS& f) { f.shadowPoint = 25; }),
         {128, 128, 128}, {114, 114, 114}, {29184, 29184, 29184}},
        {"Shadow 25 at 255", With(kFilmColor, [](FILM_INPUTS& f) { f.shadowPoint = 25; }),
         {255, 255, 255}, {255, 255, 255}, {-1, -1, -1}},
        // Highlight point 25: L[i] = 255 i / 230; 230 and above give 255 (z = 25,
        // e = 230); L[128] = 141. Knots (0,0), (64,280), (128,564), (192,848), (230,1020);
        // above 230 the chord of the last segment runs past 1020 and is clamped.
        {"Highlight 25 at 230", With(kFilmColor, [](FILM_INPUTS& f) { f.highlightPoint = 25; }),
         {230, 230, 230}, {255, 255, 255}, {-1, -1, -1}},
        {"Highlight 25 at 255", With(kFilmColor, [](FILM_INPUTS& f) { f.highlightPoint = 25; }),
         {255, 255, 255}, {255, 255, 255}, {65535, 65535, 65535}},
        {"Highlight 25 at 128", With(kFilmColor, [](FILM_INPUTS& f) { f.highlightPoint = 25; }),
         {128, 128, 128}, {141, 141, 141}, {36096, 36096, 36096}},
        // Contrast 5 in Color: k = 20, knots (0,0), (64,44), (192,212), (255,255);
        // the spline gives p128 = 128.119 -> 128. The final spline through
        // (0,0), (64,44), (128,128), (192,212), (255,255) keeps those knots.
        {"Contrast 5 at 64", With(kFilmColor, [](FILM_INPUTS& f) { f.contrast = 5; }),
         {64, 64, 64}, {44, 44, 44}, {11264, 11264, 11264}},
        {"Contrast 5 at 128", With(kFilmColor, [](FILM_INPUTS& f) { f.contrast = 5; }),
         {128, 128, 128}, {128, 128, 128}, {32768, 32768, 32768}},
        {"Contrast 5 at 192", With(kFilmColor, [](FILM_INPUTS& f) { f.contrast = 5; }),
         {192, 192, 192}, {212, 212, 212}, {54272, 54272, 54272}},
        // Color, reddish (200, 100, 50): w = 400 - 50 - 100 = 250, u = |128 - 250| = 122.
        // Red group knots (192, 4 x 3 + 768), (192, 764), (192, 756) at 200, 100, 50:
        // 810.88 -> 811, 395.60 -> 396, 192.44 -> 192;
        // R: (800 x 122 + 811 x 6) >> 7 = 800, G: (400 x 122 + 396 x 6) >> 7 = 399,
        // B: (200 x 122 + 192 x 6) >> 7 = 199; >> 2 gives 200, 99, 49.
        {"Color reddish", Film(kFilmColor), {200, 100, 50}, {200, 99, 49}, {-1, -1, -1}},
        // The same without sharpening, in 16 bits too: (51200, 25600, 12800) has the
        // high bytes (200, 100, 50), so w = 250 and u = 122 again. The 16-bit red group
        // knots are (49152, 64 x 780), (49152, 64 x 764), (49152, 64 x 756) with end
        // knot (65535, 65535); at 51200, 25600, 12800 they give 51898.24 -> 51898,
        // 25320.91 -> 25321, 12320.33 -> 12320; then
        // R: (51200 x 122 + 51898 x 6) >> 7 = 51232, G: (25600 x 122 + 25321 x 6) >> 7
        // = 25586, B: (12800 x 122 + 12320 x 6) >> 7 = 12777 (high bytes 200, 99, 49).
        {"Color reddish, E-4", With(kFilmColor, [](FILM_INPUTS& f) { f.edgeEnhance = -4; }),
         {200, 100, 50}, {200, 99, 49}, {51232, 25586, 12777}},
        // Vivid (no statistics image: fixed offsets only, noise reduction 0 + 2), bluish
        // (50, 100, 200). Sharpening: Y = 12300 >> 7 = 96, u = -46, v = 104,
        // G = 96 - (-236 / 59) = 100, unchanged. Only the blue group acts:
        // w = 400 - 100 - 50 = 250. Its knots (192, 4 x (-15) + 768), (192, 712),
        // (192, 868) with (255, 1020), at 50, 100, 200: 162.18 -> 162, 338.45 -> 338,
        // 890.71 -> 891. R: (6 x 200 + 250 x 162) >> 8 = 162, G: (6 x 400 + 250 x 338)
        // >> 8 = 339, B: (6 x 800 + 250 x 891) >> 8 = 888; >> 2: 40, 84, 222.
        // Noise reduction level 2 on a flat area (Z = 0, class 3, kernel S25) keeps
        // u = -46 and v = 136 around Y = 11012 >> 7 = 86, and the conversion back
        // gives G = 86 - 116 / 59 = 85.
        {"Vivid bluish", Film(kFilmVivid), {50, 100, 200}, {40, 85, 222}, {-1, -1, -1}},
        // Edge enhance -5 (a = -2): only the centre weight is non-zero, so Y, u, v stay;
        // (40, 100, 160): Y = 11360 >> 7 = 88, u = -48, v = 72,
        // G = 88 - (792 - 1440) / 59 = 88 - (-10) = 98 (division truncates toward zero).
        {"Edge -5", With(kFilmColor, [](FILM_INPUTS& f) { f.edgeEnhance = -5; }),
         {40, 100, 160}, {40, 98, 160}, {-1, -1, -1}},
        // Edge enhance -4: no sharpening stage, so nothing moves G.
        {"Edge -4", With(kFilmColor, [](FILM_INPUTS& f) { f.edgeEnhance = -4; }),
         {40, 100, 160}, {40, 100, 160}, {-1, -1, -1}},
        // Monotone with tint 0 equals Black & White Standard on a neutral pixel:
        // (38 + 76 + 14) x 90 >> 7 = 90.
        {"Monotone", Film(kFilmMonotone), {90, 90, 90}, {90, 90, 90}, {23040, 23040, 23040}},
    };
    for (const PixelCase& k : cases) {
        SCOPED_TRACE(k.what);
        const int w = 6, h = 5;
        const auto in = Uniform(w, h, k.in[0], k.in[1], k.in[2]);
        ExpectAll(Finish<uint8_t>(k.film, w, h, in), k.out8[0], k.out8[1], k.out8[2], "8-bit");
        if (k.out16[0] >= 0)
            ExpectAll(Finish<uint16_t>(k.film, w, h, in), k.out16[0], k.out16[1], k.out16[2], "16-bit");
    }
}

// Thumbnail offsets (brightness, contrast, lower and upper colour-balance
// knots) on gray 128 in Color.
// Brightness o0 = 10: knot (64, 74); the spline (0,0), (64,74), (255,255) at 128
// is 140.18 -> 140, and 128 stays a knot of the later splines.
// Blue o6 = 90, o7 = 10: the balance spline (0,0), (64,154), (192,202), (255,255)
// at 128 is 196.70 -> 197; red and green keep 128.
TEST(FinishStagePixels, ThumbnailOffsetsBrightenAndCool) {
    const struct {
        int index[2];
        int value[2];
        int expect[3];
    } cases[] = {
        {{0, 0}, {10, 0}, {140, 140, 140}},
        {{6, 7}, {90, 10}, {128, 128, 197}},
    };
    for (const auto& k : cases) {
        FILM_INPUTS f = Film(kFilmColor);
        f.edgeEnhance = -4;  // no sharpening stage
        f.thumbnailOffsets[k.index[0]] += k.value[0];
        f.thumbnailOffsets[k.index[1]] += k.value[1];
        const auto in = Uniform(4, 2, 128, 128, 128);
        ExpectAll(Finish<uint8_t>(f, 4, 2, in), k.expect[0], k.expect[1], k.expect[2], "thumbnail");
    }
}

// A gray impulse: 5 x 5 of 100 with 200 in the centre, Color, edge enhance 0
// (a = 8, k = 204). Centre: M = (128 x 200 + 32 x 4 x 100 + 16 x 4 x 100
// + 2 x 4 x 100) / 328 = 45600 / 328 = 139; Y' = 200 + (204 x 61 >> 8) = 248.
// Diagonal neighbour (1,1): M = (12800 + 32 x 500 + 16 x 400 + 2 x 400) / 328
// = 109; Y' = 100 + (204 x (-9) >> 8) = 100 + (-1836 >> 8) = 100 - 8 = 92.
// Direct neighbour (1,2): the centre has weight 0 there, M = 100, no change.
// Edge enhance -4 builds no sharpening stage: the impulse is untouched.
TEST(FinishStagePixels, SharpeningOfAnImpulse) {
    const int w = 5, h = 5;
    auto in = Uniform(w, h, 100, 100, 100);
    for (int c = 0; c < 3; ++c) in[(2 * w + 2) * 3 + c] = 200 << 7;
    const struct {
        int edge;
        int centre, diagonal, direct;
    } cases[] = {{0, 248, 92, 100}, {-4, 200, 100, 100}};
    for (const auto& k : cases) {
        FILM_INPUTS f = Film(kFilmColor);
        f.edgeEnhance = k.edge;
        const auto out = Finish<uint8_t>(f, w, h, in);
        EXPECT_EQ(out[(2 * w + 2) * 3], k.centre) << k.edge;
        EXPECT_EQ(out[(1 * w + 1) * 3 + 1], k.diagonal) << k.edge;
        EXPECT_EQ(out[(1 * w + 2) * 3 + 2], k.direct) << k.edge;
        EXPECT_EQ(out[0], 100) << k.edge;
    }
}

TEST(FinishStagePixels, SofteningWeightsForEdgeEnhanceMinus5) {
    // a = -2: q = (-50 (dr^2 + dc^2)) / 4 is at most -12 off centre, and
    // 256 e^-12 < 1, so only the centre weight (256) remains.
    FinishStage st;
    FILM_INPUTS f = Film(kFilmColor);
    f.edgeEnhance = -5;
    ASSERT_EQ(st.SetFilm(f), kFinishOk);
    ASSERT_EQ(st.SetGeometry(Geometry(4, 4), 8), kFinishOk);
    ASSERT_EQ(st.Begin(), kFinishOk);
    const Sharpener* s = st.ActiveProcessor().Sharpen();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(s->Weights()[i], i == 12 ? 256 : 0) << i;
    EXPECT_EQ(s->WeightSum(), 256);
}

TEST(FinishStagePixels, BlackAndWhiteIgnoresColourCurves) {
    // Red curve inverts; Black & White keeps only the (identity) master curve.
    std::array<TONE_CURVE, 4> curves{};
    curves[kCurveMaster] = IdentityToneCurve();
    curves[kCurveRed].count = 2;
    curves[kCurveRed].points[0][1] = 255;
    curves[kCurveRed].points[1][0] = 255;
    const auto in = Uniform(4, 3, 90, 90, 90);
    ExpectAll(Finish<uint8_t>(Film(kFilmBlackWhite), 4, 3, in, &curves), 90, 90, 90, "B&W");
    // Color applies it: red 90 -> 255 - 90 = 165.
    ExpectAll(Finish<uint8_t>(Film(kFilmColor), 4, 3, in, &curves), 165, 90, 90, "Color");
}

// Vivid with a statistics image: a gray ramp 102..203 across 102 columns,
// 10 rows (sampling step 1, N = 1020).
// Tails: N / 500 = 2 is passed at bin 102 -> low 101, then min(101, 12) = 12;
// N / 200 = 5 is passed at bin 203 -> high 204, then max(204, 236) = 236.
// Delta D = 12 / 5 = 2, Delta H = 19 / 5 = 3, Gn = 65025 / 250 = 260.
// Mean 152, sum of ((i - 152)^2 / 10) weighted / N = 86, sigma = isqrt(860) = 29,
// f = 29 x 260 / 255 = 29 -> Delta k = isqrt(35) / 5 = 1.
// Only one step pixel per row (the first, d = 15), so the step percentage is
// 0 and the threshold 2; a_v = (13 x 10 / 2500) / 5 = 0. Gamma 12.
// The luminance bands hold only 102..203, which matches neither backlight
// shape, so the black point gets no backlight change.
TEST(FinishStageVivid, StatisticsImageCorrections) {
    const int w = 102, h = 10;
    std::vector<uint16_t> stats(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) stats[(y * w + x) * 3 + c] = static_cast<uint16_t>((102 + x) << 7);
    FINISH_IMAGE_VIEW view;
    view.pixels = stats.data();
    view.width = w;
    view.height = h;
    view.pitch = static_cast<size_t>(w) * 3;

    FinishStage st;
    ASSERT_EQ(st.SetFilm(Film(kFilmVivid)), kFinishOk);
    ASSERT_EQ(st.SetGeometry(Geometry(8, 8), 8), kFinishOk);
    // Without a statistics image Vivid keeps its fixed offsets only.
    ASSERT_EQ(st.Begin(), kFinishOk);
    EXPECT_EQ(st.Params().masterBlack, 0);
    EXPECT_EQ(st.Params().gamma, 0);
    EXPECT_EQ(st.Params().sharpThreshold, 0);

    st.SetStatisticsImage(view, false);
    ASSERT_EQ(st.Begin(), kFinishOk);
    const FILM_PARAMS& p = st.Params();
    EXPECT_EQ(p.masterBlack, 2);
    EXPECT_EQ(p.masterWhite, 3);
    EXPECT_EQ(p.contrast, 1);
    EXPECT_EQ(p.gamma, 12);
    EXPECT_EQ(p.sharpThreshold, 2);
    EXPECT_EQ(p.sharpAmount, 8);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(p.colourBalance[c], 0);
    // The corrections stay for a later set-up of the same stage.
    ASSERT_EQ(st.Begin(), kFinishOk);
    EXPECT_EQ(st.Params().masterWhite, 3);
}

// Vignetting runs on the converted rows before the film steps. A 64 x 48
// whole image of gray 128, 12 mm, intensity 0, no sharpening (edge -4):
// cx = 65 / 2 = 32, cy = 49 / 2 = 24, R = sqrt(32^2 + 24^2) = 40.
// Top-left pixel (0, 0): r = 40, g = the edge knot 10000 / 16000 = 0.625,
// Y' = (D[0] + integer part of 4072 (128 / 255)^0.390625) >> 4
//    = (0 + 3110) >> 4 = 194; gray keeps Cb = Cr = 128, so R = G = B = 194.
// Centre pixel (32, 24): g = 1, Y' = (D[0] + 2043) >> 4 = 127.
TEST(FinishStagePixels, VignettingBeforeTheFilmSteps) {
    const int w = 64, h = 48;
    FinishStage st;
    FILM_INPUTS f = Film(kFilmColor);
    f.edgeEnhance = -4;
    ASSERT_EQ(st.SetFilm(f), kFinishOk);
    ASSERT_EQ(st.SetGeometry(Geometry(w, h), 8), kFinishOk);
    FINISH_VIGNETTING v;
    v.onCode = kVignettingOn;
    v.focalLength = 12;
    ASSERT_EQ(st.SetVignetting(v), kFinishOk);
    const auto in = Uniform(w, h, 128, 128, 128);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
    ASSERT_EQ(st.FinishRows(in.data(), w * 3, out.data(), w * 3), kFinishOk);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(out[c], 194) << c;
        EXPECT_EQ(out[(24 * w + 32) * 3 + c], 127) << c;
    }
}

// ------------------------------------------------------------------ protocol

TEST(FinishStageProtocol, RowsComeOutInOrderWithRepeatedEdges) {
    // Rows of different grays, noise reduction off, sharpening off (edge -4):
    // each output row is its own input row, so order and count are visible.
    const int w = 3, h = 7;
    std::vector<uint16_t> in(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * 3; ++i) in[(y * w) * 3 + i] = static_cast<uint16_t>((10 + 20 * y) << 7);
    for (int edge : {-4, 0}) {
        FILM_INPUTS f = Film(kFilmColor);
        f.edgeEnhance = edge;
        const auto out = Finish<uint8_t>(f, w, h, in);
        if (edge == -4) {
            for (int y = 0; y < h; ++y) EXPECT_EQ(out[y * w * 3], 10 + 20 * y) << y;
        }
        // Sharpened first row: Y = 10, the repeated top rows and the row below give
        // M = (128 x 10 + 32 x (2 x 10 + 2 x 30) + 16 x (10 + 50 + 10 + 10)
        // + 2 x (2 x 10 + 2 x 50)) / 328 = (1280 + 2560 + 1280 + 240) / 328 = 16;
        // Y' = 10 + (204 x (-6) >> 8) = 10 - 5 = 5.
        if (edge == 0) { EXPECT_EQ(out[0], 5); }
    }
}

TEST(FinishStageProtocol, CallOrderAndBadInput) {
    FinishStage st;
    uint16_t row[9] = {};
    EXPECT_EQ(st.PushRow(row), kFinishErrNotReady);
    EXPECT_EQ(st.Begin(), kFinishErrNotReady);  // no film, no geometry
    ASSERT_EQ(st.SetFilm(Film(kFilmColor)), kFinishOk);
    EXPECT_EQ(st.Begin(), kFinishErrNotReady);  // no geometry
    EXPECT_EQ(st.SetGeometry(Geometry(3, 2), 12), kFinishErrBadArgument);
    FINISH_GEOMETRY g = Geometry(3, 2);
    g.regionWidth = 0;
    EXPECT_EQ(st.SetGeometry(g, 8), kFinishErrBadArgument);
    ASSERT_EQ(st.SetGeometry(Geometry(3, 2), 8), kFinishOk);
    ASSERT_EQ(st.Begin(), kFinishOk);
    // A sample outside the 15-bit working range is refused, not read as a value.
    row[4] = 32768;
    EXPECT_EQ(st.PushRow(row), kFinishErrBadArgument);
    EXPECT_EQ(st.PushRow(nullptr), kFinishErrBadArgument);
    // Two rows fit the region; a third is refused.
    row[4] = 0;
    EXPECT_GE(st.PushRow(row), 0);
    EXPECT_GE(st.PushRow(row), 0);
    EXPECT_EQ(st.PushRow(row), kFinishErrBadArgument);
    EXPECT_EQ(st.Flush(), 2);
    std::array<TONE_CURVE, 4> curves{};
    curves[kCurveBlue].count = 1;
    EXPECT_EQ(st.SetToneCurves(curves), kFinishErrBadCurve);
    FINISH_VIGNETTING v;
    v.onCode = kVignettingOn;
    v.focalLength = 40;
    EXPECT_EQ(st.SetVignetting(v), kFinishErrBadArgument);
    st.End();
    uint8_t out[9];
    EXPECT_EQ(st.PullRow(out), kFinishErrNotReady);
}

TEST(FinishStageProtocol, OneRowHighImage) {
    // Every window position sees the single row; a uniform gray stays gray
    // (edge 0 sharpening, noise reduction 1 on a flat area).
    FILM_INPUTS f = Film(kFilmColor);
    f.noiseReduction = 1;
    const auto in = Uniform(4, 1, 77, 77, 77);
    ExpectAll(Finish<uint8_t>(f, 4, 1, in), 77, 77, 77, "one row");
}

// The batch finishes its image in place (out = in, 16 bits, one pitch): a
// finished row is written only after its own input row has been taken, so
// the result equals that of a separate output buffer. Random 15-bit pixels
// through the paths that hold rows back (sharpening window, film noise
// reduction, Vivid statistics of the same image, vignetting, curves).
TEST(FinishStageProtocol, InPlaceEqualsSeparateOutput) {
    const int w = 53, h = 71;
    const size_t pitch = static_cast<size_t>(w) * 3 + 1;   // a pitch wider than the row
    std::vector<uint16_t> in(pitch * h);
    uint32_t seed = 12345;
    for (uint16_t& v : in) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint16_t>((seed >> 9) & 0x7fff);
    }
    struct Case {
        const char* what;
        int type, edge, noise;
        bool vignetting, curves;
    };
    const Case cases[] = {
        {"Color default", kFilmColor, 0, 0, false, false},
        {"Color edge 3 noise 2", kFilmColor, 3, 2, false, false},
        {"Vivid noise 5", kFilmVivid, 3, 5, true, false},
        {"B&W softening", kFilmBlackWhite, -3, 0, false, true},
        {"Sepia noise 1 edge -4", kFilmSepia, -4, 1, true, true},
    };
    for (const Case& c : cases) {
        FILM_INPUTS f = Film(c.type);
        f.edgeEnhance = c.edge;
        f.noiseReduction = c.noise;
        std::array<TONE_CURVE, 4> curves{};
        curves[0].count = 3;
        const uint8_t pts[3][2] = {{0, 10}, {120, 140}, {255, 240}};
        for (int i = 0; i < 3; ++i) curves[0].points[i][0] = pts[i][0], curves[0].points[i][1] = pts[i][1];
        auto run = [&](const uint16_t* src, uint16_t* dst) {
            FinishStage st;
            EXPECT_EQ(st.SetFilm(f), kFinishOk);
            EXPECT_EQ(st.SetGeometry(Geometry(w, h), 16), kFinishOk);
            if (c.vignetting) {
                FINISH_VIGNETTING v;
                v.onCode = kVignettingOn;
                v.focalLength = 12;
                v.intensity = 7;
                EXPECT_EQ(st.SetVignetting(v), kFinishOk);
            }
            if (c.curves) { EXPECT_EQ(st.SetToneCurves(curves), kFinishOk); }
            st.SetStatisticsImage(FINISH_IMAGE_VIEW{src, w, h, pitch, false}, true);
            EXPECT_EQ(st.FinishRows(src, pitch, dst, pitch), kFinishOk) << c.what;
        };
        std::vector<uint16_t> separate(pitch * h, 0);
        run(in.data(), separate.data());
        std::vector<uint16_t> inPlace = in;
        run(inPlace.data(), inPlace.data());
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 3; ++i)
                ASSERT_EQ(inPlace[y * pitch + i], separate[y * pitch + i]) << c.what << " row " << y << " sample " << i;
    }
}

std::thread RefuseThreads(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// FinishRows cuts the region into two bands on two threads. Over a table of
// heights (below the two-band minimum of 64 rows, at it, odd, the cut at
// 32/33 with the sharpening window reaching two rows across it) and of
// parameter sets, its bytes equal those of the row-by-row protocol (one
// thread, rows pushed and pulled in order): into a separate buffer at 8 and
// 16 bits, in place at 16 bits, with one band asked for, and with helper
// threads refused (the one-thread fall-back).
TEST(FinishStageProtocol, BandsGiveTheBytesOfTheRowByRowProtocol) {
    const int w = 23;
    const size_t pitch = static_cast<size_t>(w) * 3 + 2;
    struct Case {
        const char* what;
        int type, edge, noise;
        bool vignetting, curves;
    };
    const Case cases[] = {
        {"Color default", kFilmColor, 0, 0, false, false},
        {"Color sharpening 4 noise 2 curves", kFilmColor, 4, 2, false, true},
        {"Vivid noise 5 vignetting", kFilmVivid, 3, 5, true, false},
        {"B&W softening curves", kFilmBlackWhite, -3, 0, false, true},
        {"Sepia noise 1 softening vignetting curves", kFilmSepia, -4, 1, true, true},
        {"Color noise 3 no sharpening vignetting", kFilmColor, 0, 3, true, false},
    };
    std::array<TONE_CURVE, 4> curves{};
    curves[0].count = 3;
    const uint8_t pts[3][2] = {{0, 10}, {120, 140}, {255, 240}};
    for (int i = 0; i < 3; ++i) curves[0].points[i][0] = pts[i][0], curves[0].points[i][1] = pts[i][1];
    curves[2].count = 2;
    curves[2].points[0][0] = 0, curves[2].points[0][1] = 20;
    curves[2].points[1][0] = 255, curves[2].points[1][1] = 230;

    for (const int h : {5, 63, 64, 65, 71, 129}) {
        std::vector<uint16_t> in(pitch * static_cast<size_t>(h));
        uint32_t seed = 777u + static_cast<uint32_t>(h);
        for (uint16_t& v : in) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<uint16_t>((seed >> 9) & 0x7fff);
        }
        for (const Case& c : cases) {
            for (const int bits : {8, 16}) {
                const std::string what = std::string(c.what) + ", height " + std::to_string(h) + ", " +
                                         std::to_string(bits) + " bits";
                auto setUp = [&](FinishStage& st, const uint16_t* stats) {
                    FILM_INPUTS f = Film(c.type);
                    f.edgeEnhance = c.edge;
                    f.noiseReduction = c.noise;
                    EXPECT_EQ(st.SetFilm(f), kFinishOk);
                    FINISH_GEOMETRY g = Geometry(w, h);
                    g.imageWidth = 40, g.imageHeight = 150;   // the region inside a larger picture
                    g.regionX = 9, g.regionY = 11;
                    EXPECT_EQ(st.SetGeometry(g, bits), kFinishOk);
                    if (c.vignetting) {
                        FINISH_VIGNETTING v;
                        v.onCode = kVignettingOn;
                        v.focalLength = 15;
                        v.intensity = 9;
                        EXPECT_EQ(st.SetVignetting(v), kFinishOk);
                    }
                    if (c.curves) { EXPECT_EQ(st.SetToneCurves(curves), kFinishOk); }
                    st.SetStatisticsImage(FINISH_IMAGE_VIEW{stats, w, h, pitch, false}, true);
                };
                const size_t rowBytes = static_cast<size_t>(w) * 3 * static_cast<size_t>(bits / 8);
                // The reference: one row in, every waiting row out, curves on each.
                std::vector<uint8_t> expected(rowBytes * static_cast<size_t>(h));
                {
                    FinishStage st;
                    setUp(st, in.data());
                    ASSERT_EQ(st.Begin(), kFinishOk) << what;
                    size_t done = 0;
                    auto pull = [&] {
                        while (done < static_cast<size_t>(h) && st.PullRow(&expected[done * rowBytes]) == 1)
                            st.ApplyToneCurves(&expected[done++ * rowBytes]);
                    };
                    for (int y = 0; y < h; ++y) {
                        ASSERT_GE(st.PushRow(&in[static_cast<size_t>(y) * pitch]), 0) << what;
                        pull();
                    }
                    ASSERT_GE(st.Flush(), 0) << what;
                    pull();
                    ASSERT_EQ(done, static_cast<size_t>(h)) << what;
                    st.End();
                }
                // FinishRows into a buffer of `pitch` samples per row.
                auto compare = [&](const std::vector<uint16_t>& out16, const std::vector<uint8_t>& out8,
                                   const char* how) {
                    for (int y = 0; y < h; ++y)
                        for (int i = 0; i < w * 3; ++i) {
                            const size_t at = static_cast<size_t>(y) * pitch + static_cast<size_t>(i);
                            const size_t ref = static_cast<size_t>(y) * w * 3 + static_cast<size_t>(i);
                            const int got = bits == 8 ? out8[at] : out16[at];
                            const int want = bits == 8 ? expected[ref]
                                                       : reinterpret_cast<const uint16_t*>(expected.data())[ref];
                            ASSERT_EQ(got, want) << what << ", " << how << ", row " << y << " sample " << i;
                        }
                };
                for (const int mode : {0, 1, 2}) {   // two bands, one band asked for, threads refused
                    const char* how = mode == 0 ? "two bands" : mode == 1 ? "one band" : "threads refused";
                    if (mode == 2) SetThreadStarter(&RefuseThreads);
                    FinishStage st;
                    setUp(st, in.data());
                    if (mode == 1) st.SetMaxBands(1);
                    std::vector<uint16_t> out16(bits == 16 ? pitch * static_cast<size_t>(h) : 0);
                    std::vector<uint8_t> out8(bits == 8 ? pitch * static_cast<size_t>(h) : 0);
                    void* out = bits == 8 ? static_cast<void*>(out8.data()) : static_cast<void*>(out16.data());
                    EXPECT_EQ(st.FinishRows(in.data(), pitch, out, pitch), kFinishOk) << what << ", " << how;
                    compare(out16, out8, how);
                    if (bits == 16) {
                        std::vector<uint16_t> inPlace = in;
                        FinishStage st2;
                        setUp(st2, inPlace.data());
                        if (mode == 1) st2.SetMaxBands(1);
                        EXPECT_EQ(st2.FinishRows(inPlace.data(), pitch, inPlace.data(), pitch), kFinishOk)
                            << what << ", in place, " << how;
                        compare(inPlace, out8, (std::string("in place, ") + how).c_str());
                    }
                    if (mode == 2) SetThreadStarter(nullptr);
                }
            }
        }
    }
}

}  // namespace
}  // namespace lumidesk
