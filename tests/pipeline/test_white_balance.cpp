// White balance of the colour pass: presets, temperature and tint with the
// Planckian locus, the tint search, chromaticity, gray point and automatic
// white balance from the gray statistics.
//
// Gains are round(256 x white / illuminant) with the illuminant and the
// working white taken through T (the Bradford-adapted XYZ -> working RGB
// matrix); the values below were worked out from those formulas in double
// precision, independently of this code, and each is at least 0.01 away
// from a rounding boundary.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "pipeline/colour_pass.h"
#include "pipeline/white_balance.h"

namespace lumidesk {
namespace {

using Gains = std::array<int, 3>;

struct Fixture {
    COLOUR_PASS pass;
    COLOUR_PARAMS params{};
    GRAY_STATS stats;
    Fixture() {
        ColourPassSetDefaults(pass, params);
        params.cameraTableFlag = 1;  // as every development sets it
    }
    int32_t Prepare() { return ColourPassPrepare(pass, params, stats); }
    Gains PassGains() const { return {pass.gains[0], pass.gains[1], pass.gains[2]}; }
};

TEST(PlanckianLocus, Chromaticity) {
    struct Case { int t; double x, y; };
    const Case cases[] = {
        {5000, 0.34511625879158775, 0.3516379905045},
        {6500, 0.3135452373821927, 0.32367224146849516},
        {2000, 0.5266777588105896, 0.4132999588550049},
        {10000, 0.280657753218193, 0.2883524997018867},
    };
    for (const Case& c : cases) {
        double x, y;
        PlanckianChromaticity(c.t, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-12) << c.t;
        EXPECT_NEAR(y, c.y, 1e-12) << c.t;
    }
}

// Temperature 2000..10000 and tint -256..256 only; the gains stay at 1.0.
TEST(WhiteBalanceTemperatureTint, OutOfRangeRefused) {
    struct Case { int32_t t, tint; };
    const Case cases[] = {{1999, 0}, {10001, 0}, {5000, 257}, {5000, -257}};
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = kWbTemperatureTint;
        f.params.temperature = c.t;
        f.params.tint = c.tint;
        EXPECT_EQ(f.Prepare(), kColourWhiteBalanceFailure) << c.t << " " << c.tint;
        EXPECT_EQ(f.PassGains(), (Gains{256, 256, 256}));
    }
}

TEST(WhiteBalanceTemperatureTint, Gains) {
    struct Case { int32_t t, tint; Gains gains; };
    const Case cases[] = {
        {5500, 50, {264, 240, 264}},     // 264.108, 239.581, 263.569
        {3000, 0, {157, 241, 617}},      // 157.048, 241.052, 617.221
        {6500, 0, {297, 260, 227}},      // 296.858, 260.055, 226.653
        {10000, 256, {456, 241, 194}},   // 455.534, 240.722, 193.703
        {10000, -256, {334, 353, 181}},  // 333.783, 353.172, 180.513
        {2000, -256, {128, 393, 589}},   // 128.488, 392.828, 588.592
        {2000, 0, {115, 305, 3165}},     // 114.743, 304.528, 3164.512
    };
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = kWbTemperatureTint;
        f.params.temperature = c.t;
        f.params.tint = c.tint;
        EXPECT_EQ(f.Prepare(), kColourOk) << c.t << " " << c.tint;
        EXPECT_EQ(f.PassGains(), c.gains) << c.t << " " << c.tint;
        // Nothing is written back for this kind.
        EXPECT_EQ(f.params.temperature, c.t);
        EXPECT_EQ(f.params.tint, c.tint);
    }
}

