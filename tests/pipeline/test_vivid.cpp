// Vivid automatic correction: gamma table, corrections from summaries, the
// analysis of small scenes worked by hand, backlit and ordinary scenes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pipeline/vivid.h"

namespace lumidesk {
namespace {

// ---- Gamma table ------------------------------------------------------------

TEST(VividGamma, TableValues) {
    uint8_t g[256];
    VividGammaTable(12, g);
    // Gamma[1]: A = (112 x 2048) / 100 = 2293, B = 27706 x 2293 - 63855256
    // = -325398. i = 1: lambda(1) = 0, so the loop runs while
    // 2048 lambda(d) - 325398 <= 0: d = 1 passes (lambda 0), d = 3 gives
    // 2048 x round(5000 ln 3) = 2048 x 5493 = 11249664 > 325398 and stops.
    // Gamma[1] = 3 / 2 = 1.
    struct Case {
        int i, expected;
    } cases[] = {{0, 0}, {1, 1}, {16, 12}, {64, 54}, {128, 118}, {192, 186}, {254, 254}, {255, 255}};
    for (const Case& c : cases) EXPECT_EQ(g[c.i], c.expected) << "i=" << c.i;
}

TEST(VividGamma, TableIsMonotone) {
    uint8_t g[256];
    VividGammaTable(12, g);
    for (int i = 1; i < 256; ++i) EXPECT_LE(g[i - 1], g[i]) << i;
}

// ---- HLS ----------------------------------------------------------------------

TEST(VividHls, Conversions) {
    // (230, 191, 184): l = 414 >> 1 = 207 > 128, s = 46 x 255 / (510 - 414)
    // = 11730 / 96 = 122, hue (191 - 184) x 60 / 46 = 9.
    VIVID_HLS a = VividRgbToHls(230, 191, 184);
    EXPECT_EQ(a.h, 9);
    EXPECT_EQ(a.l, 207);
    EXPECT_EQ(a.s, 122);
    // (200, 180, 120): l = 160, s = 80 x 255 / 190 = 107, hue 60 x 60 / 80 = 45.
    VIVID_HLS b = VividRgbToHls(200, 180, 120);
    EXPECT_EQ(b.h, 45);
    EXPECT_EQ(b.l, 160);
    EXPECT_EQ(b.s, 107);
    // Blue maximum: (150, 110, 170): (150 - 110) x 60 / 60 + 240 = 280.
    EXPECT_EQ(VividRgbToHls(150, 110, 170).h, 280);
    // Gray: hue unset, saturation 0.
    VIVID_HLS g = VividRgbToHls(90, 90, 90);
    EXPECT_EQ(g.h, -1);
    EXPECT_EQ(g.s, 0);

    // HLS (9, 160, 107) -> RGB: m2 = 160 + 107 - 17120 / 255 = 267 - 67 = 200,
    // m1 = 120; R = h(129) = 200, G = h(9) = 120 + 80 x 9 / 60 = 132,
    // B = h(-111 + 360 = 249) = m1 = 120.
    int32_t rgb[3];
    VividHlsToRgb(9, 160, 107, rgb);
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(rgb[1], 132);
    EXPECT_EQ(rgb[2], 120);
    // l <= 128: m2 = 100 x (100 + 255) / 255 = 139, m1 = 61; hue 120:
    // R = h(240) = m1, G = h(120) = m2, B = h(0) = m1 + 0.
    VividHlsToRgb(120, 100, 100, rgb);
    EXPECT_EQ(rgb[0], 61);
    EXPECT_EQ(rgb[1], 139);
    EXPECT_EQ(rgb[2], 61);
    VividHlsToRgb(77, 140, 0, rgb);
    EXPECT_EQ(rgb[0], 140);
    EXPECT_EQ(rgb[2], 140);
}

// ---- Corrections from summaries ---------------------------------------------------

VIVID_SUMMARY Summary(int low, int high, int sigma) {
    VIVID_SUMMARY s;
    s.n = 1000;
    s.low = low;
    s.high = high;
    s.sigma = sigma;
    s.nL = s.nR = s.nG = s.nB = 120;
    return s;
}

TEST(VividCorrect, LevelsAndContrast) {
    struct Case {
        int low, high, sigma, backlight;
        int gain, black, white, contrast;
    } cases[] = {
        // Tails inside 12..236: dD = 12 / 5 = 2, dH = 19 / 5 = 3,
        // Gn = 65025 / (255 - 3 - 2) = 260; sigma 30: f = 7800 / 255 = 30,
        // isqrt(34) = 5, dk = 5 / 5 = 1.
        {12, 236, 30, 0, 260, 2, 3, 1},
        // sigma 40: f = 10400 / 255 = 40, isqrt(24) = 4, dk = 0.
        {12, 236, 40, 0, 260, 2, 3, 0},
        // f = 39 is the last value that adds 1: sigma 39 -> 10140 / 255 = 39,
        // isqrt(25) = 5.
        {12, 236, 39, 0, 260, 2, 3, 1},
        // sigma 100: f = 101 >= 64, no contrast.
        {12, 236, 100, 0, 260, 2, 3, 0},
        // A backlight value lowers the black point by one.
        {12, 236, 30, -17, 260, 1, 3, 1},
        // Wide tails: low 0 (dD 0), high 255 (dH 0), Gn = 65025 / 255 = 255.
        // f = 25, isqrt(39) = 6, dk = 1.
        {0, 255, 25, 0, 255, 0, 0, 1},
        // high 241: dH = 14 / 5 = 2; Gn = 65025 / 251 = 259.
        {12, 241, 50, 0, 259, 2, 2, 0},
    };
    for (const Case& c : cases) {
        VIVID_SUMMARY s = Summary(c.low, c.high, c.sigma);
        s.backlight = c.backlight;
        const VIVID_CORRECTION k = VividCorrect(s, 752, 500);
        ASSERT_TRUE(k.valid);
        EXPECT_EQ(k.levelsGain, c.gain) << c.low << " " << c.high;
        EXPECT_EQ(k.blackPoint, c.black) << c.low;
        EXPECT_EQ(k.whiteReduction, c.white) << c.high;
        EXPECT_EQ(k.contrast, c.contrast) << c.sigma;
        EXPECT_EQ(k.gamma, 12);
    }
}

TEST(VividCorrect, NoCorrectionForEmptyOrFlatPicture) {
    VIVID_SUMMARY s = Summary(12, 236, 0);  // sigma 0
    VIVID_CORRECTION k = VividCorrect(s, 752, 500);
    EXPECT_FALSE(k.valid);
    EXPECT_EQ(k.blackPoint, 0);
    EXPECT_EQ(k.contrast, 0);
    EXPECT_EQ(k.sharpAmount, 0);
    EXPECT_EQ(k.sharpThreshold, 0);
    EXPECT_EQ(k.gamma, 0);
    s = Summary(12, 236, 30);
    s.n = 0;
    EXPECT_FALSE(VividCorrect(s, 752, 500).valid);
}

TEST(VividCorrect, ColourBalance) {
    struct Case {
        int nL, nR, nG, nB;
        int kR, kG, kB, skinPercent;
        int balance[3];
    } cases[] = {
        // Equal neutral means: no change.
        {120, 120, 120, 120, 0, 0, 0, 0, {0, 0, 0}},
        // (130, 120, 110), hue 30 (inside 20..250): f_R = (-10 x 260) / 510
        // = -5, dcb_R = ((-5 x 4 / 5) x 1) / 5 = -4 / 5 = 0; f_B = 5 -> 0.
        {120, 130, 120, 110, 0, 0, 0, 0, {0, 0, 0}},
        // (150, 120, 90), hue 30: f_R = (-30 x 260) / 510 = -15,
        // -15 x 4 / 5 = -12, -12 / 5 = -2; f_G = 0; f_B = 15 -> 2.
        {120, 150, 120, 90, 0, 0, 0, 0, {-2, 0, 2}},
        // Neutral (150, 110, 170), hue 280 > 250: the skin pull applies.
        // Skin (200, 180, 120): L_k 160, S_k 107; reference hue 9, so
        // T = HLS(9, 160, 107) = (200, 132, 120).  Skin share 50 %:
        // sqrt(0.02 x 50) = 1.
        //   f_R = ((1 x (200 - 200) + 140 - 150) x 260) / 510 = -5.09 -> -5 -> 0
        //   f_G = ((132 - 180 + 140 - 110) x 260) / 510 = -9.17 -> -9:
        //         -36 / 5 = -7, -7 / 5 = -1
        //   f_B = ((120 - 120 + 140 - 170) x 260) / 510 = -15.29 -> -15 -> -2
        {140, 150, 110, 170, 200, 180, 120, 50, {0, -1, -2}},
        // The same with no skin pixels: the skin term weighs 0, so
        // f_G = (30 x 260) / 510 = 15 -> 12 -> 2 (compare -1 above).
        {140, 150, 110, 170, 200, 180, 120, 0, {0, 2, -2}},
    };
    for (const Case& c : cases) {
        VIVID_SUMMARY s = Summary(12, 236, 30);
        s.nL = c.nL;
        s.nR = c.nR;
        s.nG = c.nG;
        s.nB = c.nB;
        s.kR = c.kR;
        s.kG = c.kG;
        s.kB = c.kB;
        s.skinPercent = c.skinPercent;
        const VIVID_CORRECTION k = VividCorrect(s, 752, 500);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(k.balance[i], c.balance[i]) << "case nR=" << c.nR << " channel " << i;
    }
}

TEST(VividCorrect, Sharpening) {
    struct Case {
        int stepMean, stepPercent, ws, hs;
        int amount, threshold;
    } cases[] = {
        // No step pixels: threshold 2, amount 0.
        {0, 0, 752, 500, 0, 2},
        // Gn 260 x 20 = 5200 >> 8 = 20, e = 200 / 20 = 10; side 2000:
        // 20000 / 2500 = 8, 8 / 5 = 1.  Threshold: 260 x 10 >> 8 = 10,
        // 100 / 10 = 10.
        {20, 10, 3008, 2000, 1, 10},
        // Side 500: 5000 / 2500 = 2 -> 0.
        {20, 10, 752, 500, 0, 10},
        // stepMean 1: 260 >> 8 = 1, e = 200, 200 x 2000 / 2500 = 160 -> 50
        // -> 10.  stepPercent 1: 260 >> 8 = 1, 100 -> limited to 30.
        {1, 1, 3008, 2000, 10, 30},
        // stepPercent 80: 20800 >> 8 = 81, 100 / 81 = 1 -> limited to 2.
        {20, 80, 3008, 2000, 1, 2},
    };
    for (const Case& c : cases) {
        VIVID_SUMMARY s = Summary(12, 236, 30);
        s.stepMean = c.stepMean;
        s.stepPercent = c.stepPercent;
        const VIVID_CORRECTION k = VividCorrect(s, c.ws, c.hs);
        EXPECT_EQ(k.sharpAmount, c.amount) << c.stepMean << " " << c.ws;
        EXPECT_EQ(k.sharpThreshold, c.threshold) << c.stepPercent;
    }
}

// ---- Analysis ---------------------------------------------------------------------

TEST(VividAnalysis, SamplingStep) {
    struct Case {
        int w, h, step;
    } cases[] = {{752, 500, 1}, {3008, 2000, 3}, {999, 999, 1}, {1000, 1000, 2}, {80, 53, 1}};
    for (const Case& c : cases) {
        VividAnalysis a;
        ASSERT_TRUE(a.Start(c.w, c.h));
        EXPECT_EQ(a.Step(), c.step) << c.w << "x" << c.h;
    }
    VividAnalysis a;
    EXPECT_FALSE(a.Start(0, 10));
}

// One row of six pixels, worked by hand:
//  A (100,100,100): L = 12800 >> 7 = 100, gray; first pixel: step d = 15.
//  B (100,100,100): L 100, d = 0.
//  C (160,150,140): L = 19440 >> 7 = 151; S = (20 << 8) / (510 - 300) = 24;
//     hue n = (10 << 8) / 20 = 128, (60 x 128) >> 8 = 30 -> skin (R > 145).
//  D (100,120,110): L = 14460 >> 7 = 112; S = 5120 / 220 = 23; hue
//     n = 128 + 512 = 640 -> 150 -> neutral (bin 330 / 3 = 110);
//     d = |112 - 151| = 39 -> step.
//  E (0,0,0): L = 0, not counted, but the next d is measured from it.
//  F (100,100,100): L 100, d = 100 -> step.
// N = 5; sum L = 563, mean 112; squares (144/10) x 3 + 1521/10 + 0 =
// 42 + 152 = 194, 194 / 5 = 38, sigma = isqrt(380) = 19.
// Tails: N / 500 = 0, so low = 100 - 1 = 99 -> min with 12 = 12; highs 152,
// 161, 151, 141 -> max with 236 = 236.
// Steps 15, 39, 100: 3 x 100 / 5 = 60 %, mean 154 / 3 = 51.
// Skin 1 x 100 / 5 = 20 %, means (160, 150, 140); neutral (110; 100, 120, 110).
const uint8_t kRow[6][3] = {{100, 100, 100}, {100, 100, 100}, {160, 150, 140},
                            {100, 120, 110}, {0, 0, 0},       {100, 100, 100}};

void ExpectHandSummary(const VividAnalysis& a) {
    const VIVID_SUMMARY& s = a.Summary();
    EXPECT_EQ(s.n, 5);
    EXPECT_EQ(s.low, 12);
    EXPECT_EQ(s.high, 236);
    EXPECT_EQ(s.mean, 112);
    EXPECT_EQ(s.sigma, 19);
    EXPECT_EQ(s.stepPercent, 60);
    EXPECT_EQ(s.stepMean, 51);
    EXPECT_EQ(s.skinPercent, 20);
    EXPECT_EQ(s.kR, 160);
    EXPECT_EQ(s.kG, 150);
    EXPECT_EQ(s.kB, 140);
    EXPECT_EQ(s.nL, 110);
    EXPECT_EQ(s.nR, 100);
    EXPECT_EQ(s.nG, 120);
    EXPECT_EQ(s.nB, 110);
    EXPECT_EQ(s.backlight, 0);  // no inner zone in a one-row picture
    // Corrections: Gn 260, dD 2, dH 3; f = 19 x 260 / 255 = 19,
    // isqrt(45) = 6 -> 1.  Neutral hue 150: f_R = (10 x 260) / 510 = 5 -> 0,
    // f_G = -5 -> 0.  Sharpening: 260 x 51 >> 8 = 51, e = 200 / 51 = 3,
    // side 1 -> 0; threshold 260 x 60 >> 8 = 60, 100 / 60 = 1 -> 2.
    const VIVID_CORRECTION& k = a.Correction();
    ASSERT_TRUE(k.valid);
    EXPECT_EQ(k.levelsGain, 260);
    EXPECT_EQ(k.blackPoint, 2);
    EXPECT_EQ(k.whiteReduction, 3);
    EXPECT_EQ(k.contrast, 1);
    EXPECT_EQ(k.balance[0], 0);
    EXPECT_EQ(k.balance[1], 0);
    EXPECT_EQ(k.balance[2], 0);
    EXPECT_EQ(k.sharpAmount, 0);
    EXPECT_EQ(k.sharpThreshold, 2);
    EXPECT_EQ(k.gamma, 12);
}

TEST(VividAnalysis, HandWorkedRow8) {
    VividAnalysis a;
    ASSERT_TRUE(a.Start(6, 1));
    std::vector<uint8_t> row;
    for (const auto& p : kRow) row.insert(row.end(), p, p + 3);
    a.PushRow8(row.data(), 0);
    a.End();
    ExpectHandSummary(a);
}

TEST(VividAnalysis, HandWorkedRow16UsesHighBytes) {
    VividAnalysis a;
    ASSERT_TRUE(a.Start(6, 1));
    std::vector<uint16_t> row;
    // Low bytes 0xFF must not matter.
    for (const auto& p : kRow)
        for (int c = 0; c < 3; ++c) row.push_back(static_cast<uint16_t>(p[c] * 256 + 255));
    a.PushRow16(row.data(), 0);
    a.End();
    ExpectHandSummary(a);
}

TEST(VividAnalysis, UnsampledRowsAreIgnored) {
    // 1000 x 1000: k = 2, so row 1 is not sampled and odd columns are skipped.
    VividAnalysis a;
    ASSERT_TRUE(a.Start(1000, 1000));
    std::vector<uint8_t> row(3000, 100);
    a.PushRow8(row.data(), 1);
    EXPECT_EQ(a.Stats().n, 0u);
    a.PushRow8(row.data(), 2);
    EXPECT_EQ(a.Stats().n, 500u);  // W / k pixels
}

TEST(VividAnalysis, EmptyPictureGivesNoCorrection) {
    VividAnalysis a;
    ASSERT_TRUE(a.Start(4, 4));
    std::vector<uint8_t> row(12, 0);  // black: L = 0 is never counted
    for (int y = 0; y < 4; ++y) a.PushRow8(row.data(), y);
    a.End();
    EXPECT_EQ(a.Summary().n, 0);
    EXPECT_FALSE(a.Correction().valid);
}

// ---- Backlight ----------------------------------------------------------------

// 100 x 100 scene: the nine inner cells of the 5 x 5 grid (pixels 20..79 in
// both directions, 3600 pixels) hold the subject, the outer ring (6400
// pixels) the surround.
// An optional face patch covers the subject's first ten rows (y 20..29,
// 600 pixels).
VividAnalysis AnalyseScene(const uint8_t subject[3], const uint8_t surround[3],
                           const uint8_t* face = nullptr) {
    VividAnalysis a;
    EXPECT_TRUE(a.Start(100, 100));
    std::vector<uint8_t> row(300);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inner = x >= 20 && x < 80 && y >= 20 && y < 80;
            const uint8_t* p = inner ? (face && y < 30 ? face : subject) : surround;
            row[3 * x] = p[0];
            row[3 * x + 1] = p[1];
            row[3 * x + 2] = p[2];
        }
        a.PushRow8(row.data(), y);
    }
    a.End();
    return a;
}

