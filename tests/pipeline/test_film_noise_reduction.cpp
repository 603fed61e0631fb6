// Film noise reduction: level bounds, flat areas, edges, 8- and 16-bit rows.
//
// Reminders for the hand working below:
//   Y = (38 R + 76 G + 14 B) >> 7, u = R - Y, v = B - Y;
//   back: R = Y + u', B = Y + v', G = Y - (11 v' + 30 u') / 59 (truncating);
//   levels 4, 5 blend Y' = ((o f / 255 - (255 - f)(255 - o) / 255) + 256) >> 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/film_noise_reduction.h"
#include "support/film_noise_reference.h"

namespace lumidesk {
namespace {

using Px = std::array<int, 3>;

template <typename T>
std::vector<T> Fill(int w, int h, Px value) {
    std::vector<T> img(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < img.size(); i += 3)
        for (int c = 0; c < 3; ++c) img[i + c] = static_cast<T>(value[c]);
    return img;
}

template <typename T>
void Set(std::vector<T>& img, int w, int x, int y, Px value) {
    for (int c = 0; c < 3; ++c) img[static_cast<size_t>((y * w + x) * 3 + c)] = static_cast<T>(value[c]);
}

template <typename T>
Px At(const std::vector<T>& img, int w, int x, int y) {
    const size_t i = static_cast<size_t>((y * w + x) * 3);
    return {img[i], img[i + 1], img[i + 2]};
}

std::vector<uint8_t> Run8(const std::vector<uint8_t>& in, int w, int h, int level) {
    std::vector<uint8_t> out(in.size(), 0xEE);
    EXPECT_EQ(FilmNoiseReduceImage8(in.data(), w * 3, out.data(), w * 3, w, h, level),
              kFilmNoiseOk);
    return out;
}

std::vector<uint16_t> Run16(const std::vector<uint16_t>& in, int w, int h, int level) {
    std::vector<uint16_t> out(in.size(), 0xEEEE);
    EXPECT_EQ(FilmNoiseReduceImage16(in.data(), w * 3, out.data(), w * 3, w, h, level),
              kFilmNoiseOk);
    return out;
}

TEST(FilmNoiseReduction, LevelBoundsAndWindows) {
    struct Case {
        int level, bits, width, result, rows;
    } cases[] = {
        {0, 8, 10, kFilmNoiseBadArgument, 0},  {6, 8, 10, kFilmNoiseBadArgument, 0},
        {-1, 8, 10, kFilmNoiseBadArgument, 0}, {1, 12, 10, kFilmNoiseBadArgument, 0},
        {1, 8, 0, kFilmNoiseBadArgument, 0},   {1, 8, 10, kFilmNoiseOk, 5},
        {2, 16, 10, kFilmNoiseOk, 7},          {3, 8, 1, kFilmNoiseOk, 21},
        {4, 16, 10, kFilmNoiseOk, 21},         {5, 8, 10, kFilmNoiseOk, 21},
    };
    for (const Case& c : cases) {
        FilmNoiseReduction nr;
        EXPECT_EQ(nr.Prepare(c.level, c.bits, c.width), c.result) << c.level << "/" << c.bits;
        if (c.result == kFilmNoiseOk) {
            EXPECT_EQ(nr.WindowRows(), c.rows) << c.level;
        }
    }
    const uint8_t px[3] = {1, 2, 3};
    uint8_t out[3];
    EXPECT_EQ(FilmNoiseReduceImage8(px, 3, out, 3, 1, 1, 6), kFilmNoiseBadArgument);
    EXPECT_EQ(FilmNoiseReduceImage8(px, 3, out, 3, 1, 0, 1), kFilmNoiseBadArgument);
}

// A uniform colour: every kernel returns the centre value of u and v, and the
// luminance blend of levels 4 and 5 returns o for f = o.
//  8-bit (200, 100, 50): Y = 15900 >> 7 = 124, u = 76, v = -74;
//    G = 124 - (-814 + 2280) / 59 = 124 - 24 = 100; blend(124, 124):
//    15376 / 255 = 60, 17161 / 255 = 67, (60 - 67 + 256) >> 1 = 124.
//  16-bit (51400, 25700, 12850): Y = 4086300 >> 7 = 31924, u = 19476,
//    v = -19074; (11 v + 30 u) / 59 = 374466 / 59 = 6346, G = 25578.
//    Levels 4, 5 blend the high bytes: blend(124, 124) << 8 = 31744, so
//    R = 51220, G = 25398, B = 12670.
TEST(FilmNoiseReduction, UniformColourEveryLevel) {
    struct Case {
        int level;
        Px out8, out16;
    } cases[] = {
        {1, {200, 100, 50}, {51400, 25578, 12850}}, {2, {200, 100, 50}, {51400, 25578, 12850}},
        {3, {200, 100, 50}, {51400, 25578, 12850}}, {4, {200, 100, 50}, {51220, 25398, 12670}},
        {5, {200, 100, 50}, {51220, 25398, 12670}},
    };
    const int w = 6, h = 4;
    for (const Case& c : cases) {
        const auto out8 = Run8(Fill<uint8_t>(w, h, {200, 100, 50}), w, h, c.level);
        const auto out16 = Run16(Fill<uint16_t>(w, h, {51400, 25700, 12850}), w, h, c.level);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(At(out8, w, x, y), c.out8) << "level " << c.level << " at " << x << "," << y;
                EXPECT_EQ(At(out16, w, x, y), c.out16) << "level " << c.level << " at " << x << "," << y;
            }
    }
}

// Flat area: gray 100 with one pixel (120, 100, 100) at the centre of 5 x 5.
// Centre: Y = 13560 >> 7 = 105, u = 15, v = -5; every 3 x 3 gradient is 0
// (the centre itself carries no Prewitt weight), so H = 0.
//  L1: u' = (8 x 15) >> 4 = 7, v' = -40 >> 4 = -3; R 112, B 102,
//      G = 105 - (-33 + 210) / 59 = 102.
//  L2: variances over the 5 x 5 block: Y (251025 / 25 = 10041) - 100^2 = 41,
//      u 225 / 25 - 0 = 9, v 1; Z = 41 < 81: class 3, S25:
//      u' = 120 >> 5 = 3, v' = -40 >> 5 = -2; R 108, B 103,
//      G = 105 - (-22 + 90) / 59 = 104.
//  L3: Z = 41 again (edge repetition puts only the centre off 100), G121:
//      u' = 120 >> 7 = 0, v' = -40 >> 7 = -1; R 105, B 104, G 105.
//  L4: u', v' as L3; Y from D21 = (20 x 100 + 105) / 21 = 100;
//      blend(105, 100): 10500 / 255 = 41, 155 x 150 / 255 = 91,
//      (41 - 91 + 256) >> 1 = 103; R 103, B 102, G 103.
//  L5: Y from D37 = (36 x 100 + 105) / 37 = 100, same blend: as L4.
// A direct neighbour at level 1 (above the centre): gradients Y 5, u 15,
// v 5, H 15: flat; u' = 15 >> 4 = 0, v' = -5 >> 4 = -1: (100, 100, 99).
TEST(FilmNoiseReduction, FlatAreaSmoothsColourDifferences) {
    struct Case {
        int level;
        Px centre;
    } cases[] = {{1, {112, 102, 102}}, {2, {108, 104, 103}}, {3, {105, 105, 104}},
                 {4, {103, 103, 102}}, {5, {103, 103, 102}}};
    for (const Case& c : cases) {
        auto img = Fill<uint8_t>(5, 5, {100, 100, 100});
        Set(img, 5, 2, 2, {120, 100, 100});
        const auto out = Run8(img, 5, 5, c.level);
        EXPECT_EQ(At(out, 5, 2, 2), c.centre) << "level " << c.level;
        if (c.level == 1) {
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 5; ++x) {
                    if (x == 2 && y == 2) continue;
                    const bool near = x >= 1 && x <= 3 && y >= 1 && y <= 3;
                    EXPECT_EQ(At(out, 5, x, y), (near ? Px{100, 100, 99} : Px{100, 100, 100}))
                        << x << "," << y;
                }
        }
    }
}

