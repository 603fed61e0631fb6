// Tone-curve tables: natural cubic spline through the control points, the
// 8-bit and 16-bit builders, bad point counts, and the folded application
// (per-channel curve first, then the master; Black & White keeps only the
// master).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pipeline/finish_codes.h"
#include "pipeline/tone_curve.h"

namespace lumidesk {
namespace {

TONE_CURVE Curve(std::initializer_list<std::pair<int, int>> pts) {
    TONE_CURVE c;
    c.count = static_cast<int32_t>(pts.size());
    int i = 0;
    for (const auto& p : pts) {
        if (i < 10) {
            c.points[i][0] = static_cast<uint8_t>(p.first);
            c.points[i][1] = static_cast<uint8_t>(p.second);
        }
        ++i;
    }
    return c;
}

TEST(ToneCurveTable, IdentityCurveIsIdentityIn8Bits) {
    const TONE_CURVE c = IdentityToneCurve();
    std::vector<uint8_t> t(256, 0);
    ASSERT_EQ(BuildToneCurveTable8(&c, t.data()), kFinishOk);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], v) << v;
}

TEST(ToneCurveTable, IdentityCurveIn16BitsStopsAt65280) {
    // Points (0, 0) and (65280, 65280): a straight line up to 65280, and every
    // input above the last point takes the last point's value.
    const TONE_CURVE c = IdentityToneCurve();
    std::vector<uint16_t> t(65536, 0);
    ASSERT_EQ(BuildToneCurveTable16(&c, t.data()), kFinishOk);
    const int cases[][2] = {{0, 0}, {1, 1}, {32768, 32768}, {65280, 65280}, {65281, 65280}, {65535, 65280}};
    for (const auto& k : cases) EXPECT_EQ(t[k[0]], k[1]) << k[0];
}

// Three points (0, 0), (128, 160), (255, 255). h0 = 128, h1 = 127; the one
// inner unknown c1 (a sixth of the second derivative) solves
//   2 (h0 + h1) c1 = 95 / 127 - 160 / 128  ->  c1 = -0.50196850 / 510 = -0.000984252.
// v = 64 (first interval, a = 64):
//   64 (160/128 - 128 c1 + 64 (64 c1 / 128)) = 80 - 6144 c1 = 86.047 -> 86.
// v = 128 (interval ending at point 1, a = h): 160 exactly.
// v = 192 (second interval, a = 64, h = 127):
//   160 + 64 (95/127 - 127 (2 c1) + 64 (64 (-c1) / 127 + 3 c1)) = 213.81 -> 214.
// Both ends are knots: 0 and 255.
TEST(ToneCurveTable, ThreePointCurve) {
    const TONE_CURVE c = Curve({{0, 0}, {128, 160}, {255, 255}});
    std::vector<uint8_t> t(256, 0);
    ASSERT_EQ(BuildToneCurveTable8(&c, t.data()), kFinishOk);
    const int cases[][2] = {{0, 0}, {64, 86}, {128, 160}, {192, 214}, {255, 255}};
    for (const auto& k : cases) EXPECT_EQ(t[k[0]], k[1]) << k[0];
    for (int v = 1; v < 256; ++v) EXPECT_GE(t[v], t[v - 1]) << v;  // stays a rising curve in 0..255

    // 16 bits: the same points scaled by 256, so input 32768 gives 40960 and
    // input 16384 gives 256 x 86.047 = 22028.1 -> 22028.
    std::vector<uint16_t> w(65536, 0);
    ASSERT_EQ(BuildToneCurveTable16(&c, w.data()), kFinishOk);
    EXPECT_EQ(w[32768], 40960);
    EXPECT_EQ(w[16384], 22028);
    EXPECT_EQ(w[65280], 65280);
}

// First point (32, 0): inputs below it take its value 0; the straight line to
// (255, 255) gives 64 -> (32 x 255 / 223) + 0.5 = 37.09 -> 37.
TEST(ToneCurveTable, InputsBelowTheFirstPointTakeItsValue) {
    const TONE_CURVE c = Curve({{32, 0}, {255, 255}});
    std::vector<uint8_t> t(256, 99);
    ASSERT_EQ(BuildToneCurveTable8(&c, t.data()), kFinishOk);
    for (int v = 0; v <= 32; ++v) EXPECT_EQ(t[v], 0) << v;
    EXPECT_EQ(t[64], 37);
}

