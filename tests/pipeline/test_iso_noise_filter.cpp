// ISO noise chroma filter: table text, YCbCr conversions, the row window, the
// blur step, the chain built from named parameters, and the record helper.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shared/data_base_item.h"
#include "shared/enhance_param.h"
#include "pipeline/conv_rgb_to_ycbcr.h"
#include "pipeline/conv_ycbcr_to_rgb.h"
#include "pipeline/cr_blur_for_rgb.h"
#include "pipeline/image_filter.h"
#include "pipeline/iso_noise_filter.h"
#include "pipeline/ycbcr_blur.h"

namespace lumidesk {
namespace {

TEST(FilterTable, Text) {
    struct Case {
        const char* text;
        size_t count;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"14 14 14|14 64 14|14 14 14", 9, {14, 14, 14, 14, 64, 14, 14, 14, 14}},
        {"01 01 01 01 03 01 01 01 01", 9, {1, 1, 1, 1, 3, 1, 1, 1, 1}},
        {"1 2|3", 4, {1, 2, 3, 0}},            // missing weights are 0
        {"300", 2, {44, 0}},                   // 300 mod 256
        {"w7x8,,9", 3, {7, 8, 9}},             // any non-digit separates
        {"1 2 3 4 5", 3, {1, 2, 3}},           // stops after count weights
        // 10^20 - 1: 10^20 = 2^20 x 5^20 is a multiple of 256, so the
        // stored byte is 255 (and the long run does not overflow).
        {"99999999999999999999", 1, {255}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFilterTable(c.text, c.count), c.expected) << c.text;
}

// ---- Conversions ---------------------------------------------------------------

TEST(YCbCr, Conversions8) {
    struct Case {
        uint8_t rgb[3], ycc[3];
    } cases[] = {
        // Black and white: Cb = Cr = (32768 >> 16) + 128 = 128.
        {{0, 0, 0}, {0, 128, 128}},
        {{255, 255, 255}, {255, 128, 128}},
        // Red: Y = (19595 x 255 + 32768) >> 16 = 5029493 >> 16 = 76;
        // Cb = ((-11059 x 255 + 32768) >> 16) + 128 = floor(-42.53) + 128 = 85;
        // Cr = ((32768 x 255 + 32768) >> 16) + 128 = 256 -> capped 255.
        {{255, 0, 0}, {76, 85, 255}},
    };
    for (const Case& c : cases) {
        uint8_t out[3];
        CConvRGBtoYCbCr::Convert8(c.rgb[0], c.rgb[1], c.rgb[2], out);
        EXPECT_EQ(out[0], c.ycc[0]);
        EXPECT_EQ(out[1], c.ycc[1]);
        EXPECT_EQ(out[2], c.ycc[2]);
    }
    // (76, 85, 255) back: R = (4980736 + 91881 x 127 + 32768) >> 16 = 254;
    // G = (4980736 + 22554 x 43 - 46802 x 127 + 32768) >> 16 = 39472 >> 16 = 0;
    // B = (4980736 - 116130 x 43 + 32768) >> 16 = 19914 >> 16 = 0.
    uint8_t rgb[3];
    CConvYCbCrtoRGB::Convert8(76, 85, 255, rgb);
    EXPECT_EQ(rgb[0], 254);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    // Clamping below 0: Y 0, Cr 170 gives G = floor(-29.5) -> 0, R = 59.
    CConvYCbCrtoRGB::Convert8(0, 128, 170, rgb);
    EXPECT_EQ(rgb[0], 59);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
}

TEST(YCbCr, Conversions16Need64Bits) {
    // (65535, 0, 0): 32768 x 65535 + 32768 = 2^31, beyond 32-bit signed.
    // Y = (19595 x 65535 + 32768) >> 16 = 1284191093 >> 16 = 19595;
    // Cb = floor((-724751565 + 32768) / 65536) + 32768 = -11059 + 32768 = 21709;
    // Cr = (2^31 >> 16) + 32768 = 65536 -> capped 65535.
    uint16_t ycc[3];
    CConvRGBtoYCbCr::Convert16(65535, 0, 0, ycc);
    EXPECT_EQ(ycc[0], 19595);
    EXPECT_EQ(ycc[1], 21709);
    EXPECT_EQ(ycc[2], 65535);
    // Gray stays gray: Y = v, Cb = Cr = 32768, and back exactly.
    CConvRGBtoYCbCr::Convert16(40000, 40000, 40000, ycc);
    EXPECT_EQ(ycc[0], 40000);
    EXPECT_EQ(ycc[1], 32768);
    EXPECT_EQ(ycc[2], 32768);
    uint16_t rgb[3];
    CConvYCbCrtoRGB::Convert16(40000, 32768, 32768, rgb);
    EXPECT_EQ(rgb[0], 40000);
    EXPECT_EQ(rgb[1], 40000);
    EXPECT_EQ(rgb[2], 40000);
    // Y 65535, Cr 65535: R = (65536 x 65535 + 91881 x 32767 + 32768) >> 16,
    // far above 65535 -> clamped.
    CConvYCbCrtoRGB::Convert16(65535, 32768, 65535, rgb);
    EXPECT_EQ(rgb[0], 65535);
}

// ---- Row window and blur step ---------------------------------------------------

// A 3 x 3 image of YCbCr pixels: Y 7, Cb 9, Cr from
//   10 20 30
//   40 50 60
//   70 80 90
// blurred with "01 01 01 01 03 01 01 01 01" (divisor 11), Cr only.
TEST(BlurStep, WeightedMeanWithRepeatedEdges) {
    CYCbCrBlur blur;
    EXPECT_STREQ(blur.GetName(), "ConvYCbCr8toRGB");
    ASSERT_EQ(blur.SetWindow(3, 3), kImageFilterOk);
    blur.SetTable("01 01 01 01 03 01 01 01 01");
    EXPECT_EQ(blur.Divisor(), 11);
    blur.SetChannel(0, false);
    blur.SetChannel(1, false);
    blur.SetChannel(2, true);
    ASSERT_EQ(blur.SetImage(3, 3, 3, 3), kImageFilterOk);
    uint8_t in[3][9], out[3][9];
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            in[y][3 * x] = 7;
            in[y][3 * x + 1] = 9;
            in[y][3 * x + 2] = static_cast<uint8_t>(10 * (3 * y + x + 1));
        }
    std::memset(out, 0, sizeof out);
    // Row protocol: the first push completes nothing, then one row per push;
    // the last row is pushed again to complete the last output row.
    EXPECT_EQ(blur.PushRow(in[0], out[0]), 0);
    EXPECT_EQ(blur.PushRow(in[1], out[0]), 1);
    EXPECT_EQ(blur.PushRow(in[2], out[1]), 1);
    EXPECT_EQ(blur.PushRow(in[2], out[2]), 1);
    // (0,0): rows r0 r0 r1, columns 0 0 1:
    //   10 10 20 + 10 3x10 20 + 40 40 50 = 230, 230 / 11 = 20.
    // (1,1): 10+20+30+40+150+60+70+80+90 = 550 / 11 = 50.
    // (2,2): rows r1 r2 r2, columns 1 2 2:
    //   50 60 60 + 80 3x90 90 + 80 90 90 = 870, 870 / 11 = 79.
    // (1,0): rows r0 r1 r2, columns 0 0 1:
    //   (10 + 10 + 20) + (40 + 3 x 40 + 50) + (70 + 70 + 80) = 470, 470 / 11 = 42.
    EXPECT_EQ(out[0][2], 20);
    EXPECT_EQ(out[1][5], 50);
    EXPECT_EQ(out[2][8], 79);
    EXPECT_EQ(out[1][2], 42);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(out[y][3 * x], 7);      // Y untouched
            EXPECT_EQ(out[y][3 * x + 1], 9);  // Cb untouched
        }
    // Further pushes complete nothing more.
    EXPECT_EQ(blur.PushRow(in[2], out[2]), 0);
}

