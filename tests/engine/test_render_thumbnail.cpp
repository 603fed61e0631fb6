// Thumbnails rendered with a Selection item's parameters: the temperature
// classes, the tint and exposure offsets, the film mode, and their visible
// effect (a warm preset cools the thumbnail, a positive exposure brightens it).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "development_fixtures.h"
#include "engine/engine_api.h"
#include "engine/thumbnail_render.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::devfixtures;

namespace {

// Every case starts from the full set of defaults and changes just the fields it names, so a field
// left out of a table row keeps its default value.
ENHANCE_PARAM Record() {
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    return p;
}

using Offsets = std::array<int32_t, 8>;

// AddThumbnailOffsets writes into the array it is given. Starting from eight zeros makes the
// result the offsets alone, so it can be compared with a row worked by hand.
Offsets OffsetsOf(const ENHANCE_PARAM& p, bool mono) {
    Offsets o{};
    AddThumbnailOffsets(p, mono, o.data());
    return o;
}

}  // namespace

TEST(ThumbnailRender, TemperatureClasses) {
    // A custom temperature falls to the whole thousand at or below it: 6500 gives 6000, 2999 gives
    // 2000 and 10000 stays. A preset takes its class from the preset number while the temperature
    // is 0. Preset 0 and the gray point mode have class 0, the latter even with preset 1 and 5000
    // K filled in.
    const struct { int32_t mode, preset, temperature, cls; } cases[] = {
        {WB_MODE_PRESET, 1, 0, 5000},  {WB_MODE_PRESET, 7, 0, 5000},  {WB_MODE_PRESET, 16, 0, 5000},
        {WB_MODE_PRESET, 2, 0, 6000},  {WB_MODE_PRESET, 3, 0, 8000},  {WB_MODE_PRESET, 4, 0, 4000},
        {WB_MODE_PRESET, 9, 0, 4000},  {WB_MODE_PRESET, 8, 0, 7000},  {WB_MODE_PRESET, 13, 0, 7000},
        {WB_MODE_PRESET, 5, 0, 3000},  {WB_MODE_PRESET, 14, 0, 3000}, {WB_MODE_PRESET, 0, 0, 0},
        {WB_MODE_CUSTOM, 0, 6500, 6000}, {WB_MODE_CUSTOM, 0, 2999, 2000}, {WB_MODE_CUSTOM, 0, 10000, 10000},
        {WB_MODE_GRAY_POINT, 1, 5000, 0},
    };
    for (const auto& c : cases) {
        ENHANCE_PARAM p = Record();
        p.whiteBalanceMode = c.mode;
        p.whiteBalancePreset = c.preset;
        p.colourTemperature = c.temperature;
        EXPECT_EQ(ThumbnailTemperatureClass(p), c.cls) << c.mode << " " << c.preset << " " << c.temperature;
    }
}

