// Vignetting correction: geometry, gain curve and per-pixel results for
// whole images and preview regions. The gain curve is the natural cubic
// spline through (0, 1), (R / 2, 10000 / (10000 - m)), (R, 10000 / (10000 - e));
// values quoted below were worked from those formulas in double precision.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pipeline/vignetting.h"

namespace lumidesk {
namespace {

VIGNETTING_BLOCK Block(int32_t focal, int32_t intensity, int32_t bits = 8) {
    VIGNETTING_BLOCK b;
    b.onFlag = kVignettingFlagOn;
    b.focalLength = focal;
    b.intensity = intensity;
    b.imageWidth = 3008;
    b.imageHeight = 2000;
    b.regionX = 0;
    b.regionY = 0;
    b.zoom = 100;
    b.bottomUp = 0;
    b.regionWidth = 3008;
    b.regionHeight = 2000;
    b.bitsPerSample = bits;
    return b;
}

TEST(VignettingLens, CodesAndFocalLengths) {
    struct Case { int32_t code, focal; };
    const Case cases[] = {{0, 0}, {1, 12}, {2, 15}, {5, 28}, {9, 90}, {10, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(VignettingFocalLengthForLens(c.code), c.focal) << c.code;
    EXPECT_EQ(FindVignettingLens(13), nullptr);
    ASSERT_NE(FindVignettingLens(35), nullptr);
    EXPECT_EQ(FindVignettingLens(35)->middle, -800);
    EXPECT_EQ(FindVignettingLens(35)->edge, -3400);
}

TEST(VignettingSetup, BadArgumentsRefused) {
    struct Case { const char* name; VIGNETTING_BLOCK block; };
    std::vector<Case> cases;
    cases.push_back({"focal 13", Block(13, 0)});
    cases.push_back({"focal 0 while on", Block(0, 0)});
    cases.push_back({"intensity 21", Block(12, 21)});
    cases.push_back({"intensity -21", Block(12, -21)});
    cases.push_back({"12 bits", Block(12, 0, 12)});
    VIGNETTING_BLOCK b = Block(12, 0);
    b.zoom = 0;
    cases.push_back({"zoom 0", b});
    b = Block(12, 0);
    b.regionWidth = 0;
    cases.push_back({"empty region", b});
    b = Block(12, 0);
    b.zoom = 100000;  // 3008 x 1000 = 3008000 pixels wide
    cases.push_back({"zoom far beyond any view", b});
    for (const Case& c : cases) {
        VignettingCorrection v;
        EXPECT_EQ(v.Setup(c.block), kVignettingBadArgument) << c.name;
        EXPECT_FALSE(v.Ready()) << c.name;
        uint8_t px[3] = {1, 2, 3};
        EXPECT_EQ(v.CorrectRow(px, px), kVignettingNotReady) << c.name;
    }
}

// Geometry: cx = (W + 1) / 2, cy = (H + 1) / 2; the bottom-up y0 is
// H - y - region height - 1; the region is pulled inside the image.
TEST(VignettingSetup, Geometry) {
    struct Case {
        const char* name;
        int32_t x, y, zoom, bottomUp, w, h;
        int32_t sw, sh, x0, y0, cx, cy;
    };
    const Case cases[] = {
        {"whole image", 0, 0, 100, 0, 3008, 2000, 3008, 2000, 0, 0, 1504, 1000},
        {"bottom-up region", 100, 100, 100, 1, 200, 200, 3008, 2000, 100, 1699, 1504, 1000},  // 2000-100-200-1
        {"bottom-up whole", 0, 0, 100, 1, 3008, 2000, 3008, 2000, 0, 0, 1504, 1000},          // -1 -> 0
        {"pulled inside", 3000, 1950, 100, 0, 100, 100, 3008, 2000, 2908, 1900, 1504, 1000},
        {"zoom 50", 600, 400, 50, 0, 100, 60, 1504, 1000, 300, 200, 752, 500},
        {"region larger than image", 0, 0, 10, 0, 400, 300, 400, 300, 0, 0, 200, 150},
    };
    for (const Case& c : cases) {
        VIGNETTING_BLOCK b = Block(12, 0);
        b.regionX = c.x;
        b.regionY = c.y;
        b.zoom = c.zoom;
        b.bottomUp = c.bottomUp;
        b.regionWidth = c.w;
        b.regionHeight = c.h;
        VignettingCorrection v;
        ASSERT_EQ(v.Setup(b), kVignettingOk) << c.name;
        EXPECT_EQ(v.ScaledWidth(), c.sw) << c.name;
        EXPECT_EQ(v.ScaledHeight(), c.sh) << c.name;
        EXPECT_EQ(v.RegionX0(), c.x0) << c.name;
        EXPECT_EQ(v.RegionY0(), c.y0) << c.name;
        EXPECT_EQ(v.CentreX(), c.cx) << c.name;
        EXPECT_EQ(v.CentreY(), c.cy) << c.name;
    }
}

// 12 mm at intensity 0: R = sqrt(1504^2 + 1000^2) = 1806.105, middle knot
// 10000 / 11600 = 0.862069, edge knot 10000 / 16000 = 0.625; G[0] = 1,
// G[1806] = 0.625031. Intensity 20: e = -6000 - 4000 = -10000, held at
// -9500 (edge knot 10000 / 19500 = 0.512821). 90 mm at -20: e = -300 + 4000
// = 3700, edge knot 10000 / 6300 = 1.587302.
TEST(VignettingSetup, GainCurve) {
    struct Case { int32_t focal, intensity, middle, edge; double g903, g1806; };
    const Case cases[] = {
        {12, 0, -1600, -6000, 0.862080, 0.625031},
        {12, 20, -1600, -9500, 0.862083, 0.512867},
        {90, -20, -100, 3700, 0.990082, 1.587214},
    };
    for (const Case& c : cases) {
        VignettingCorrection v;
        ASSERT_EQ(v.Setup(Block(c.focal, c.intensity)), kVignettingOk);
        EXPECT_NEAR(v.HalfDiagonal(), 1806.1052018, 1e-6);
        EXPECT_EQ(v.MiddleValue(), c.middle);
        EXPECT_EQ(v.EdgeValue(), c.edge);
        EXPECT_EQ(v.GainCount(), 1808);  // 0 .. integer part of R + 1
        EXPECT_NEAR(v.Gain(0), 1.0, 1e-12);
        EXPECT_NEAR(v.Gain(903), c.g903, 2e-6) << c.focal;
        EXPECT_NEAR(v.Gain(1806), c.g1806, 2e-6) << c.focal;
    }
}

// One pixel of the whole image, 8-bit, corrected at (x, y). Rows before y
// are passed through so that the object reaches row y.
std::array<int, 3> Correct8At(const VIGNETTING_BLOCK& block, int x, int y, std::array<int, 3> rgb) {
    VignettingCorrection v;
    EXPECT_EQ(v.Setup(block), kVignettingOk);
    std::vector<uint8_t> row(static_cast<size_t>(block.regionWidth) * 3, 0);
    for (int r = 0; r < y; ++r) EXPECT_EQ(v.CorrectRow(row.data(), row.data()), kVignettingOk);
    for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<uint8_t>(rgb[k]);
    EXPECT_EQ(v.CorrectRow(row.data(), row.data()), kVignettingOk);
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

// Y = (306 R + 601 G + 117 B) >> 10, Cb and Cr around 128; Y' = (D + integer
// part of 4072 (Y / 255)^(g^2)) >> 4; chroma x k / 1024 with k = 1024 / sqrt(g)
// below 1 and 1024 sqrt(g) above.
TEST(VignettingPixels, EightBit) {
    struct Case { const char* name; int32_t focal, intensity; int x, y; std::array<int, 3> in, out; };
    const Case cases[] = {
        // Corner at 12 mm: r = 1806, g = 0.625031, g^2 = 0.390663,
        // 4072 x (128 / 255)^0.390663 = 3110.79 -> (0 + 3110) >> 4 = 194.
        {"12 mm corner gray", 12, 0, 0, 0, {128, 128, 128}, {194, 194, 194}},
        // Centre: g = 1, 4072 x 128 / 255 = 2043.98 -> 2043 >> 4 = 127 (the
        // dither D[0] = 0 at (1504, 1000)); chroma unchanged (k = 1024).
        {"12 mm centre gray", 12, 0, 1504, 1000, {128, 128, 128}, {127, 127, 127}},
        // Colour at the 12 mm corner: Y 124, Cb 86, Cr 182;
        // 4072 (124/255)^0.390663 = 3072.44 -> 192; k = int(1024 / 0.790589) = 1295;
        // Cb' = (-42 x 1295 >> 10) + 128 = 74, Cr' = (54 x 1295 >> 10) + 128 = 196;
        // R = (196608 + 97648) >> 10 = 287 -> 255, G = (196608 + 19008 - 49708) >> 10 = 162,
        // B = (196608 - 98010) >> 10 = 96.
        {"12 mm corner colour", 12, 0, 0, 0, {200, 100, 50}, {255, 162, 96}},
        // 90 mm at -20 darkens the corner: g = 1.587214, g^2 = 2.519249,
        // 4072 (128/255)^2.519249 = 717.33 -> 44.
        {"90 mm corner gray", 90, -20, 0, 0, {128, 128, 128}, {44, 44, 44}},
        // ... while chroma still grows: k = int(1024 sqrt(1.587214)) = 1290;
        // Y' = 662 >> 4 = 41; Cb' = (-42 x 1290 >> 10) + 128 = 75, Cr' = 196;
        // R = (41984 + 97648) >> 10 = 136, G = (41984 + 18304 - 49708) >> 10 = 10,
        // B = (41984 - 96195) >> 10 < 0 -> 0.
        {"90 mm corner colour", 90, -20, 0, 0, {200, 100, 50}, {136, 10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Correct8At(Block(c.focal, c.intensity), c.x, c.y, c.in), c.out) << c.name;
}

// The dither follows the scaled image coordinates. A 4 x 2 region in the
// top-left corner of a 12 mm image: row 0 uses D = 0, 8, 2, 10 and row 1
// D = 12, 4, 14, 6 on luminance terms near 3110 (radius 1806 .. 1803):
//   row 0: (0+3110)>>4 = 194, (8+3110..)>>4 = 194, ... all 194;
//   row 1: 3122 -> 195, 3114 -> 194, 3124 -> 195, 3116 -> 194.
TEST(VignettingPixels, DitherAndRowOrder) {
    VIGNETTING_BLOCK b = Block(12, 0);
    b.regionWidth = 4;
    b.regionHeight = 2;
    VignettingCorrection v;
    ASSERT_EQ(v.Setup(b), kVignettingOk);
    EXPECT_EQ(v.RegionX0(), 0);
    EXPECT_EQ(v.CentreX(), 1504);  // the whole image's centre, not the region's
    const int expected[2][4] = {{194, 194, 194, 194}, {195, 194, 195, 194}};
    for (int y = 0; y < 2; ++y) {
        std::vector<uint8_t> row(12, 128);
        ASSERT_EQ(v.CorrectRow(row.data(), row.data()), kVignettingOk);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(row[3 * x], expected[y][x]) << y << "," << x;
    }
    // A third row runs past the region.
    std::vector<uint8_t> row(12, 128);
    EXPECT_EQ(v.CorrectRow(row.data(), row.data()), kVignettingBadArgument);
}

// A preview at zoom 50 uses the centre of the half-size image (752, 500), so
// its corner sees the same relative radius and the same gain: 194 again.
TEST(VignettingPixels, ZoomKeepsPictureRelativeShape) {
    VIGNETTING_BLOCK b = Block(12, 0);
    b.zoom = 50;
    b.regionWidth = 1504;
    b.regionHeight = 1000;
    VignettingCorrection v;
    ASSERT_EQ(v.Setup(b), kVignettingOk);
    EXPECT_NEAR(v.HalfDiagonal(), 903.0526009, 1e-6);
    EXPECT_NEAR(v.Gain(903), 0.625031, 2e-6);
    EXPECT_EQ(Correct8At(b, 0, 0, {128, 128, 128}), (std::array<int, 3>{194, 194, 194}));
}

// 16-bit: Y' = integer part of 65535 (Y / 65535)^(g^2), no dither.
//   Gray 32768 at the 12 mm corner: 65535 (0.500008)^0.390663 = 49989.01 -> 49989.
TEST(VignettingPixels, SixteenBit) {
    VIGNETTING_BLOCK b = Block(12, 0, 16);
    b.regionWidth = 2;
    b.regionHeight = 1;
    VignettingCorrection v;
    ASSERT_EQ(v.Setup(b), kVignettingOk);
    std::vector<uint16_t> in = {32768, 32768, 32768, 32768, 32768, 32768};
    std::vector<uint16_t> out(6, 0);
    ASSERT_EQ(v.CorrectRow(in.data(), out.data()), kVignettingOk);
    EXPECT_EQ(out[0], 49989);
    EXPECT_EQ(out[1], 49989);
    EXPECT_EQ(out[2], 49989);
    EXPECT_EQ(in[0], 32768);  // separate output buffer leaves the input alone
}

// Switched off (201), rows pass unchanged.
TEST(VignettingPixels, OffPassesRowsUnchanged) {
    VIGNETTING_BLOCK b = Block(0, 0);
    b.onFlag = kVignettingFlagOff;
    b.regionWidth = 2;
    b.regionHeight = 1;
    VignettingCorrection v;
    ASSERT_EQ(v.Setup(b), kVignettingOk);
    EXPECT_FALSE(v.Active());
    const uint8_t in[6] = {10, 20, 30, 40, 50, 60};
    uint8_t out[6] = {};
    ASSERT_EQ(v.CorrectRow(in, out), kVignettingOk);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], in[i]);
}

}  // namespace
}  // namespace lumidesk