TEST(BlurStep, ZeroWeightTableLeavesSamples) {
    CYCbCrBlur blur;
    ASSERT_EQ(blur.SetWindow(3, 3), kImageFilterOk);
    blur.SetTable("0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(blur.Divisor(), 0);
    for (int c = 0; c < 3; ++c) blur.SetChannel(c, true);
    ASSERT_EQ(blur.SetImage(2, 1, 3, 3), kImageFilterOk);
    const uint8_t in[6] = {1, 2, 3, 200, 100, 50};
    uint8_t out[6] = {};
    EXPECT_EQ(blur.PushRow(in, out), 0);
    EXPECT_EQ(blur.PushRow(in, out), 1);
    EXPECT_EQ(std::memcmp(in, out, 6), 0);
}

TEST(BlurStep, WindowSizes) {
    CYCbCrBlur blur;
    for (int bad : {0, 2, 23, -3}) EXPECT_EQ(blur.SetWindow(bad, bad), kImageFilterBadArgument);
    for (int good : {1, 3, 7, 21}) EXPECT_EQ(blur.SetWindow(good, good), kImageFilterOk);
}

// ---- The chain ------------------------------------------------------------------

std::vector<std::string> ChainNames(const CCrBlurForRGB& f) {
    std::vector<std::string> names;
    for (const CImageFilter* p = f.Chain(); p; p = p->Next()) names.push_back(p->GetName());
    return names;
}

TEST(CrBlurForRGB, HelpText) {
    EXPECT_STREQ(CCrBlurForRGB::GetHelp(),
                 "CCrBlurForRGB\n\tSrcBytePerRow\n\tDstBytePerRow\n\tRadius         "
                 "//3,5,7,9,11...21\n\tFilterTable    //ex. \"01 01 01 01 03 01 01 01 01\"\n\t"
                 "FilterLoop     //1 - 3\n\tFilterType     //ex. NNY (Cr only)\n");
}

TEST(CrBlurForRGB, FilterLoopPasses) {
    struct Case {
        int loop, passes;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 2}, {5, 2}, {-1, 2}};
    for (const Case& c : cases) {
        CDataBaseItem p;
        p.SetInt("Radius", 3);
        p.SetText("FilterTable", "1 1 1 1 1 1 1 1 1");
        p.SetInt("FilterLoop", c.loop);
        CCrBlurForRGB f(&p, 3, 1, 3, 3);
        const uint8_t row[9] = {};
        uint8_t out[9];
        ASSERT_GE(f.PushRow(row, out), 0);
        std::vector<std::string> expected = {"ConvRGBtoYCbCr"};
        for (int i = 0; i < c.passes; ++i) expected.push_back("ConvYCbCr8toRGB");
        expected.push_back("ConvYCbCrtoRGB");
        EXPECT_EQ(ChainNames(f), expected) << "loop " << c.loop;
    }
}