// 2000 K with tint +256 leaves the working gamut (blue illuminant component
// negative). Walking up from tint 0, tint 52 is the last inside: its blue
// illuminant is tiny and the blue gain (358575) is held at 32767;
// red 112.03, green 289.78.
TEST(WhiteBalanceTemperatureTint, TintSearch) {
    Fixture f;
    f.params.wbKind = kWbTemperatureTint;
    f.params.temperature = 2000;
    f.params.tint = 256;
    EXPECT_EQ(f.Prepare(), kColourOk);
    EXPECT_EQ(f.PassGains(), (Gains{112, 290, 32767}));

    uint16_t g[3] = {0, 0, 0};
    int32_t used = -1;
    EXPECT_EQ(GainsFromTemperatureTint(f.pass.adapt, f.pass.adaptInverse, 2000, 256, g, &used), 0);
    EXPECT_EQ(used, 52);
}

// Presets are temperature and tint from the table; the temperature and the
// preset's tint are written back. An index above 14 uses the fields.
TEST(WhiteBalancePreset, GainsAndWriteBack) {
    struct Case { uint16_t index; int32_t t, tint; Gains gains; int32_t backT, backTint; };
    const Case cases[] = {
        {0, 0, 0, {264, 240, 264}, 5500, 50},       // Fine Weather
        {13, 0, 0, {157, 241, 617}, 3000, 0},       // Incandescent
        {15, 6500, 0, {297, 260, 227}, 6500, 0},    // fields as given
    };
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = kWbPreset;
        f.params.presetIndex = c.index;
        f.params.temperature = c.t;
        f.params.tint = c.tint;
        EXPECT_EQ(f.Prepare(), kColourOk) << c.index;
        EXPECT_EQ(f.PassGains(), c.gains) << c.index;
        EXPECT_EQ(f.params.temperature, c.backT) << c.index;
        EXPECT_EQ(f.params.tint, c.backTint) << c.index;
    }
}

// Chromaticity: D65 (0.3127, 0.3290) gives 300.46, 251.71, 230.18. A colour
// outside the working gamut (0.1, 0.8), or no number, reports 40 with unity gains.
TEST(WhiteBalanceChromaticity, InAndOutOfGamut) {
    struct Case { double x, y; int32_t rc; Gains gains; };
    const Case cases[] = {
        {0.3127, 0.3290, kColourOk, {300, 252, 230}},
        {0.1, 0.8, kColourOutOfGamut, {256, 256, 256}},
        {NAN, 0.3, kColourOutOfGamut, {256, 256, 256}},  // no colour at all
    };
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = kWbChromaticity;
        f.params.chromaX = c.x;
        f.params.chromaY = c.y;
        f.params.temperature = 4321;
        EXPECT_EQ(f.Prepare(), c.rc);
        EXPECT_EQ(f.PassGains(), c.gains);
        EXPECT_EQ(f.params.temperature, 4321);
    }
}

// Gray point through the working table, then M = round(R/4 + G/2 + B/4),
// gain = M / c:
//   (0, 0, 0) -> (0, 0, 0), treated as (1, 1, 1): M = 1, gains 256; XYZ =
//   camera matrix row sums (0.991026, 1, 0.9637), x = 0.335404, y = 0.338441,
//   n = 0.022301, temperature 5363.10 -> 5363.
//   (1000, 2000, 3000) -> (637, 1779, 3217): M = round(1853.0) = 1853,
//   gains 256 x 1853 / c = (744.69, 266.65, 147.45) -> (744, 266, 147); its
//   estimate (about 131775) is held at 10000.
TEST(WhiteBalanceGrayPoint, GainsAndTemperature) {
    struct Case { uint16_t r, g, b; Gains gains; int32_t temperature; };
    const Case cases[] = {
        {0, 0, 0, {256, 256, 256}, 5363},
        {1000, 2000, 3000, {744, 266, 147}, 10000},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = kWbGrayPoint;
        f.params.grayRed = c.r;
        f.params.grayGreen = c.g;
        f.params.grayBlue = c.b;
        EXPECT_EQ(f.Prepare(), kColourOk);
        EXPECT_EQ(f.PassGains(), c.gains);
        EXPECT_EQ(f.params.temperature, c.temperature);
    }
}

