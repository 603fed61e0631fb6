// Colour-difference stages: conversions, highlight compression, chroma
// median, luminance smoothing, chroma low-pass, gray-candidate test.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pipeline/colour_difference_filters.h"

namespace lumidesk {
namespace {

// A planar row owning its samples.
struct Row {
    explicit Row(int w) {
        for (auto& p : planes) p.assign(w, 0);
    }
    Row(std::vector<int16_t> a, std::vector<int16_t> b, std::vector<int16_t> c) {
        planes[0] = std::move(a);
        planes[1] = std::move(b);
        planes[2] = std::move(c);
    }
    PlanarRow view() {
        PlanarRow r;
        for (int c = 0; c < 3; ++c) r.c[c] = planes[c].data();
        return r;
    }
    std::vector<int16_t> planes[3];
};

struct ConvertCase {
    int r, g, b;
    int cr, y, cb;
};

const ConvertCase kConvertCases[] = {
    // Neutral v: Y = (255 v) >> 8, Cr = Cb = 0.
    {1000, 1000, 1000, 0, 996, 0},      // 255000 >> 8 = 996
    {4095, 4095, 4095, 0, 4079, 0},     // 1044225 >> 8 = 4079
    // (0, 1000, 0): Y = 150000 >> 8 = 585, Cb = -84000 >> 8 = -329 (floor of
    // -328.1), Cr = -107000 >> 8 = -418 (floor of -417.97).
    {0, 1000, 0, -418, 585, -329},
    // (1000, 500, 200): Y = 156800 >> 8 = 612, Cb = -59600 >> 8 = -233,
    // Cr = 69500 >> 8 = 271.
    {1000, 500, 200, 271, 612, -233},
};

TEST(ColourDifference, ConvertsWithFlooringShifts) {
    for (const auto& c : kConvertCases) {
        Row row({int16_t(c.r)}, {int16_t(c.g)}, {int16_t(c.b)});
        ConvertToColourDifference(row.view(), 0, 1);
        EXPECT_EQ(row.planes[0][0], c.cr) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(row.planes[1][0], c.y);
        EXPECT_EQ(row.planes[2][0], c.cb);
    }
}

TEST(ColourDifference, NeutralRoundTrip) {
    // 4095 -> Y 4079 -> (256 x 4079) >> 8 = 4079 in every channel.
    Row row({4095}, {4095}, {4095});
    ConvertToColourDifference(row.view(), 0, 1);
    ConvertToRgb(row.view(), 0, 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(row.planes[c][0], 4079);
}

struct RgbCase {
    int cr, y, cb;
    int r, g, b;
};

const RgbCase kRgbCases[] = {
    // R = 358000 >> 8 = 1398; G = -182000 >> 8 < 0 -> 0; B = 0.
    {1000, 0, 0, 1398, 0, 0},
    // R = (8192000 + 716000) >> 8 = 34796 -> 32767; G = (8192000 - 364000)
    // >> 8 = 30578; B = 32000.
    {2000, 32000, 0, 32767, 30578, 32000},
    // (271, 612, -233): R = 253690 >> 8 = 990, G = 127854 >> 8 = 499,
    // B = 51123 >> 8 = 199.
    {271, 612, -233, 990, 499, 199},
};

TEST(ColourDifference, ConvertsBackWithClamping) {
    for (const auto& c : kRgbCases) {
        Row row({int16_t(c.cr)}, {int16_t(c.y)}, {int16_t(c.cb)});
        ConvertToRgb(row.view(), 0, 1);
        EXPECT_EQ(row.planes[0][0], c.r);
        EXPECT_EQ(row.planes[1][0], c.g);
        EXPECT_EQ(row.planes[2][0], c.b);
        int r, g, b;
        ColourDifferenceToRgb(c.cr, c.y, c.cb, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

struct CompressCase {
    int cr, y, cb;
    int crOut, yOut, cbOut;
};

const CompressCase kCompressCases[] = {
    {100, 3000, -100, 100, 3000, -100},   // at 3000: kept
    // Y 3001: d = 1 - 0.000333 = 0.99967; 100 d = 99.97 -> 99.
    {100, 3001, -100, 99, 3001, -99},
    // Y 4200: d = 1 - 1200 / 3000 = 0.6; 101 d = 60.6 -> 60, -60.6 -> -60;
    // Y = 4000 - int(200 x -0.125) = 4000 + 25 = 4025.
    {101, 4200, -101, 60, 4025, -60},
    // Y 4008 -> 4000 - int(-1.0) = 4001; d = 1 - 1008 / 3000 = 0.664, 0 stays 0.
    {0, 4008, 0, 0, 4001, 0},
    // Y 6000: d = 1 - 3000 / 3000 (at most a rounding step above 0): colour gone;
    // Y = 4000 + 250.
    {500, 6000, -500, 0, 4250, 0},
    // Y 7000: d < 0 -> 0; Y = 4000 + 375.
    {500, 7000, -500, 0, 4375, 0},
    // Y 4007: excess 7 / 8 = 0.875 truncates to 0 -> 4000; d = 0.6643,
    // 30 d = 19.93 -> 19.
    {30, 4007, 0, 19, 4000, 0},
};

TEST(ColourDifference, HighlightCompression) {
    for (const auto& c : kCompressCases) {
        Row row({int16_t(c.cr)}, {int16_t(c.y)}, {int16_t(c.cb)});
        CompressHighlights(row.view(), 0, 1);
        EXPECT_EQ(row.planes[0][0], c.crOut) << "Y " << c.y;
        EXPECT_EQ(row.planes[1][0], c.yOut) << "Y " << c.y;
        EXPECT_EQ(row.planes[2][0], c.cbOut) << "Y " << c.y;
    }
}

TEST(ColourDifference, ChromaMedianUsesTheFilteredLeftNeighbour) {
    // Cr rows:   above 10 20 30 40 50 / centre 90 100 80 0 70 / below 5 15 25 35 45.
    // x=1: {10,20,30,90,100,80,5,15,25} -> 5th smallest 25.
    // x=2: {20,30,40,25(filtered),80,0,15,25,35} -> 0,15,20,25,25,30,... -> 25
    //      (the unfiltered 100 would give 30).
    // x=3: {30,40,50,25,0,70,25,35,45} -> 0,25,25,30,35,... -> 35.
    // Cb is the negation, so its medians are the negated ones; Y is kept.
    auto neg = [](std::vector<int16_t> v) {
        for (auto& x : v) x = int16_t(-x);
        return v;
    };
    const std::vector<int16_t> a = {10, 20, 30, 40, 50}, c = {90, 100, 80, 0, 70},
                               b = {5, 15, 25, 35, 45};
    Row above(a, {1, 1, 1, 1, 1}, neg(a));
    Row centre(c, {7, 7, 7, 7, 7}, neg(c));
    Row below(b, {1, 1, 1, 1, 1}, neg(b));
    const uint8_t classes[5] = {1, 1, 1, 1, 1};
    ChromaMedianRow(above.view(), centre.view(), below.view(), 5, classes);
    EXPECT_EQ(centre.planes[0], (std::vector<int16_t>{90, 25, 25, 35, 70}));
    EXPECT_EQ(centre.planes[2], (std::vector<int16_t>{-90, -25, -25, -35, -70}));
    EXPECT_EQ(centre.planes[1], (std::vector<int16_t>{7, 7, 7, 7, 7}));

    // Only a classed column changes: x=2 alone sees the unfiltered 100 -> 30.
    Row centre2(c, {7, 7, 7, 7, 7}, neg(c));
    const uint8_t classes2[5] = {0, 0, 4, 0, 0};
    ChromaMedianRow(above.view(), centre2.view(), below.view(), 5, classes2);
    EXPECT_EQ(centre2.planes[0], (std::vector<int16_t>{90, 100, 30, 0, 70}));
}

TEST(ColourDifference, LuminanceSmoothingAlongTheClass) {
    const std::vector<int16_t> a = {10, 20, 30, 40, 50}, c = {100, 200, 600, 400, 500},
                               b = {1, 2, 3, 4, 5};
    Row above({0, 0, 0, 0, 0}, a, {0, 0, 0, 0, 0});
    Row below({0, 0, 0, 0, 0}, b, {0, 0, 0, 0, 0});
    {
        // x=1 class 3: (100 + 600 + 400) >> 2 = 275.
        // x=2 class 3: (275 smoothed + 400 + 1200) >> 2 = 1875 >> 2 = 468
        //      (the unsmoothed 200 would give 450).
        // x=3 class 1: (40 + 4 + 800) >> 2 = 211.
        Row centre({9, 9, 9, 9, 9}, c, {8, 8, 8, 8, 8});
        const uint8_t classes[5] = {0, 3, 3, 1, 0};
        LuminanceSmoothingRow(above.view(), centre.view(), below.view(), 5, classes);
        EXPECT_EQ(centre.planes[1], (std::vector<int16_t>{100, 275, 468, 211, 500}));
        EXPECT_EQ(centre.planes[0], (std::vector<int16_t>{9, 9, 9, 9, 9}));
        EXPECT_EQ(centre.planes[2], (std::vector<int16_t>{8, 8, 8, 8, 8}));
    }
    {
        // x=1 class 2: (above[0] 10 + below[2] 3 + 400) >> 2 = 413 >> 2 = 103.
        // x=2 class 4: (above[3] 40 + below[1] 2 + 1200) >> 2 = 1242 >> 2 = 310.
        Row centre({0, 0, 0, 0, 0}, c, {0, 0, 0, 0, 0});
        const uint8_t classes[5] = {0, 2, 4, 0, 0};
        LuminanceSmoothingRow(above.view(), centre.view(), below.view(), 5, classes);
        EXPECT_EQ(centre.planes[1], (std::vector<int16_t>{100, 103, 310, 400, 500}));
    }
    {
        // Negative sums floor: class 1, (-3 + 0 + 0) >> 2 = -1.
        Row up({0, 0, 0}, {0, -3, 0}, {0, 0, 0});
        Row mid({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        Row down({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        const uint8_t classes[3] = {0, 1, 0};
        LuminanceSmoothingRow(up.view(), mid.view(), down.view(), 3, classes);
        EXPECT_EQ(mid.planes[1][1], -1);
    }
}

TEST(ColourDifference, ChromaLowPassTruncatesNegativeSums) {
    // Five rows of width 5; only column 2 is produced. Weight 25 at (1,1),
    // weight 12 at (0,2).
    // Cr: 25 x -17 + 12 x 2 = -401 -> -401 / 400 = -1.
    // Cb: 25 x -15 + 12 x -2 = -399 -> 0.
    std::vector<Row> rows;
    for (int k = 0; k < 5; ++k) rows.emplace_back(5);
    rows[1].planes[0][1] = -17;
    rows[0].planes[0][2] = 2;
    rows[1].planes[2][1] = -15;
    rows[0].planes[2][2] = -2;
    rows[2].planes[1][2] = 777;
    rows[1].planes[1][2] = 5;   // Y of other rows is not used
    PlanarRow views[5];
    for (int k = 0; k < 5; ++k) views[k] = rows[k].view();
    Row out(5);
    for (auto& p : out.planes) p.assign(5, 1234);
    ChromaLowPassRow(views, 5, out.view());
    EXPECT_EQ(out.planes[0][2], -1);
    EXPECT_EQ(out.planes[1][2], 777);
    EXPECT_EQ(out.planes[2][2], 0);
    for (int x : {0, 1, 3, 4}) EXPECT_EQ(out.planes[0][x], 1234) << "column " << x;
}

TEST(ColourDifference, ChromaLowPassWeights) {
    // A single Cr sample 1000 at (row r, column c) of a 5 x 9 block reaches
    // output column x with weight a[r] a[c - x + 2], a = (2, 5, 6, 5, 2):
    // sample at row 0, column 4: x = 2: 2 x 2 = 4 -> 4000 / 400 = 10;
    // x = 3: 2 x 5 -> 25; x = 4: 2 x 6 -> 30; x = 5: 25; x = 6: 10.
    std::vector<Row> rows;
    for (int k = 0; k < 5; ++k) rows.emplace_back(9);
    rows[0].planes[0][4] = 1000;
    PlanarRow views[5];
    for (int k = 0; k < 5; ++k) views[k] = rows[k].view();
    Row out(9);
    ChromaLowPassRow(views, 9, out.view());
    EXPECT_EQ(out.planes[0], (std::vector<int16_t>{0, 0, 10, 25, 30, 25, 10, 0, 0}));
}

struct GrayCase {
    int cr, y, cb;
    double lower, band;
    int cls;
};

const GrayCase kGrayCases[] = {
    {0, 0, 0, -0.4, 0.05, -1},          // Y = 0 is never a candidate
    {0, 1000, 0, -0.4, 0.05, 1},        // u = v = 0: class 1
    {45, 1000, -200, -0.4, 0.05, 0},    // u 0.045, v -0.2: class 0
    // v = -0.19 is not below -0.19: class 0 fails; class 1 holds
    // (0.045 < 0.24, 0.045 > 0.02, -0.19 > -0.4, 0.045 > -0.14).
    {45, 1000, -190, -0.4, 0.05, 1},
    {300, 1000, -410, -0.4, 0.05, -1},  // v -0.41 is not above L = -0.4
    {300, 1000, -410, -0.5, 0.05, 1},   // ... but above L = -0.5
    {100, 1000, 0, -0.4, 0.05, -1},     // u 0.1 is not below -v + W = 0.05
    {100, 1000, 0, -0.4, 0.2, 1},       // ... but below 0.2
    {-150, 1000, 100, -0.4, 0.05, -1},  // u -0.15 is not above -0.14
    // u -0.1, v -0.1: u is not above -v - 0.17 = -0.07 (the other tests hold).
    {-100, 1000, -100, -0.4, 0.05, -1},
};

TEST(ColourDifference, GrayCandidateClasses) {
    for (const auto& c : kGrayCases)
        EXPECT_EQ(GrayCandidateClass(c.cr, c.y, c.cb, c.lower, c.band), c.cls)
            << c.cr << "," << c.y << "," << c.cb;
}

}  // namespace
}  // namespace lumidesk
