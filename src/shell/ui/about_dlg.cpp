#include "shell/ui/about_dlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/ui/splash_picture.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CAboutDlg::CAboutDlg(QWidget* parent) : CDpiDialog(parent) {
    setWindowTitle(CaptionText("CAP_MENU_APP_037").remove(QStringLiteral("(&A)")));
    setFixedSize(SplashPicture().size());
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, SplashPicture());
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) accept();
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
