// The preview's display colour management: unmanaged without profiles,
// managed with the Setting folder's profiles, rows turned top first and
// samples put in red-green-blue order; a large view converted on two
// threads gives the same bytes as row by row.
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "browse/ui/display_colour.h"

using namespace lumidesk;

namespace {

std::string SourceSetting(const char* name) {
    const char* dir = std::getenv("LUMIDESK_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/resources/Setting/" + name;
}

}  // namespace

class DisplayColourTest : public QObject {
    Q_OBJECT

private slots:
    void unmanagedWithoutBothProfiles() {
        CDisplayColour colour;
        const std::string adobe = SourceSetting("AdobeRGB1998.icc");
        const struct { std::string source, monitor; } cases[] = {
            {"", SourceSetting("ORVEL DefaultMnt Win.icm")},
            {adobe, ""},
            {adobe, "/nonexistent/monitor.icm"},
            {"/nonexistent/source.icc", adobe},
        };
        for (const auto& c : cases) {
            QVERIFY(!colour.Configure(c.source, c.monitor));
            QVERIFY(!colour.managed());
        }
        QVERIFY(colour.Configure(adobe, SourceSetting("ORVEL DefaultMnt Win.icm")));
        QVERIFY(colour.managed());
    }

    void unmanagedImageIsTheBufferTurnedTopFirst() {
        // 2 x 2 pixels, blue-green-red, bottom row first, rows of 8 bytes.
        const uint8_t buffer[16] = {
            1, 2, 3, 4, 5, 6, 0, 0,         // bottom row: (r3 g2 b1), (r6 g5 b4)
            10, 20, 30, 40, 50, 60, 0, 0,   // top row
        };
        CDisplayColour colour;
        const QImage image = colour.ToImage(buffer, 2, 2, 8);
        QCOMPARE(image.size(), QSize(2, 2));
        QCOMPARE(image.pixel(0, 0), qRgb(30, 20, 10));
        QCOMPARE(image.pixel(1, 0), qRgb(60, 50, 40));
        QCOMPARE(image.pixel(0, 1), qRgb(3, 2, 1));
        QCOMPARE(image.pixel(1, 1), qRgb(6, 5, 4));
        QVERIFY(colour.ToImage(buffer, 2, 2, 5).isNull());   // stride shorter than a row
        QVERIFY(colour.ToImage(nullptr, 2, 2, 8).isNull());
    }

    void managedConversionKeepsTheChannelOrder() {
        CDisplayColour colour;
        QVERIFY(colour.Configure(SourceSetting("AdobeRGB1998.icc"), SourceSetting("ORVEL DefaultMnt Win.icm")));
        // Blue-green-red input: pure red, pure green, pure blue.
        const uint8_t buffer[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
        const QImage image = colour.ToImage(buffer, 3, 1, 12);
        const QRgb red = image.pixel(0, 0), green = image.pixel(1, 0), blue = image.pixel(2, 0);
        QVERIFY(qRed(red) > qGreen(red) && qRed(red) > qBlue(red));
        QVERIFY(qGreen(green) > qRed(green) && qGreen(green) > qBlue(green));
        QVERIFY(qBlue(blue) > qRed(blue) && qBlue(blue) > qGreen(blue));
    }

    void twoThreadsGiveTheBytesOfOneRowAtATime() {
        CDisplayColour colour;
        QVERIFY(colour.Configure(SourceSetting("AdobeRGB1998.icc"), SourceSetting("ORVEL DefaultMnt Win.icm")));
        const int w = 640, h = 480, stride = w * 3;
        std::vector<uint8_t> buffer(size_t(stride) * h);
        for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>((i * 131) ^ (i >> 7));
        const QImage whole = colour.ToImage(buffer.data(), w, h, stride);
        QCOMPARE(whole.size(), QSize(w, h));
        for (int y = 0; y < h; y += 37) {
            // Row y from the top is buffer row h - 1 - y, converted alone.
            const QImage row = colour.ToImage(buffer.data() + size_t(h - 1 - y) * stride, w, 1, stride);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(whole.constScanLine(y)), w * 3),
                     QByteArray(reinterpret_cast<const char*>(row.constScanLine(0)), w * 3));
        }
    }
};

QTEST_MAIN(DisplayColourTest)
#include "test_display_colour.moc"
