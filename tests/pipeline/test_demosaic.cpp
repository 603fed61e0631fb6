// Edge-directed demosaic: sites, division forms, direction classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/demosaic.h"

namespace lumidesk {
namespace {

constexpr int kSentinel = -7777;

// Seven raw rows of `width` samples around a centre row, plus an output row
// pre-filled with a sentinel so untouched columns are visible.
struct Window {
    explicit Window(int w, int fill = 0) : width(w), raw(7, std::vector<int16_t>(w, fill)) {
        for (auto& p : planes) p.assign(w, kSentinel);
        classes.assign(w, 9);
    }
    // P(dy, dx) around column x.
    void Set(int x, int dy, int dx, int v) { raw[3 + dy][x + dx] = static_cast<int16_t>(v); }
    void Run(int phase) {
        const int16_t* rows[7];
        for (int k = 0; k < 7; ++k) rows[k] = raw[k].data();
        PlanarRow out;
        for (int c = 0; c < 3; ++c) out.c[c] = planes[c].data();
        DemosaicRow(rows, width, phase, out, classes.data());
    }
    int R(int x) const { return planes[0][x]; }
    int G(int x) const { return planes[1][x]; }
    int B(int x) const { return planes[2][x]; }

    int width;
    std::vector<std::vector<int16_t>> raw;
    std::vector<int16_t> planes[3];
    std::vector<uint8_t> classes;
};

TEST(Demosaic, FlatFieldGivesTheValueEverywhereWithClassZero) {
    // All P = v: every interpolator sums its weights (H, V: 10 - 2 = 8;
    // G\, G/: 20 - 4 = 16; G0, D: 64), so every site gives (v, v, v).
    for (int phase = 0; phase < 4; ++phase) {
        for (int v : {0, 1000, 4095}) {
            Window w(11, v);   // odd width: columns 3 .. 7 are written
            w.Run(phase);
            for (int x = 3; x <= 7; ++x) {
                EXPECT_EQ(w.R(x), v) << "phase " << phase << " x " << x;
                EXPECT_EQ(w.G(x), v);
                EXPECT_EQ(w.B(x), v);
                EXPECT_EQ(w.classes[x], 0);
            }
            for (int x : {0, 1, 2, 8, 9, 10}) {
                EXPECT_EQ(w.R(x), kSentinel) << "column " << x << " must not be written";
                EXPECT_EQ(w.classes[x], 9);
            }
        }
    }
}

struct DivisionCase {
    const char* name;
    int phase;
    int column;   // the site's column in a row of width 14
    int dy, dx, value;   // the single non-zero sample P(dy, dx)
    int r, g, b;
};

// One non-zero sample outside the classifier's reach (or too small to reach
// magnitude 100) leaves class 0 and shows the shift / division forms.
const DivisionCase kDivisionCases[] = {
    // Blue site (phase 1, odd column), D = -5 x 1: R = -5 / 64 = 0 (truncating).
    {"blue site D truncates", 1, 7, -1, -3, 1, 0, 0, 0},
    // Red site (phase 0, even column), D = -5: B = -5 >> 6 = -1 (flooring).
    {"red site D floors", 0, 6, -1, -3, 1, 0, 0, -1},
    // Blue site, G0 = -5 x P(-2,-1) = -5 (gx = 1, class 0): G = -5 / 64 = 0.
    {"blue site G0 truncates", 1, 7, -2, -1, 1, 0, 0, 0},
    // Red site, G0 = -5: G = -5 >> 6 = -1.
    {"red site G0 floors", 0, 6, -2, -1, 1, 0, -1, 0},
    // Green in a red row, phase 0 (odd column): H = (-P(0,-3)) >> 3 = -1 >> 3 = -1.
    {"phase 0 green H floors", 0, 7, 0, -3, 1, -1, 0, 0},
    // Same in phase 2 (even column), class 0: H = -1 / 8 = 0.
    {"phase 2 green H truncates", 2, 6, 0, -3, 1, 0, 0, 0},
    // Phase 0 green: V = -P(-3,0) >> 3 = -1 goes to blue.
    {"phase 0 green V floors", 0, 7, -3, 0, 1, 0, 0, -1},
    // Phase 2 green: V = -1 / 8 = 0.
    {"phase 2 green V truncates", 2, 6, -3, 0, 1, 0, 0, 0},
    // Green in a blue row, phase 1 (even column): H goes to blue, -1 >> 3 = -1.
    {"phase 1 green H floors", 1, 6, 0, 3, 1, 0, 0, -1},
    // Phase 3 (odd column): H = -1 / 8 = 0; V to red, -1 / 8 = 0.
    {"phase 3 green H truncates", 3, 7, 0, 3, 1, 0, 0, 0},
    {"phase 3 green V truncates", 3, 7, 3, 0, 1, 0, 0, 0},
    // Phase 1 green: V goes to red, -1 >> 3 = -1.
    {"phase 1 green V floors", 1, 6, 3, 0, 1, -1, 0, 0},
};

class DemosaicDivision : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(DemosaicDivision, UsesTheStatedForm) {
    const DivisionCase& c = GetParam();
    Window w(14);
    w.Set(c.column, c.dy, c.dx, c.value);
    w.Run(c.phase);
    EXPECT_EQ(w.classes[c.column], 0);
    EXPECT_EQ(w.R(c.column), c.r);
    EXPECT_EQ(w.G(c.column), c.g);
    EXPECT_EQ(w.B(c.column), c.b);
}

INSTANTIATE_TEST_SUITE_P(Cases, DemosaicDivision, ::testing::ValuesIn(kDivisionCases));

TEST(Demosaic, PhaseTwoGreenWithAnEdgeShiftsInsteadOfDividing) {
    // Phase 2 green site (even column 6): P(0,2) = 1000 gives pair A
    // gx = +1000, gy = -1000, magnitude isqrt(2e6) / 6 = 1414 / 6 = 235 >= 100,
    // theta = -pi/4 -> class 1. With a class, H = (-P(0,-3)) >> 3 = -1.
    Window w(14);
    w.Set(6, 0, 2, 1000);
    w.Set(6, 0, -3, 1);
    w.Run(2);
    EXPECT_EQ(w.classes[6], 1);
    EXPECT_EQ(w.R(6), -1);
    EXPECT_EQ(w.G(6), 0);
}

TEST(Demosaic, RedSiteFollowsItsEdge) {
    // Red site, phase 0, column 6.
    // Horizontal edge: rows dy = +1 and +2 are 2000. Pair B: gx = -P(1,0) +
    // P(1,2) - P(2,1) = -2000, gy = P(1,-2) - P(1,0) - P(2,-1) = -2000,
    // theta = -3pi/4 -> class 3 (along the row): G = H = 0 (the centre row is
    // 0). D = 25 (P(1,-1) + P(1,1)) - 5 (P(1,-3) + P(1,3)) = 100000 - 20000 =
    // 80000, B = 80000 >> 6 = 1250.
    {
        Window w(14);
        for (int x = 0; x < 14; ++x) {
            w.raw[4][x] = 2000;
            w.raw[5][x] = 2000;
        }
        w.Run(0);
        EXPECT_EQ(w.classes[6], 3);
        EXPECT_EQ(w.R(6), 0);
        EXPECT_EQ(w.G(6), 0);
        EXPECT_EQ(w.B(6), 1250);
    }
    // Vertical edge: columns dx = +1 and +2 are 2000. Pair B: gx = P(0,1) +
    // P(1,2) - P(2,1) = 2000, gy = P(-2,1) - P(-1,2) - P(0,1) = -2000,
    // theta = -pi/4 -> class 1 (along the column): G = V = 0. D = 25 (P(-1,1)
    // + P(1,1)) - 5 (P(-3,1) + P(3,1)) = 100000 - 20000 = 80000 -> B = 1250.
    {
        Window w(14);
        for (int k = 0; k < 7; ++k) {
            w.raw[k][7] = 2000;
            w.raw[k][8] = 2000;
        }
        w.Run(0);
        EXPECT_EQ(w.classes[6], 1);
        EXPECT_EQ(w.G(6), 0);
        EXPECT_EQ(w.B(6), 1250);
    }
}

TEST(Demosaic, BlueSiteWithAClassShiftsD) {
    // Blue site, phase 1, column 7. Horizontal edge below as above (class 3);
    // one extra sample P(-3,-1) = 1 adds -5 to D: D = 80000 - 5 = 79995,
    // R = 79995 >> 6 = 1249 (1249.9), the classed blue site shifts.
    Window w(14);
    for (int x = 0; x < 14; ++x) {
        w.raw[4][x] = 2000;
        w.raw[5][x] = 2000;
    }
    w.Set(7, -3, -1, 1);
    w.Run(1);
    EXPECT_EQ(w.classes[7], 3);
    EXPECT_EQ(w.R(7), 1249);
    EXPECT_EQ(w.G(7), 0);
    EXPECT_EQ(w.B(7), 0);
}

struct ClassCase {
    int gx, gy;
    bool green;
    int cls;
};

const ClassCase kClassCases[] = {
    // Pair B: magnitude isqrt(gx^2 + gy^2) >> 2.
    {-400, 0, false, 2},   // 400 >> 2 = 100, theta = pi -> class 2
    {400, 0, false, 2},    // theta = 0 -> class 2
    {-399, 0, false, 0},   // 399 >> 2 = 99 -> class 0
    {0, 400, false, 4},    // theta = pi/2
    {0, -400, false, 4},   // theta = -pi/2
    // Pair A: magnitude isqrt(...) / 6.
    {600, 0, true, 2},     // 600 / 6 = 100
    {599, 0, true, 0},     // 599 / 6 = 99
    {360, 480, true, 3},   // isqrt(360000) = 600 -> 100, theta = 0.927
    {359, 480, true, 0},   // isqrt(359281) = 599 -> 99
    {600, 600, true, 3},   // pi/4
    {-600, 600, true, 1},  // 3pi/4
    {600, -600, true, 1},  // -pi/4
    {-600, -600, true, 3}, // -3pi/4
    {0, 600, true, 4},     // pi/2
    {0, 0, true, 0},
};

class DemosaicClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(DemosaicClass, FromGradients) {
    const ClassCase& c = GetParam();
    EXPECT_EQ(DirectionClass(c.gx, c.gy, c.green), c.cls);
}

INSTANTIATE_TEST_SUITE_P(Cases, DemosaicClass, ::testing::ValuesIn(kClassCases));

TEST(Demosaic, SectorBoundariesBelongToTheSectorAbove) {
    struct {
        double theta;
        int cls;
    } cases[] = {
        {0.39269908169872, 3},
        {std::nextafter(0.39269908169872, 0.0), 2},
        {-0.39269908169872, 2},
        {std::nextafter(-0.39269908169872, -1.0), 1},
        {1.1780972450962, 4},
        {1.9634954084936, 1},
        {2.7488935718911, 2},
        {std::nextafter(2.7488935718911, 0.0), 1},
        {3.141592653589793, 2},
        {-3.141592653589793, 2},
        {-2.7488935718911, 3},
        {-1.9634954084936, 4},
        {-1.1780972450962, 1},
        {0.0, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(DirectionSector(c.theta), c.cls) << c.theta;
}

TEST(Demosaic, BranchFreeClassEqualsTheClass) {
    // Every pair up to 700 (both magnitude limits, every sector boundary
    // near the origin), then random pairs over the whole reach of 16-bit
    // samples (eight differences: below 2^19) and their extremes.
    for (bool green : {true, false})
        for (int32_t gx = -700; gx <= 700; ++gx)
            for (int32_t gy = -700; gy <= 700; ++gy)
                ASSERT_EQ(DirectionClassWithoutBranches(gx, gy, green), DirectionClass(gx, gy, green))
                    << gx << " " << gy << " green " << green;
    std::mt19937 rng(8);
    const int32_t reach = 8 * 65535;
    for (int i = 0; i < 2000000; ++i) {
        const int32_t gx = int32_t(rng() % uint32_t(2 * reach + 1)) - reach;
        const int32_t gy = int32_t(rng() % uint32_t(2 * reach + 1)) - reach;
        const bool green = (i & 1) != 0;
        ASSERT_EQ(DirectionClassWithoutBranches(gx, gy, green), DirectionClass(gx, gy, green)) << gx << " " << gy;
    }
    for (int32_t gx : {-reach, -reach + 1, -1, 0, 1, reach - 1, reach})
        for (int32_t gy : {-reach, -reach + 1, -1, 0, 1, reach - 1, reach})
            for (bool green : {true, false})
                EXPECT_EQ(DirectionClassWithoutBranches(gx, gy, green), DirectionClass(gx, gy, green));
}

TEST(Demosaic, RowEqualsTheSiteBySiteForm) {
    // Rows of any 16-bit samples, camera-like levels, the two extremes only,
    // gentle noise (classes near the magnitude limits), stripes (edges in
    // every direction); widths around the segment size and odd and even
    // ends; every phase. Columns the row does not write keep their sentinel.
    std::mt19937 rng(9);
    for (int width : {7, 8, 9, 10, 11, 12, 13, 20, 263, 264, 265, 266, 267, 520, 521, 3040, 3041}) {
        for (int kind = 0; kind < 6; ++kind) {
            std::vector<std::vector<int16_t>> raw(7, std::vector<int16_t>(size_t(width)));
            for (int k = 0; k < 7; ++k)
                for (int x = 0; x < width; ++x) {
                    int v = 0;
                    switch (kind) {
                    case 0: v = int16_t(rng()); break;
                    case 1: v = int(rng() % 8192); break;
                    case 2: v = (rng() & 1) ? 32767 : -32768; break;
                    case 3: v = 1000 + int(rng() % 201) - 100; break;
                    case 4: v = ((x + (1 + kind) * k) % 9 < 4 ? 3000 : 200) + int(rng() % 9); break;
                    default: v = ((2 * x - k) % 11 < 5 ? 2500 : -300) + int(rng() % 300); break;
                    }
                    raw[size_t(k)][size_t(x)] = int16_t(v);
                }
            const int16_t* rows[7];
            for (int k = 0; k < 7; ++k) rows[k] = raw[size_t(k)].data();
            for (int phase = 0; phase < 4; ++phase) {
                std::vector<int16_t> fast(3 * size_t(width), kSentinel), reference(fast);
                std::vector<uint8_t> fastClasses(size_t(width), 9), referenceClasses(fastClasses);
                PlanarRow f, r;
                for (int c = 0; c < 3; ++c) {
                    f.c[c] = fast.data() + c * width;
                    r.c[c] = reference.data() + c * width;
                }
                DemosaicRow(rows, width, phase, f, fastClasses.data());
                DemosaicRowReference(rows, width, phase, r, referenceClasses.data());
                ASSERT_EQ(fast, reference) << "width " << width << " kind " << kind << " phase " << phase;
                ASSERT_EQ(fastClasses, referenceClasses) << "width " << width << " kind " << kind << " phase " << phase;
            }
        }
    }
}

}  // namespace
}  // namespace lumidesk
