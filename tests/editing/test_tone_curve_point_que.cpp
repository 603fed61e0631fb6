// The point list of the tone-curve editor: insertion gaps and capacity, hit
// areas, the drag checks (order, range, end points), key moves, Delete, the
// rubber band, the Input/Output clamps and the record round trip.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "editing/tone_curve_point_que.h"

using namespace lumidesk;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// A list with the given points; `selected` lists the selected indices.
CToneCurvePointQue Make(const Pairs& points, std::initializer_list<int> selected = {}) {
    // The record holds positions as bytes, so callers keep them within 0 to 255. They also pass 2
    // to 10 points, since Load turns counts outside that range into the identity.
    TONE_CURVE curve{};
    int32_t flags[TONE_CURVE_ROOM] = {};
    curve.count = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        curve.points[i][0] = static_cast<uint8_t>(points[i].first);
        curve.points[i][1] = static_cast<uint8_t>(points[i].second);
    }
    // The flags run parallel to the points: flags[i] belongs to points[i]. Indices not listed keep
    // the zero from the initialiser and load as unselected.
    for (int i : selected) flags[i] = 1;
    CToneCurvePointQue que;
    que.Load(curve, flags);
    return que;
}

// Points with valid cleared are skipped. A drag hides a point this way without taking it out of
// the list, so the same comparison works during a drag and after it.
Pairs Positions(const CToneCurvePointQue& que) {
    Pairs out;
    for (const CToneCurvePoint& p : que.points())
        if (p.valid) out.emplace_back(p.x, p.y);
    return out;
}

// Index 1 is the interior point, while 0 and 2 are the end points. Tests that pick an index from
// this list rely on that order.
const Pairs kThree = {{0, 0}, {100, 100}, {255, 255}};

}  // namespace

TEST(ToneCurvePointQue, ResetIsTheIdentityWithUnselectedEndPoints) {
    // The list starts with a selected interior point, so both the removal of the point and the
    // clearing of the selection can be seen.
    CToneCurvePointQue que = Make(kThree, {1});
    que.Reset();
    EXPECT_EQ(Positions(que), (Pairs{{0, 0}, {255, 255}}));
    EXPECT_EQ(que.SelectedCount(), 0);
    EXPECT_TRUE(que.points()[0].endPoint);
    EXPECT_TRUE(que.points()[1].endPoint);
}

