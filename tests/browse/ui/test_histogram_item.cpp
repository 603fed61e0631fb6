// The histogram control: background without data, the chosen channel on
// top, the linear bars and the EV curve's fill.
#include <QTest>

#include <cstdint>
#include <cstring>

#include "browse/ui/histogram_item.h"

using namespace lumidesk;

namespace {

// Four tables with the same counts in every channel.
struct Tables {
    uint32_t y[256] = {}, r[256] = {}, g[256] = {}, b[256] = {};
    HISTOGRAM_INFO info{};
    Tables(int bin, uint32_t count, uint32_t scale) {
        y[bin] = r[bin] = g[bin] = b[bin] = count;
        info.binCount = 256;
        info.luminance = y;
        info.red = r;
        info.green = g;
        info.blue = b;
        info.scale = scale;
        info.scaleSet = 1;
    }
};

constexpr QRgb kGray = qRgb(128, 128, 128);

bool AllBackground(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kGray) return false;
    return true;
}

}  // namespace

class HistogramItemTest : public QObject {
    Q_OBJECT

private slots:
    void backgroundWithoutDataOrWhenDisabled() {
        CHistogramItem item;
        QVERIFY(AllBackground(item.RenderImage(QSize(256, 100))));
        Tables t(100, 500, 1000);
        item.SetHistogram(&t.info);
        QVERIFY(!AllBackground(item.RenderImage(QSize(256, 100))));
        item.setEnabled(false);
        QVERIFY(AllBackground(item.RenderImage(QSize(256, 100))));
        item.setEnabled(true);
        item.SetHistogram(nullptr);
        QVERIFY(AllBackground(item.RenderImage(QSize(256, 100))));
    }

    void chosenChannelIsDrawnOnTop() {
        CHistogramItem item;
        Tables t(100, 500, 1000);
        item.SetHistogram(&t.info);
        const struct { HistogramChannel channel; QRgb colour; } cases[] = {
            {HistogramChannel::Y, qRgb(255, 255, 255)},
            {HistogramChannel::R, qRgb(255, 0, 0)},
            {HistogramChannel::G, qRgb(0, 255, 0)},
            {HistogramChannel::B, qRgb(0, 0, 255)},
        };
        for (const auto& c : cases) {
            item.SetChannel(c.channel);
            // Bin 100 of a 256-pixel control stands at x = 100.
            QCOMPARE(item.RenderImage(QSize(256, 100)).pixel(100, 99), c.colour);
        }
    }

    void linearBarRisesCountTimesHeightOverScale() {
        CHistogramItem item;
        Tables t(128, 500, 1000);
        item.SetHistogram(&t.info);
        // 200 pixels wide: bin 128 at x = 100; 500 x 100 / 1000 = 50 rows: 99 .. 50.
        const QImage image = item.RenderImage(QSize(200, 100));
        QCOMPARE(image.pixel(100, 99), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(100, 50), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(100, 49), kGray);
        QCOMPARE(image.pixel(101, 99), kGray);
    }

    void evDrawsNothingForAPictureInBinZero() {
        CHistogramItem item;
        item.SetScale(HistogramScale::Ev);
        Tables t(0, 100000, 1000);
        item.SetHistogram(&t.info);
        QVERIFY(AllBackground(item.RenderImage(QSize(256, 100))));
    }

    void evFillsUnderTheCurveAtTheBinsStop() {
        CHistogramItem item;
        item.SetScale(HistogramScale::Ev);
        item.SetChannel(HistogramChannel::R);
        Tables t(2, 1000, 1000);
        item.SetHistogram(&t.info);
        // Bin 2 stands at log2(2) x 256 / 8 = 32 with the full height; the
        // curve falls to bin 3 at log2(3) x 32 = 50.7.
        const QImage image = item.RenderImage(QSize(256, 100));
        QCOMPARE(image.pixel(32, 99), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(32, 2), qRgb(255, 0, 0));
        // Beyond bin 3 every bin is empty: nothing is drawn (bin 8 stands at 96).
        QCOMPARE(image.pixel(96, 99), kGray);
        QCOMPARE(image.pixel(60, 99), kGray);
    }
};

QTEST_MAIN(HistogramItemTest)
#include "test_histogram_item.moc"