TEST(VividBacklight, BacklitScene) {
    // Dark subject (30,30,30): L = 3840 >> 7 = 30 (band 0, dark); bright sky
    // (220,230,240): L = 29200 >> 7 = 228 (band 4, bright).
    // Bands (3600, 0, 0, 0, 6400); with shape (0.8, 0.1, 0, 0, 0.1):
    // dot 3520, |bands| = 7343.0, |shape| = 0.81240, correlation
    // 0.59006 x 32768 = 19335 > 16384.  Zones: subject 100 % dark, all four
    // quadrants 100 % bright, means 228 - 30 >= 48.  Value
    // -(19335 - 16384) / 164 = -17.
    const uint8_t subject[3] = {30, 30, 30}, sky[3] = {220, 230, 240};
    const VividAnalysis a = AnalyseScene(subject, sky);
    EXPECT_EQ(a.Summary().backlight, -17);
    // Tails: N / 500 = 20, N / 200 = 50.  Lows 29 (all four) -> 12;
    // highs L 229, R 221, G 231, B 241 -> 241.  dD = 12 / 5 - 1 = 1,
    // dH = 14 / 5 = 2, Gn = 65025 / 251 = 259.
    EXPECT_EQ(a.Summary().low, 12);
    EXPECT_EQ(a.Summary().high, 241);
    EXPECT_EQ(a.Correction().blackPoint, 1);
    EXPECT_EQ(a.Correction().whiteReduction, 2);
    EXPECT_EQ(a.Correction().levelsGain, 259);
}

