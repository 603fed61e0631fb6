// The splash window: a borderless pop-up owned by the main window, exactly
// the size of the splash picture, centred on its owner, painted 1:1. It
// goes away 3000 ms after it appeared or at a left click.
#pragma once

#include <QTimer>
#include <QWidget>

namespace lumidesk {

class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;

    explicit CSplashWindow(QWidget* owner);
    // Shows the splash centred on the owner and starts the timer.
    void ShowCentred();

signals:
    void hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Dismiss();
    QTimer timer_;
};

}  // namespace lumidesk