TEST(ToneCurveTable, BadPointCountsAreRefused) {
    const int counts[] = {0, 1, 11, 12, -3};
    for (int n : counts) {
        TONE_CURVE c = IdentityToneCurve();
        c.count = n;
        std::vector<uint8_t> t(256, 0);
        std::vector<uint16_t> w(65536, 0);
        EXPECT_EQ(BuildToneCurveTable8(&c, t.data()), kFinishErrBadCurve) << n;
        EXPECT_EQ(BuildToneCurveTable16(&c, w.data()), kFinishErrBadCurve) << n;
    }
    uint8_t t[256];
    EXPECT_EQ(BuildToneCurveTable8(nullptr, t), kFinishErrBadArgument);
    const TONE_CURVE c = IdentityToneCurve();
    EXPECT_EQ(BuildToneCurveTable8(&c, nullptr), kFinishErrBadArgument);
}

// Red curve halves (0,0)-(255,128), master doubles below 128 (0,0)-(128,255).
// Red 200: red table 200 x 128 / 255 = 100.39 -> 100, master 100 x 255 / 128
// = 199.2 -> 199. Green 200 has no curve of its own: master 200 > 128 -> 255.
// Blue 64: master only, 64 x 255 / 128 = 127.5 -> 128.
TEST(ToneCurveSet, ChannelCurveFirstThenMaster) {
    std::array<TONE_CURVE, 4> curves{};
    curves[kCurveMaster] = Curve({{0, 0}, {128, 255}});
    curves[kCurveRed] = Curve({{0, 0}, {255, 128}});
    struct Case {
        bool blackWhite;
        uint8_t expect[3];
    } cases[] = {
        {false, {199, 255, 128}},
        // Black & White drops the red curve: red 200 goes through the master only.
        {true, {255, 255, 128}},
    };
    for (const auto& k : cases) {
        ToneCurveSet set;
        ASSERT_EQ(set.Prepare(curves, k.blackWhite, 8), kFinishOk);
        uint8_t px[3] = {200, 200, 64};
        set.Apply8(px, px, 1);
        EXPECT_EQ(px[0], k.expect[0]);
        EXPECT_EQ(px[1], k.expect[1]);
        EXPECT_EQ(px[2], k.expect[2]);
    }
}

// The default curves (four identities) change nothing at 8 bits, so there is
// nothing to apply; at 16 bits the identity stops at 65280, so they do
// change the top samples. One curve off the identity makes the set active.
TEST(ToneCurveSet, IdentityCurvesAreNotApplied) {
    std::array<TONE_CURVE, 4> identities;
    identities.fill(IdentityToneCurve());
    std::array<TONE_CURVE, 4> redHalved = identities;
    redHalved[kCurveRed] = Curve({{0, 0}, {255, 128}});
    const struct {
        const std::array<TONE_CURVE, 4>* curves;
        int bits;
        bool active;
    } cases[] = {{&identities, 8, false}, {&identities, 16, true}, {&redHalved, 8, true}};
    for (const auto& c : cases) {
        ToneCurveSet set;
        ASSERT_EQ(set.Prepare(*c.curves, false, c.bits), kFinishOk);
        EXPECT_EQ(set.Active(), c.active) << c.bits;
    }
    ToneCurveSet set;
    ASSERT_EQ(set.Prepare(identities, false, 8), kFinishOk);
    const uint8_t in[6] = {0, 1, 127, 128, 254, 255};
    uint8_t out[6] = {};
    set.Apply8(in, out, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], in[i]);
}

TEST(ToneCurveSet, SixteenBitApplication) {
    // Red curve halves: 16-bit red 51200 -> 51200 x 32768 / 65280 = 25700.4 -> 25700.
    std::array<TONE_CURVE, 4> curves{};
    curves[kCurveRed] = Curve({{0, 0}, {255, 128}});
    ToneCurveSet set;
    ASSERT_EQ(set.Prepare(curves, false, 16), kFinishOk);
    uint16_t px[3] = {51200, 51200, 65535};
    set.Apply16(px, px, 1);
    EXPECT_EQ(px[0], 25700);
    EXPECT_EQ(px[1], 51200);
    EXPECT_EQ(px[2], 65535);
}

TEST(ToneCurveSet, AUsedCurveWithABadCountFailsPreparation) {
    std::array<TONE_CURVE, 4> curves{};
    curves[kCurveGreen] = IdentityToneCurve();
    curves[kCurveGreen].count = 11;
    ToneCurveSet set;
    EXPECT_EQ(set.Prepare(curves, false, 8), kFinishErrBadCurve);
    // Ignored by Black & White, so no failure there.
    EXPECT_EQ(set.Prepare(curves, true, 8), kFinishOk);
    EXPECT_FALSE(set.Active());
}

}  // namespace
}  // namespace lumidesk
