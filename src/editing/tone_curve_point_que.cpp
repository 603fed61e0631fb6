/*
 * Keeps the points of a tone curve in ascending input order while they are inserted, moved,
 * dragged or deleted. Load fills points_ from a record and Store writes the shown points back. A
 * drag runs as BeginDrag, any number of DragBy calls, then EndDrag; in between, points() shows
 * work_ while points_ stays as it was. DragBy and Nudge share CheckMove, which marks points
 * invalid only in a copy, so points_ itself never holds an invalid point.
 */
#include "editing/tone_curve_point_que.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumidesk {

CToneCurvePointQue::CToneCurvePointQue() { Reset(); }

void CToneCurvePointQue::MarkEnds(std::vector<CToneCurvePoint>& pts) const {
    for (size_t i = 0; i < pts.size(); ++i) pts[i].endPoint = i == 0 || i + 1 == pts.size();
}

void CToneCurvePointQue::Reset() {
    dragging_ = false;
    points_.assign(2, CToneCurvePoint{});
    points_[1].x = kGridMax;
    points_[1].y = kGridMax;
    MarkEnds(points_);
}

void CToneCurvePointQue::Load(const TONE_CURVE& curve, const int32_t flags[TONE_CURVE_ROOM]) {
    // The check comes before the loop because the count bounds the reads from curve.points, and a
    // curve needs at least its two end points.
    if (curve.count < TONE_CURVE_MIN_POINTS || curve.count > TONE_CURVE_MAX_POINTS) {
        Reset();
        return;
    }
    dragging_ = false;
    points_.clear();
    for (int i = 0; i < curve.count; ++i) {
        CToneCurvePoint p;
        p.x = curve.points[i][0];
        p.y = curve.points[i][1];
        // Null flags are allowed and leave every point unselected.
        p.selected = flags && flags[i] != 0;
        points_.push_back(p);
    }
    MarkEnds(points_);
}

void CToneCurvePointQue::Store(TONE_CURVE* curve, int32_t flags[TONE_CURVE_ROOM]) const {
    std::memset(curve, 0, sizeof *curve);
    if (flags) std::fill(flags, flags + TONE_CURVE_ROOM, 0);
    int n = 0;
    // Goes through points(), so a Store during a drag writes the working copy without the points
    // the drag would remove. The count can therefore be lower than the number of points held.
    for (const CToneCurvePoint& p : points()) {
        if (!p.valid || n >= TONE_CURVE_ROOM) continue;
        curve->points[n][0] = static_cast<uint8_t>(std::clamp(p.x, 0, kGridMax));
        curve->points[n][1] = static_cast<uint8_t>(std::clamp(p.y, 0, kGridMax));
        if (flags) flags[n] = p.selected ? 1 : 0;
        ++n;
    }
    curve->count = n;
}

// The end points are tested first and ignore gy, so they win over an interior point close to them.
// With ends at 0 and 255, gx up to 4 hits the first point and gx from 251 hits the last.
int CToneCurvePointQue::HitTest(int gx, int gy) const {
    const int n = static_cast<int>(points_.size());
    if (n == 0) return -1;
    if (gx < points_.front().x + 5) return 0;
    if (gx >= points_.back().x - 4) return n - 1;
    for (int i = 1; i + 1 < n; ++i)
        if (std::abs(gx - points_[i].x) <= 4 && std::abs(gy - points_[i].y) <= 64) return i;
    return -1;
}

bool CToneCurvePointQue::CanInsert(int x, int y) const {
    if (x < 0 || x > kGridMax || y < 0 || y > kGridMax) return false;
    if (points_.empty() || static_cast<int>(points_.size()) >= kCapacity) return false;
    // Finds the first point to the right of x, which relies on the ascending order. A missing
    // neighbour on either side means x is not between the end points, and the insertion is
    // refused. Between neighbours at 0 and 255, x may be 9 to 246.
    const auto next = std::find_if(points_.begin(), points_.end(), [x](const CToneCurvePoint& p) { return p.x > x; });
    if (next == points_.end() || next == points_.begin()) return false;
    const auto previous = next - 1;
    return x > previous->x + kInsertGap && x < next->x - kInsertGap;
}

