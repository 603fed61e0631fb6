// The sliders of the parameter pages and of the exposure control. The
// keyboard and the wheel move by the page size: Up, Right and Page Up (and
// the wheel turned away from the user) toward the maximum; Down, Left and
// Page Down (the wheel toward the user) toward the minimum; Home sets the
// maximum and End the minimum. The position is kept within the range.
#pragma once

#include <QSlider>

namespace lumidesk {

class CCustomSlider : public QSlider {
    Q_OBJECT
public:
    explicit CCustomSlider(QWidget* parent = nullptr);

    // Moves by steps pages (negative toward the minimum), clamped.
    void MoveByPages(int steps);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace lumidesk
