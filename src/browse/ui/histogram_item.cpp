/*
 * Keeps its own copy of four 256-bin tables and draws them into an off-screen image that
 * paintEvent copies to the widget. RenderImage picks the linear or the EV drawing and goes through
 * the channels in the order HistogramDrawOrder gives. The setters store their value and ask for a
 * repaint, so the drawing itself waits for the paint event.
 */
#include "browse/ui/histogram_item.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace lumidesk {

CHistogramItem::CHistogramItem(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 40);
}

void CHistogramItem::SetHistogram(const HISTOGRAM_INFO* histogram) {
    // A missing table or fewer than 256 bins empties the display, because the copy below reads 256
    // counts from each table.
    if (!histogram || !histogram->luminance || !histogram->red || !histogram->green || !histogram->blue ||
        histogram->binCount < 256) {
        Clear();
        return;
    }
    // The order here must match the numeric values of HistogramChannel, which the drawing methods
    // use as the index into counts_.
    const uint32_t* tables[4] = {histogram->luminance, histogram->red, histogram->green, histogram->blue};
    for (int c = 0; c < 4; ++c) std::memcpy(counts_[c], tables[c], sizeof counts_[c]);
    displayScale_ = histogram->scale;
    hasData_ = true;
    update();
}

void CHistogramItem::Clear() {
    std::memset(counts_, 0, sizeof counts_);
    displayScale_ = 0;
    hasData_ = false;
    update();
}

void CHistogramItem::SetChannel(HistogramChannel channel) {
    channel_ = channel;
    update();
}

void CHistogramItem::SetScale(HistogramScale scale) {
    scale_ = scale;
    update();
}

QColor CHistogramItem::ChannelColour(HistogramChannel channel) {
    switch (channel) {
    case HistogramChannel::R: return QColor(255, 0, 0);
    case HistogramChannel::G: return QColor(0, 255, 0);
    case HistogramChannel::B: return QColor(0, 0, 255);
    case HistogramChannel::Y:
    default: return QColor(255, 255, 255);
    }
}

void CHistogramItem::DrawLinear(QImage& image, HistogramChannel channel) const {
    const int w = image.width();
    const int h = image.height();
    const uint32_t* counts = counts_[static_cast<int>(channel)];
    QPainter p(&image);
    p.setPen(ChannelColour(channel));
    for (int i = 0; i < 256; ++i) {
        const int bar = LinearBinHeight(counts[i], displayScale_, h);
        if (bar <= 0) continue;
        const int x = LinearBinX(i, w);
        // Row h - 1 is the lowest, so a bar of 1 is a single pixel there and a bar of h reaches
        // row 0.
        p.drawLine(x, h - 1, x, h - bar);
    }
}

void CHistogramItem::DrawEv(QImage& image, HistogramChannel channel) const {
    const int w = image.width();
    const int h = image.height();
    const std::vector<EvPoint> points = EvCurvePoints(counts_[static_cast<int>(channel)], displayScale_, w, h);
    // With no point above zero there is nothing to fill; leaving early also keeps front() and
    // back() from being called on an empty list.
    bool any = false;
    for (const EvPoint& pt : points) any = any || pt.height > 0;
    if (!any) return;
    // The curve through the points, each segment a cubic Bezier whose control
    // points stand at the horizontal middle, at the previous and the current
    // height; the area under it is filled.
    QPainterPath path;
    // The outline starts and ends on y = h, the bottom edge, so that closing it encloses the area
    // under the curve.
    path.moveTo(points.front().x, h);
    path.lineTo(points.front().x, h - points.front().height);
    for (size_t i = 1; i < points.size(); ++i) {
        const EvPoint& a = points[i - 1];
        const EvPoint& b = points[i];
        const double mid = (a.x + b.x) / 2.0;
        path.cubicTo(mid, h - a.height, mid, h - b.height, b.x, h - b.height);
    }
    path.lineTo(points.back().x, h);
    path.closeSubpath();
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(ChannelColour(channel));
    p.drawPath(path);
}

QImage CHistogramItem::RenderImage(QSize size) const {
    // At least 1 x 1, since a QPainter cannot draw on the null image an empty size would give.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(kBackground);
    if (!hasData_ || !isEnabled()) return image;
    for (HistogramChannel c : HistogramDrawOrder(channel_)) {
        if (scale_ == HistogramScale::Ev) DrawEv(image, c);
        else DrawLinear(image, c);
    }
    return image;
}

void CHistogramItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, RenderImage(size()));
}

void CHistogramItem::changeEvent(QEvent* event) {
    // RenderImage leaves out the curves while the widget is disabled, so the change needs a
    // repaint.
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

}  // namespace lumidesk
