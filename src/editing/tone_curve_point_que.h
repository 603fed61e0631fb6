// The control points of one tone curve as the curve editor keeps them: 2 to
// 10 points in ascending input order on the 256 x 256 grid, each with its
// selection, its validity (false while a drag would remove it) and whether it
// is an end point (the first and the last point). While points are dragged
// the edits go to a working copy that replaces the points on release.
//
// Plain C++: the editor control turns the mouse and the keys into these
// operations.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/enhance_param.h"

namespace lumidesk {

struct CToneCurvePoint {
    int x = 0;   // input 0..255
    int y = 0;   // output 0..255
    bool selected = false;
    bool valid = true;
    bool endPoint = false;
};

class CToneCurvePointQue {
public:
    static constexpr int kCapacity = TONE_CURVE_MAX_POINTS;
    static constexpr int kGridMax = 255;
    // Neighbouring inputs closer than this are refused when a point is
    // inserted (9 apart is the closest allowed).
    static constexpr int kInsertGap = 8;
    // A dragged point must stay more than this right or left of the
    // neighbour it passes on its way.
    static constexpr int kDragGap = 9;
    // The Input box keeps an interior point this far from its neighbours.
    static constexpr int kBoxGap = 10;

    CToneCurvePointQue();

    // The identity curve: (0, 0) and (255, 255), unselected end points.
    void Reset();
    // The record's curve with its selection flags (1 = selected). A count
    // outside 2..10 gives the identity.
    void Load(const TONE_CURVE& curve, const int32_t flags[TONE_CURVE_ROOM]);
    // The valid points as a record curve (pairs beyond the count zero) and
    // their selection flags.
    void Store(TONE_CURVE* curve, int32_t flags[TONE_CURVE_ROOM]) const;

    // The points shown: the working copy while dragging.
    const std::vector<CToneCurvePoint>& points() const { return dragging_ ? work_ : points_; }
    int count() const { return static_cast<int>(points().size()); }
    bool dragging() const { return dragging_; }

    // The index of the point hit at a grid position, or -1: the first point
    // anywhere left of its input + 5, the last point anywhere from its
    // input - 4, any other within 4 in input and 64 in output.
    int HitTest(int gx, int gy) const;

    // Whether a point may be inserted at (x, y), and inserting it (valid,
    // selected, not an end point); the new index or -1 when refused.
    bool CanInsert(int x, int y) const;
    int Insert(int x, int y);

    // Selection.
    void DeselectAll();
    void Select(int index, bool selected);
    bool IsSelected(int index) const;
    int SelectedCount() const;
    // The one selected point's index, or -1 when none or several are selected.
    int SingleSelected() const;
    // Selects the points whose 9 x 9 square meets the rectangle between the
    // two corners (in any order) and deselects the others.
    void SelectInBand(int x0, int y0, int x1, int y1);

    // Moves one point to a grid position (a press on it).
    void MovePoint(int index, int x, int y);

    // Dragging: BeginDrag copies the points; DragBy moves every selected
    // point of the copy by (dx, dy) from where the drag began and applies the
    // order and range checks (a point that fails becomes invalid, an end
    // point stops at its limit); EndDrag drops the invalid points and makes
    // the copy the curve.
    void BeginDrag();
    void DragBy(int dx, int dy);
    void EndDrag();

    // A key move of the selected points by one unit with the drag checks;
    // refused (nothing changes, false) when a point would become invalid or
    // nothing is selected.
    bool Nudge(int dx, int dy);

    // Removes the selected points except the end points; true when any went.
    bool DeleteSelected();

    // The Input and Output boxes: sets the point to (input, output), the
    // input kept 10 from its neighbours (0 and 255 for the end points) and
    // the output within 0..255. True when the point changed.
    bool SetPoint(int index, int input, int output);

private:
    static void CheckMove(std::vector<CToneCurvePoint>& pts, int dx, int dy);
    void MarkEnds(std::vector<CToneCurvePoint>& pts) const;

    std::vector<CToneCurvePoint> points_;
    std::vector<CToneCurvePoint> base_;   // the points at the start of the drag
    std::vector<CToneCurvePoint> work_;
    bool dragging_ = false;
};

}  // namespace lumidesk