// Gray images have u = v = 0 and Y = the gray value, so levels 1 to 3 give
// them back unchanged whatever the class or sector.
TEST(FilmNoiseReduction, GrayImageUnchangedUpToLevel3) {
    const int w = 9, h = 7;
    std::vector<uint8_t> img(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = (x * 37 + y * 91) % 256;
            Set(img, w, x, y, {g, g, g});
        }
    for (int level = 1; level <= 3; ++level) EXPECT_EQ(Run8(img, w, h, level), img) << level;
}

// Vertical edge: columns 0, 1 gray 50, columns 2..4 gray 200, 5 x 5.
// A dot (230, 200, 200) at (2, 2): Y = 26740 >> 7 = 208, u = 22, v = -8.
// Y gradients there: gv = 0, gh = 3 x 200 - 3 x 50 = 450 (u, v: 0), so
// H = 450 > 74; E = 450, I = 0: angle 0, sector 0 (the centre column).
//  L1: median of u in the centre column {0, 0, 22, 0, 0} = 0, v' = 0:
//      (208, 208, 208) - the dot loses its colour.
//  L2, L3: the 11 samples of sector 0 hold one non-zero u: 0 again.
//      (At levels 3 to 5 u and v gradients use offsets 2: all 0.)
//  L4: Y' from the median of (200, 208, 200) = 200; blend(208, 200):
//      41600 / 255 = 163, 55 x 47 / 255 = 10, (163 - 10 + 256) >> 1 = 204.
//  L5: Y mean of the 11 samples: 3 x 50 + (200 + 208 + 200) + 3 x 200
//      + 200 + 200 = 1758, / 11 = 159; blend(208, 159): 33072 / 255 = 129,
//      96 x 47 / 255 = 17, (129 - 17 + 256) >> 1 = 184.
// The whole centre column coloured (a coloured line along the edge): at
// (2, 2) the centre column is 208 throughout, gh = 600 - 150 = 450, sector 0, and the
// median of u is 22, v -8: R 230, B 200, G = 208 - (-88 + 660) / 59 = 199.
// The same line along a horizontal edge (rows 0, 1 dark): gv = 150 - 600,
// gh = 0, so E = 0 gives sector 4 (the centre row) and the line survives.
TEST(FilmNoiseReduction, EdgesUseSectorMedians) {
    struct Case {
        const char* what;
        int level;
        bool line, horizontal;
        Px centre;
    } cases[] = {
        {"dot L1", 1, false, false, {208, 208, 208}},
        {"dot L2", 2, false, false, {208, 208, 208}},
        {"dot L3", 3, false, false, {208, 208, 208}},
        {"dot L4", 4, false, false, {204, 204, 204}},
        {"dot L5", 5, false, false, {184, 184, 184}},
        {"vertical line L1", 1, true, false, {230, 199, 200}},
        {"horizontal line L1", 1, true, true, {230, 199, 200}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> img(75);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const int across = c.horizontal ? y : x;
                const int along = c.horizontal ? x : y;
                int g = across < 2 ? 50 : 200;
                Px p{g, g, g};
                if (across == 2 && (c.line || along == 2)) p = {230, 200, 200};
                Set(img, 5, x, y, p);
            }
        const auto out = Run8(img, 5, 5, c.level);
        EXPECT_EQ(At(out, 5, 2, 2), c.centre) << c.what;
    }
}

