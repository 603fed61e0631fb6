// Whole-sensor development: crop, CFA arrangements, black levels, window
// edges, row-wise / one-pass / two-thread identity.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pipeline/raw_develop.h"

namespace lumidesk {
namespace {

// Channel on even / odd columns per row phase (0 R, 1 G red rows, 2 G blue rows, 3 B).
constexpr int kEvenCh[4] = {0, 2, 1, 3};
constexpr int kOddCh[4] = {1, 3, 0, 2};

int ChannelAt(int arrangement, uint32_t row, uint32_t col) {
    const int phase = arrangement * 2 + int(row & 1);
    return (col & 1) ? kOddCh[phase] : kEvenCh[phase];
}

// A flat colour field: every photosite of channel c reads field[c] + black[c].
std::vector<uint16_t> ColourField(uint32_t w, uint32_t h, int arrangement,
                                  const std::array<int, 4>& field,
                                  const std::array<int16_t, 4>& black) {
    std::vector<uint16_t> s(size_t(w) * h);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) {
            const int ch = ChannelAt(arrangement, r, c);
            s[size_t(r) * w + c] = uint16_t(field[ch] + black[ch]);
        }
    return s;
}

// A mosaic with colour gradients, hard edges, clipped patches and seeded
// noise (class changes, medians and highlight compression all happen).
std::vector<uint16_t> BusyMosaic(uint32_t w, uint32_t h, uint32_t seed, int noise) {
    std::vector<uint16_t> s(size_t(w) * h);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const int n = noise ? int((seed >> 16) % uint32_t(2 * noise + 1)) - noise : 0;
            int v = 300 + int(c * 2600 / w) + int(r * 900 / h);
            if (((c / 9) + (r / 7)) % 3 == 0) v = (c & 1) ? v / 3 : v + 700;
            if (c > w / 2 && r < h / 3) v = 4095;
            v += n;
            s[size_t(r) * w + c] = uint16_t(v < 0 ? 0 : (v > 4095 ? 4095 : v));
        }
    return s;
}

struct Image {
    Image(uint32_t w, uint32_t h) : width(w), height(h), pitch(Rgb16RowSamples(w)), px(pitch * h, 0) {}
    const uint16_t* at(uint32_t row, uint32_t col) const { return &px[row * pitch + 3 * col]; }
    uint32_t width, height;
    size_t pitch;
    std::vector<uint16_t> px;
};

RAW_DEVELOP_SETUP MakeSetup(const std::vector<uint16_t>& sensor, uint32_t w, uint32_t h,
                        int arrangement, uint32_t cropTop, uint32_t outHeight) {
    RAW_DEVELOP_SETUP s;
    s.samples = sensor.data();
    s.width = w;
    s.height = h;
    s.pitch = w;
    s.cfaArrangement = arrangement;
    s.cropTop = cropTop;
    s.cropLeft = 0;
    s.outWidth = w;
    s.outHeight = outHeight;
    return s;
}

using Rgb = std::array<int, 3>;

Rgb PixelAt(const Image& img, uint32_t row, uint32_t col) {
    const uint16_t* p = img.at(row, col);
    return {p[0], p[1], p[2]};
}

