/*
 * Draws a small copy of the picture with a frame over the visible part, and turns clicks and drags
 * into requests for a new centre. It does not move the frame itself: it emits centreRequested, and
 * the frame follows when SetVisiblePart is called. A border of one pixel surrounds the picture,
 * hence the + 2 in sizes and the offset of 1 in coordinates.
 */
#include "browse/ui/preview_navigator.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lumidesk {

CPreviewNavigator::CPreviewNavigator(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kLongSide + 2, kLongSide * 2 / 3 + 2);
    hide();
}

void CPreviewNavigator::SetPicture(const QImage& picture) {
    picture_ = picture;
    if (!picture_.isNull()) {
        // A 640 x 480 picture becomes 160 x 120 and the widget 162 x 122.
        const QSize size = picture_.size().scaled(kLongSide, kLongSide, Qt::KeepAspectRatio);
        resize(size.width() + 2, size.height() + 2);
    }
    update();
}

void CPreviewNavigator::SetVisiblePart(const QRectF& part) {
    const QRectF clipped = part.intersected(QRectF(0, 0, 1, 1));
    if (clipped == part_) return;
    part_ = clipped;
    update();
}

QRect CPreviewNavigator::FrameRect() const {
    const int w = width() - 2, h = height() - 2;
    const int x0 = 1 + int(part_.left() * w + 0.5), y0 = 1 + int(part_.top() * h + 0.5);
    const int x1 = 1 + int(part_.right() * w + 0.5), y1 = 1 + int(part_.bottom() * h + 0.5);
    // The far edges are exclusive: with w = 160, a part from 0.25 to 0.75 gives x0 = 41 and x1 =
    // 121, so the frame covers 41..120. The max keeps a tiny part at least one pixel wide.
    return QRect(QPoint(x0, y0), QPoint(std::max(x0, x1 - 1), std::max(y0, y1 - 1)));
}

void CPreviewNavigator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect().adjusted(1, 1, -1, -1), picture_);
    }
    // The visible part: a light frame with a dark outline, seen on any picture.
    const QRect frame = FrameRect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0), 3));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawRect(frame);
}

void CPreviewNavigator::RequestCentre(QPoint at) {
    const double w = std::max(1, width() - 2), h = std::max(1, height() - 2);
    // A drag can leave the widget while the button is held, so the point is clamped to the
    // picture.
    const QPointF centre(std::clamp((at.x() - 1) / w, 0.0, 1.0), std::clamp((at.y() - 1) / h, 0.0, 1.0));
    emit centreRequested(centre);
}

void CPreviewNavigator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) RequestCentre(event->position().toPoint());
    event->accept();
}

void CPreviewNavigator::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) RequestCentre(event->position().toPoint());
    event->accept();
}

}  // namespace lumidesk
