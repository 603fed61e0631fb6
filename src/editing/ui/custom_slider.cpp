/*
 * Turns key presses and wheel events into whole-page moves of a horizontal slider. Both go through
 * MoveByPages, which keeps the target within the range.
 */
#include "editing/ui/custom_slider.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

namespace lumidesk {

CCustomSlider::CCustomSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void CCustomSlider::MoveByPages(int steps) {
    // Computed in long long so that a large step count or page size cannot overflow int before the
    // clamp.
    const long long target = static_cast<long long>(value()) + static_cast<long long>(steps) * pageStep();
    setValue(static_cast<int>(std::clamp<long long>(target, minimum(), maximum())));
}

void CCustomSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
        MoveByPages(1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_PageDown:
        MoveByPages(-1);
        break;
    case Qt::Key_Home:
        setValue(maximum());
        break;
    case Qt::Key_End:
        setValue(minimum());
        break;
    default:
        // Other keys return early, so QSlider decides whether the event is accepted.
        QSlider::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CCustomSlider::wheelEvent(QWheelEvent* event) {
    // The horizontal angle counts only when the vertical one is 0. Only the sign is used: each
    // event moves one page, however large the angle.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta > 0) MoveByPages(1);
    else if (delta < 0) MoveByPages(-1);
    event->accept();
}

}  // namespace lumidesk