TEST(RawDevelop, WindowRowsReflectAtTheTopAndRepeatTheLastRow) {
    // Row 0 sees rows 6 5 4 3 2 1 0 1 2 3 4 5 6.
    const uint32_t top[13] = {6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    for (int k = 0; k < 13; ++k) EXPECT_EQ(RawWindowSourceRow(k - 6, 100), top[k]);
    // Height 20, row 19 sees 13 .. 19, then 19 18 17 16 15 14.
    const uint32_t bottom[13] = {13, 14, 15, 16, 17, 18, 19, 19, 18, 17, 16, 15, 14};
    for (int k = 0; k < 13; ++k) EXPECT_EQ(RawWindowSourceRow(19 - 6 + k, 20), bottom[k]);
    // A 3-row image stays inside itself.
    for (int j = -6; j < 10; ++j) EXPECT_LT(RawWindowSourceRow(j, 3), 3u);
}

struct FieldCase {
    const char* name;
    int arrangement;
    uint32_t width;
    std::array<int16_t, 4> black;
    std::array<int, 4> aboveBlack;   // sensor value - black per channel
};

// Every case prepares to the field R 1000, G 500, B 200: the prepared curve
// is int(4095 / (4095 - black) x i + 0.5), e.g. black 64: 984 x 4095 / 4031
// = 999.62 -> 1000; black 60: 493 -> 500.33 -> 500; black 40: 495 -> 499.88
// -> 500; black 32: 198 -> 199.56 -> 200; black 100: 488 -> 500.2 -> 500;
// black 50: 198 -> 200.45 -> 200.
const FieldCase kFieldCases[] = {
    {"arrangement0", 0, 16, {0, 0, 0, 0}, {1000, 500, 500, 200}},
    {"arrangement1", 1, 16, {0, 0, 0, 0}, {1000, 500, 500, 200}},
    {"blackLevels", 0, 16, {64, 60, 40, 32}, {984, 493, 495, 198}},
    {"blackLevelsArrangement1", 1, 16, {64, 60, 40, 32}, {984, 493, 495, 198}},
    // Odd width: the last sample (column 14) loads with the even-column
    // channel; loaded through an odd-column channel (other black level) it
    // would change the last demosaiced column.
    {"oddWidth", 0, 15, {0, 100, 100, 50}, {1000, 488, 488, 198}},
    {"oddWidthArrangement1", 1, 15, {0, 100, 100, 50}, {1000, 488, 488, 198}},
};

class RawDevelopField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RawDevelopField, FlatColourFieldByHand) {
    // Field R 1000, G 500, B 200 (above black). Every site reproduces the field
    // (class 0 everywhere), so each developed pixel is (1000, 500, 200):
    //   Y = 156800 >> 8 = 612, Cb = -59600 >> 8 = -233, Cr = 69500 >> 8 = 271.
    // The low-pass sums weight a = (2 5 6 5 2) across; columns 0..2 and
    // width-3.. are never demosaiced (0). Across weights present: all 20 ->
    // Cr 271, Cb -233 -> RGB (990, 499, 199); 18 (one zero column): Cr =
    // 271 x 360 / 400 = 243, Cb = -83880 / 400 = -209 -> (951, 511, 242);
    // 13: Cr = 70460 / 400 = 176, Cb = -60580 / 400 = -151 (toward zero) ->
    // (858, 538, 344); 7 at columns 2 and width-3 whose Y is 0: Cr = 94,
    // Cb = -81 -> R = 33652 >> 8 = 131, G and B negative -> (131, 0, 0).
    const FieldCase& c = GetParam();
    const uint32_t w = c.width, h = 14;
    const auto sensor = ColourField(w, h, c.arrangement, c.aboveBlack, c.black);
    auto setup = MakeSetup(sensor, w, h, c.arrangement, 0, h - 6);   // no bottom repetition
    for (int k = 0; k < 4; ++k) setup.black[k] = c.black[k];
    Image img(w, h - 6);
    GRAY_STATS stats;
    ASSERT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, &stats), kRawDevelopOk);
    const int last = int(w) - 4;   // last demosaiced column
    for (uint32_t row = 0; row < h - 6; ++row) {
        for (int col = 0; col < int(w); ++col) {
            Rgb expected{0, 0, 0};
            if (col == 2 || col == last + 1) expected = {131, 0, 0};
            else if (col == 3 || col == last) expected = {858, 538, 344};
            else if (col == 4 || col == last - 1) expected = {951, 511, 242};
            else if (col > 4 && col < last - 1) expected = {990, 499, 199};
            EXPECT_EQ(PixelAt(img, row, col), expected) << "row " << row << " col " << col;
        }
    }
    // Gray candidates: inside, u = 271 / 612 = 0.443 is not below -v + W =
    // 0.381 + 0.05; at columns 3 and width-4, u = 176 / 612 = 0.288 is below
    // 151 / 612 + 0.05 = 0.297 and above 0.247 - 0.17: class 1, two per row,
    // adding 858 >> 4 = 53, 538 >> 4 = 33, 344 >> 4 = 21 each. Columns 2 and
    // width-3 have Y = 0.
    const uint32_t n = 2 * (h - 6);
    EXPECT_EQ(stats.count[0], 0u);
    EXPECT_EQ(stats.count[1], n);
    EXPECT_EQ(stats.sumRed[1], 53u * n);
    EXPECT_EQ(stats.sumGreen[1], 33u * n);
    EXPECT_EQ(stats.sumBlue[1], 21u * n);
}

