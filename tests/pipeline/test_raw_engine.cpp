// Raw development engine: prepared curves, highlight treatment, call order
// and the gray statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "pipeline/raw_develop.h"
#include "pipeline/raw_engine.h"

namespace lumidesk {
namespace {

struct EngineDeleter {
    void operator()(RAW_ENGINE* e) const { RawEngineDestroy(e); }
};
using EnginePtr = std::unique_ptr<RAW_ENGINE, EngineDeleter>;

TEST(RawEngine, DefaultsAndWindowHeight) {
    EnginePtr e(RawEngineCreate());
    ASSERT_TRUE(e);
    RAW_STAGE_PARAMS p;
    p.smoothing = 1;
    p.gain[2] = 3.0;
    EXPECT_EQ(RawEngineSetDefaults(e.get(), &p), 13);
    EXPECT_EQ(p.white, 4095u);
    EXPECT_EQ(p.smoothing, 0u);
    EXPECT_EQ(p.gain[2], 1.0);
    ASSERT_NE(p.curve[0], nullptr);
    EXPECT_EQ(p.curve[0][1234], 1234);
}

struct CurveCase {
    double gain;
    int16_t black;
    int index;
    int expected;
};

const CurveCase kCurveCases[] = {
    {1.0, 0, 0, 0},          // defaults: identity
    {1.0, 0, 2047, 2047},
    {1.0, 0, 4095, 4095},
    // 4095 / 4031 x 100 + 0.5 = 101.59 + 0.5 -> 102
    {1.0, 64, 100, 102},
    // 4095 / 4031 x 4031 + 0.5 -> 4095
    {1.0, 64, 4031, 4095},
    // 4095 x 4095 / 4031 = 4160.02 -> 4160
    {1.0, 64, 4095, 4160},
    {2.0, 0, 4095, 8190},
    {1.5, 0, 1, 2},          // 1.5 + 0.5 = 2.0
    {1.5, 0, 3, 5},          // 4.5 + 0.5 = 5.0
    // Black at the white level: the scale 4095 / 0 is infinite; entry 0 is
    // 0 x infinity (not a number) -> 0, later entries saturate at 32767.
    {1.0, 4095, 0, 0},
    {1.0, 4095, 5, 32767},
};

TEST(RawEngine, PreparedCurves) {
    EnginePtr e(RawEngineCreate());
    for (const auto& c : kCurveCases) {
        RAW_STAGE_PARAMS p;
        RawEngineSetDefaults(e.get(), &p);
        for (int ch = 0; ch < 4; ++ch) {
            p.gain[ch] = 1.0;
            p.black[ch] = 0;
        }
        // Gain and black on channel 0 only (equal green and blue gains keep the
        // highlight treatment computable).
        p.gain[0] = c.gain;
        p.black[0] = c.black;
        ASSERT_EQ(RawEnginePrepare(e.get(), &p), 0);
        EXPECT_EQ(e->prepared[0][c.index], c.expected) << c.gain << " " << c.black << " " << c.index;
        EXPECT_EQ(e->prepared[1][c.index], c.index);
    }
}

TEST(RawEngine, CameraCurvesAndGainsReplaceTheDefaults) {
    auto camera = std::make_unique<CAMERA_DATA>();
    for (int c = 0; c < 4; ++c) {
        camera->gains[c] = 1.0;
        for (int i = 0; i < 4096; ++i) camera->curves[c][i] = uint16_t(i / 2);
    }
    camera->gains[3] = 0.5;
    EnginePtr e(RawEngineCreate());
    RAW_STAGE_PARAMS p;
    RawEngineSetDefaults(e.get(), &p);
    RawStageParamsSetCamera(&p, camera.get());
    ASSERT_EQ(RawEnginePrepare(e.get(), &p), 0);
    EXPECT_EQ(e->prepared[0][3001], 1500);   // 1 x 1500 + 0.5
    EXPECT_EQ(e->prepared[3][3001], 750);    // 0.5 x 1500 + 0.5
}

TEST(RawEngine, HighlightModes) {
    struct {
        double r, g, b;
        int mode;
    } cases[] = {
        {3, 2, 1, 1}, {2, 2, 1, 1}, {2, 1, 1, 1}, {1, 1, 1, 1},   // r >= g >= b
        {2, 1, 1.5, 2},                                           // r > b > g
        {2, 3, 1, 3}, {1, 3, 2, 4}, {2, 1, 3, 5}, {1, 2, 3, 6},
        {2, 1, 2, 7}, {1, 2, 1, 8}, {1, 1, 2, 9}, {1, 2, 2, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(RawHighlightMode(c.r, c.g, c.b), c.mode);
}

TEST(RawEngine, HighlightConstantsForRedHeavyGains) {
    // Gains 2, 1, 1, 1.5: r = 2, g = 1, b = 1.5, mode 2; X = 8190, Y = 6142.5,
    // Z = 4095. Clip levels 8190, 4095, round(6142.5) = 6143; kB = round(256 x
    // 2 / 1.5 = 341.3) = 341, kG = 512; s = -6142.5 / 2047.5 = -3,
    // t = 3 x 8190 = 24570; m = 2 x 4095 - 8190 = 0, dx = -8190,
    // c2 = round(-256 x 4095 / -8190) = 128, c0 = 512 x 8190 = 4193280.
    const double gains[4] = {2.0, 1.0, 1.0, 1.5};
    RAW_HIGHLIGHT h;
    ASSERT_EQ(RawHighlightPrepare(gains, &h), 0);
    EXPECT_EQ(h.mode, 2);
    EXPECT_EQ(h.clip[0], 8190);
    EXPECT_EQ(h.clip[1], 4095);
    EXPECT_EQ(h.clip[2], 6143);
    EXPECT_EQ(h.kB, 341);
    EXPECT_EQ(h.kG, 512);
    EXPECT_EQ(h.lineS, -3.0);
    EXPECT_EQ(h.lineT, 24570.0);
    EXPECT_EQ(h.c0, 4193280);
    EXPECT_EQ(h.c1, 256);
    EXPECT_EQ(h.c2, 128);
    EXPECT_EQ(h.c3, 256);
}

struct PixelCase {
    double gains[4];
    int r, g, b;
    int rOut, gOut, bOut;
};

const PixelCase kPixelCases[] = {
    // Mode 2 (2, 1, 1, 1.5), pixel (8190, 4095, 6142): e = int(-3 x 8190 +
    // 24570) = 0 < 6142 -> B = (6142 x 341) >> 8 = 8181; plane h =
    // ((4193280 - 256 x 8181 - 256 x 8190) x 128) >> 16 = (2304 x 128) >> 16 = 4;
    // G = 4 + ((4091 x 512) >> 8) = 8186. Near-neutral at the top.
    {{2.0, 1.0, 1.0, 1.5}, 8190, 4095, 6142, 8190, 8186, 8181},
    // Below the clip levels: e = 12570 >= 3000 keeps blue; h = (2401280 x 128)
    // >> 16 = 4690 >= 2000 keeps green.
    {{2.0, 1.0, 1.0, 1.5}, 4000, 2000, 3000, 4000, 2000, 3000},
    // Clamped first: (8190, 0, 6143); B = (6143 x 341) >> 8 = 8182;
    // h = ((4193280 - 2094592 - 2096640) x 128) >> 16 = 4 > 0 keeps green 0.
    {{2.0, 1.0, 1.0, 1.5}, 9000, -5, 7000, 8190, 0, 8182},
    // Blue gain larger (1.5, 1, 1, 2): not mode 2, the pixel passes unclamped.
    {{1.5, 1.0, 1.0, 2.0}, 9000, -5, 7000, 9000, -5, 7000},
    // Gains 1.1, 1, 1, 1.05 (mode 2): the green plane at black is
    // (512 X x c2) >> 16 with 512 X = 2306304 and c2 = 1279, a product above
    // 2^31; formed in 64 bits it is 45009 > 0, so black stays black.
    {{1.1, 1.0, 1.0, 1.05}, 0, 0, 0, 0, 0, 0},
};

TEST(RawEngine, HighlightTreatment) {
    for (const auto& c : kPixelCases) {
        RAW_HIGHLIGHT h;
        ASSERT_EQ(RawHighlightPrepare(c.gains, &h), 0);
        std::vector<int16_t> planes[3] = {{int16_t(c.r)}, {int16_t(c.g)}, {int16_t(c.b)}};
        PlanarRow row;
        for (int k = 0; k < 3; ++k) row.c[k] = planes[k].data();
        RawHighlightApply(h, row, 0, 1);
        EXPECT_EQ(planes[0][0], c.rOut) << c.gains[0] << " " << c.r;
        EXPECT_EQ(planes[1][0], c.gOut) << c.gains[0] << " " << c.g;
        EXPECT_EQ(planes[2][0], c.bOut) << c.gains[0] << " " << c.b;
    }
}

TEST(RawEngine, QuietRedLevel) {
    // Gains 2, 1, 1, 1.5 (constants above): the line -3 R + 24570 stays at
    // or above the blue clip 6143 up to R = 6142; the plane at the blue clip,
    // ((4193280 - 256 x 6143 - 256 R) x 128) >> 16, is 4095 at R = 2047
    // ((2620672 - 524032) x 128 = 4095 x 65536) and 4094 at R = 2048.
    const double gains[4] = {2.0, 1.0, 1.0, 1.5};
    RAW_HIGHLIGHT h;
    ASSERT_EQ(RawHighlightPrepare(gains, &h), 0);
    EXPECT_EQ(h.quietRed, 2047);
}

TEST(RawEngine, HighlightRowEqualsThePixelByPixelForm) {
    // Mode-2 gains from gentle to steep; rows of every red level against the
    // clip levels of green and blue, of values around the clip levels and of
    // any 16-bit values, over odd spans.
    const double gainSets[][4] = {{2.0, 1.0, 1.0, 1.5}, {1.1, 1.0, 1.0, 1.05}, {3.0, 1.0, 1.0, 1.2},
                                  {1.6, 0.9, 1.0, 1.3}, {2.4, 1.2, 1.1, 2.2}, {7.0, 1.0, 1.0, 1.01}};
    std::mt19937 rng(52);
    for (const auto& gains : gainSets) {
        RAW_HIGHLIGHT h;
        ASSERT_EQ(RawHighlightPrepare(gains, &h), 0);
        ASSERT_EQ(h.mode, 2);
        const int n = std::min(h.clip[0] + 40, 32767);
        std::vector<int16_t> rows[4][3];
        for (auto& kind : rows)
            for (auto& plane : kind) plane.resize(size_t(n));
        for (int x = 0; x < n; ++x) {
            const int16_t red = int16_t(x - 20);
            const auto near = [&](int clip) { return int16_t(clip - 30 + int(rng() % 60)); };
            const int16_t first[3] = {red, int16_t(std::min(h.clip[1], 32767)),
                                      int16_t(std::min(h.clip[2], 32767))};
            const int16_t second[3] = {red, int16_t(rng() % 4096), int16_t(rng() % 8192)};
            const int16_t third[3] = {near(h.clip[0]), near(h.clip[1]), near(h.clip[2])};
            const int16_t fourth[3] = {int16_t(rng()), int16_t(rng()), int16_t(rng())};
            for (int c = 0; c < 3; ++c) {
                rows[0][c][size_t(x)] = first[c];
                rows[1][c][size_t(x)] = second[c];
                rows[2][c][size_t(x)] = third[c];
                rows[3][c][size_t(x)] = fourth[c];
            }
        }
        for (auto& kind : rows) {
            for (const auto& span : {std::pair{0, n}, std::pair{3, n - 5}, std::pair{7, 70}}) {
                std::vector<int16_t> fast[3] = {kind[0], kind[1], kind[2]};
                std::vector<int16_t> reference[3] = {kind[0], kind[1], kind[2]};
                PlanarRow f, r;
                for (int c = 0; c < 3; ++c) f.c[c] = fast[c].data(), r.c[c] = reference[c].data();
                RawHighlightApply(h, f, span.first, span.second);
                RawHighlightApplyReference(h, r, span.first, span.second);
                for (int c = 0; c < 3; ++c) EXPECT_EQ(fast[c], reference[c]) << gains[0] << " channel " << c;
            }
        }
    }
}

TEST(RawEngine, ZeroNormalisedGainFailsPreparation) {
    EnginePtr e(RawEngineCreate());
    for (int zero : {0, 1, 3}) {
        RAW_STAGE_PARAMS p;
        RawEngineSetDefaults(e.get(), &p);
        p.gain[zero] = 0.0;
        EXPECT_EQ(RawEnginePrepare(e.get(), &p), 6) << "gain " << zero;
    }
}

TEST(RawEngine, GainsTooFarApartFailPreparation) {
    // Red-heavy (mode 2) gains whose constants leave the sized range:
    // 512 x 4095 x 1e7 >= 2^31; 256 x 2 / 1e-9 >= 2^24.
    const double cases[][4] = {{1e7, 1.0, 1.0, 2.0}, {2.0, 1e-9, 1.0, 1.5}};
    for (const auto& g : cases) {
        RAW_HIGHLIGHT h;
        EXPECT_EQ(RawHighlightPrepare(g, &h), 6) << g[0] << " " << g[1];
    }
}

// Runs the engine over a small sensor with the window rule of the driver.
std::vector<std::vector<uint16_t>> RunEngine(RAW_ENGINE* e, const RAW_STAGE_PARAMS& p,
                                             const std::vector<uint16_t>& sensor, uint32_t w,
                                             uint32_t h) {
    std::vector<std::vector<uint16_t>> out;
    for (uint32_t row = 0; row < h; ++row) {
        const uint16_t* window[13];
        for (int k = 0; k < 13; ++k)
            window[k] = sensor.data() + size_t(RawWindowSourceRow(int64_t(row) - 6 + k, h)) * w;
        std::vector<uint16_t> o(3 * w, 0);
        EXPECT_EQ(RawEngineProcessRow(e, &p, window, row, w, RawRowPhase(0, row), o.data()), 0);
        out.push_back(std::move(o));
    }
    return out;
}

TEST(RawEngine, GraySumsRunPast32Bits) {
    // Flat gray 1000, 16 x 12: every developed pixel (columns 3..12) is
    // (996, 996, 996) with Cr = Cb = 0 -> class 1, adding 996 >> 4 = 62 per
    // channel; columns 2 and 13 have Y = 0 and are no candidates.
    // 12 rows x 10 columns = 120 candidates, 120 x 62 = 7440 per channel.
    EnginePtr e(RawEngineCreate());
    RAW_STAGE_PARAMS p;
    RawEngineSetDefaults(e.get(), &p);
    p.smoothing = 1;
    ASSERT_EQ(RawEnginePrepare(e.get(), &p), 0);
    const uint64_t start = 0xFFFFFF00u;
    e->gray.sumRed[1] = start;
    const std::vector<uint16_t> sensor(16 * 12, 1000);
    const auto rows = RunEngine(e.get(), p, sensor, 16, 12);
    EXPECT_EQ(rows[5][3 * 7], 996);
    EXPECT_EQ(e->gray.count[1], 120u);
    EXPECT_EQ(e->gray.count[0], 0u);
    EXPECT_EQ(e->gray.sumRed[1], start + 7440);   // beyond 2^32 = 4294967296
    EXPECT_EQ(e->gray.sumGreen[1], 7440u);
    EXPECT_EQ(e->gray.sumBlue[1], 7440u);
}

TEST(RawEngine, RefusesCallsOutOfOrderAndBadArguments) {
    EnginePtr e(RawEngineCreate());
    RAW_STAGE_PARAMS p;
    RawEngineSetDefaults(e.get(), &p);
    ASSERT_EQ(RawEnginePrepare(e.get(), &p), 0);
    const std::vector<uint16_t> sensor(16 * 16, 500);
    const uint16_t* window[13];
    for (auto& r : window) r = sensor.data();
    std::vector<uint16_t> out(48);
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 1, 16, 1, out.data()), 2);   // not primed
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 0, 5001, 0, out.data()), 1);  // too wide
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 0, 16, 4, out.data()), 2);    // bad phase
    window[9] = nullptr;
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 0, 16, 0, out.data()), 2);    // hole
    window[9] = sensor.data();
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 0, 16, 0, out.data()), 0);
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 0, 16, 0, out.data()), 2);    // repeated
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 2, 16, 0, out.data()), 2);    // skipped
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 1, 16, 1, out.data()), 0);
    // A new run starts again at row 0 after preparation.
    ASSERT_EQ(RawEnginePrepare(e.get(), &p), 0);
    EXPECT_EQ(RawEngineProcessRow(e.get(), &p, window, 0, 16, 0, out.data()), 0);
}

TEST(RawEngine, RowPhases) {
    EXPECT_EQ(RawRowPhase(0, 0), 0);
    EXPECT_EQ(RawRowPhase(0, 7), 1);
    EXPECT_EQ(RawRowPhase(1, 4), 2);
    EXPECT_EQ(RawRowPhase(1, 5), 3);
    EXPECT_EQ(RawRowPhase(2, 0), -1);
    EXPECT_EQ(RawPartnerPhase(0), 1);
    EXPECT_EQ(RawPartnerPhase(3), 2);
}

}  // namespace
}  // namespace lumidesk
