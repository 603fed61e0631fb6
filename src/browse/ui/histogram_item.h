// The histogram of the view control panel: the luminance, red, green and
// blue distributions of the developed image on a linear or an
// exposure-value (EV) scale, the chosen channel drawn last (on top).
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "browse/histogram_model.h"
#include "engine/engine_api.h"

namespace lumidesk {

class CHistogramItem : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBackground = 0xFF808080;   // RGB(128, 128, 128)

    explicit CHistogramItem(QWidget* parent = nullptr);

    // Copies the four tables and the display scale; null clears them.
    void SetHistogram(const HISTOGRAM_INFO* histogram);
    void Clear();
    bool hasData() const { return hasData_; }

    void SetChannel(HistogramChannel channel);
    HistogramChannel channel() const { return channel_; }
    void SetScale(HistogramScale scale);
    HistogramScale scale() const { return scale_; }

    // The picture the control shows at the given size (drawn off-screen,
    // then copied to the screen): the background alone without data or
    // while the control is disabled.
    QImage RenderImage(QSize size) const;

    // Colour of a channel: Y white, R red, G green, B blue.
    static QColor ChannelColour(HistogramChannel channel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DrawLinear(QImage& image, HistogramChannel channel) const;
    void DrawEv(QImage& image, HistogramChannel channel) const;

    uint32_t counts_[4][256] = {};   // Y, R, G, B
    uint32_t displayScale_ = 0;
    bool hasData_ = false;
    HistogramChannel channel_ = HistogramChannel::Y;
    HistogramScale scale_ = HistogramScale::Linear;
};

}  // namespace lumidesk
