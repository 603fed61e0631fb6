// The up-down button beside a numeric box: one step up or down per click
// (repeating while held).
#pragma once

#include <QWidget>

class QToolButton;

namespace lumidesk {

class CSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButton(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // +1 for up, -1 for down.
    void stepped(int direction);

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

}  // namespace lumidesk
