/*
 * Turns mouse and key input into changes of the current channel's point list and draws the
 * resulting curve. A press opens a drag or a rubber band, moves update it, and Finish closes it;
 * losing the focus, being disabled or switching channel closes it the same way, so no gesture is
 * left open. Refresh has to follow each change of points, because the spline's table serves both
 * the drawing and the near-curve test.
 */
#include "editing/ui/tone_curve_ctrl.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace lumidesk {

namespace {

QColor Colour(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

}  // namespace

CToneCurveCtrl::CToneCurveCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toneCurve"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a pressed button too, which UpdateCursor needs for its hover shapes.
    setMouseTracking(true);
    // Qt does not clear the background for this widget, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Refresh();
}

QSize CToneCurveCtrl::sizeHint() const { return {260, 260}; }
QSize CToneCurveCtrl::minimumSizeHint() const { return {130, 130}; }

void CToneCurveCtrl::SetChannel(int channel) {
    if (channel < 0 || channel >= kChannelCount || channel == channel_) return;
    // Has to come before channel_ changes: Finish works on current() and would otherwise close the
    // gesture on the wrong list.
    if (mode_ != Mode::None) Finish(lastClient_);
    channel_ = channel;
    Refresh();
}

void CToneCurveCtrl::Refresh() {
    spline_.SetPoints(current().points());
    update();
}

// Unlike Finish, this emits no edited signal, so a refill from a record is not answered with an
// edit.
void CToneCurveCtrl::CancelGesture() {
    mode_ = Mode::None;
    for (CToneCurvePointQue& q : ques_)
        if (q.dragging()) q.EndDrag();
}

QRect CToneCurveCtrl::gridRect() const { return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin); }

ToneGridPoint CToneCurveCtrl::ToGrid(const QPoint& client) const {
    const QRect g = gridRect();
    return CSplineMaker::GridFromClient(client.x(), client.y(), g.left(), g.top(), g.width(), g.height());
}

QPoint CToneCurveCtrl::ToClient(int gx, int gy) const {
    const QRect g = gridRect();
    const ToneGridPoint c = CSplineMaker::ClientFromGrid(gx, gy, g.left(), g.top(), g.width(), g.height());
    return {c.x, c.y};
}

void CToneCurveCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool enabled = isEnabled();
    const QColor ink = Colour(enabled ? CSplineMaker::kCurveColour : CSplineMaker::kDisabledCurveColour);
    painter.fillRect(rect(), palette().window());
    const QRect grid = gridRect();
    painter.fillRect(grid, Qt::white);

    // The 4 x 4 grid.
    painter.setPen(QPen(QColor(192, 192, 192), 2));
    for (int i = 1; i < 4; ++i) {
        // Multiplying before dividing keeps the lines evenly spread: a width of 254 gives offsets
        // 63, 127 and 190.
        const int x = grid.left() + grid.width() * i / 4;
        const int y = grid.top() + grid.height() * i / 4;
        painter.drawLine(x, grid.top(), x, grid.bottom());
        painter.drawLine(grid.left(), y, grid.right(), y);
    }
    painter.setPen(QPen(ink, 1));
    painter.drawRect(grid.adjusted(-1, -1, 0, 0));

    // The curve, through every table entry.
    if (spline_.hasTable()) {
        QPolygon line;
        for (int v = 0; v < 256; ++v) line << ToClient(v, spline_.table()[v]);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawPolyline(line);
    }

    // The points: filled when selected.
    for (const CToneCurvePoint& p : current().points()) {
        if (!p.valid) continue;
        const QPoint c = ToClient(p.x, p.y);
        // Two pixels on either side of the centre, which the margin of 3 leaves room for. drawRect
        // paints one pixel beyond the given width and height, hence the smaller rectangle for
        // hollow points.
        const QRect square(c.x() - 2, c.y() - 2, 5, 5);
        if (p.selected) painter.fillRect(square, ink);
        else painter.drawRect(square.adjusted(0, 0, -1, -1));
    }

    if (mode_ == Mode::Band) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        // Normalized because the band may be pulled up or to the left.
        painter.drawRect(QRect(pressClient_, lastClient_).normalized());
    }
}

void CToneCurveCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    // Presses in the margin are ignored, and a gesture in progress is not restarted.
    if (!gridRect().contains(pos) || mode_ != Mode::None) return;
    const ToneGridPoint g = ToGrid(pos);
    press_ = g;
    pressClient_ = pos;
    lastClient_ = pos;
    CToneCurvePointQue& q = current();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int hit = q.HitTest(g.x, g.y);
    if (hit >= 0) {
        if (shift) {
            q.Select(hit, !q.IsSelected(hit));
        } else {
            // Pressing a point that is already selected keeps the others selected, so the group
            // can be dragged together; pressing an unselected one starts a new selection.
            if (!q.IsSelected(hit)) q.DeselectAll();
            q.MovePoint(hit, g.x, g.y);
            q.Select(hit, true);
        }
        q.BeginDrag();
        mode_ = Mode::Drag;
    } else {
        if (!shift) q.DeselectAll();
        // Away from the curve, or where the list refuses a new point, the press starts a rubber
        // band instead.
        if (spline_.IsNearCurve(g.x, g.y) && q.Insert(g.x, g.y) >= 0) {
            q.BeginDrag();
            mode_ = Mode::Drag;
        } else {
            mode_ = Mode::Band;
        }
    }
    Refresh();
}

void CToneCurveCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    lastClient_ = pos;
    if (mode_ == Mode::Drag) {
        const ToneGridPoint g = ToGrid(pos);
        // The offset is the whole distance from the press, not from the last move: pressed at 100,
        // a pointer at 130 and then 128 passes 30 and then 28.
        current().DragBy(g.x - press_.x, g.y - press_.y);
        Refresh();
        emit edited(false);
    } else if (mode_ == Mode::Band) {
        const ToneGridPoint g = ToGrid(pos);
        current().SelectInBand(press_.x, press_.y, g.x, g.y);
        // A band changes the selection but not the curve, so a repaint is enough.
        update();
    } else {
        UpdateCursor(pos);
    }
}

void CToneCurveCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || mode_ == Mode::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    Finish(event->position().toPoint());
}

// Applies the last position, then clears the mode before emitting, so receivers of edited(true) no
// longer see a drag. A band also emits it although no point moved, which lets the page update its
// boxes for the new selection.
void CToneCurveCtrl::Finish(const QPoint& client) {
    const ToneGridPoint g = ToGrid(client);
    CToneCurvePointQue& q = current();
    if (mode_ == Mode::Drag) {
        q.DragBy(g.x - press_.x, g.y - press_.y);
        q.EndDrag();
    } else if (mode_ == Mode::Band) {
        q.SelectInBand(press_.x, press_.y, g.x, g.y);
    }
    mode_ = Mode::None;
    lastClient_ = client;
    Refresh();
    UpdateCursor(client);
    emit edited(true);
}

void CToneCurveCtrl::keyPressEvent(QKeyEvent* event) {
    // Keys are left alone during a gesture, so a deletion cannot pull points out from under a
    // drag.
    if (mode_ != Mode::None || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    // Grid y grows upwards, opposite to client coordinates.
    case Qt::Key_Up: dy = 1; break;
    case Qt::Key_Down: dy = -1; break;
    case Qt::Key_Delete:
        if (current().DeleteSelected()) {
            Refresh();
            emit edited(true);
        }
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    // Nothing is emitted when no point could move.
    if (current().Nudge(dx, dy)) {
        Refresh();
        emit edited(true);
    }
}

void CToneCurveCtrl::focusOutEvent(QFocusEvent* event) {
    if (mode_ != Mode::None) Finish(lastClient_);
    QWidget::focusOutEvent(event);
}

void CToneCurveCtrl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // The control may be disabled in mid-drag; the gesture is closed at the last known
        // position, since its release may never arrive.
        if (!isEnabled() && mode_ != Mode::None) Finish(lastClient_);
        if (underMouse()) UpdateCursor(lastClient_);
        else if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

void CToneCurveCtrl::UpdateCursor(const QPoint& client) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (isEnabled() && gridRect().contains(client)) {
        const ToneGridPoint g = ToGrid(client);
        const CToneCurvePointQue& q = current();
        // Same order of tests as in mousePressEvent, so the cursor announces what a press would
        // do: move a point, or insert one where the list accepts it.
        if (q.HitTest(g.x, g.y) >= 0) shape = Qt::SizeAllCursor;
        else if (spline_.IsNearCurve(g.x, g.y) && q.CanInsert(g.x, g.y)) shape = Qt::CrossCursor;
    }
    if (cursor().shape() != shape) setCursor(shape);
}

}  // namespace lumidesk