TEST(VividBacklight, OrdinaryScenes) {
    struct Case {
        const char* what;
        uint8_t subject[3], surround[3];
    } cases[] = {
        // Mid-gray subject (L 120, band 2) under the same sky: bands
        // (0, 0, 3600, 0, 6400) correlate 0.107 and 0.128 with the shapes.
        {"mid-gray subject", {120, 120, 120}, {220, 230, 240}},
        // Dark everywhere: the shapes correlate (bands 3600, 6400, 0, 0, 0:
        // 0.59 and 0.99) but no quadrant of the surround is bright.
        {"low-key picture", {30, 30, 30}, {60, 60, 60}},
    };
    for (const Case& c : cases) {
        const VividAnalysis a = AnalyseScene(c.subject, c.surround);
        EXPECT_EQ(a.Summary().backlight, 0) << c.what;
        ASSERT_TRUE(a.Correction().valid) << c.what;
        // Lows 29 or 119 -> 12: dD = 2 without the backlight step.
        EXPECT_EQ(a.Correction().blackPoint, 2) << c.what;
    }
}

TEST(VividBacklight, FaceInTheSubject) {
    // Dark body (30,30,30) with a face patch of 600 pixels, sky around.
    // Lit face (200,150,120): L = 20680 >> 7 = 161 (band 3), hue
    // (60 x ((30 << 8) / 80)) >> 8 = 22, S = (80 << 8) / 190 = 107: skin-like.
    // Bands (3000, 0, 0, 600, 6400): correlation 3040 / (7093.7 x 0.8124)
    // = 0.5275 -> 17285 > 16384; subject 83 % dark, mean 51, sky 228.  The
    // skin-like share is 16 % with mean 161 >= 100: a lit face, not backlit.
    // Shadowed face (60,45,36): L = 6204 >> 7 = 48 (band 0, dark), hue 22:
    // bands as the plain backlit scene, skin mean 48 < 100: backlit, -17.
    struct Case {
        uint8_t face[3];
        int backlight;
    } cases[] = {{{200, 150, 120}, 0}, {{60, 45, 36}, -17}};
    const uint8_t body[3] = {30, 30, 30}, sky[3] = {220, 230, 240};
    for (const Case& c : cases) {
        const VividAnalysis a = AnalyseScene(body, sky, c.face);
        EXPECT_EQ(a.Summary().backlight, c.backlight) << int(c.face[0]);
    }
}

}  // namespace
}  // namespace lumidesk
