/*
 * Shows the splash image in a frameless tool window that ends itself. ShowCentred starts a
 * single-shot timer; its timeout and a left click both lead to Dismiss, which emits hidden(),
 * closes the window and repaints the owner.
 */
#include "shell/ui/splash_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QScreen>

#include "shell/ui/splash_picture.h"

namespace lumidesk {

CSplashWindow::CSplashWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(SplashPicture().size());
    timer_.setSingleShot(true);
    timer_.setInterval(kShowMs);
    connect(&timer_, &QTimer::timeout, this, &CSplashWindow::Dismiss);
}

void CSplashWindow::ShowCentred() {
    QRect around;
    // Without a visible owner the primary screen is the reference.
    if (parentWidget() && parentWidget()->isVisible()) around = parentWidget()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen()) around = screen->geometry();
    move(around.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    timer_.start();
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, SplashPicture());
}

void CSplashWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Dismiss();
}

void CSplashWindow::Dismiss() {
    timer_.stop();
    // The owner is read before close(), because WA_DeleteOnClose schedules this object for
    // deletion.
    QWidget* owner = parentWidget();
    emit hidden();
    close();
    if (owner) owner->update();
}

}  // namespace lumidesk