// Speck at 16 bits (values x 257): dot (59110, 51400, 51400), Y = 6872180
// >> 7 = 53688; halves 12850 and 51400.  gh = (3 x 51400 - 3 x 12850) >> 8
// = 115650 >> 8 = 451 > 74: the same edge decision as at 8 bits.
//  L1: u', v' = 0: (53688, 53688, 53688).
//  L5: Y mean = (3 x 12850 + 51400 + 53688 + 51400 + 3 x 51400 + 2 x 51400)
//      / 11 = 452038 / 11 = 41094; blend of the high bytes 209 and 160:
//      33440 / 255 = 131, 95 x 46 / 255 = 17, (131 - 17 + 256) >> 1 = 185,
//      185 << 8 = 47360.
TEST(FilmNoiseReduction, SixteenBitEdgeDecisions) {
    struct Case {
        int level;
        int centre;
    } cases[] = {{1, 53688}, {5, 47360}};
    for (const Case& c : cases) {
        std::vector<uint16_t> img(75);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const int g = x < 2 ? 12850 : 51400;
                Set(img, 5, x, y, x == 2 && y == 2 ? Px{59110, 51400, 51400} : Px{g, g, g});
            }
        const auto out = Run16(img, 5, 5, c.level);
        EXPECT_EQ(At(out, 5, 2, 2), (Px{c.centre, c.centre, c.centre})) << c.level;
    }
}