// A gray point on the sRGB table: (3000, 2000, 1000) -> (3814, 2223, 723)
// (nodes (0,0,0), (7834, -488, 12), (4833, 5995, -1257), (4499, 4501, 4500)
// with weights 5464, 3640, 3640, 3640), M = round(2245.75) = 2246, gains
// 256 x 2246 / c = (150.75, 258.65, 795.27) -> (150, 258, 795); XYZ x =
// 0.477498, y = 0.432475, n = 0.589837, temperature 2623.19 -> 2623. (On the
// Adobe RGB table the same point is (3353, 2225, 786) and 2922 K.)
TEST(WhiteBalanceGrayPoint, SrgbTable) {
    Fixture f;
    ColourPassSetOutputSpace(f.params, false);
    f.params.wbKind = kWbGrayPoint;
    f.params.grayRed = 3000;
    f.params.grayGreen = 2000;
    f.params.grayBlue = 1000;
    EXPECT_EQ(f.Prepare(), kColourOk);
    EXPECT_EQ(f.PassGains(), (Gains{150, 258, 795}));
    EXPECT_EQ(f.params.temperature, 2623);
}

TEST(WhiteBalanceNone, UnityGains) {
    Fixture f;
    f.params.wbKind = kWbNone;
    EXPECT_EQ(f.Prepare(), kColourOk);
    EXPECT_EQ(f.PassGains(), (Gains{256, 256, 256}));
}

// Automatic white balance. Gains are weakened toward 1.0 with strength 0.4:
// integer part of (((g / 256 - 1) 0.4 + 1) 256).
struct AutoCase {
    const char* name;
    uint32_t count0, count1;
    uint64_t red, green, blue;  // class-1 sums
    int useStrength;
    double strength;
    bool incandescent;
    int32_t temperature;
    Gains gains;
};

TEST(WhiteBalanceAutomatic, FromGrayStatistics) {
    const AutoCase cases[] = {
        // Fewer than 200000 candidates: 5200 K with tint 50, gains
        // (252, 237, 278) -> (254.4, 248.4, 264.8) -> (254, 248, 264).
        {"few candidates", 0, 199999, 5000000, 5000000, 5000000, 0, 0.0, false, 5200, {254, 248, 264}},
        // The tuning block's strength 1.0 keeps the gains whole.
        {"strength 1", 0, 100, 0, 0, 0, 1, 1.0, false, 5200, {252, 237, 278}},
        // 25 % of the candidates in class 0: incandescent tables, unity
        // gains, 4200 K.
        {"incandescent", 50000, 150000, 5000000, 5000000, 5000000, 0, 0.0, true, 4200, {256, 256, 256}},
        // Exactly 20 % is not more than 20 %: the normal path.
        {"20 percent", 40000, 160000, 0, 0, 0, 0, 0.0, false, 5200, {254, 248, 264}},
        // A black frame with many candidates: all sums 0, the 5200 K default.
        {"black frame", 0, 300000, 0, 0, 0, 0, 0.0, false, 5200, {254, 248, 264}},
        // Equal sums: (4096, 4096, 4096) -> working (4086, 4100, 4098),
        // x = 0.334786, y = 0.338021, estimate 5380.01 -> 5380 K, tint 50:
        // gains (259.33, 238.35, 268.99) -> (257.2, 248.8, 261.2).
        {"neutral", 0, 200000, 5000000, 5000000, 5000000, 0, 0.0, false, 5380, {257, 248, 261}},
        // A strongly coloured scene: sums 9M / 3M / 1M -> (4096, 1365, 455)
        // -> working (4803, 1371, 257), estimate 1676.07, held at 2000 K with
        // tint 0: gains (114.74, 304.53, 3164.51) -> (115, 305, 3165)
        // -> (199.6, 275.6, 1419.6) -> (199, 275, 1419).
        {"coloured", 0, 200000, 9000000, 3000000, 1000000, 0, 0.0, false, 2000, {199, 275, 1419}},
    };
    for (const AutoCase& c : cases) {
        Fixture f;
        f.params.wbKind = kWbAutomatic;
        f.params.useAutoStrength = c.useStrength;
        f.params.autoStrength = c.strength;
        f.stats.count[0] = c.count0;
        f.stats.count[1] = c.count1;
        f.stats.sumRed[1] = c.red;
        f.stats.sumGreen[1] = c.green;
        f.stats.sumBlue[1] = c.blue;
        EXPECT_EQ(f.Prepare(), kColourOk) << c.name;
        EXPECT_EQ(f.pass.incandescent, c.incandescent) << c.name;
        EXPECT_EQ(f.params.temperature, c.temperature) << c.name;
        EXPECT_EQ(f.PassGains(), c.gains) << c.name;
    }
}

