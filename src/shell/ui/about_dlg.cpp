/*
 * Shows the splash picture at its own size with an OK button in a strip below it. The picture's
 * size fixes the window size, the button's place and the area that reacts to clicks.
 */
#include "shell/ui/about_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "shell/ui/splash_picture.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CAboutDlg::CAboutDlg(QWidget* parent) : CDpiDialog(parent) {
    // The caption is shared with a menu entry, so its "(&A)" shortcut mark is cut out for the
    // title.
    setWindowTitle(CaptionText("CAP_MENU_APP_037").remove(QStringLiteral("(&A)")));
    constexpr int kButtonStrip = 44;
    const QSize picture = SplashPicture().size();
    setFixedSize(picture.width(), picture.height() + kButtonStrip);
    ok_ = new QPushButton(CaptionText("CAP_OUTPUT_021"), this);
    ok_->setDefault(true);
    const QSize button = ok_->sizeHint().expandedTo(QSize(80, 26));
    // Centred in the strip: a button 26 high starts (44 - 26) / 2 = 9 below the picture.
    ok_->setGeometry(picture.width() - button.width() - 10, picture.height() + (kButtonStrip - button.height()) / 2,
                     button.width(), button.height());
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, SplashPicture());
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    // A click in the strip beside the button does nothing.
    if (event->button() == Qt::LeftButton && event->position().y() < SplashPicture().height()) accept();
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // A dialog of its own: Escape closes it as any message would.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    CDpiDialog::keyPressEvent(event);
}

}  // namespace lumidesk
