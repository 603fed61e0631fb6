// The editor's curve table comes from the engine's table builder: natural
// cubic spline values (plus 0.5, truncated), the ends held flat outside the
// first and last points; the near-curve test and the grid map.
#include <gtest/gtest.h>

#include <vector>

#include "editing/spline_maker.h"
#include "engine/engine_api.h"

using namespace lumidesk;

namespace {

// Only x and y are set, in the order given. valid keeps its default, which SetPoints must count as
// usable, because a test below clears it by hand to leave a point out.
std::vector<CToneCurvePoint> Points(std::initializer_list<std::pair<int, int>> pairs) {
    std::vector<CToneCurvePoint> out;
    for (const auto& [x, y] : pairs) {
        CToneCurvePoint p;
        p.x = x;
        p.y = y;
        out.push_back(p);
    }
    return out;
}

// The table comes from the engine, so one is created before each test and destroyed after it. If
// creation fails, the ASSERT in SetUp makes gtest skip the test body.
class SplineMakerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EngCreatePreviewEngine(), ENG_OK); }
    void TearDown() override { EngDestroyPreviewEngine(); }
};

}  // namespace

// (0, 0), (100, 150), (200, 200): h = 100, c1 = (0 - 300 + 200) / (4 h^2)
// = -0.0025. On [0, 100]: x (1.75 - 0.000025 x^2); on [100, 200] with
// a = x - 100: 150 + a (1 - 0.0075 a + 0.000025 a^2).
TEST_F(SplineMakerTest, ThreePointsGiveTheNaturalSpline) {
    CSplineMaker maker;
    ASSERT_TRUE(maker.SetPoints(Points({{0, 0}, {100, 150}, {200, 200}})));
    // At x = 10 the formula gives 10 * 1.7475 = 17.475, plus 0.5 truncated to 17. At x = 175, a =
    // 75 gives 150 + 43.36 = 193.36, so 193. Columns past 200 repeat the last value.
    const struct { int x, y; } cases[] = {
        {0, 0}, {10, 17}, {50, 84}, {100, 150}, {150, 184}, {175, 193}, {200, 200}, {230, 200}, {255, 200},
    };
    for (const auto& c : cases) EXPECT_EQ(maker.table()[c.x], c.y) << c.x;
    EXPECT_EQ(maker.curve().count, 3);
}

TEST_F(SplineMakerTest, TwoPointsGiveTheLineHeldFlatOutside) {
    CSplineMaker maker;
    ASSERT_TRUE(maker.SetPoints(Points({{20, 50}, {220, 250}})));
    // Between the points the line is y = x + 30, so 120 gives 150. Column 19 lies just before the
    // first point and takes its 50 instead of 49.
    const struct { int x, y; } cases[] = {{0, 50}, {19, 50}, {120, 150}, {121, 151}, {240, 250}};
    for (const auto& c : cases) EXPECT_EQ(maker.table()[c.x], c.y) << c.x;
    // 100 * 128 / 255 = 50.2 and 200 * 128 / 255 = 100.4, rounded.
    ASSERT_TRUE(maker.SetPoints(Points({{0, 0}, {255, 128}})));
    EXPECT_EQ(maker.table()[100], 50);
    EXPECT_EQ(maker.table()[200], 100);
}

TEST_F(SplineMakerTest, InvalidPointsAreLeftOutAndBadCountsGiveNoTable) {
    CSplineMaker maker;
    // The middle point lies far off the line between the other two, so table()[100] is 100 only if
    // it was really left out.
    std::vector<CToneCurvePoint> pts = Points({{0, 0}, {100, 250}, {255, 255}});
    pts[1].valid = false;
    ASSERT_TRUE(maker.SetPoints(pts));
    EXPECT_EQ(maker.curve().count, 2);
    EXPECT_EQ(maker.table()[100], 100);
    // One valid point remains, too few for a curve. The failed call must also drop the earlier
    // table: (0, 0) lay on that curve and is no longer near anything.
    pts.erase(pts.begin() + 1);
    pts[1].valid = false;
    EXPECT_FALSE(maker.SetPoints(pts));
    EXPECT_FALSE(maker.hasTable());
    EXPECT_FALSE(maker.IsNearCurve(0, 0));
}

TEST_F(SplineMakerTest, NearTheCurveWithin64Levels) {
    CSplineMaker maker;
    ASSERT_TRUE(maker.SetPoints(Points({{0, 0}, {255, 255}})));
    // The curve is the identity, so at column 100 the limits are 100 + 64 and 100 - 64, both
    // included. Columns 256 and -1 have no table entry and must give false.
    const struct { int gx, gy; bool near; } cases[] = {
        {100, 164, true}, {100, 165, false}, {100, 36, true}, {100, 35, false}, {256, 255, false}, {-1, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(maker.IsNearCurve(c.gx, c.gy), c.near) << c.gx << "," << c.gy;
}

TEST(SplineMakerGrid, ClientPositionsToGrid) {
    // Client rectangle left 10, top 20, 300 x 200 (bottom 220).
    const struct { int x, y, gx, gy; } cases[] = {
        {10, 219, 0, 0},        // bottom left
        {309, 20, 255, 254},    // 256 / 300 * 299 = 255.1; 256 / 200 * 199 = 254.7
        {11, 218, 0, 1},        // 0.85 and 1.28 truncated
        {12, 120, 1, 126},      // 1.7; 256 / 200 * 99 = 126.7
    };
    for (const auto& c : cases) {
        // The grid's y counts upwards from the last pixel row, 20 + 200 - 1 = 219, so the vertical
        // distance is 219 - y.
        const ToneGridPoint g = CSplineMaker::GridFromClient(c.x, c.y, 10, 20, 300, 200);
        EXPECT_EQ(g.x, c.gx) << c.x;
        EXPECT_EQ(g.y, c.gy) << c.y;
    }
}