// Offsets worked by hand from the class table, then tint, then exposure.
TEST(ThumbnailRender, ColourBalanceOffsets) {
    // The rows add up in layers. With tint 0 taking 1 from o0 and o1, the first row leaves {0,
    // -20, 0, -10, 20, 0, 90, 10} for class 3000 alone. In the same way exposure +10 shows 50 - 1
    // = 49 and 30 - 1 = 29, and exposure -5 shows -20 - 1 = -21 twice. In monochrome the
    // incandescent class changes o0 and o1 only.
    const struct { const char* name; int32_t mode, preset, temperature, tint, exposure; bool mono; Offsets want; } cases[] = {
        // Incandescent (3000), tint 0 (o0 and o1 lose 1), no exposure.
        {"incandescent", WB_MODE_PRESET, 14, 0, 0, 0, false, {-1, -21, 0, -10, 20, 0, 90, 10}},
        {"incandescent mono", WB_MODE_PRESET, 14, 0, 0, 0, true, {-31, -11, 0, 0, 0, 0, 0, 0}},
        // Fine weather (5000) adds nothing; tint 2: o2, o3 +2, o6, o7 +6.
        {"tint +2", WB_MODE_PRESET, 1, 0, 2, 0, false, {-1, -1, 2, 2, 0, 0, 6, 6}},
        // Tint -3: o4..o7 grow by 3 and o0, o1 stay.
        {"tint -3", WB_MODE_PRESET, 1, 0, -3, 0, false, {0, 0, 0, 0, 3, 3, 3, 3}},
        // Exposure +1.0 EV (10 tenths): o1 + 30, o0 + 50.
        {"exposure +10", WB_MODE_PRESET, 1, 0, 0, 10, false, {49, 29, 0, 0, 0, 0, 0, 0}},
        // Exposure -0.5 EV: o1 - 20, o0 + 4 x -5.
        {"exposure -5", WB_MODE_PRESET, 1, 0, 0, -5, false, {-21, -21, 0, 0, 0, 0, 0, 0}},
        // Custom 2500 K is class 2000; tint -1 and exposure +2 on top.
        {"custom 2500", WB_MODE_CUSTOM, 0, 2500, -1, 2, false, {10, 30, -30, -10, 21, 1, 81, 128}},
        // A class outside the table (custom 1500 K -> 1000) adds nothing.
        {"custom 1500", WB_MODE_CUSTOM, 0, 1500, 0, 0, false, {-1, -1, 0, 0, 0, 0, 0, 0}},
        // Gray point: no class.
        {"gray point", WB_MODE_GRAY_POINT, 0, 0, 0, 0, true, {-1, -1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ENHANCE_PARAM p = Record();
        p.whiteBalanceMode = c.mode;
        p.whiteBalancePreset = c.preset;
        p.colourTemperature = c.temperature;
        p.tint = c.tint;
        p.exposure = c.exposure;
        // All eight offsets are compared at once, so an entry that should have stayed at 0 fails
        // the row too.
        EXPECT_EQ(OffsetsOf(p, c.mono), c.want) << c.name;
    }
}

TEST(ThumbnailRender, FilmModeAndValues) {
    // The camera's saturation 2 and contrast -1 differ from the record's 1 and 3 set below, so
    // each expected number shows which of the two sources was used.
    PICTURE_SETTINGS camera{};
    camera.hasSettings = 1;
    camera.saturation = 2;
    camera.contrast = -1;
    camera.hasColourMode = 1;
    camera.colourMode = CAMERA_MODE_MONOCHROME;
    // As shot takes mode, saturation and contrast from the camera here, while the highlight 4 is
    // equal to the record's. Vivid keeps the colour mode and turns 1, 3, 4 into 2, 4, 5.
    const struct { int32_t filmType; int32_t mode, saturation, contrast, highlight; } cases[] = {
        {FILM_AS_SHOT, kFilmBlackWhite, 2, -1, 4},   // camera's five values, monochrome camera
        {FILM_COLOR, kFilmColor, 1, 3, 4},
        {FILM_BLACK_WHITE, kFilmBlackWhite, 1, 3, 4},
        {FILM_SEPIA, kFilmSepia, 1, 3, 4},
        {FILM_MONOTONE, kFilmMonotone, 1, 3, 4},
        {FILM_VIVID, kFilmColor, 2, 4, 5},           // Vivid: colour, raised by 1
    };
    for (const auto& c : cases) {
        ENHANCE_PARAM p = Record();
        p.filmType = c.filmType;
        p.saturation = 1;
        p.contrast = 3;
        p.levelsHighlight = 4;
        p.monochromeFilter = MONO_FILTER_ORANGE;
        const FILM_INPUTS in = ThumbnailFilmInputs(p, camera);
        EXPECT_EQ(in.filmType, c.mode) << c.filmType;
        EXPECT_EQ(in.saturation, c.saturation) << c.filmType;
        EXPECT_EQ(in.contrast, c.contrast) << c.filmType;
        EXPECT_EQ(in.highlightPoint, c.highlight) << c.filmType;
        EXPECT_EQ(in.colourSpace, kColourSpaceSrgb);
        // The orange filter is set in every record but must reach the film inputs in black and
        // white only, which includes an as-shot picture from a monochrome camera. Sepia and
        // monotone get 0.
        EXPECT_EQ(in.monoFilter, c.mode == kFilmBlackWhite ? MONO_FILTER_ORANGE : 0) << c.filmType;
    }
}

namespace {

// Renders the same gray thumbnail with different records and compares colour sums, so the tests
// check the direction of a change and not exact pixel values.
class ThumbnailEffect : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one preview engine and must
    // not destroy it themselves.
    static void SetUpTestSuite() { EngCreatePreviewEngine(); }
    static void TearDownTestSuite() { EngDestroyPreviewEngine(); }

    // A row of 40 x 3 = 120 bytes is already a multiple of four and needs no padding. The whole
    // picture is therefore 3600 bytes that can be walked pixel by pixel without skipping anything.
    static constexpr int32_t kW = 40, kH = 30;   // rows of 120 bytes
    // A mid-gray thumbnail, bottom-up blue-green-red.
    std::vector<uint8_t> source = std::vector<uint8_t>(size_t(kW) * 3 * kH, 128);

    // Sums of red, green and blue over the rendered thumbnail.
    std::array<uint64_t, 3> Render(const ENHANCE_PARAM& p, int32_t angle = 0) {
        const std::string path = fixtures::WriteQrfFixture("thumb.qrf", fixtures::SmallQrf());
        const int32_t size[2] = {kW, kH};
        // The output has the size of the unturned picture. A quarter turn needs 92 x 40 = 3680
        // bytes, more than these 3600, so callers of this helper keep the angle at 0.
        std::vector<uint8_t> out(source.size(), 0);
        // EXPECT is used because the helper returns a value; ASSERT leaves the function with a
        // plain return, which compiles only in a void function.
        EXPECT_EQ(EngRenderThumbnail(path.c_str(), size, source.data(), out.data(), angle, &p), 0);
        std::array<uint64_t, 3> sum{};
        // Pixels are stored blue first, so red is at i + 2 and goes to sum[0], and blue at i goes
        // to sum[2].
        for (size_t i = 0; i < out.size(); i += 3) {
            sum[0] += out[i + 2];
            sum[1] += out[i + 1];
            sum[2] += out[i];
        }
        return sum;
    }
};

}  // namespace

TEST_F(ThumbnailEffect, WarmPresetCoolsTheThumbnail) {
    ENHANCE_PARAM neutral = Record();
    // A fixed colour film keeps the camera's own film mode out of the comparison; the two records
    // then differ in the white balance preset alone.
    neutral.filmType = FILM_COLOR;
    neutral.whiteBalanceMode = WB_MODE_PRESET;
    neutral.whiteBalancePreset = WB_PRESET_FINE_WEATHER;
    ENHANCE_PARAM warm = neutral;
    warm.whiteBalancePreset = WB_PRESET_INCANDESCENT;
    const auto a = Render(neutral), b = Render(warm);
    // Blue gains on red: the incandescent light's yellow is taken away.
    EXPECT_GT(int64_t(b[2]) - int64_t(b[0]), int64_t(a[2]) - int64_t(a[0]));
}

TEST_F(ThumbnailEffect, PositiveExposureBrightens) {
    ENHANCE_PARAM p = Record();
    p.filmType = FILM_COLOR;
    p.whiteBalanceMode = WB_MODE_PRESET;
    p.whiteBalancePreset = WB_PRESET_FINE_WEATHER;
    ENHANCE_PARAM brighter = p;
    // Exposure counts tenths of an EV, so 10 is one full stop up.
    brighter.exposure = 10;
    const auto a = Render(p), b = Render(brighter);
    EXPECT_GT(b[0] + b[1] + b[2], a[0] + a[1] + a[2]);
}

TEST_F(ThumbnailEffect, ArgumentsAndRotation) {
    ENHANCE_PARAM p = Record();
    const std::string path = fixtures::WriteQrfFixture("thumb.qrf", fixtures::SmallQrf());
    const int32_t size[2] = {kW, kH}, zero[2] = {0, kH};
    // A row of 30 pixels takes 90 bytes and is rounded up to 92, the next multiple of four. The
    // 3680 bytes are also enough for an unturned result of 3600.
    std::vector<uint8_t> out(size_t(92) * kW, 0);   // rotated: 40 rows of 30 pixels, 92 bytes each
    // The calls run while the table is being filled, from top to bottom, and the loop below only
    // compares. Null pointers and a zero size give 256; an angle such as 45 and a file that cannot
    // be found give 1280.
    const struct { const char* name; int status, expected; } cases[] = {
        {"null path", EngRenderThumbnail(nullptr, size, source.data(), out.data(), 0, &p), 256},
        {"null record", EngRenderThumbnail(path.c_str(), size, source.data(), out.data(), 0, nullptr), 256},
        {"size 0", EngRenderThumbnail(path.c_str(), zero, source.data(), out.data(), 0, &p), 256},
        {"angle 45", EngRenderThumbnail(path.c_str(), size, source.data(), out.data(), 45, &p), 1280},
        {"missing file", EngRenderThumbnail(fixtures::TempPath("none.qrf").c_str(), size, source.data(),
                                            out.data(), 0, &p), 1280},
        {"angle 90", EngRenderThumbnail(path.c_str(), size, source.data(), out.data(), 90, &p), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
}

TEST(ToneCurveTable, ComputedLikeDevelopment) {
    // This test stands outside the ThumbnailEffect suite, so it creates the preview engine for
    // itself and destroys it in its last line.
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    ::TONE_CURVE identity{};
    // The first point stays (0, 0) from the zeroed curve, so only the end point (255, 255) has to
    // be set.
    identity.count = 2;
    identity.points[1][0] = 255;
    identity.points[1][1] = 255;
    uint8_t table[256];
    ASSERT_EQ(EngComputeToneCurve(&identity, table), 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
    // The line through (0, 255) and (255, 0) inverts.
    ::TONE_CURVE invert{};
    invert.count = 2;
    invert.points[0][1] = 255;
    invert.points[1][0] = 255;
    ASSERT_EQ(EngComputeToneCurve(&invert, table), 0);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[255], 0);
    ::TONE_CURVE bad = identity;
    // Counts of 0 and 1 are too few points for a curve and 11 is too many; each is refused with
    // 774, while a missing curve gives 256.
    const struct { int32_t count; int status; } counts[] = {{1, 774}, {11, 774}, {0, 774}};
    for (auto c : counts) {
        bad.count = c.count;
        EXPECT_EQ(EngComputeToneCurve(&bad, table), c.status) << c.count;
    }
    EXPECT_EQ(EngComputeToneCurve(nullptr, table), 256);
    EXPECT_EQ(EngDestroyPreviewEngine(), 0);
}