// The row protocol: the window rows may come in any buffers; feeding rows
// through ProcessRow with repeated edges gives the whole-image result, and
// the output never depends on rows already filtered.
TEST(FilmNoiseReduction, RowStreamingMatchesWholeImage) {
    const int w = 7, h = 6;
    std::vector<uint8_t> img(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>((i * 73 + 11) % 251);
    for (int level = 1; level <= 5; ++level) {
        const auto whole = Run8(img, w, h, level);
        FilmNoiseReduction nr;
        ASSERT_EQ(nr.Prepare(level, 8, w), kFilmNoiseOk);
        // Copies of the rows in fresh buffers per output row.
        std::vector<uint8_t> out(img.size());
        for (int y = 0; y < h; ++y) {
            std::vector<std::vector<uint8_t>> copies;
            std::vector<const uint8_t*> window;
            for (int k = 0; k < nr.WindowRows(); ++k) {
                const int r = std::min(std::max(y - nr.Radius() + k, 0), h - 1);
                copies.emplace_back(img.begin() + r * w * 3, img.begin() + (r + 1) * w * 3);
            }
            for (auto& c : copies) window.push_back(c.data());
            nr.ProcessRow8(window.data(), y, out.data() + y * w * 3);
        }
        EXPECT_EQ(out, whole) << "level " << level;
    }
}

// The row stage against the pixel-by-pixel definition on images that reach
// every branch: full-range noise (mostly edges, every sector), gentle noise
// around a grey (the three flatness classes), the extreme samples, flat
// blocks (equal neighbours) with hard edges, and the image borders of
// widths and heights from one pixel up.
template <typename T>
void CompareWithReference(int maxv) {
    std::mt19937 rng(static_cast<unsigned>(maxv));
    const int sizes[][2] = {{1, 1}, {2, 3}, {3, 2}, {5, 23}, {37, 29}};
    for (int kind = 0; kind < 5; ++kind) {
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            std::vector<T> img(static_cast<size_t>(w * h * 3));
            std::uniform_int_distribution<int> full(0, maxv), gentle(-maxv / 40, maxv / 40), pick(0, 3);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        int v = 0;
                        switch (kind) {
                        case 0: v = full(rng); break;
                        case 1: v = maxv / 2 + (c - 1) * maxv / 10 + gentle(rng); break;
                        case 2: v = pick(rng) < 2 ? 0 : maxv; break;
                        case 3: v = ((x / 4 + y / 3 + c) % 3) * maxv / 2; break;
                        default: v = (x * 7 + y * 3 * (c + 1)) * maxv / 120 % (maxv + 1) + gentle(rng); break;
                        }
                        img[static_cast<size_t>((y * w + x) * 3 + c)] = static_cast<T>(std::clamp(v, 0, maxv));
                    }
            for (int level = 1; level <= 5; ++level) {
                const auto expected = FilmNoiseReference(img, w, h, level);
                if constexpr (sizeof(T) == 1)
                    ASSERT_EQ(Run8(img, w, h, level), expected) << "kind " << kind << " " << w << "x" << h << " level " << level;
                else
                    ASSERT_EQ(Run16(img, w, h, level), expected) << "kind " << kind << " " << w << "x" << h << " level " << level;
            }
        }
    }
}

TEST(FilmNoiseReduction, EightBitRowsMatchThePixelByPixelDefinition) { CompareWithReference<uint8_t>(255); }
TEST(FilmNoiseReduction, SixteenBitRowsMatchThePixelByPixelDefinition) { CompareWithReference<uint16_t>(65535); }

}  // namespace
}  // namespace lumidesk
