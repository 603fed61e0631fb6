// The preview's display arithmetic: zoom table and conversions, Fit, the
// placement of the visible part, centring, the overexposure warning and the
// histogram's drawing order and scales.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "browse/histogram_model.h"
#include "browse/overexposure_warning.h"
#include "browse/preview_zoom.h"

using namespace lumidesk;

// Both ratios are cut to whole percents, 90000 / 3008 = 29.9 to 29, and the smaller one wins, so
// both sides fit. ZoomedSize rounds up instead: 3008 x 29 / 100 = 872.3 gives 873.
TEST(PreviewZoom, FitOfAFullImageInA900By700Window) {
    // min(900 x 100 / 3008, 700 x 100 / 2000) = min(29, 35)
    EXPECT_EQ(FitPercent(900, 700, 3008, 2000), 29);
    // (29 + 29 x 3007 - 1) / 100 + 1 and (29 + 29 x 1999 - 1) / 100 + 1
    EXPECT_EQ(ZoomedSize(3008, 29), 873);
    EXPECT_EQ(ZoomedSize(2000, 29), 580);
    const ViewPlacement v = PlaceView(900, 700, 3008, 2000, 29);
    EXPECT_EQ(v.displayWidth, 873);
    EXPECT_EQ(v.displayHeight, 580);
    EXPECT_EQ(v.displayX, 13);   // (900 - 873) / 2
    EXPECT_EQ(v.displayY, 60);   // (700 - 580) / 2
}

// The rate is held between 1 and 400: 10 x 100 / 3008 is 0 and is raised to 1, while 20000 x 100 /
// 3008 = 664 is lowered to 400.
TEST(PreviewZoom, FitStaysWithinTheRatesTheEngineTakes) {
    EXPECT_EQ(FitPercent(10, 10, 3008, 2000), 1);
    EXPECT_EQ(FitPercent(20000, 20000, 3008, 2000), 400);
    EXPECT_EQ(FitPercent(700, 900, 2000, 3008), 29);   // portrait: min(35, 29)
}

// ImageToZoomed rounds down below 100 percent (3 at 50 is 1.5, giving 1) and up above it (3 at 150
// is 4.5, giving 5). Negative input gives 0.
TEST(PreviewZoom, ImageToZoomedAndBack) {
    const struct { int i, p, zoomed; } cases[] = {
        {5, 100, 5},   {3, 50, 1},    {0, 50, 0},   {4, 25, 1},    {1, 150, 2},
        {3, 150, 5},   {1, 400, 4},   {2999, 29, 869}, {-4, 50, 0}, {7, 250, 18},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageToZoomed(c.i, c.p), c.zoomed) << c.i << " at " << c.p;
    // The way back cuts the fraction and knows no image size: 873 x 100 / 29 = 3010 lies past the
    // last column of a 3008 wide image, so the caller has to limit it.
    const struct { int d, p, image; } back[] = {{5, 150, 3}, {873, 29, 3010}, {10, 100, 10}, {-3, 50, 0}, {1, 400, 0}};
    for (const auto& c : back) EXPECT_EQ(ZoomedToImage(c.d, c.p), c.image) << c.d << " at " << c.p;
}

// The results are table indexes, with -1 when there is no further entry. A rate between entries
// moves to its neighbours: 29 goes in to index 1 and out to index 0, which is 25 percent. The Fit
// entry has no rate of its own and reads as 0.
TEST(PreviewZoom, ZoomToolsStopAtTheEndsOfTheTable) {
    const struct { int percent, in, out; } cases[] = {
        {400, -1, 8}, {25, 1, -1}, {29, 1, 0}, {100, 4, 2}, {350, 9, 7}, {10, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomInIndex(c.percent), c.in) << c.percent;
        EXPECT_EQ(ZoomOutIndex(c.percent), c.out) << c.percent;
    }
    EXPECT_EQ(ZoomTablePercent(0), 25);
    EXPECT_EQ(ZoomTablePercent(9), 400);
    EXPECT_EQ(ZoomTablePercent(kZoomFitIndex), 0);
}

// The origin comes back in image pixels, whatever the zoom. Point 10 would give 10 - 450 = -440
// and is held at 0; point 3000 would give 2550 and is held at 2108, so the view never runs past
// the right edge.
TEST(PreviewZoom, CentredOriginIsClampedToTheImage) {
    const struct { int point, percent, size, display, origin; } cases[] = {
        {1504, 100, 3008, 900, 1054},   // 1504 - 450
        {10, 100, 3008, 900, 0},
        {3000, 100, 3008, 900, 2108},   // 3008 - 900
        {1504, 200, 3008, 900, 1279},   // zoomed 3008 - 450 = 2558, x 100 / 200
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CentredOrigin(c.point, c.percent, ZoomedSize(c.size, c.percent), c.display), c.origin) << c.point;
    }
}