int CToneCurvePointQue::Insert(int x, int y) {
    // EndDrag replaces points_ with the working copy, so a point inserted during a drag would be
    // lost. After CanInsert the new point is known to lie between two others, so the end point
    // marks stay right without MarkEnds.
    if (dragging_ || !CanInsert(x, y)) return -1;
    const auto next = std::find_if(points_.begin(), points_.end(), [x](const CToneCurvePoint& p) { return p.x > x; });
    CToneCurvePoint p;
    p.x = x;
    p.y = y;
    p.selected = true;
    const auto at = points_.insert(next, p);
    return static_cast<int>(at - points_.begin());
}

void CToneCurvePointQue::DeselectAll() {
    for (CToneCurvePoint& p : points_) p.selected = false;
}

void CToneCurvePointQue::Select(int index, bool selected) {
    if (index >= 0 && index < static_cast<int>(points_.size())) points_[index].selected = selected;
}

bool CToneCurvePointQue::IsSelected(int index) const {
    return index >= 0 && index < count() && points()[index].selected;
}

int CToneCurvePointQue::SelectedCount() const {
    return static_cast<int>(
        std::count_if(points().begin(), points().end(), [](const CToneCurvePoint& p) { return p.selected && p.valid; }));
}

int CToneCurvePointQue::SingleSelected() const {
    if (SelectedCount() != 1) return -1;
    for (int i = 0; i < count(); ++i)
        if (points()[i].selected && points()[i].valid) return i;
    return -1;
}

void CToneCurvePointQue::SelectInBand(int x0, int y0, int x1, int y1) {
    const int left = std::min(x0, x1), right = std::max(x0, x1);
    const int bottom = std::min(y0, y1), top = std::max(y0, y1);
    // The tests are inclusive: a point at input 100 is taken by a band starting at 104, but not by
    // one starting at 105.
    for (CToneCurvePoint& p : points_)
        p.selected = p.x - 4 <= right && p.x + 4 >= left && p.y - 4 <= top && p.y + 4 >= bottom;
}

// Writes to points_ and not to the working copy, so a move made before BeginDrag becomes part of
// the positions the drag starts from.
void CToneCurvePointQue::MovePoint(int index, int x, int y) {
    if (index < 0 || index >= static_cast<int>(points_.size())) return;
    points_[index].x = std::clamp(x, 0, kGridMax);
    points_[index].y = std::clamp(y, 0, kGridMax);
}

// Checks points that have already been moved, walking in the direction of the move so that each is
// compared with the last surviving point it could run into. Unselected points are never changed.
// An end point is put back to the limit, while an interior point is marked invalid.
void CToneCurvePointQue::CheckMove(std::vector<CToneCurvePoint>& pts, int dx, int dy) {
    const int n = static_cast<int>(pts.size());
    if (n == 0) return;
    // Horizontal order. A move without a horizontal part cannot change the
    // order, so only moves with one are checked.
    if (dx < 0) {
        int i = 0;
        int limit = 0;
        if (!pts[0].selected) {
            limit = pts[0].x + kDragGap;
            i = 1;
        }
        for (; i < n; ++i) {
            CToneCurvePoint& p = pts[i];
            // With the left neighbour at 50 the limit is 59: a selected interior point at 59
            // becomes invalid, one at 60 stays.
            if (p.selected && p.x <= limit) {
                if (p.endPoint) p.x = limit;
                else p.valid = false;
            }
            // An invalid point does not move the limit, so the next point is measured from the
            // last valid one.
            if (p.valid) limit = p.x + kDragGap;
        }
    } else if (dx > 0) {
        // The mirror of the walk above, from the last point down, with the limit as an upper bound
        // that starts at 255.
        int i = n - 1;
        int limit = kGridMax;
        if (!pts[n - 1].selected) {
            limit = pts[n - 1].x - kDragGap;
            i = n - 2;
        }
        for (; i >= 0; --i) {
            CToneCurvePoint& p = pts[i];
            if (p.selected && p.x >= limit) {
                if (p.endPoint) p.x = limit;
                else p.valid = false;
            }
            if (p.valid) limit = p.x - kDragGap;
        }
    }
    // Vertical range.
    if (dy != 0) {
        // Interior points stay valid at outputs 1 to 255, so reaching 0 already drops one; end
        // points are clamped and can sit at 0.
        for (CToneCurvePoint& p : pts) {
            if (!p.selected) continue;
            if (p.endPoint) {
                p.y = std::clamp(p.y, 0, kGridMax);
            } else if (p.y <= 0 || p.y > kGridMax) {
                p.valid = false;
            }
        }
    }
}

