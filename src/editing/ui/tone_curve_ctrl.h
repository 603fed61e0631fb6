// The tone-curve editing control: the four point lists (Master, R, G, B),
// one of them shown and edited at a time on the 256 x 256 grid that fills the
// control. Points are inserted by a press near the curve, selected by a
// press (Shift toggles) or a rubber band, dragged with the mouse or moved one
// level with the arrow keys, and deleted with Delete. The curve drawn is the
// engine's table of the shown points.
//
// After every finished edit the control emits edited(true); while points are
// dragged it emits edited(false) for each move, so the page can render the
// working curve live.
#pragma once

#include <QPoint>
#include <QWidget>

#include <array>

#include "editing/spline_maker.h"
#include "editing/tone_curve_point_que.h"

namespace lumidesk {

class CToneCurveCtrl : public QWidget {
    Q_OBJECT
public:
    enum Channel : int { kMaster = 0, kRed, kGreen, kBlue, kChannelCount };

    explicit CToneCurveCtrl(QWidget* parent = nullptr);

    int channel() const { return channel_; }
    void SetChannel(int channel);

    CToneCurvePointQue& que(int channel) { return ques_[channel]; }
    const CToneCurvePointQue& que(int channel) const { return ques_[channel]; }
    CToneCurvePointQue& current() { return ques_[channel_]; }
    const CToneCurvePointQue& current() const { return ques_[channel_]; }
    const CSplineMaker& spline() const { return spline_; }

    // True while the mouse drags points or a rubber band.
    bool dragging() const { return mode_ == Mode::Drag; }
    bool banding() const { return mode_ == Mode::Band; }

    // Call after the lists were changed from outside (a refill, a reset, the
    // boxes): recomputes the curve and repaints.
    void Refresh();
    // Drops a drag or rubber band in progress without applying anything (the
    // lists are being refilled).
    void CancelGesture();

    // Where the grid lies: the client rectangle less a margin that keeps the
    // end points' squares whole.
    static constexpr int kMargin = 3;
    QRect gridRect() const;
    // The grid position of a client position, and the client position where
    // a grid position is drawn.
    ToneGridPoint ToGrid(const QPoint& client) const;
    QPoint ToClient(int gx, int gy) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void edited(bool finished);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Mode { None, Drag, Band };

    void Finish(const QPoint& client);
    void UpdateCursor(const QPoint& client);

    std::array<CToneCurvePointQue, kChannelCount> ques_;
    CSplineMaker spline_;
    int channel_ = kMaster;
    Mode mode_ = Mode::None;
    ToneGridPoint press_;
    QPoint pressClient_;
    QPoint lastClient_;
};

}  // namespace lumidesk