INSTANTIATE_TEST_SUITE_P(Cases, RawDevelopField, ::testing::ValuesIn(kFieldCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(RawDevelop, SamplesFarAboveBlackUseTheLastCurveEntry) {
    // 5064 - 64 = 5000 > 4095 -> entry 4095 of the prepared curve, which
    // scales by 4095 / (4095 - 64): int(4095 x 4095 / 4031 + 0.5) = 4160.
    // Neutral 4160 -> Y = 1060800 >> 8 = 4143, compressed to
    // 4000 + int(143 / 8) = 4017 -> (4017, 4017, 4017).
    const uint32_t w = 16, h = 12;
    const std::vector<uint16_t> sensor(w * h, 5064);
    auto setup = MakeSetup(sensor, w, h, 0, 2, 4);
    for (auto& b : setup.black) b = 64;
    Image img(w, 4);
    GRAY_STATS stats;
    ASSERT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, &stats), kRawDevelopOk);
    for (uint32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(PixelAt(img, row, 2), (Rgb{0, 0, 0}));
        for (uint32_t col = 3; col <= 12; ++col)
            EXPECT_EQ(PixelAt(img, row, col), (Rgb{4017, 4017, 4017})) << row << "," << col;
    }
    // Candidates from every processed row (0 .. 5), columns 3 .. 12, class 1,
    // 4017 >> 4 = 251 each: 60 candidates, sums 15060.
    EXPECT_EQ(stats.count[1], 60u);
    EXPECT_EQ(stats.sumRed[1], 15060u);
    EXPECT_EQ(stats.sumGreen[1], 15060u);
    EXPECT_EQ(stats.sumBlue[1], 15060u);
}

TEST(RawDevelop, SamplesAtOrBelowBlackGiveBlackAndNoCandidates) {
    const uint32_t w = 16, h = 12;
    std::vector<uint16_t> sensor(w * h, 50);
    for (size_t i = 0; i < sensor.size(); i += 3) sensor[i] = 64;
    auto setup = MakeSetup(sensor, w, h, 1, 0, h);
    for (auto& b : setup.black) b = 64;
    Image img(w, h);
    for (auto& v : img.px) v = 77;
    GRAY_STATS stats;
    ASSERT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, &stats), kRawDevelopOk);
    for (uint32_t row = 0; row < h; ++row)
        for (uint32_t col = 0; col < w; ++col) EXPECT_EQ(PixelAt(img, row, col), (Rgb{0, 0, 0}));
    EXPECT_EQ(stats.count[0], 0u);
    EXPECT_EQ(stats.count[1], 0u);
    EXPECT_EQ(stats.sumRed[1], 0u);
}

TEST(RawDevelop, CameraCurvesAreApplied) {
    // Camera curve i -> i / 2: flat 2000 becomes 1000 -> (996, 996, 996);
    // without camera data it would be 255 x 2000 >> 8 = 1992.
    auto camera = std::make_unique<CAMERA_DATA>();
    for (int c = 0; c < 4; ++c) {
        camera->gains[c] = 1.0;
        for (int i = 0; i < 4096; ++i) camera->curves[c][i] = uint16_t(i / 2);
    }
    const uint32_t w = 16, h = 12;
    const std::vector<uint16_t> sensor(w * h, 2000);
    auto setup = MakeSetup(sensor, w, h, 0, 0, h);
    setup.camera = camera.get();
    Image img(w, h);
    ASSERT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, nullptr), kRawDevelopOk);
    EXPECT_EQ(PixelAt(img, 6, 8), (Rgb{996, 996, 996}));
    setup.camera = nullptr;
    ASSERT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, nullptr), kRawDevelopOk);
    EXPECT_EQ(PixelAt(img, 6, 8), (Rgb{1992, 1992, 1992}));
}

