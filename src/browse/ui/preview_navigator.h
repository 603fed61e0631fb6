// The navigator of the preview: a small picture of the whole image in a
// corner of the preview with a frame around the part the preview shows.
// It is shown only while the image is larger than the preview. Clicking or
// dragging in it moves the visible part there.
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace lumidesk {

class CPreviewNavigator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongSide = 160;   // the picture's longer side, in pixels
    static constexpr int kMargin = 8;       // from the preview's edges

    explicit CPreviewNavigator(QWidget* parent = nullptr);

    // The whole image, turned as the preview shows it; it is scaled to fit.
    void SetPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // The visible part as fractions of the whole image (0..1).
    void SetVisiblePart(const QRectF& part);
    QRectF visiblePart() const { return part_; }
    // Where the frame is drawn, in the navigator's pixels.
    QRect FrameRect() const;

signals:
    // The point (fractions of the image) the visible part should centre on.
    void centreRequested(QPointF centre);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void RequestCentre(QPoint at);
    QImage picture_;
    QRectF part_ = QRectF(0, 0, 1, 1);
};

}  // namespace lumidesk