TEST(CrBlurForRGB, SixteenToEightBitOutputAddsConversion) {
    CCrBlurForRGB f(nullptr, 2, 1, 6, 3);
    const uint16_t row[6] = {0x1234, 0x1234, 0x1234, 0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t out[6];
    int written = 0;
    for (int i = 0; i < 8 && written < 1; ++i) {
        const int rc = f.PushRow(reinterpret_cast<const uint8_t*>(row), out);
        ASSERT_GE(rc, 0);
        written += rc;
    }
    EXPECT_EQ(written, 1);
    EXPECT_EQ(ChainNames(f), (std::vector<std::string>{"ConvRGBtoYCbCr", "ConvYCbCr8toRGB",
                                                        "ConvYCbCr8toRGB", "ConvYCbCrtoRGB",
                                                        "Conv16BitTo8Bit"}));
    // Gray stays gray through every step; the high bytes remain.
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x12);
    EXPECT_EQ(out[2], 0x12);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[4], 255);
    EXPECT_EQ(out[5], 255);
}

// Red next to black, 3 x 3 table of ones (divisor 9), Cr only.
//   YCbCr: red (76, 85, 255), black (0, 128, 128).
//   Pass 1 (one row: every window row is that row):
//     Cr x0 = (255 + 255 + 128) / 3 = 212, x1 = (255 + 128 + 128) / 3 = 170,
//     x2 = 128.
//   Pass 2: x0 = (212 + 212 + 170) / 3 = 198, x1 = 510 / 3 = 170,
//     x2 = (170 + 128 + 128) / 3 = 142.
//   Back to RGB:
//     (76, 85, 212): R = (4980736 + 91881 x 84 + 32768) >> 16 = 194,
//                    G = (4980736 + 969822 - 46802 x 84 + 32768) >> 16 = 31, B 0.
//     (76, 85, 198): R = (4980736 + 91881 x 70 + 32768) >> 16 = 174,
//                    G = (4980736 + 969822 - 3276140 + 32768) >> 16 = 41, B 0.
//     (0, 128, 170): R = (91881 x 42 + 32768) >> 16 = 59, G < 0 -> 0, B 0.
//     (0, 128, 142): R = (91881 x 14 + 32768) >> 16 = 20, G < 0 -> 0, B 0.
struct RedCase {
    const char* what;
    int width, height, loop;
    std::vector<uint8_t> in, expected;
};