TEST(RawDevelop, ClippedHighlightsComeOutNeutral) {
    // Camera gains 2, 1, 1, 1.5 (highlight mode 2) on a sensor clipped at 4095
    // everywhere: prepared field R 8190, G 4095, B int(6142.5 + 0.5) = 6143.
    // Treatment: e = 0 < 6143 -> B = (6143 x 341) >> 8 = 8182; plane
    // h = ((4193280 - 256 x 8182 - 256 x 8190) x 128) >> 16 = 4;
    // G = 4 + ((4091 x 512) >> 8) = 8186. (8190, 8186, 8182) -> Y = 2087618
    // >> 8 = 8154, Cr = 588 >> 8 = 2, Cb = -680 >> 8 = -3; Y > 6000 takes all
    // colour (d < 0), Y = 4000 + int(4154 / 8) = 4519 -> (4519, 4519, 4519).
    auto camera = std::make_unique<CAMERA_DATA>();
    const double gains[4] = {2.0, 1.0, 1.0, 1.5};
    for (int c = 0; c < 4; ++c) {
        camera->gains[c] = gains[c];
        for (int i = 0; i < 4096; ++i) camera->curves[c][i] = uint16_t(i);
    }
    const uint32_t w = 16, h = 12;
    const std::vector<uint16_t> sensor(w * h, 4095);
    auto setup = MakeSetup(sensor, w, h, 0, 0, h - 6);
    setup.camera = camera.get();
    Image img(w, h - 6);
    GRAY_STATS stats;
    ASSERT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, &stats), kRawDevelopOk);
    for (uint32_t row = 0; row < h - 6; ++row)
        for (uint32_t col = 3; col <= 12; ++col)
            EXPECT_EQ(PixelAt(img, row, col), (Rgb{4519, 4519, 4519})) << row << "," << col;
    // 6 rows x 10 columns of class 1, 4519 >> 4 = 282 each.
    EXPECT_EQ(stats.count[1], 60u);
    EXPECT_EQ(stats.sumGreen[1], 60u * 282);
}

TEST(RawDevelop, TopRowsSeeTheReflectedRows) {
    // A smooth field (gradients far below the classifier's threshold, so no
    // median or smoothing acts) developed from row 0 must equal the same
    // field with its reflection (rows 6 .. 1) stacked on top, developed from
    // row 6.
    const uint32_t w = 24, h = 20;
    auto sensor = ColourField(w, h, 0, {1400, 900, 900, 500}, {0, 0, 0, 0});
    uint32_t seed = 99;
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) {
            seed = seed * 1664525u + 1013904223u;
            sensor[r * w + c] = uint16_t(sensor[r * w + c] + int(r * 3) + int((seed >> 16) % 11) - 5);
        }
    std::vector<uint16_t> stacked;
    for (int r = 6; r >= 1; --r) stacked.insert(stacked.end(), sensor.begin() + r * w, sensor.begin() + (r + 1) * w);
    stacked.insert(stacked.end(), sensor.begin(), sensor.end());

    Image a(w, 8), b(w, 8);
    ASSERT_EQ(RawDevelopImage(MakeSetup(sensor, w, h, 0, 0, 8), a.px.data(), a.pitch, nullptr), 0);
    ASSERT_EQ(RawDevelopImage(MakeSetup(stacked, w, h + 6, 0, 6, 8), b.px.data(), b.pitch, nullptr), 0);
    EXPECT_EQ(a.px, b.px);
    // The rows really differ from one another (the comparison is not trivial).
    EXPECT_NE(PixelAt(a, 0, 10), PixelAt(a, 7, 10));
}

TEST(RawDevelop, BottomRowsSeeTheRepeatedLastRow) {
    // Any mosaic developed to its last row equals the same mosaic extended by
    // rows last, last-1, ..., last-5 below, developed over the same rows.
    const uint32_t w = 24, h = 20;
    const auto sensor = BusyMosaic(w, h, 7, 40);
    std::vector<uint16_t> extended = sensor;
    for (int r = int(h) - 1; r >= int(h) - 6; --r)
        extended.insert(extended.end(), sensor.begin() + r * w, sensor.begin() + (r + 1) * w);
    Image a(w, h), b(w, h);
    ASSERT_EQ(RawDevelopImage(MakeSetup(sensor, w, h, 1, 0, h), a.px.data(), a.pitch, nullptr), 0);
    ASSERT_EQ(RawDevelopImage(MakeSetup(extended, w, h + 6, 1, 0, h), b.px.data(), b.pitch, nullptr), 0);
    EXPECT_EQ(a.px, b.px);
}