// The level is held between 85 and 100 before it scales the largest sample value: 50 counts as 85,
// 255 x 85 / 100 = 216.75, cut to 216, and 120 counts as 100.
TEST(OverexposureWarning, ThresholdOfTheLevel) {
    const struct { int level, bits, threshold; } cases[] = {
        {100, 8, 255}, {95, 8, 242}, {85, 8, 216}, {120, 8, 255}, {50, 8, 216}, {100, 16, 65535}, {90, 16, 58981},
    };
    for (const auto& c : cases) EXPECT_EQ(OverexposureThreshold(c.level, c.bits), c.threshold) << c.level;
}

TEST(OverexposureWarning, OnlyPixelsWithAllChannelsAtTheThreshold) {
    // 3 x 2 pixels, blue-green-red, bottom row first, rows of 12 bytes.
    std::vector<uint8_t> buffer(24, 0);
    // Takes y from the top and writes to the bottom-up buffer, so y 0 lands at byte 12. Three
    // pixels use 9 bytes of each 12 byte row.
    auto put = [&](int x, int yFromTop, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* px = buffer.data() + (1 - yFromTop) * 12 + x * 3;
        px[0] = b;
        px[1] = g;
        px[2] = r;
    };
    put(0, 0, 255, 255, 255);
    put(1, 0, 255, 255, 254);
    put(2, 0, 241, 250, 250);
    put(0, 1, 255, 255, 255);
    put(2, 1, 254, 255, 255);
    const std::vector<WarnedPixel> at100 = FindOverexposedPixels(buffer.data(), 3, 2, 12, 255);
    EXPECT_EQ(at100, (std::vector<WarnedPixel>{{0, 0}, {0, 1}}));
    // Reaching the threshold is enough. At 242 the pixels with a 254 join in, while (2, 0) stays
    // out because its red is 241. Results run from the top row down, left to right.
    const std::vector<WarnedPixel> at95 = FindOverexposedPixels(buffer.data(), 3, 2, 12, 242);
    EXPECT_EQ(at95, (std::vector<WarnedPixel>{{0, 0}, {1, 0}, {0, 1}, {2, 1}}));
}

// The chosen channel goes last; the other three keep the order B, G, R, Y among themselves.
TEST(HistogramModel, DrawingOrderPutsTheChosenChannelOnTop) {
    using C = HistogramChannel;
    const struct { C chosen; std::array<C, 4> order; } cases[] = {
        {C::Y, {C::B, C::G, C::R, C::Y}},
        {C::R, {C::B, C::G, C::Y, C::R}},
        {C::G, {C::B, C::R, C::Y, C::G}},
        {C::B, {C::G, C::R, C::Y, C::B}},
    };
    for (const auto& c : cases) EXPECT_EQ(HistogramDrawOrder(c.chosen), c.order) << static_cast<int>(c.chosen);
}

TEST(HistogramModel, LinearBars) {
    EXPECT_EQ(LinearBinX(255, 256), 255);
    EXPECT_EQ(LinearBinX(128, 100), 50);
    EXPECT_EQ(LinearBinHeight(500, 1000, 100), 50);
    // Heights are cut, not rounded (99.9 gives 99), and held at the full height when a count
    // exceeds the maximum. A maximum of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(LinearBinHeight(999, 1000, 100), 99);
    EXPECT_EQ(LinearBinHeight(5000, 1000, 100), 100);
    EXPECT_EQ(LinearBinHeight(500, 0, 100), 0);
}

// Entry i stands for bin i + 1, since bin 0 has no logarithm. Each doubling of the bin moves 256 /
// 8 = 32 pixels to the right, and heights scale linearly: 250 of 1000 gives 25 of 100.
TEST(HistogramModel, EvPointsSpanEightStops) {
    uint32_t counts[256] = {};
    counts[0] = 1000;
    counts[2] = 1000;
    counts[16] = 250;
    const std::vector<EvPoint> points = EvCurvePoints(counts, 1000, 256, 100);
    ASSERT_EQ(points.size(), 255u);   // bins 1..255, bin 0 left out
    EXPECT_DOUBLE_EQ(points[0].x, 0.0);      // log2(1)
    EXPECT_DOUBLE_EQ(points[1].x, 32.0);     // log2(2) x 256 / 8
    EXPECT_DOUBLE_EQ(points[15].x, 128.0);   // log2(16) x 256 / 8
    EXPECT_DOUBLE_EQ(points[127].x, 224.0);  // log2(128) x 256 / 8
    EXPECT_DOUBLE_EQ(points[0].height, 0.0);
    EXPECT_DOUBLE_EQ(points[1].height, 100.0);
    EXPECT_DOUBLE_EQ(points[15].height, 25.0);
}
