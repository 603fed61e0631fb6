/*
 * Two stacked arrow buttons that turn clicks into a signed step, +1 or -1, and leave the change of
 * any number to the receiver.
 */
#include "editing/ui/spin_button.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace lumidesk {

CSpinButton::CSpinButton(QWidget* parent) : QWidget(parent) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it is, so a neighbouring edit box does
        // not lose it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

}  // namespace lumidesk
