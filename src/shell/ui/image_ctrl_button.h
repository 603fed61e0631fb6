// A picture button: shows one of four pictures, chosen in this order:
// disabled; pressed; hot (the pointer is over the button, or it has the
// keyboard focus); normal.
#pragma once

#include <QAbstractButton>
#include <QImage>

namespace lumidesk {

class CImageCtrlButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Normal, Hot, Pressed, Disabled };

    explicit CImageCtrlButton(QWidget* parent = nullptr);

    void SetPictures(const QImage& normal, const QImage& hot, const QImage& pressed, const QImage& disabled);
    // Draws the four pictures of a button with a caption and an arrow
    // (direction -1 left, +1 right, 0 none).
    void SetCaptionPictures(const QString& caption, int arrowDirection, QSize size);

    // The picture the button shows now.
    Look look() const;
    const QImage& picture(Look look) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage pictures_[4];
    bool hover_ = false;
};

}  // namespace lumidesk