// The two-thread form works in chunks of 48 rows as a pipeline; heights
// below one chunk, at chunk boundaries and between them, with and without a
// crop at the top. The row-wise pipelined form gives the same.
TEST(RawDevelop, RowWiseOnePassAndTwoThreadsGiveIdenticalBytes) {
    struct Size { uint32_t h, top, out; int arrangement; };
    for (const Size z : {Size{163, 9, 140, 0}, Size{163, 9, 140, 1}, Size{20, 3, 12, 0}, Size{60, 0, 48, 1},
                         Size{110, 0, 96, 0}, Size{160, 1, 143, 1}, Size{230, 4, 192, 0}}) {
        const int arrangement = z.arrangement;
        const uint32_t w = 211, h = z.h;   // odd sizes on purpose
        const auto sensor = BusyMosaic(w, h, 12345 + arrangement, 60);
        auto setup = MakeSetup(sensor, w, h, arrangement, z.top, z.out);
        setup.cropLeft = 5;
        setup.outWidth = 197;
        setup.black[0] = 30;
        setup.black[3] = 20;

        Image onePass(197, z.out), rowWise(197, z.out), twoThreads(197, z.out), pipelined(197, z.out);
        GRAY_STATS s1, s2;
        ASSERT_EQ(RawDevelopImage(setup, onePass.px.data(), onePass.pitch, &s1, 1), 0);
        ASSERT_EQ(RawDevelopImage(setup, twoThreads.px.data(), twoThreads.pitch, &s2, 2), 0);

        RawDeveloper dev;
        ASSERT_EQ(dev.Begin(setup, rowWise.px.data(), rowWise.pitch), 0);
        ASSERT_EQ(dev.RowCount(), h);
        for (uint32_t r = 0; r <= dev.RowCount(); ++r) ASSERT_EQ(dev.DevelopRow(r), 0) << r;
        ASSERT_EQ(dev.End(), 0);
        const GRAY_STATS& s3 = dev.grayStats();

        PipelinedDeveloper piped;
        ASSERT_EQ(piped.Begin(setup, pipelined.px.data(), pipelined.pitch), 0);
        ASSERT_EQ(piped.RowCount(), h);
        for (uint32_t r = 0; r <= piped.RowCount(); ++r) ASSERT_EQ(piped.DevelopRow(r), 0) << r;
        ASSERT_EQ(piped.End(), 0);
        const GRAY_STATS s4 = piped.grayStats();

        EXPECT_EQ(onePass.px, rowWise.px);
        EXPECT_EQ(onePass.px, twoThreads.px);
        EXPECT_EQ(onePass.px, pipelined.px);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(s1.count[k], s2.count[k]);
            EXPECT_EQ(s1.sumRed[k], s2.sumRed[k]);
            EXPECT_EQ(s1.sumGreen[k], s2.sumGreen[k]);
            EXPECT_EQ(s1.sumBlue[k], s2.sumBlue[k]);
            EXPECT_EQ(s1.count[k], s3.count[k]);
            EXPECT_EQ(s1.sumBlue[k], s3.sumBlue[k]);
            EXPECT_EQ(s1.count[k], s4.count[k]);
            EXPECT_EQ(s1.sumRed[k], s4.sumRed[k]);
            EXPECT_EQ(s1.sumGreen[k], s4.sumGreen[k]);
            EXPECT_EQ(s1.sumBlue[k], s4.sumBlue[k]);
        }
        EXPECT_GT(s1.count[0] + s1.count[1], 0u);
    }
}

TEST(RawDevelop, RowsOfFiveThousandPixels) {
    const uint32_t w = 5000, h = 8;
    const std::vector<uint16_t> sensor(w * h, 1000);
    Image img(w, 2);
    ASSERT_EQ(RawDevelopImage(MakeSetup(sensor, w, h, 0, 3, 2), img.px.data(), img.pitch, nullptr), 0);
    EXPECT_EQ(PixelAt(img, 1, 4996), (Rgb{996, 996, 996}));
    EXPECT_EQ(PixelAt(img, 1, 4997), (Rgb{0, 0, 0}));
}