TEST(ToneCurvePointQue, InsertionNeedsNineLevelsFromEitherNeighbourAndRoom) {
    // Insert returns the index the new point takes, or -1 on refusal. At 109 the point goes
    // between 100 and 255, so it gets index 2 and the last point moves to 3.
    const struct { int x, y; int index; } cases[] = {
        {108, 108, -1},   // 8 from the previous point
        {109, 120, 2},    // 9 is allowed
        {246, 200, 2},    // 9 below the last point
        {247, 200, -1},   // 8 below it
        {50, 256, -1},    // output outside the grid
        {-1, 10, -1},     // input outside the grid
        {255, 10, -1},    // no point to the right
        {8, 10, -1},      // within 8 of the first point
        {9, 10, 1},
    };
    // A fresh list for each case keeps an accepted point from narrowing the gaps for the next one.
    for (const auto& c : cases) {
        CToneCurvePointQue que = Make(kThree);
        EXPECT_EQ(que.Insert(c.x, c.y), c.index) << c.x << "," << c.y;
        if (c.index >= 0) {
            EXPECT_EQ(que.count(), 4);
            // The new point arrives selected and is an interior point, so the end-point rules for
            // dragging and deleting do not apply to it.
            EXPECT_TRUE(que.points()[c.index].selected);
            EXPECT_FALSE(que.points()[c.index].endPoint);
        }
    }
    // Ten points: the eleventh is refused even in a wide gap.
    CToneCurvePointQue full = Make({{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {100, 100}, {120, 120},
                                    {140, 140}, {160, 160}, {255, 255}});
    // Input 200 is 40 from the point at 160 and 55 from the one at 255, so only the limit of ten
    // points can refuse it. CanInsert and Insert must agree on that.
    EXPECT_FALSE(full.CanInsert(200, 200));
    EXPECT_EQ(full.Insert(200, 200), -1);
    EXPECT_EQ(full.count(), 10);
}

TEST(ToneCurvePointQue, HitAreas) {
    // The end points sit at 20 and 230, away from the grid's borders, so the inner edges of their
    // full-height columns can be tested. Both columns reach 4 levels inwards: 20 + 4 = 24 still
    // hits, and so does 230 - 4 = 226.
    const CToneCurvePointQue que = Make({{20, 30}, {100, 100}, {230, 240}});
    const struct { int gx, gy, hit; } cases[] = {
        {24, 200, 0},    // left of the first input + 5, at any height
        {25, 30, -1},
        {226, 0, 2},     // from the last input - 4, at any height
        {225, 240, -1},
        {104, 164, 1},   // 4 and 64 away
        {96, 36, 1},
        {105, 100, -1},
        {100, 35, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(que.HitTest(c.gx, c.gy), c.hit) << c.gx << "," << c.gy;
}

TEST(ToneCurvePointQue, DraggingChecksOrderAndRange) {
    const Pairs four = {{0, 0}, {100, 100}, {150, 150}, {255, 255}};
    // Interior points and end points differ at the limits. An interior point that comes within 9
    // of a neighbour by a sideways move drops out: 100 + 41 = 141 = 150 - 9. An end point is held
    // there instead: 255 - 200 = 55 becomes 100 + 9 = 109. Likewise output 0 or 256 removes an
    // interior point, while an end point is clamped to 0 or 255.
    const struct {
        const char* what;
        Pairs points;
        int selected;
        int dx, dy;
        Pairs after;
    } cases[] = {
        {"past the right neighbour", four, 1, 41, 0, {{0, 0}, {150, 150}, {255, 255}}},
        {"just short of the neighbour - 9", four, 1, 40, 0, {{0, 0}, {140, 100}, {150, 150}, {255, 255}}},
        {"past the left neighbour", four, 2, -41, 0, {{0, 0}, {100, 100}, {255, 255}}},
        {"last point left stops at previous + 9", kThree, 2, -200, 0, {{0, 0}, {100, 100}, {109, 255}}},
        {"first point right stops at next - 9", kThree, 0, 150, 0, {{91, 0}, {100, 100}, {255, 255}}},
        {"first point left stops at 0", {{20, 20}, {255, 255}}, 0, -30, 0, {{0, 20}, {255, 255}}},
        {"interior to output 0 is removed", kThree, 1, 0, -100, {{0, 0}, {255, 255}}},
        {"interior to output 1 stays", kThree, 1, 0, -99, {{0, 0}, {100, 1}, {255, 255}}},
        {"interior to output 256 is removed", kThree, 1, 0, 156, {{0, 0}, {255, 255}}},
        {"first point reaches output 0", {{0, 50}, {255, 255}}, 0, 0, -80, {{0, 0}, {255, 255}}},
        {"last point stops at output 255", {{0, 0}, {255, 200}}, 1, 0, 100, {{0, 0}, {255, 255}}},
        // A vertical drag does not move a point 9 from its neighbour.
        {"straight up beside a neighbour", {{0, 0}, {246, 100}, {255, 255}}, 1, 0, 10,
         {{0, 0}, {246, 110}, {255, 255}}},
    };
    for (const auto& c : cases) {
        CToneCurvePointQue que = Make(c.points, {c.selected});
        // BeginDrag must come first, because DragBy measures its distance from the positions held
        // at that moment.
        que.BeginDrag();
        que.DragBy(c.dx, c.dy);
        EXPECT_TRUE(que.dragging());
        // The positions are compared twice because the removal has two stages: during the drag a
        // lost point is only hidden, and EndDrag takes it out. The count is therefore checked only
        // after EndDrag.
        EXPECT_EQ(Positions(que), c.after) << c.what << " (while dragging)";
        que.EndDrag();
        EXPECT_FALSE(que.dragging());
        EXPECT_EQ(Positions(que), c.after) << c.what;
        EXPECT_EQ(que.count(), static_cast<int>(c.after.size())) << c.what;
        // Whatever was removed, the first and last entries must still be the end points, since the
        // end-point rules depend on that flag.
        EXPECT_TRUE(que.points().front().endPoint && que.points().back().endPoint) << c.what;
    }
}

TEST(ToneCurvePointQue, DragStartsEveryMoveFromThePress) {
    CToneCurvePointQue que = Make({{0, 0}, {100, 100}, {150, 150}, {255, 255}}, {1});
    que.BeginDrag();
    // 100 + 60 = 160 lies beyond the neighbour at 150. The hidden point keeps index 1 in the list,
    // which is what allows the next move to bring it back.
    que.DragBy(60, 0);   // past the neighbour: hidden
    EXPECT_FALSE(que.points()[1].valid);
    que.DragBy(10, 5);   // back before it: shown again
    EXPECT_TRUE(que.points()[1].valid);
    que.EndDrag();
    // The result is 100 + 10 and 100 + 5, counted from the press. Adding up the two moves would
    // have given 170.
    EXPECT_EQ(Positions(que), (Pairs{{0, 0}, {110, 105}, {150, 150}, {255, 255}}));
}

TEST(ToneCurvePointQue, KeyMovesAreCancelledWhenAPointWouldGo) {
    // A move that would make a drag drop the point is refused as a whole: 100 + 1 = 101 = 110 - 9
    // leaves it at 100. End points are clamped instead. The result tells whether anything moved,
    // so a clamp that ends on the old position gives false.
    const struct {
        const char* what;
        Pairs points;
        int selected;
        int dx, dy;
        bool changed;
        Pairs after;
    } cases[] = {
        {"down to output 0 is cancelled", {{0, 0}, {100, 1}, {255, 255}}, 1, 0, -1, false,
         {{0, 0}, {100, 1}, {255, 255}}},
        {"up", {{0, 0}, {100, 1}, {255, 255}}, 1, 0, 1, true, {{0, 0}, {100, 2}, {255, 255}}},
        {"right onto neighbour - 9 is cancelled", {{0, 0}, {100, 100}, {110, 110}, {255, 255}}, 1, 1, 0, false,
         {{0, 0}, {100, 100}, {110, 110}, {255, 255}}},
        {"left", {{0, 0}, {100, 100}, {255, 255}}, 1, -1, 0, true, {{0, 0}, {99, 100}, {255, 255}}},
        {"first point left at 0 stays", kThree, 0, -1, 0, false, kThree},
        {"last point up at 255 stays", kThree, 2, 0, 1, false, kThree},
    };
    for (const auto& c : cases) {
        CToneCurvePointQue que = Make(c.points, {c.selected});
        EXPECT_EQ(que.Nudge(c.dx, c.dy), c.changed) << c.what;
        EXPECT_EQ(Positions(que), c.after) << c.what;
    }
    // With nothing selected there is nothing to move, so the answer is false here too.
    CToneCurvePointQue none = Make(kThree);
    EXPECT_FALSE(none.Nudge(1, 0));
}

TEST(ToneCurvePointQue, DeleteKeepsTheEndPoints) {
    // A selection of end points alone leaves nothing to delete, which the false result reports.
    CToneCurvePointQue ends = Make(kThree, {0, 2});
    EXPECT_FALSE(ends.DeleteSelected());
    EXPECT_EQ(Positions(ends), kThree);

    // Only the interior point at 60 goes. The selected end point stays, moves from index 3 to 2
    // and keeps its selection.
    CToneCurvePointQue mixed = Make({{0, 0}, {60, 80}, {120, 100}, {255, 255}}, {1, 3});
    EXPECT_TRUE(mixed.DeleteSelected());
    EXPECT_EQ(Positions(mixed), (Pairs{{0, 0}, {120, 100}, {255, 255}}));
    EXPECT_TRUE(mixed.points().back().selected);
}

TEST(ToneCurvePointQue, RubberBandSelectsThePointsWhoseSquareMeetsIt) {
    const Pairs four = {{0, 0}, {100, 100}, {200, 200}, {255, 255}};
    // The square reaches 4 levels from its point: a band starting at 105 misses the point at 100,
    // whose square ends at 104, while one ending at 196 = 200 - 4 still touches the square of the
    // point at 200. The band may extend beyond the grid.
    const struct { int x0, y0, x1, y1; std::vector<bool> selected; } cases[] = {
        {96, 96, 150, 150, {false, true, false, false}},
        {150, 150, 105, 105, {false, false, false, false}},   // corners in any order
        {150, 150, 196, 196, {false, false, true, false}},
        {-10, -10, 300, 300, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        // Point 0 starts selected so that the first three cases also show the band replacing the
        // old selection instead of adding to it.
        CToneCurvePointQue que = Make(four, {0});
        que.SelectInBand(c.x0, c.y0, c.x1, c.y1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(que.points()[i].selected, c.selected[i]) << c.x0 << " point " << i;
    }
}

TEST(ToneCurvePointQue, InputAndOutputBoxesClamp) {
    // Typed inputs keep 10 levels from a neighbour, one more than a drag allows. For the interior
    // point that means 0 + 10 = 10 up to 255 - 10 = 245. An output of 0 is kept here and does not
    // remove the point. The result is false when the clamped values equal the old ones: -5 becomes
    // 0 for the first point, where it already was.
    const struct { int index, input, output; bool changed; std::pair<int, int> point; } cases[] = {
        {1, 5, 300, true, {10, 255}},      // previous + 10, output 255
        {1, 250, -4, true, {245, 0}},      // next - 10, output 0
        {1, 100, 100, false, {100, 100}},
        {0, 95, 10, true, {90, 10}},       // the first point: 0 .. next - 10
        {0, -5, 0, false, {0, 0}},
        {2, 300, 10, true, {255, 10}},     // the last point: previous + 10 .. 255
        {2, 105, 255, true, {110, 255}},
    };
    for (const auto& c : cases) {
        CToneCurvePointQue que = Make(kThree, {c.index});
        EXPECT_EQ(que.SingleSelected(), c.index);
        EXPECT_EQ(que.SetPoint(c.index, c.input, c.output), c.changed) << c.index << ":" << c.input;
        EXPECT_EQ(std::make_pair(que.points()[c.index].x, que.points()[c.index].y), c.point);
    }
}

TEST(ToneCurvePointQue, RecordRoundTripKeepsTheSelection) {
    CToneCurvePointQue que = Make({{0, 10}, {64, 80}, {128, 120}, {255, 250}}, {1, 3});
    // Neither the record nor the flags are initialised, so the zeros expected past the four points
    // have to be written by Store.
    TONE_CURVE curve;
    int32_t flags[TONE_CURVE_ROOM];
    que.Store(&curve, flags);
    EXPECT_EQ(curve.count, 4);
    EXPECT_EQ(curve.points[1][0], 64);
    EXPECT_EQ(curve.points[1][1], 80);
    EXPECT_EQ(curve.points[4][0], 0);
    const int32_t expected[6] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(flags[i], expected[i]) << i;

    // A dragged-out point is not stored.
    que.BeginDrag();
    // Both selected points move: 80 - 200 = -120 drops the interior one, 250 - 200 = 50 keeps the
    // end point.
    que.DragBy(0, -200);   // point 1 goes below 0; point 3 stops at 50
    // Storing in mid-drag already closes the gap: the end point moves from index 3 to 2, and its
    // selection flag moves with it.
    que.Store(&curve, flags);
    EXPECT_EQ(curve.count, 3);
    EXPECT_EQ(curve.points[2][1], 50);
    EXPECT_EQ(flags[2], 1);

    // Counts the editor cannot show give the identity.
    for (int count : {0, 1, 11, -3}) {
        TONE_CURVE bad{};
        bad.count = count;
        // The list starts with three points, so the identity can only come from Load replacing
        // them, not from leaving the old list alone.
        CToneCurvePointQue q = Make(kThree);
        q.Load(bad, flags);
        EXPECT_EQ(Positions(q), (Pairs{{0, 0}, {255, 255}})) << count;
    }
}
