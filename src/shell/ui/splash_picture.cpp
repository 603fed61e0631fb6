/*
 * Renders the splash image from a gradient, shapes and text the first time it is asked for, and
 * hands out that one image afterwards. Drawing text needs a QGuiApplication, so the first call
 * must come after one exists.
 */
#include "shell/ui/splash_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace lumidesk {

const QImage& SplashPicture() {
    static const QImage picture = [] {
        QImage img(440, 260, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, img.height());
        sky.setColorAt(0.0, QColor(24, 28, 38));
        sky.setColorAt(1.0, QColor(58, 64, 82));
        p.fillRect(img.rect(), sky);
        // An aperture of six blades as the product's mark.
        p.translate(90, 120);
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor(255, 128 + i * 12, 0, 200));
            p.setPen(Qt::NoPen);
            // Qt counts pie angles in sixteenths of a degree: blade i starts at i * 60 degrees and
            // spans 42, which leaves a gap of 18. Blade 1 runs from 60 to 102 degrees.
            p.drawPie(QRectF(-48, -48, 96, 96), i * 60 * 16, 42 * 16);
        }
        p.setBrush(QColor(24, 28, 38));
        p.drawEllipse(QPointF(0, 0), 16, 16);
        // The mark was drawn around its own centre at (90, 120); the texts and the bottom line use
        // coordinates of the whole image.
        p.resetTransform();
        QFont title;
        title.setPixelSize(34);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(245, 245, 245));
        p.drawText(QRect(160, 70, 270, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORVEL"));
        p.drawText(QRect(160, 110, 270, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumidesk"));
        QFont small;
        small.setPixelSize(13);
        p.setFont(small);
        p.setPen(QColor(200, 200, 210));
        p.drawText(QRect(160, 160, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Raw developer for T-Q9 .qrf files"));
        p.drawText(QRect(160, 182, 270, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version 1.21"));
        p.setPen(QColor(255, 128, 0));
        p.drawLine(0, img.height() - 4, img.width(), img.height() - 4);
        return img;
    }();
    return picture;
}

}  // namespace lumidesk