void CToneCurvePointQue::BeginDrag() {
    base_ = points_;
    work_ = points_;
    dragging_ = true;
}

void CToneCurvePointQue::DragBy(int dx, int dy) {
    if (!dragging_) return;
    // Starts again from base_ on each call, so dx and dy are the whole distance since BeginDrag,
    // not the step since the last call. A point marked invalid by one call becomes valid again
    // when a later call brings it back.
    work_ = base_;
    for (CToneCurvePoint& p : work_) {
        p.valid = true;
        if (!p.selected) continue;
        p.x += dx;
        p.y += dy;
    }
    CheckMove(work_, dx, dy);
}

void CToneCurvePointQue::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    // CheckMove never invalidates an end point, so both ends survive this step and the curve keeps
    // at least two points.
    work_.erase(std::remove_if(work_.begin(), work_.end(), [](const CToneCurvePoint& p) { return !p.valid; }),
                work_.end());
    points_ = work_;
    MarkEnds(points_);
    base_.clear();
    work_.clear();
}

bool CToneCurvePointQue::Nudge(int dx, int dy) {
    if (dragging_ || SelectedCount() == 0) return false;
    std::vector<CToneCurvePoint> moved = points_;
    for (CToneCurvePoint& p : moved) {
        if (!p.selected) continue;
        p.x += dx;
        p.y += dy;
    }
    // The move is tried on a copy, so a refusal leaves points_ untouched. A selected end point
    // held at its limit is not a refusal: nudging (0, 0) left puts it back at 0, and the result is
    // false only because nothing changed.
    CheckMove(moved, dx, dy);
    for (const CToneCurvePoint& p : moved)
        if (!p.valid) return false;
    bool changed = false;
    for (size_t i = 0; i < moved.size(); ++i)
        changed = changed || moved[i].x != points_[i].x || moved[i].y != points_[i].y;
    points_ = moved;
    return changed;
}

bool CToneCurvePointQue::DeleteSelected() {
    if (dragging_) return false;
    const size_t before = points_.size();
    // End points stay even when selected, so the curve cannot fall below two points.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [](const CToneCurvePoint& p) { return p.selected && !p.endPoint; }),
                  points_.end());
    return points_.size() != before;
}

bool CToneCurvePointQue::SetPoint(int index, int input, int output) {
    const int n = static_cast<int>(points_.size());
    if (dragging_ || index < 0 || index >= n) return false;
    CToneCurvePoint& p = points_[index];
    // Insertion allows neighbours only 9 apart, so the range can be empty: neighbours at 100 and
    // 115 give low 110 and high 105. std::clamp requires low <= high, hence the test before it is
    // called.
    const int low = index == 0 ? 0 : points_[index - 1].x + kBoxGap;
    const int high = index == n - 1 ? kGridMax : points_[index + 1].x - kBoxGap;
    // Neighbours closer than the box allows leave the input where it is.
    const int x = low <= high ? std::clamp(input, low, high) : p.x;
    const int y = std::clamp(output, 0, kGridMax);
    if (x == p.x && y == p.y) return false;
    p.x = x;
    p.y = y;
    return true;
}

}  // namespace lumidesk