TEST(RawDevelop, RefusesBadSetups) {
    const std::vector<uint16_t> sensor(5002 * 8, 1000);
    Image img(5002, 8);
    auto good = MakeSetup(sensor, 16, 8, 0, 0, 8);
    struct {
        const char* name;
        void (*change)(RAW_DEVELOP_SETUP&);
    } cases[] = {
        {"arrangement 2", [](RAW_DEVELOP_SETUP& s) { s.cfaArrangement = 2; }},
        {"width 5001", [](RAW_DEVELOP_SETUP& s) { s.width = s.pitch = 5001; s.outWidth = 10; }},
        {"pitch below width", [](RAW_DEVELOP_SETUP& s) { s.pitch = 15; }},
        {"crop past the right", [](RAW_DEVELOP_SETUP& s) { s.cropLeft = 1; }},
        {"crop past the bottom", [](RAW_DEVELOP_SETUP& s) { s.cropTop = 1; }},
        {"no samples", [](RAW_DEVELOP_SETUP& s) { s.samples = nullptr; }},
        {"empty output", [](RAW_DEVELOP_SETUP& s) { s.outHeight = 0; }},
    };
    for (const auto& c : cases) {
        auto s = good;
        c.change(s);
        EXPECT_EQ(RawDevelopImage(s, img.px.data(), img.pitch, nullptr), kRawDevelopBadArgument)
            << c.name;
    }
    EXPECT_EQ(RawDevelopImage(good, img.px.data(), 3 * 16 - 1, nullptr), kRawDevelopBadArgument);
}

// Both row-wise forms take the same calls in the same order.
template <typename Developer>
void CheckRowOrder() {
    const std::vector<uint16_t> sensor(16 * 10, 1000);
    Image img(16, 10);
    Developer dev;
    EXPECT_EQ(dev.DevelopRow(0), kRawDevelopOutOfOrder);   // before Begin
    ASSERT_EQ(dev.Begin(MakeSetup(sensor, 16, 10, 0, 0, 10), img.px.data(), img.pitch), 0);
    EXPECT_EQ(dev.Begin(MakeSetup(sensor, 16, 10, 0, 0, 10), img.px.data(), img.pitch), kRawDevelopOutOfOrder);
    EXPECT_EQ(dev.DevelopRow(1), kRawDevelopOutOfOrder);
    EXPECT_EQ(dev.DevelopRow(0), 0);
    EXPECT_EQ(dev.DevelopRow(0), kRawDevelopOutOfOrder);
    for (uint32_t r = 1; r <= 10; ++r) EXPECT_EQ(dev.DevelopRow(r), 0);
    EXPECT_EQ(dev.DevelopRow(11), kRawDevelopOutOfOrder);
    EXPECT_EQ(dev.End(), 0);
    EXPECT_EQ(dev.End(), kRawDevelopOutOfOrder);
}

TEST(RawDevelop, RowCallsMustComeInOrder) {
    CheckRowOrder<RawDeveloper>();
    CheckRowOrder<PipelinedDeveloper>();
}

TEST(RawDevelop, ZeroGainReportsTheEngineFailure) {
    auto camera = std::make_unique<CAMERA_DATA>();   // gains 0
    const std::vector<uint16_t> sensor(16 * 10, 1000);
    Image img(16, 10);
    auto setup = MakeSetup(sensor, 16, 10, 0, 0, 10);
    setup.camera = camera.get();
    int engineResult = 0;
    EXPECT_EQ(RawDevelopImage(setup, img.px.data(), img.pitch, nullptr, 1, &engineResult),
              kRawDevelopEngineFailed);
    EXPECT_EQ(engineResult, 6);
    PipelinedDeveloper piped;
    EXPECT_EQ(piped.Begin(setup, img.px.data(), img.pitch), kRawDevelopEngineFailed);
    EXPECT_EQ(piped.engineResult(), 6);
    EXPECT_EQ(piped.End(), kRawDevelopEngineFailed);
}

}  // namespace
}  // namespace lumidesk
