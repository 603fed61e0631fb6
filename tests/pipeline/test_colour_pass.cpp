// Colour pass: working colour table, index tables, tetrahedral interpolation,
// tone table and the per-pixel path. Expected values are worked from the
// formulas (matrix products in double precision, as the comments show).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "pipeline/colour_pass.h"
#include "pipeline/colour_pass_forms.h"
#include "pipeline/colour_table.h"
#include "pipeline/tone_table.h"

namespace lumidesk {
namespace {

struct Fixture {
    COLOUR_PASS pass;
    COLOUR_PARAMS params{};
    GRAY_STATS stats;
    Fixture() { ColourPassSetDefaults(pass, params); }
};

// The default camera colour table: camera matrix x node position, truncated.
// Red, green, blue nodes of the normal table:
//   (0,0,4096): (0.047765, -0.166817, 1.037313) x 4096 = (195.6, -683.3, 4248.8) -> (195, -683, 4248)
//   (4096,4096,4096): row sums 0.991026, 1.000000, 0.963700 -> (4059, 4096, 3947)
TEST(ColourPassDefaults, BuiltInCameraTable) {
    Fixture f;
    const CAM_COLOUR_TABLE& t = f.params.normalTable;
    EXPECT_EQ(t.nodeCount, 2);
    EXPECT_EQ(t.nodePos[0], 0);
    EXPECT_EQ(t.nodePos[1], 4096);
    const int at001 = 3, at111 = 867 + 51 + 3;
    EXPECT_EQ(static_cast<int16_t>(t.nodes[at001]), 195);
    EXPECT_EQ(static_cast<int16_t>(t.nodes[at001 + 1]), -683);
    EXPECT_EQ(static_cast<int16_t>(t.nodes[at001 + 2]), 4248);
    EXPECT_EQ(static_cast<int16_t>(t.nodes[at111]), 4059);
    EXPECT_EQ(static_cast<int16_t>(t.nodes[at111 + 1]), 4096);
    EXPECT_EQ(static_cast<int16_t>(t.nodes[at111 + 2]), 3947);
    EXPECT_EQ(f.params.wbKind, kWbAutomatic);
    EXPECT_EQ(f.params.gamma, 0.45);
    EXPECT_EQ(f.params.exposureDenominator, 1);
    EXPECT_EQ(f.params.exposureSign, 1);
    EXPECT_EQ(f.params.cameraTableFlag, 0);
    ASSERT_NE(f.params.cameraToneTable, nullptr);
    EXPECT_EQ(f.params.cameraToneTable[12345], 12345);
}

// The adaptation T = Wm^-1 B^-1 D B works out to
//   [ 1.963015 -0.626390 -0.333341 ; -0.992087 1.946915 0.038642 ; 0.021462 -0.128010 1.149211 ].
// Working nodes = round(4500/4095 x trunc(T x camera node)):
//   (0,0,1): T (195, -683, 4248) = (-604.3, -1358.1, 4973.3) -> (-604, -1358, 4973) -> (-664, -1492, 5465)
//   (1,0,0): T (2946, 1270, 80)  -> (4960, -446, -7) -> (5451, -490, -7)
//   (1,1,1): T (4059, 4096, 3947) -> (4086, 4100, 4098) -> (4490, 4505, 4503)
TEST(ColourPassTable, WorkingTableFromDefaultCameraTable) {
    Fixture f;
    f.params.cameraTableFlag = 1;
    f.params.wbKind = kWbNone;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const COLOUR_TABLE& t = f.pass.table;
    EXPECT_EQ(t.nodeCount, 2);
    EXPECT_EQ(t.nodePos[0], 0);
    EXPECT_EQ(t.nodePos[1], 4501);  // 4096 x 4500 / 4095 = 4501.1
    struct Case { int at; std::array<int32_t, 3> value; };
    const Case cases[] = {
        {0, {0, 0, 0}},
        {3, {-664, -1492, 5465}},
        {51, {-295, 6489, -953}},
        {867, {5451, -490, -7}},
        {867 + 51, {5153, 6000, -959}},
        {867 + 51 + 3, {4490, 4505, 4503}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t.nodes[c.at + k], c.value[k]) << c.at << " " << k;
}

// Without the camera tables the identity grid goes through T x camera matrix,
// truncated, then scaled; "round" truncates toward zero for negatives:
//   (4096, 0, 0): (4960.21, -445.39, -6.96) -> (4960, -445, -6)
//     -> 4500/4095 x: (5450.7, -489.0, -6.6) -> +0.5 truncated: (5451, -488, -6)
//   (0, 0, 4096): (-604.26, -1360.20, 4974.47) -> (-604, -1360, 4974) -> (-663, -1494, 5466)
//   (4096, 4096, 4096): (4086.86, 4099.98, 4099.09) -> (4086, 4099, 4099) -> (4490, 4504, 4504)
TEST(ColourPassTable, WorkingTableFromCameraMatrix) {
    Fixture f;
    f.params.cameraTableFlag = 0;
    f.params.wbKind = kWbNone;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const COLOUR_TABLE& t = f.pass.table;
    struct Case { int at; std::array<int32_t, 3> value; };
    const Case cases[] = {
        {867, {5451, -488, -6}},
        {3, {-663, -1494, 5466}},
        {867 + 51 + 3, {4490, 4504, 4504}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(t.nodes[c.at + k], c.value[k]) << c.at << " " << k;
}

// sRGB output: the working-space matrix is the sRGB-to-XYZ (D65) matrix with
// its published four-decimal values, and T = Wm^-1 B^-1 D B works out to
//   [ 3.145471 -1.652483 -0.482552 ; -0.990866 1.944896 0.038572 ; 0.064991 -0.216933 1.195823 ].
// Working nodes = round(4500/4095 x trunc(T x camera node)):
//   (1,0,0): T (2946, 1270, 80) = (7129.30, -445.99, 11.62) -> (7129, -445, 11) -> (7834, -488, 12)
//   (0,1,0): T (917, 3508, -382) = (-2728.18, 5899.34, -1158.21) -> (-2728, 5899, -1158) -> (-2997, 6482, -1272)
//   (0,0,1): T (195, -683, 4248) = (-307.87, -1357.73, 5240.69) -> (-307, -1357, 5240) -> (-336, -1490, 5758)
//   (1,1,1): T (4059, 4096, 3947) = (4094.26, 4096.61, 4095.15) -> (4094, 4096, 4095) -> (4499, 4501, 4500)
// Independently of those figures, T takes the camera white to the working
// RGB of D65: Wm (T Wc) = Wd, with Wm the published matrix.
TEST(ColourPassTable, SrgbWorkingSpace) {
    const double srgb[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
    Fixture f;
    ColourPassSetOutputSpace(f.params, false);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(f.params.workingMatrix[k], srgb[k]) << k;
    f.params.cameraTableFlag = 1;
    f.params.wbKind = kWbNone;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);

    const double t[9] = {3.145471, -1.652483, -0.482552, -0.990866, 1.944896, 0.038572, 0.064991, -0.216933, 1.195823};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(f.pass.adapt[k], t[k], 5e-7) << k;
    const double wc[3] = {99.1026237, 100.0, 96.36994451}, wd[3] = {95.04, 100.0, 108.89};
    double rgb[3], xyz[3];
    for (int i = 0; i < 3; ++i) rgb[i] = f.pass.adapt[3 * i] * wc[0] + f.pass.adapt[3 * i + 1] * wc[1] + f.pass.adapt[3 * i + 2] * wc[2];
    for (int i = 0; i < 3; ++i) xyz[i] = srgb[3 * i] * rgb[0] + srgb[3 * i + 1] * rgb[1] + srgb[3 * i + 2] * rgb[2];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xyz[i], wd[i], 1e-9) << i;

    struct Case { int at; std::array<int32_t, 3> value; };
    const Case cases[] = {
        {867, {7834, -488, 12}},
        {51, {-2997, 6482, -1272}},
        {3, {-336, -1490, 5758}},
        {867 + 51 + 3, {4499, 4501, 4500}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(f.pass.table.nodes[c.at + k], c.value[k]) << c.at << " " << k;
}

// Adobe RGB output keeps the default working-space matrix.
TEST(ColourPassTable, AdobeRgbWorkingSpaceUnchanged) {
    Fixture f;
    const COLOUR_PARAMS defaults = f.params;
    ColourPassSetOutputSpace(f.params, true);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(f.params.workingMatrix[k], defaults.workingMatrix[k]) << k;
        EXPECT_EQ(f.params.estimateMatrix[k], defaults.estimateMatrix[k]) << k;
    }
    EXPECT_EQ(f.params.workingMatrix[0], 0.57792386);
    EXPECT_EQ(f.params.workingMatrix[8], 0.990432017);
}

// A three-node camera table at 0, 2048, 4095: x = 4500 / 4094, positions
// 0, round(2251.10) = 2251, round(4501.10) = 4501.
//   v = 1000: interval 0, 16384 x 1000 / 2251 = 7278.54 -> 7279
//   v = 2250: interval 0, 16376.72 -> 16377
//   v = 2251: interval 1, fraction 0
//   v = 3000: interval 1, 16384 x 749 / 2250 = 5454.05 -> 5454
//   v >= 4501: interval 1 with the fraction of 4500: 16384 x 2249 / 2250 = 16376.72 -> 16377
TEST(ColourPassTable, IndexTablesThreeNodes) {
    Fixture f;
    f.params.cameraTableFlag = 1;
    f.params.wbKind = kWbNone;
    CAM_COLOUR_TABLE& cam = f.params.normalTable;
    cam.nodeCount = 3;
    cam.nodePos[0] = 0;
    cam.nodePos[1] = 2048;
    cam.nodePos[2] = 4095;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const COLOUR_TABLE& t = f.pass.table;
    EXPECT_EQ(t.nodeCount, 3);
    EXPECT_EQ(t.nodePos[1], 2251);
    EXPECT_EQ(t.nodePos[2], 4501);
    struct Case { int v, interval, fraction; };
    const Case cases[] = {{0, 0, 0},          {1000, 0, 7279}, {2250, 0, 16377}, {2251, 1, 0},
                          {3000, 1, 5454},    {4500, 1, 16377}, {4501, 1, 16377}, {32767, 1, 16377}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.interval[c.v], c.interval) << c.v;
        EXPECT_EQ(t.fraction[c.v], c.fraction) << c.v;
    }
}

// fraction = round(16384 v / 4501); at or above 4501 the fraction of 4500.
TEST(ColourPassTable, IndexTables) {
    Fixture f;
    f.params.wbKind = kWbNone;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const COLOUR_TABLE& t = f.pass.table;
    struct Case { int v; int fraction; };
    const Case cases[] = {
        {0, 0},
        {1, 4},          // 3.64
        {2250, 8190},    // 8190.18
        {4500, 16380},   // 16380.36
        {4501, 16380},
        {32767, 16380},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.interval[c.v], 0) << c.v;
        EXPECT_EQ(t.fraction[c.v], c.fraction) << c.v;
    }
}

// A hand-made table whose fraction equals the input (positions 0 and 16384)
// and whose corners carry distinct values, so each of the six orders of the
// fractions shows which corners and weights it used.
TEST(ColourPassTable, TetrahedralOrders) {
    COLOUR_TABLE t;
    t.nodeCount = 2;
    t.nodePos[1] = 16384;
    for (int v = 0; v < 32768; ++v) {
        t.interval[v] = 0;
        t.fraction[v] = static_cast<uint16_t>(v < 16384 ? v : 16384);
    }
    // Component 0 of each corner: c000 0, c100 1600, c010 3200, c001 6400,
    // c110 8000, c101 9600, c011 11200, c111 16000.
    const int corner[8] = {0, 867, 51, 3, 918, 870, 54, 921};
    const int value[8] = {0, 1600, 3200, 6400, 8000, 9600, 11200, 16000};
    for (int i = 0; i < 8; ++i) t.nodes[corner[i]] = value[i];
    struct Case { int r, g, b, expected; };
    const Case cases[] = {
        // fR >= fG >= fB: c100 (8192-4096), c110 (4096-2048), c111 2048
        //   (1600*4096 + 8000*2048 + 16000*2048 + 8192) >> 14 = 55713792 >> 14 = 3400
        {8192, 4096, 2048, 3400},
        // fR >= fB > fG: c100 (8192-4096), c101 (4096-2048), c111 2048
        //   (1600*4096 + 9600*2048 + 16000*2048 + 8192) >> 14 = 58990592 >> 14 = 3600 (3600.5)
        {8192, 2048, 4096, 3600},
        // fB > fR >= fG: c001 (8192-4096), c101 (4096-2048), c111 2048
        //   (6400*4096 + 9600*2048 + 16000*2048 + 8192) >> 14 = 78651392 >> 14 = 4800
        {4096, 2048, 8192, 4800},
        // fG > fR >= fB: c010 (8192-4096), c110 (4096-2048), c111 2048:
        //   (3200*4096 + 8000*2048 + 16000*2048 + 8192) >> 14 = 62267392 >> 14 = 3800
        {4096, 8192, 2048, 3800},
        // fG >= fB > fR: c010, c011, c111: (3200*4096 + 11200*2048 + 16000*2048 + 8192) >> 14 = 4200
        //   (13107200 + 22937600 + 32768000 + 8192 = 68820992) >> 14 = 4200
        {2048, 8192, 4096, 4200},
        // fB > fG > fR: c001, c011, c111: (6400*4096 + 11200*2048 + 16000*2048 + 8192) >> 14 = 5000
        {2048, 4096, 8192, 5000},
        // Ties fR = fG = fB: c000 weight 16384 - f, c111 weight f:
        //   (16000 * 1000 + 8192) >> 14 = 977 (977.06)
        {1000, 1000, 1000, 977},
        // Full fraction on every axis lands on c111.
        {16384, 16384, 16384, 16000},
    };
    for (const Case& c : cases) {
        int32_t out[3];
        t.Lookup(c.r, c.g, c.b, out);
        EXPECT_EQ(out[0], c.expected) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ColourPassTable, BadCameraTablesRefused) {
    struct Case { int32_t count; uint16_t p0, p1; };
    const Case cases[] = {
        {1, 0, 4096},    // one node is no grid
        {18, 0, 4096},   // more than 17
        {2, 4096, 4096}, // positions not increasing
        {2, 4096, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.params.cameraTableFlag = 1;
        f.params.wbKind = kWbNone;
        f.params.normalTable.nodeCount = c.count;
        f.params.normalTable.nodePos[0] = c.p0;
        f.params.normalTable.nodePos[1] = c.p1;
        EXPECT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourTableFailure) << c.count;
    }
}

TEST(ColourPassPrepareResults, RefusedArguments) {
    struct Case { uint16_t kind; uint16_t num, den; bool noCameraTone; int32_t expected; };
    const Case cases[] = {
        {6, 0, 1, false, kColourBadKind},
        {kWbNone, 10, 0, false, kColourToneFailure},   // exposure denominator 0
        {kWbNone, 0, 1, true, kColourCameraToneFailure},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = c.kind;
        f.params.exposureNumerator = c.num;
        f.params.exposureDenominator = c.den;
        if (c.noCameraTone) f.params.cameraToneTable = nullptr;
        EXPECT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), c.expected) << c.kind;
    }
}

TEST(ToneTable, NoGainReachesOne) {
    std::vector<uint16_t> identity(32768), table(32768);
    for (int i = 0; i < 32768; ++i) identity[i] = static_cast<uint16_t>(i);
    const uint16_t low[3] = {255, 200, 100};
    EXPECT_EQ(BuildToneTable(low, 0, 1, 1, identity.data(), -1.0, table.data()), 5);
    const uint16_t one[3] = {100, 256, 100};
    EXPECT_EQ(BuildToneTable(one, 0, 1, 1, identity.data(), -1.0, table.data()), 0);
}

// Ramp: round(32767 i / 4500); exposure curve E; no gamma (exponent -1).
//   +1 EV: r = 2, k = round(26213.6 / 2) = 13107, E rises to 26214 at 13107,
//   then (32767 - 26214) / (32767 - 13107) per step to 32767 at 32767.
//   -1 EV: E[i] = round(i / 2).
TEST(ToneTable, ExposureCurves) {
    std::vector<uint16_t> identity(32768), table(32768);
    for (int i = 0; i < 32768; ++i) identity[i] = static_cast<uint16_t>(i);
    const uint16_t unity[3] = {256, 256, 256};
    struct Case { uint16_t num, sign; int i; int expected; };
    const Case cases[] = {
        {0, 1, 1800, 13107},    // ramp 13106.8
        {0, 1, 4500, 32767},
        {0, 1, 9000, 32767},
        {10, 1, 0, 0},
        {10, 1, 900, 13106},    // ramp 6553 -> 2 x 6553
        {10, 1, 1800, 26214},   // ramp 13107 -> 26214 (= h, the knee)
        {10, 1, 2700, 28398},   // ramp 19660 -> 6553 x 6553 / 19660 + 26214 = 28398.2
        {10, 1, 4500, 32767},   // ramp 32767 -> 32767
        {10, 0, 1800, 6554},    // ramp 13107 -> 6553.5 rounds up
        {10, 0, 900, 3277},     // ramp 6553 -> 3276.5 rounds up
        {10, 0, 4500, 16384},   // 16383.5 rounds up
        {10, 0, 12000, 16384},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(BuildToneTable(unity, c.num, 10, c.sign, identity.data(), -1.0, table.data()), 0);
        EXPECT_EQ(table[c.i], c.expected) << c.num << " sign " << c.sign << " at " << c.i;
    }
}

// The exposure fields reach the tone table through the preparation:
// ramp(1800) = 13107 -> +1 EV 26214, -1 EV 6554 (6553.5 rounded up).
TEST(ColourPassPrepareResults, ExposureReachesToneTable) {
    struct Case { uint16_t sign; int expected; };
    const Case cases[] = {{1, 26214}, {0, 6554}};
    for (const Case& c : cases) {
        Fixture f;
        f.params.wbKind = kWbNone;
        f.params.gamma = -1.0;
        f.params.exposureNumerator = 10;
        f.params.exposureDenominator = 10;
        f.params.exposureSign = c.sign;
        ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
        EXPECT_EQ(f.pass.toneTable[1800], c.expected) << c.sign;
    }
}

TEST(ToneTable, ExposureCurveShape) {
    std::vector<int32_t> e(32768);
    BuildExposureCurve(1.0, e.data());
    EXPECT_EQ(e[13107], 26214);
    EXPECT_EQ(e[32767], 32767);
    EXPECT_EQ(e[6000], 12000);
    BuildExposureCurve(-1.0, e.data());
    EXPECT_EQ(e[1], 1);   // 0.5 rounds up
    EXPECT_EQ(e[32767], 16384);
    // +2 EV: r = 4, f = 2, k = round(6553.4) = 6553, full scale reached at
    // 32767 / 2 = 16383.5 and held beyond.
    BuildExposureCurve(2.0, e.data());
    EXPECT_EQ(e[6553], 26212);
    EXPECT_EQ(e[20000], 32767);
}

// Gamma 0.45: 32768 (e / 32767)^0.45, integer part; full scale is 32767.
//   ramp(1125) = 8192 -> 32768 x 0.25001^0.45 = 17560.18 -> 17560
//   ramp(1800) = 13107 -> 21696.01 -> 21696
TEST(ToneTable, Gamma) {
    std::vector<uint16_t> identity(32768), table(32768);
    for (int i = 0; i < 32768; ++i) identity[i] = static_cast<uint16_t>(i);
    const uint16_t unity[3] = {256, 256, 256};
    ASSERT_EQ(BuildToneTable(unity, 0, 1, 1, identity.data(), 0.45, table.data()), 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1125], 17560);
    EXPECT_EQ(table[1800], 21696);
    EXPECT_EQ(table[4500], 32767);
}

// A camera tone table whose entries use the full 16 bits still leaves the
// tone table within the 15-bit working range.
TEST(ToneTable, CameraToneTableBoundedTo15Bits) {
    std::vector<uint16_t> cam(32768, 0), table(32768);
    for (int i = 0; i < 32768; ++i) cam[i] = static_cast<uint16_t>(2 * i);
    const uint16_t unity[3] = {256, 256, 256};
    ASSERT_EQ(BuildToneTable(unity, 0, 1, 1, cam.data(), -1.0, table.data()), 0);
    EXPECT_EQ(table[900], 13106);   // ramp 6553 -> 13106
    EXPECT_EQ(table[4500], 32767);  // 65534 bounded
}

// Per pixel with the built-in tables, no white balance and no gamma:
//   (2250, 2250, 2250): fractions 8190, c000 weight 8194, c111 weight 8190
//   -> ((4490, 4505, 4503) x 8190 + 8192) >> 14 = (2244, 2252, 2251)
//   -> ramp round(32767 v / 4500) = (16340, 16398, 16391).
//   (1000, 2000, 3000): fractions (3640, 7280, 10920), order fB > fG > fR:
//   c000 5464, c001 3640, c011 3640, c111 3640 -> (637, 1779, 3217) -> (4638, 12954, 23425).
//   (4501, 0, 0): fraction 16380 on red: c100 16380, c000 4
//   -> (5450, -490, -7): green and blue negative take tone entry 0 -> (32767, 0, 0).
//   Input at or above the top node behaves as the top node: 32767 -> (4489, 4504, 4502)
//   -> (32687, 32767, 32767).
TEST(ColourPassRow, DefaultTablesNoWhiteBalance) {
    Fixture f;
    f.params.wbKind = kWbNone;
    f.params.cameraTableFlag = 1;
    f.params.gamma = -1.0;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const std::vector<uint16_t> in = {2250, 2250, 2250, 1000, 2000, 3000, 4501, 0,     0,
                                      32767, 32767, 32767, 4501, 4501, 4501};
    const std::vector<uint16_t> expected = {16340, 16398, 16391, 4638,  12954, 23425, 32767, 0, 0,
                                            32687, 32767, 32767, 32687, 32767, 32767};
    std::vector<uint16_t> out(in.size());
    ColourPassProcessRow(f.pass, in.data(), 5, out.data());
    EXPECT_EQ(out, expected);
    // In place gives the same.
    std::vector<uint16_t> same = in;
    ColourPassProcessRow(f.pass, same.data(), 5, same.data());
    EXPECT_EQ(same, expected);
}

// The two halves: the lookup gives the working values worked out above
// (5450, -490, -7 keeps its negative values), the tone half the same pixels
// as the whole row.
TEST(ColourPassRow, LookupThenToneHalves) {
    Fixture f;
    f.params.wbKind = kWbNone;
    f.params.cameraTableFlag = 1;
    f.params.gamma = -1.0;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const uint16_t in[15] = {2250, 2250, 2250, 1000, 2000, 3000, 4501, 0, 0,
                             32767, 32767, 32767, 65535, 40000, 32768};
    const int16_t working[15] = {2244, 2252, 2251, 637, 1779, 3217, 5450, -490, -7,
                                 4489, 4504, 4502, 4489, 4504, 4502};
    int16_t got[15];
    ColourPassLookupRow(f.pass, in, 5, got);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(got[i], working[i]) << i;
    const uint16_t expected[15] = {16340, 16398, 16391, 4638, 12954, 23425, 32767, 0, 0,
                                   32687, 32767, 32767, 32687, 32767, 32767};
    uint16_t out[15];
    ColourPassToneRow(f.pass, got, 5, out);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// Over a spread of inputs (above the top node and above 32767 too), with
// gains and gamma, the halves give what the whole row gives.
TEST(ColourPassRow, HalvesEqualWholeRow) {
    Fixture f;
    f.params.wbKind = kWbPreset;
    f.params.presetIndex = 0;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    std::vector<uint16_t> in;
    uint32_t s = 12345;
    for (int i = 0; i < 3 * 20000; ++i) {
        s = s * 1103515245u + 12345u;
        in.push_back(static_cast<uint16_t>(i % 7 == 0 ? s >> 16 : (s >> 16) % 5200));
    }
    const int32_t n = static_cast<int32_t>(in.size() / 3);
    std::vector<uint16_t> whole(in.size()), halves(in.size());
    std::vector<int16_t> working(in.size());
    ColourPassProcessRow(f.pass, in.data(), n, whole.data());
    ColourPassLookupRow(f.pass, in.data(), n, working.data());
    ColourPassToneRow(f.pass, working.data(), n, halves.data());
    EXPECT_EQ(halves, whole);
}

// With gamma 0.45: 32768 (ramp / 32767)^0.45 of the values above:
//   (16340, 16398, 16391) -> (23958, 23997, 23992); (4638, 12954, 23425) -> (13594, 21581, 28174).
TEST(ColourPassRow, DefaultGamma) {
    Fixture f;
    f.params.wbKind = kWbNone;
    f.params.cameraTableFlag = 1;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const uint16_t in[6] = {2250, 2250, 2250, 1000, 2000, 3000};
    uint16_t out[6];
    ColourPassProcessRow(f.pass, in, 2, out);
    const uint16_t expected[6] = {23958, 23997, 23992, 13594, 21581, 28174};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// Gains of Fine Weather (5500 K, tint 50) are (264, 240, 264):
//   (2244, 2252, 2251) x gains >> 8 = (2314, 2111, 2321) -> ramp (16850, 15371, 16900);
//   (637, 1779, 3217) -> (656, 1667, 3317) -> (4777, 12138, 24153).
TEST(ColourPassRow, PresetGains) {
    Fixture f;
    f.params.wbKind = kWbPreset;
    f.params.presetIndex = 0;
    f.params.cameraTableFlag = 1;
    f.params.gamma = -1.0;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    EXPECT_EQ(f.pass.gains[0], 264);
    EXPECT_EQ(f.pass.gains[1], 240);
    EXPECT_EQ(f.pass.gains[2], 264);
    const uint16_t in[6] = {2250, 2250, 2250, 1000, 2000, 3000};
    uint16_t out[6];
    ColourPassProcessRow(f.pass, in, 2, out);
    const uint16_t expected[6] = {16850, 15371, 16900, 4777, 12138, 24153};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// A gain product of 0x800000 or more is full scale: gains 32767 from a
// chromaticity at the blue corner of the gamut make v g overflow the range.
TEST(ColourPassRow, LargeGainSaturates) {
    Fixture f;
    f.params.wbKind = kWbNone;
    f.params.gamma = -1.0;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    f.pass.gains[0] = f.pass.gains[1] = f.pass.gains[2] = 32767;
    const uint16_t in[3] = {2250, 2250, 2250};  // (2244, ...) x 32767 >= 0x800000
    uint16_t out[3];
    ColourPassProcessRow(f.pass, in, 1, out);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], 32767);
}


// --- The forms of the row functions --------------------------------------
// Every form (AVX2 where the processor has it, and the dispatching entry
// points) must give what the plain per-pixel form gives.

// Index of the first difference, or -1.
template <typename T>
long FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

void ExpectFormsAgree(const COLOUR_PASS& pass, const std::vector<uint16_t>& in, const std::string& what) {
    const int32_t n = static_cast<int32_t>(in.size() / 3);
    std::vector<uint16_t> plain(in.size()), got(in.size());
    std::vector<int16_t> workingPlain(in.size()), working(in.size());
    ColourPassProcessRowPlain(pass, in.data(), n, plain.data());
    ColourPassLookupRowPlain(pass, in.data(), n, workingPlain.data());
    ColourPassToneRowPlain(pass, workingPlain.data(), n, got.data());
    EXPECT_EQ(FirstDifference(got, plain), -1) << what << ": plain halves";

    ColourPassProcessRow(pass, in.data(), n, got.data());
    EXPECT_EQ(FirstDifference(got, plain), -1) << what << ": row";
    ColourPassLookupRow(pass, in.data(), n, working.data());
    EXPECT_EQ(FirstDifference(working, workingPlain), -1) << what << ": lookup";
    ColourPassToneRow(pass, workingPlain.data(), n, got.data());
    EXPECT_EQ(FirstDifference(got, plain), -1) << what << ": tone";

    if (!ColourPassAvx2Available()) return;
    // Every width up to 17 (the blocks of eight and the rest), then the whole
    // row, then in place.
    for (int32_t w = 1; w <= std::min<int32_t>(n, 17); ++w) {
        std::vector<uint16_t> part(in.begin(), in.begin() + 3 * w), expected(plain.begin(), plain.begin() + 3 * w);
        std::vector<uint16_t> out(part.size(), 0xBEEF);
        ColourPassProcessRowAvx2(pass, part.data(), w, out.data());
        EXPECT_EQ(FirstDifference(out, expected), -1) << what << ": AVX2 row, width " << w;
        std::vector<int16_t> wk(part.size(), 0x1234);
        ColourPassLookupRowAvx2(pass, part.data(), w, wk.data());
        const std::vector<int16_t> wkExpected(workingPlain.begin(), workingPlain.begin() + 3 * w);
        EXPECT_EQ(FirstDifference(wk, wkExpected), -1) << what << ": AVX2 lookup, width " << w;
        ColourPassToneRowAvx2(pass, wk.data(), w, out.data());
        EXPECT_EQ(FirstDifference(out, expected), -1) << what << ": AVX2 tone, width " << w;
    }
    ColourPassProcessRowAvx2(pass, in.data(), n, got.data());
    EXPECT_EQ(FirstDifference(got, plain), -1) << what << ": AVX2 row";
    ColourPassLookupRowAvx2(pass, in.data(), n, working.data());
    EXPECT_EQ(FirstDifference(working, workingPlain), -1) << what << ": AVX2 lookup";
    ColourPassToneRowAvx2(pass, workingPlain.data(), n, got.data());
    EXPECT_EQ(FirstDifference(got, plain), -1) << what << ": AVX2 tone";
    std::vector<uint16_t> same = in;
    ColourPassProcessRowAvx2(pass, same.data(), n, same.data());
    EXPECT_EQ(FirstDifference(same, plain), -1) << what << ": AVX2 row in place";
}

// The hand-worked rows above, through every form.
TEST(ColourPassForms, HandWorkedRows) {
    Fixture f;
    f.params.wbKind = kWbNone;
    f.params.cameraTableFlag = 1;
    f.params.gamma = -1.0;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    const std::vector<uint16_t> in = {2250, 2250, 2250, 1000, 2000, 3000, 4501, 0, 0,
                                      32767, 32767, 32767, 65535, 40000, 32768};
    const std::vector<uint16_t> expected = {16340, 16398, 16391, 4638, 12954, 23425, 32767, 0, 0,
                                            32687, 32767, 32767, 32687, 32767, 32767};
    std::vector<uint16_t> out(in.size());
    if (ColourPassAvx2Available()) {
        ColourPassProcessRowAvx2(f.pass, in.data(), 5, out.data());
        EXPECT_EQ(out, expected);
    }
    ExpectFormsAgree(f.pass, in, "no white balance");
    f.params.gamma = 0.45;
    f.params.wbKind = kWbPreset;
    ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
    ExpectFormsAgree(f.pass, in, "preset gains, gamma");
    f.pass.gains[0] = f.pass.gains[1] = f.pass.gains[2] = 32767;
    ExpectFormsAgree(f.pass, in, "saturating gains");
}

// A table filled by hand: positions every `span` input values (fraction =
// 16384 x offset / span, so equal offsets give equal fractions in any
// cube), corners with distinct values in every component. span 16384 is the
// single-cube table of TetrahedralOrders, span 1024 sixteen cubes.
void HandTable(COLOUR_TABLE& t, int span, uint32_t seed, int spread) {
    const int cubes = 16384 / span;
    t.nodeCount = cubes + 1;
    for (int i = 0; i <= cubes; ++i) t.nodePos[i] = i * span;
    for (int v = 0; v < 32768; ++v) {
        const int at = std::min(v, 16384);
        const int i = std::min(at / span, cubes - 1);
        t.interval[v] = static_cast<uint8_t>(i);
        t.fraction[v] = static_cast<uint16_t>((at - i * span) * (16384 / span));
    }
    uint32_t s = seed;
    for (int32_t& node : t.nodes) {
        s = s * 1664525u + 1013904223u;
        node = spread == 0 ? 0 : static_cast<int32_t>((s >> 8) % (2u * spread)) - spread;
    }
    PrepareLookupIndex(t);
}

// Every tetrahedron and every pattern of equal fractions: all triples of
// six offsets within a cube (0, 1, a half, two near the top and the full
// span), in the first, a middle and the last cube of each axis. When two
// fractions are equal the corner between them has weight 0, so which of
// the two orders is taken cannot change the sum; the plain form's own
// branches decide, and every form must agree with them.
TEST(ColourPassForms, EveryTetrahedronAndTie) {
    for (const int span : {16384, 1024}) {
        for (const int spread : {4000, 32768}) {
            COLOUR_PASS pass;
            HandTable(pass.table, span, 7u + static_cast<uint32_t>(spread), spread);
            EXPECT_EQ(pass.table.singleCube, span == 16384);
            pass.gains[0] = 300;
            pass.gains[1] = 256;
            pass.gains[2] = 200;
            for (int i = 0; i < 32768; ++i) pass.toneTable[i] = static_cast<uint16_t>(32767 - i);
            const int offsets[6] = {0, 1, span / 2, span - 2, span - 1, span};
            const int bases[3] = {0, span == 16384 ? 0 : 7 * span, 16384 - span};
            std::vector<uint16_t> in;
            for (int br : bases)
                for (int bg : bases)
                    for (int bb : bases)
                        for (int r : offsets)
                            for (int g : offsets)
                                for (int b : offsets) {
                                    in.push_back(static_cast<uint16_t>(br + r));
                                    in.push_back(static_cast<uint16_t>(bg + g));
                                    in.push_back(static_cast<uint16_t>(bb + b));
                                }
            ExpectFormsAgree(pass, in, "span " + std::to_string(span) + " spread " + std::to_string(spread));
        }
    }
}

// The tetrahedra of TetrahedralOrders worked by hand (component 0, corners
// 0, 1600, 3200, 6400, 8000, 9600, 11200, 16000) with the ties the
// regrouped sum must get right, through the plain and the AVX2 lookup.
TEST(ColourPassForms, LookupByHand) {
    COLOUR_PASS pass;
    HandTable(pass.table, 16384, 1, 0);
    const int corner[8] = {0, 867, 51, 3, 918, 870, 54, 921};
    const int value[8] = {0, 1600, 3200, 6400, 8000, 9600, 11200, 16000};
    for (int i = 0; i < 8; ++i) pass.table.nodes[corner[i]] = value[i];
    struct Case { uint16_t r, g, b; int16_t expected; };
    const Case cases[] = {
        {8192, 4096, 2048, 3400}, {8192, 2048, 4096, 3600}, {4096, 2048, 8192, 4800},
        {4096, 8192, 2048, 3800}, {2048, 8192, 4096, 4200}, {2048, 4096, 8192, 5000},
        {1000, 1000, 1000, 977},  {16384, 16384, 16384, 16000},
        // fR = fG > fB: c000 8192, c110 4096 (either order), c111 4096:
        //   (8000 x 4096 + 16000 x 4096 + 8192) >> 14 = 6000 (6000.5)
        {8192, 8192, 4096, 6000},
        // fR > fG = fB: c100 4096, c111 4096: ((1600 + 16000) x 4096 + 8192) >> 14 = 4400 (4400.5)
        {8192, 4096, 4096, 4400},
        // fB = fR > fG: c101 (8192 - 4096), c111 4096: ((9600 + 16000) x 4096 + 8192) >> 14 = 6400
        {8192, 4096, 8192, 6400},
        // fG = fB > fR = 0: c000 14336, c010 0 (either order), c011 2048:
        //   (11200 x 2048 + 8192) >> 14 = 1400 (1400.5)
        {0, 2048, 2048, 1400},
    };
    std::vector<uint16_t> in;
    for (const Case& c : cases) {
        in.push_back(c.r);
        in.push_back(c.g);
        in.push_back(c.b);
    }
    const int32_t n = static_cast<int32_t>(std::size(cases));
    std::vector<int16_t> working(in.size());
    ColourPassLookupRowPlain(pass, in.data(), n, working.data());
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(working[3 * i], cases[i].expected) << "plain " << i;
    if (ColourPassAvx2Available()) {
        ColourPassLookupRowAvx2(pass, in.data(), n, working.data());
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(working[3 * i], cases[i].expected) << "AVX2 " << i;
    }
}

// A 17-node camera table that is not linear: node positions 0, 256, ..,
// 4096 and each node a bent function of its position, signed.
void BentCameraTable(CAM_COLOUR_TABLE& cam) {
    cam.nodeCount = 17;
    for (int i = 0; i < 17; ++i) cam.nodePos[i] = static_cast<uint16_t>(256 * i);
    for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
            for (int c = 0; c < 17; ++c) {
                const double x = a / 16.0, y = b / 16.0, z = c / 16.0;
                const double v[3] = {4096 * (0.8 * std::pow(x, 1.3) + 0.3 * y * y - 0.1 * z),
                                     4096 * (0.2 * x + 0.9 * std::sqrt(y) - 0.1 * z * x),
                                     4096 * (0.05 * x - 0.2 * y + 1.1 * z * z * z)};
                for (int k = 0; k < 3; ++k)
                    cam.nodes[867 * a + 51 * b + 3 * c + k] =
                        static_cast<uint16_t>(static_cast<int16_t>(std::lround(v[k])));
            }
}

// Random and structured inputs (every node position and its neighbours,
// the top node, 4501..32767 and above 32767) through tables built by
// ColourPassPrepare: the default two-node table and a bent 17-node one,
// without gains or gamma and with both.
TEST(ColourPassForms, SweepOverPreparedTables) {
    std::vector<uint16_t> in;
    uint32_t s = 99;
    auto next = [&s] { s = s * 1103515245u + 12345u; return s >> 8; };
    for (int i = 0; i < 60000; ++i) {
        const uint32_t kind = next() % 4;
        for (int k = 0; k < 3; ++k) {
            const uint32_t u = next();
            in.push_back(static_cast<uint16_t>(kind == 0 ? u % 65536 : kind == 1 ? u % 5000 : kind == 2 ? 4400 + u % 200
                                                                                                   : 32700 + u % 100));
        }
    }
    const int special[] = {0, 1, 2, 255, 256, 257, 281, 282, 2250, 2251, 4095, 4096, 4499, 4500, 4501, 4502,
                           8191, 16384, 32766, 32767, 32768, 40000, 65534, 65535};
    for (int r : special)
        for (int g : special)
            for (int b : special) {
                in.push_back(static_cast<uint16_t>(r));
                in.push_back(static_cast<uint16_t>(g));
                in.push_back(static_cast<uint16_t>(b));
            }
    for (const bool bent : {false, true})
        for (const bool gains : {false, true}) {
            Fixture f;
            f.params.cameraTableFlag = bent ? 1 : 0;
            if (bent) BentCameraTable(f.params.normalTable);
            f.params.wbKind = gains ? kWbPreset : kWbNone;
            f.params.gamma = gains ? 0.45 : -1.0;
            if (gains) f.params.exposureNumerator = 5, f.params.exposureDenominator = 10;
            ASSERT_EQ(ColourPassPrepare(f.pass, f.params, f.stats), kColourOk);
            EXPECT_EQ(f.pass.table.nodeCount, bent ? 17 : 2);
            EXPECT_EQ(f.pass.table.singleCube, !bent);
            ExpectFormsAgree(f.pass, in, std::string(bent ? "17 nodes" : "2 nodes") + (gains ? ", gains" : ""));
        }
}

// The tone half alone over every signed 16-bit working value, with gains
// from 0 to the largest.
TEST(ColourPassForms, ToneRowEveryWorkingValue) {
    COLOUR_PASS pass;
    for (int i = 0; i < 32768; ++i) pass.toneTable[i] = static_cast<uint16_t>((i * 7 + 3) % 65536);
    std::vector<int16_t> working;
    for (int v = -32768; v <= 32767; ++v) working.push_back(static_cast<int16_t>(v));
    working.push_back(0);
    working.push_back(32767);
    const int32_t n = static_cast<int32_t>(working.size() / 3);
    const uint16_t gainSets[][3] = {{256, 256, 256}, {0, 1, 255}, {257, 300, 511}, {32767, 40000, 65535}};
    for (const auto& g : gainSets) {
        std::copy(g, g + 3, pass.gains);
        std::vector<uint16_t> plain(working.size()), got(working.size());
        ColourPassToneRowPlain(pass, working.data(), n, plain.data());
        ColourPassToneRow(pass, working.data(), n, got.data());
        EXPECT_EQ(FirstDifference(got, plain), -1) << g[0];
        if (ColourPassAvx2Available()) {
            ColourPassToneRowAvx2(pass, working.data(), n, got.data());
            EXPECT_EQ(FirstDifference(got, plain), -1) << g[0];
        }
    }
}

}  // namespace
}  // namespace lumidesk
