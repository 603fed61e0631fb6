/*
 * Paints a button entirely from four ready-made images, one for each state. The images come in
 * through SetPictures or are drawn by SetCaptionPictures, which ends in SetPictures too. At each
 * paint, look() works out the state from the enabled flag, the pressed flag, hover_ and the focus,
 * and picture() turns it into an index. Enter and leave events keep hover_ up to date and request
 * a repaint.
 */
#include "shell/ui/image_ctrl_button.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace lumidesk {

CImageCtrlButton::CImageCtrlButton(QWidget* parent) : QAbstractButton(parent) {
    // StrongFocus lets a mouse click give the focus as well as Tab, so after a click the button
    // stays Hot until the focus moves elsewhere.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void CImageCtrlButton::SetPictures(const QImage& normal, const QImage& hot, const QImage& pressed,
                                   const QImage& disabled) {
    // The slots follow the order of Look, because picture() uses the enum value as the index.
    pictures_[0] = normal;
    pictures_[1] = hot;
    pictures_[2] = pressed;
    pictures_[3] = disabled;
    updateGeometry();
    update();
}

namespace {

// shift offsets the caption and the arrow but not the frame, so the pressed picture, drawn with 1,
// appears pushed in.
QImage DrawLook(const QString& caption, int arrow, QSize size, QColor face, QColor edge, QColor ink, int shift) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(edge, 1));
    p.setBrush(face);
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels, so the border is not
    // cut at the image's edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    const int h = size.height();
    QRect text(shift, shift, size.width(), h);
    if (arrow != 0) {
        const qreal cy = h / 2.0 + shift;
        const qreal x0 = arrow > 0 ? size.width() - 18 + shift : 6 + shift;
        QPainterPath head;
        if (arrow > 0) {
            head.moveTo(x0, cy - 5);
            head.lineTo(x0 + 10, cy);
            head.lineTo(x0, cy + 5);
        } else {
            head.moveTo(x0 + 10, cy - 5);
            head.lineTo(x0, cy);
            head.lineTo(x0 + 10, cy + 5);
        }
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(head);
        text = arrow > 0 ? QRect(shift + 4, shift, size.width() - 26, h) : QRect(shift + 20, shift, size.width() - 24, h);
    }
    p.setPen(ink);
    p.drawText(text, Qt::AlignCenter, caption);
    return img;
}

}  // namespace

void CImageCtrlButton::SetCaptionPictures(const QString& caption, int arrowDirection, QSize size) {
    setText(caption);
    // A longer caption (another language) widens the picture rather than
    // being cut off: the text keeps 4 pixels each side, and the arrow its 22.
    const int needed = QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption) + 8 + (arrowDirection ? 22 : 0);
    // A caption 60 pixels wide with a right arrow needs 90: the text area runs from x = 4 to 68,
    // and the arrow covers 72 to 82.
    if (size.width() < needed) size.setWidth(needed);
    SetPictures(DrawLook(caption, arrowDirection, size, QColor(236, 236, 236), QColor(120, 120, 120), QColor(30, 30, 30), 0),
                DrawLook(caption, arrowDirection, size, QColor(250, 236, 206), QColor(200, 120, 20), QColor(30, 30, 30), 0),
                DrawLook(caption, arrowDirection, size, QColor(214, 200, 170), QColor(160, 90, 10), QColor(0, 0, 0), 1),
                DrawLook(caption, arrowDirection, size, QColor(228, 228, 228), QColor(180, 180, 180), QColor(160, 160, 160), 0));
}

CImageCtrlButton::Look CImageCtrlButton::look() const {
    if (!isEnabled()) return Look::Disabled;
    if (isDown()) return Look::Pressed;
    if (hover_ || hasFocus()) return Look::Hot;
    return Look::Normal;
}

const QImage& CImageCtrlButton::picture(Look look) const { return pictures_[static_cast<int>(look)]; }

QSize CImageCtrlButton::sizeHint() const {
    // The normal picture alone sets the size; paintEvent draws the current one unscaled from the
    // top left corner, so the four should be equally large.
    return pictures_[0].isNull() ? QSize(80, 24) : pictures_[0].size();
}

void CImageCtrlButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& img = picture(look());
    if (!img.isNull()) p.drawImage(0, 0, img);
}

void CImageCtrlButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CImageCtrlButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace lumidesk