// Automatic white balance of an sRGB output: the temperature is estimated on
// the Adobe RGB table, the gains for it come from the sRGB T.
//   few candidates: 5200 K, tint 50, sRGB gains (257.96, 236.76, 280.38)
//     -> (258, 237, 280) -> weakened (256.8, 248.4, 265.6) -> (256, 248, 265)
//   warm: sums 7M / 5M / 2.5M -> (4096, 2926, 1463); Adobe RGB table
//     (4551, 3287, 1150), estimate 3122.76 -> 3122 K, tint 0 (the sRGB table
//     (5070, 3285, 1057) would give 2854.44); sRGB gains at 3122 K
//     (143.69, 239.39, 598.61) -> (144, 239, 599) -> (211.2, 249.2, 393.2)
//     -> (211, 249, 393). The Adobe RGB output of the same scene: 3122 K,
//     gains (162, 239, 563) -> (218, 249, 378).
TEST(WhiteBalanceAutomatic, SrgbOutputEstimatesOnTheAdobeRgbTable) {
    const struct { const char* name; bool adobe; uint32_t count1; uint64_t red, green, blue; int32_t temperature; Gains gains; }
        cases[] = {
            {"few candidates", false, 100, 0, 0, 0, 5200, {256, 248, 265}},
            {"warm", false, 200000, 7000000, 5000000, 2500000, 3122, {211, 249, 393}},
            {"warm, Adobe RGB", true, 200000, 7000000, 5000000, 2500000, 3122, {218, 249, 378}},
        };
    for (const auto& c : cases) {
        Fixture f;
        ColourPassSetOutputSpace(f.params, c.adobe);
        f.params.wbKind = kWbAutomatic;
        f.stats.count[1] = c.count1;
        f.stats.sumRed[1] = c.red;
        f.stats.sumGreen[1] = c.green;
        f.stats.sumBlue[1] = c.blue;
        EXPECT_EQ(f.Prepare(), kColourOk) << c.name;
        EXPECT_EQ(f.params.temperature, c.temperature) << c.name;
        EXPECT_EQ(f.PassGains(), c.gains) << c.name;
    }
}

// The incandescent set also changes the working table: its built-in camera
// node (4096, 4096, 4096) is the incandescent matrix's row sums x 4096 =
// (4117, 3932, 6132), which T and the scale turn into (3927, 4184, 7287).
TEST(WhiteBalanceAutomatic, IncandescentTableUsed) {
    Fixture f;
    f.params.wbKind = kWbAutomatic;
    f.stats.count[0] = 1;
    f.stats.count[1] = 3;
    ASSERT_EQ(f.Prepare(), kColourOk);
    const int at = 867 + 51 + 3;
    EXPECT_EQ(f.pass.table.nodes[at], 3927);
    EXPECT_EQ(f.pass.table.nodes[at + 1], 4184);
    EXPECT_EQ(f.pass.table.nodes[at + 2], 7287);
}

TEST(WhiteBalanceHelpers, EstimateClamp) {
    struct Case { double estimate; int32_t expected; };
    const Case cases[] = {{1676.07, 2000}, {1999.9, 2000}, {5380.9, 5380}, {10000.5, 10000},
                          {131774.8, 10000}, {NAN, 5200}};
    for (const Case& c : cases) EXPECT_EQ(ClampEstimatedTemperature(c.estimate), c.expected) << c.estimate;
}

}  // namespace
}  // namespace lumidesk
