// The rotate stage both configurations share: the turn it prepares from the
// present and the wanted rotation, the exchange of the user interface's 90
// and 270, and the turned image on a 3 x 2 picture worked by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/development_run.h"
#include "engine/rotate_stage.h"

using namespace lumidesk;

namespace {

TEST(RotateStage, EngineRotationExchanges90And270) {
    const int32_t cases[][2] = {{0, 0}, {90, 270}, {180, 180}, {270, 90}, {45, 45}, {360, 360}};
    for (const auto& c : cases) EXPECT_EQ(RotateStage::EngineRotation(c[0]), c[1]) << c[0];
}

TEST(RotateStage, PreparedTurnIsFromPresentToWanted) {
    const int32_t cases[][3] = {
        {0, 0, 0},     {0, 90, 90},    {0, 270, 270},  {90, 90, 0},   {90, 0, 270},
        {270, 90, 180}, {180, 90, 270}, {270, 0, 90},  {90, 180, 90}, {180, 0, 180},
    };
    for (const auto& c : cases) {
        RotateStage s;
        s.Prepare(c[0], c[1]);
        EXPECT_EQ(s.turn(), c[2]) << c[0] << " -> " << c[1];
    }
}

// Picture (3 x 2): a b c / d e f, each pixel's three samples v, v + 100,
// v + 200. A turn of 90 maps output (i, j) to source (H-1-j, i), 180 to
// (H-1-i, W-1-j), 270 to (j, W-1-i).
TEST(RotateStage, TurnsTheWholeImageAndExchangesTheBuffers) {
    const std::string source[2] = {"abc", "def"};
    const struct { int32_t turn; int32_t w, h; std::vector<std::string> rows; } cases[] = {
        {90, 2, 3, {"da", "eb", "fc"}},
        {180, 3, 2, {"fed", "cba"}},
        {270, 2, 3, {"cf", "be", "ad"}},
        {0, 3, 2, {"abc", "def"}},
    };
    for (const auto& c : cases) {
        PageVector<uint16_t> image(Stride16(3) * 2, 0), spare;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int k = 0; k < 3; ++k)
                    image[Stride16(3) * size_t(y) + size_t(3 * x + k)] = uint16_t(source[y][size_t(x)] + 100 * k);
        int32_t w = 3, h = 2;
        RotateStage s;
        s.Prepare(0, c.turn);
        ASSERT_EQ(s.Run(image, spare, &w, &h), 0);
        ASSERT_EQ(w, c.w);
        ASSERT_EQ(h, c.h);
        ASSERT_GE(image.size(), Stride16(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(image[Stride16(w) * size_t(y) + size_t(3 * x + k)],
                              uint16_t(c.rows[size_t(y)][size_t(x)] + 100 * k))
                        << c.turn << " " << x << "," << y;
        // The source went to the spare buffer (none needed for a turn of 0).
        EXPECT_EQ(spare.empty(), c.turn == 0);
    }
}

TEST(RotateStage, RefusedTurnIsAnEngineError) {
    PageVector<uint16_t> image(Stride16(3) * 2, 0), spare;
    int32_t w = 3, h = 2;
    RotateStage s;
    s.Prepare(0, 45);
    EXPECT_EQ(s.Run(image, spare, &w, &h), 1280);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

}  // namespace