TEST(CrBlurForRGB, BlursCrOnly) {
    const std::vector<RedCase> cases = {
        {"row, one pass", 3, 1, 1, {255, 0, 0, 0, 0, 0, 0, 0, 0}, {194, 31, 0, 59, 0, 0, 0, 0, 0}},
        {"row, two passes", 3, 1, 2, {255, 0, 0, 0, 0, 0, 0, 0, 0},
         {174, 41, 0, 59, 0, 0, 20, 0, 0}},
        {"row, FilterLoop 0", 3, 1, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0},
         {174, 41, 0, 59, 0, 0, 20, 0, 0}},
        {"row, FilterLoop 5", 3, 1, 5, {255, 0, 0, 0, 0, 0, 0, 0, 0},
         {174, 41, 0, 59, 0, 0, 20, 0, 0}},
        // A column, red last: each pass sees the image with its last row
        // repeated, so the bottom pixel mirrors the row case.  (Flushing the
        // second pass with an extra first-pass row would give Cr
        // (170 + 212 + 255) / 3 = 212 at the bottom instead of 198.)
        {"column, two passes", 1, 3, 2, {0, 0, 0, 0, 0, 0, 255, 0, 0},
         {20, 0, 0, 59, 0, 0, 174, 41, 0}},
    };
    for (const RedCase& c : cases) {
        CDataBaseItem p;
        p.SetInt("Radius", 3);
        p.SetText("FilterTable", "1 1 1 1 1 1 1 1 1");
        p.SetText("FilterType", "NNY");
        p.SetInt("FilterLoop", c.loop);
        CCrBlurForRGB f(&p, c.width, c.height, 3, 3);
        std::vector<uint8_t> out(c.expected.size(), 0xEE);
        ASSERT_EQ(f.ProcessImage(c.in.data(), out.data()), kImageFilterOk) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// Gray pixels have Cb = Cr = 128 (32768 at 16 bits) and convert back
// exactly, so only a filtered Y channel can change a gray checkerboard.
// Ones in a 3 x 3 table on a one-row image 0, 200, 0: Y at x1 becomes
// (0 + 200 + 0) x 3 / 9 = 66, at x0 (0 + 0 + 200) / 3 = 66.
TEST(CrBlurForRGB, FilterTypeLetters) {
    struct Case {
        const char* type;  // null: item absent
        bool yFiltered;
    } cases[] = {{"NNY", false}, {"YNN", true}, {"yNN", false}, {"", false},
                 {"Y", true},    {"NYY", false}, {nullptr, false}};
    for (const Case& c : cases) {
        CDataBaseItem p;
        p.SetInt("Radius", 3);
        p.SetText("FilterTable", "1 1 1 1 1 1 1 1 1");
        p.SetInt("FilterLoop", 1);
        if (c.type) p.SetText("FilterType", c.type);
        CCrBlurForRGB f(&p, 3, 1, 3, 3);
        const std::vector<uint8_t> in = {0, 0, 0, 200, 200, 200, 0, 0, 0};
        std::vector<uint8_t> out(9);
        ASSERT_EQ(f.ProcessImage(in.data(), out.data()), kImageFilterOk);
        const std::vector<uint8_t> blurred = {66, 66, 66, 66, 66, 66, 66, 66, 66};
        EXPECT_EQ(out, c.yFiltered ? blurred : in) << (c.type ? c.type : "(absent)");
    }
}

TEST(CrBlurForRGB, GrayUnchanged16) {
    // "NNY" on a 16-bit gray image: Y and Cb exactly as converted, Cr constant.
    CDataBaseItem p;
    p.SetInt("Radius", 5);
    p.SetText("FilterTable", "24 24 24 24 24|24 24 24 24 24|24 24 64 24 24|24 24 24 24 24|24 24 24 24 24");
    p.SetText("FilterType", "NNY");
    p.SetInt("FilterLoop", 3);
    const int w = 4, h = 3;
    std::vector<uint16_t> img(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < img.size(); i += 3)
        img[i] = img[i + 1] = img[i + 2] = static_cast<uint16_t>((i / 3) * 5000 + 7);
    std::vector<uint16_t> out(img.size(), 1);
    CCrBlurForRGB f(&p, w, h, 6, 6);
    ASSERT_EQ(f.ProcessImage(reinterpret_cast<const uint8_t*>(img.data()),
                             reinterpret_cast<uint8_t*>(out.data())),
              kImageFilterOk);
    EXPECT_EQ(out, img);
}

TEST(CrBlurForRGB, BadSettingsAreRefused) {
    struct Case {
        const char* what;
        int radius;  // 0: not set
        int srcPitch;
    } cases[] = {{"even radius", 4, 0}, {"radius 1", 1, 0}, {"radius 23", 23, 0},
                 {"negative radius", -3, 0}, {"short source pitch", 3, 5}};
    for (const Case& c : cases) {
        CDataBaseItem p;
        if (c.radius) p.SetInt("Radius", c.radius);
        if (c.srcPitch) p.SetInt("SrcBytePerRow", c.srcPitch);
        CCrBlurForRGB f(&p, 3, 2, 3, 3);
        const uint8_t row[9] = {};
        uint8_t out[18];
        EXPECT_EQ(f.PushRow(row, out), kImageFilterBadArgument) << c.what;
        EXPECT_EQ(f.ProcessImage(row, out), kImageFilterBadArgument) << c.what;
    }
    CCrBlurForRGB bad(nullptr, 0, 2, 3, 3);
    const uint8_t row[3] = {};
    uint8_t out[3];
    EXPECT_EQ(bad.PushRow(row, out), kImageFilterBadArgument);
}

// ---- From the parameter record -------------------------------------------------------

ENHANCE_PARAM RecordWithIsoNoise() {
    ENHANCE_PARAM p;
    std::memset(&p, 0, sizeof p);
    p.isoNoiseOn = 1;
    p.isoNoiseWidth = 3;
    const uint8_t t[9] = {14, 14, 14, 14, 64, 14, 14, 14, 14};
    std::memcpy(p.isoNoiseTable, t, 9);
    p.isoNoiseY = 0;
    p.isoNoiseCb = 0;
    p.isoNoiseCr = 1;
    p.isoNoiseLoop = 2;
    return p;
}

TEST(IsoNoiseFilter, NamedParametersFromRecord) {
    const ENHANCE_PARAM p = RecordWithIsoNoise();
    CDataBaseItem items;
    MakeIsoNoiseParams(p, items);
    EXPECT_EQ(items.GetText("FilterTable"), " 14  14  14  14  64  14  14  14  14");
    EXPECT_EQ(items.GetInt("Radius"), 3);
    EXPECT_EQ(items.GetText("FilterType"), "NNY");
    EXPECT_EQ(items.GetInt("FilterLoop"), 2);
}

TEST(IsoNoiseFilter, RunsOnlyWithGainControl2) {
    ENHANCE_PARAM p = RecordWithIsoNoise();
    struct Case {
        int on;
        bool present;
        int value;
        bool runs;
    } cases[] = {{1, true, 2, true}, {0, true, 2, false}, {1, false, 2, false}, {1, true, 1, false},
                 {1, true, 0, false}};
    for (const Case& c : cases) {
        p.isoNoiseOn = c.on;
        EXPECT_EQ(IsoNoiseFilterApplies(p, c.present, c.value), c.runs)
            << c.on << c.present << c.value;
    }
}

TEST(IsoNoiseFilter, InPlaceOverPaddedRows) {
    // Table "14 14 14|14 64 14|14 14 14" (divisor 176) on the red/black row
    // above, with a padded pitch: YCbCr Cr 255, 128, 128.  One row, so the
    // three window rows are alike and only the column sums of the weights
    // count (42, 92, 42).  Pass 1:
    //   x0: 42 x 255 + 92 x 255 + 42 x 128 = 39546 / 176 = 224
    //   x1: 42 x 255 + 92 x 128 + 42 x 128 = 27862 / 176 = 158
    //   x2: 42 x 128 + 92 x 128 + 42 x 128 = 128
    // Pass 2: x0: 42 x 224 + 92 x 224 + 42 x 158 = 36652 / 176 = 208
    //   x1: 42 x 224 + 92 x 158 + 42 x 128 = 29320 / 176 = 166
    //   x2: 42 x 158 + 92 x 128 + 42 x 128 = 23788 / 176 = 135
    // Back: (76, 85, 208): R = (4980736 + 91881 x 80 + 32768) >> 16 = 188,
    //   G = (4980736 + 969822 - 46802 x 80 + 32768) >> 16 = 34, B 0.
    //   (0, 128, 166): R = (91881 x 38 + 32768) >> 16 = 53, G 0, B 0.
    //   (0, 128, 135): R = (91881 x 7 + 32768) >> 16 = 10, G 0, B 0.
    const ENHANCE_PARAM p = RecordWithIsoNoise();
    std::vector<uint8_t> img = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC};  // pitch 12
    ASSERT_EQ(ApplyIsoNoiseFilter(p, img.data(), 3, 1, 12, 8), kImageFilterOk);
    const std::vector<uint8_t> expected = {188, 34, 0, 53, 0, 0, 10, 0, 0, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(img, expected);
    EXPECT_EQ(ApplyIsoNoiseFilter(p, img.data(), 3, 1, 8, 8), kImageFilterBadArgument);
    EXPECT_EQ(ApplyIsoNoiseFilter(p, img.data(), 3, 1, 12, 12), kImageFilterBadArgument);
}

}  // namespace
}  // namespace lumidesk
