// The sample-raw generator's camera model, CFA layout, packing and thumbnail
// strip, checked against values worked out by hand.
#include <gtest/gtest.h>

#include "engine/qrf_reader.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"

using namespace lumidesk;
using namespace lumidesk::qrfgen;

TEST(QrfgenCamera, WhiteSurfaceSamples) {
    // White light gives camera (1, 1, 1) before the daylight balance
    // (0.5, 1, 0.7); each sample is black + value x 0.7 x (4095 - black):
    //   red   128 + 0.35 x 3967 = 1516.45 -> 1516
    //   green 128 + 0.70 x 3967 = 2904.9  -> 2905
    //   blue  128 + 0.49 x 3967 = 2071.83 -> 2072
    // The padding columns (10, 11) hold the black level.
    const auto scene = MakeFlatGray(1.0);
    CameraModel cam;
    cam.width = 10;
    cam.height = 2;
    for (int arrangement : {0, 1}) {
        cam.cfaArrangement = arrangement;
        const std::vector<uint16_t> m = RenderMosaic(*scene, cam);
        ASSERT_EQ(m.size(), 20u);
        const uint16_t byChannel[4] = {1516, 2905, 2905, 2072};
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 10; ++x)
                EXPECT_EQ(m[y * 10 + x], byChannel[CfaChannel(arrangement, x, y)]) << arrangement << ":" << x << "," << y;
    }
    cam.width = 8;
    cam.cfaArrangement = 0;
    const std::vector<uint16_t> padded = RenderMosaic(*scene, cam);
    EXPECT_EQ(padded[8], 128);
    EXPECT_EQ(padded[19], 128);
}

TEST(QrfgenCamera, CfaLayouts) {
    // Arrangement 0: R G / G B; arrangement 1: G R / B G.
    const int expected[2][2][2] = {{{0, 1}, {2, 3}}, {{1, 0}, {3, 2}}};
    for (int a = 0; a < 2; ++a)
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(CfaChannel(a, x + 2, y + 4), expected[a][y][x]);
}

TEST(QrfgenPacking, InverseOfTheUnpacking) {
    const std::vector<uint16_t> samples = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x012, 0x345, 0x678, 0x9AB, 0xCDE};
    const std::vector<uint8_t> packed = PackSensor12(samples, 10, 1);
    const uint8_t expected[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                  0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0x00};
    ASSERT_EQ(packed.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(packed[i], expected[i]) << i;
}

TEST(QrfgenThumbnail, PictureBelowSevenBlackRows) {
    Image8 pic;
    pic.width = kThumbPictureWidth;
    pic.height = kThumbPictureHeight;
    pic.pixels.assign(size_t(pic.width) * pic.height * 3, 200);
    const std::vector<uint8_t> strip = MakeThumbnailStrip(pic);
    ASSERT_EQ(strip.size(), 57600u);
    EXPECT_EQ(strip[6 * 480 + 479], 0);     // last pixel above the picture
    EXPECT_EQ(strip[7 * 480], 200);         // first picture pixel
    EXPECT_EQ(strip[112 * 480 + 479], 200); // last picture row
    EXPECT_EQ(strip[113 * 480], 0);         // below the picture
}

TEST(QrfgenFile, LayoutAndPadding) {
    QrfFile f = DefaultQrf(20, 2);
    const std::vector<uint8_t> bytes = BuildQrf(f);
    EXPECT_EQ(bytes.size(), 0x800000u);
    EXPECT_EQ(bytes[0], 'M');
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 42);
    EXPECT_EQ(bytes[7], 8);   // IFD0 right after the header
    f.order = ByteOrder::Little;
    f.minimumSize = 0;
    const std::vector<uint8_t> small = BuildQrf(f);
    EXPECT_LT(small.size(), 0x20000u);
    EXPECT_EQ(small[0], 'I');
    EXPECT_EQ(small[2], 42);
    f.faults.exactMinimumSize = true;
    EXPECT_EQ(BuildQrf(f).size(), 0x7FFFFFu);
}
