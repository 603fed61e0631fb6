#include "pipeline/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace lumidesk;

namespace {

// A 48-bit image whose pixel (row, col) holds (row, col, 7).
struct CoordImage {
    int32_t w, h, stride;
    std::vector<uint16_t> px;
    CoordImage(int32_t width, int32_t height) : w(width), h(height), stride(GeometryStride(width)) {
        px.assign(size_t(stride) * h, 0);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                uint16_t* p = &px[size_t(r) * stride + 3 * c];
                p[0] = uint16_t(r);
                p[1] = uint16_t(c);
                p[2] = 7;
            }
    }
};

const CoordImage& FullSize() {
    static const CoordImage img(3008, 2000);
    return img;
}

// Same picture stored bottom row first: memory row m holds picture row h-1-m.
const CoordImage& FullSizeBottomUp() {
    static const CoordImage img = [] {
        CoordImage b(3008, 2000);
        for (int32_t m = 0; m < b.h; ++m)
            for (int32_t c = 0; c < b.w; ++c) b.px[size_t(m) * b.stride + 3 * c] = uint16_t(b.h - 1 - m);
        return b;
    }();
    return img;
}

SCALE_REQUEST Scale(int32_t w, int32_t h, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t zoom) {
    SCALE_REQUEST q;
    q.height = h;
    q.width = w;
    q.dstHeight = dh;
    q.dstWidth = dw;
    q.srcStride = GeometryStride(w);
    q.dstStride = GeometryStride(dw);
    q.pixelBits = 48;
    q.x = x;
    q.y = y;
    q.zoom = zoom;
    return q;
}

}  // namespace

TEST(RotateImage, NinetyOnThreeByTwo) {
    // Source 3 wide, 2 high, 8-bit; pixel (r, c) has first sample 10 r + c.
    const int32_t ss = GeometryStride(3);
    std::vector<uint8_t> src(size_t(ss) * 2, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) src[size_t(r) * ss + 3 * c] = uint8_t(10 * r + c);
    const int32_t ds = GeometryStride(2);
    std::vector<uint8_t> dst(size_t(ds) * 3, 0);
    ROTATE_REQUEST q{2, 3, ss, ds, 24, 90, src.data(), dst.data()};
    ASSERT_EQ(RotateImage(&q), 0);
    // Output row i is source column i read from the last source row up.
    const uint8_t expect[3][2] = {{10, 0}, {11, 1}, {12, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(dst[size_t(i) * ds + 3 * j], expect[i][j]) << i << "," << j;
}

TEST(RotateImage, RoundTripsRestoreTheImage) {
    const CoordImage src(5, 3);
    struct Case { int first, second; };
    for (Case c : {Case{90, 270}, Case{270, 90}, Case{180, 180}}) {
        const bool quarter = c.first != 180;
        const int32_t mw = quarter ? 3 : 5, mh = quarter ? 5 : 3;
        std::vector<uint16_t> mid(size_t(GeometryStride(mw)) * mh, 0), back(src.px.size(), 0);
        ROTATE_REQUEST a{3, 5, src.stride, GeometryStride(mw), 48, c.first, src.px.data(), mid.data()};
        ASSERT_EQ(RotateImage(&a), 0);
        ROTATE_REQUEST b{mh, mw, GeometryStride(mw), src.stride, 48, c.second, mid.data(), back.data()};
        ASSERT_EQ(RotateImage(&b), 0);
        EXPECT_EQ(back, src.px) << c.first << " then " << c.second;
    }
}

TEST(RotateImage, RefusesBadRequests) {
    std::vector<uint16_t> a(12), b(12);
    ROTATE_REQUEST ok{1, 1, 3, 3, 48, 90, a.data(), b.data()};
    for (int angle : {0, 45, 360}) {
        ROTATE_REQUEST q = ok;
        q.angle = angle;
        EXPECT_EQ(RotateImage(&q), kGeometryBadArgument) << angle;
    }
    ROTATE_REQUEST q = ok;
    q.pixelBits = 32;
    EXPECT_EQ(RotateImage(&q), kGeometryBadArgument);
    q = ok;
    q.dst = nullptr;
    EXPECT_EQ(RotateImage(&q), kGeometryBadArgument);
    EXPECT_EQ(RotateImage(nullptr), kGeometryBadArgument);
}

TEST(ReduceNearest, HalfSizeTakesEverySecondRowAndColumn) {
    const CoordImage& src = FullSize();
    SCALE_REQUEST q = Scale(3008, 2000, 1504, 1000, 0, 0, 0);
    std::vector<uint16_t> dst(size_t(q.dstStride) * 1000);
    ASSERT_EQ(ReduceNearest(&q, src.px.data(), dst.data()), 0);
    for (int32_t r = 0; r < 1000; r += 37)
        for (int32_t c = 0; c < 1504; c += 41) {
            const uint16_t* p = &dst[size_t(r) * q.dstStride + 3 * c];
            ASSERT_EQ(p[0], 2 * r);
            ASSERT_EQ(p[1], 2 * c);
        }
    EXPECT_EQ(dst[size_t(999) * q.dstStride + 3 * 1503], 1998);
    EXPECT_EQ(dst[size_t(999) * q.dstStride + 3 * 1503 + 1], 3006);
}

TEST(ScaleRegionNearest, SmallPreviewTakesEveryFourthPixel) {
    const CoordImage& src = FullSize();
    SCALE_REQUEST q = Scale(3008, 2000, 752, 500, 0, 0, 25);
    std::vector<uint16_t> dst(size_t(q.dstStride) * 500);
    ASSERT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), false), 0);
    for (int32_t r : {0, 1, 250, 499})
        for (int32_t s : {0, 1, 400, 751}) {
            const uint16_t* p = &dst[size_t(r) * q.dstStride + 3 * s];
            EXPECT_EQ(p[0], 4 * r);
            EXPECT_EQ(p[1], 4 * s);
        }
}

TEST(ScaleRegionNearest, ViewCutAtZoom100IsTheTopLeftUnscaled) {
    const CoordImage& src = FullSizeBottomUp();
    SCALE_REQUEST q = Scale(3008, 2000, 800, 600, 0, 0, 100);
    std::vector<uint16_t> dst(size_t(q.dstStride) * 600);
    ASSERT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), true), 0);
    // The cut is bottom-up too: memory row m holds picture row 599 - m.
    for (int32_t m : {0, 1, 300, 599})
        for (int32_t s : {0, 1, 799}) {
            const uint16_t* p = &dst[size_t(m) * q.dstStride + 3 * s];
            EXPECT_EQ(p[0], 599 - m);
            EXPECT_EQ(p[1], s);
        }
}

TEST(ScaleRegionNearest, ViewCutAtZoom25IsEveryFourthPixelOfThePicture) {
    const CoordImage& src = FullSizeBottomUp();
    SCALE_REQUEST q = Scale(3008, 2000, 752, 500, 0, 0, 25);
    std::vector<uint16_t> dst(size_t(q.dstStride) * 500);
    ASSERT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), true), 0);
    for (int32_t m : {0, 250, 499})
        for (int32_t s : {0, 751}) {
            const uint16_t* p = &dst[size_t(m) * q.dstStride + 3 * s];
            EXPECT_EQ(p[0], 4 * (499 - m));
            EXPECT_EQ(p[1], 4 * s);
        }
}

TEST(ScaleRegionNearest, OffsetRegionAtZoom50) {
    const CoordImage src(40, 30);
    // f = 2: g is the first whole number with 2 g >= 5, that is 3 (row 6).
    SCALE_REQUEST q = Scale(40, 30, 4, 3, 3, 5, 50);
    std::vector<uint16_t> dst(size_t(q.dstStride) * 3);
    ASSERT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), false), 0);
    EXPECT_EQ(dst[0], 6);
    EXPECT_EQ(dst[1], 4);
    EXPECT_EQ(dst[size_t(2) * q.dstStride + 3 * 3], 10);
    EXPECT_EQ(dst[size_t(2) * q.dstStride + 3 * 3 + 1], 10);
}

TEST(ScaleRegionNearest, RefusedRequests) {
    const CoordImage& src = FullSizeBottomUp();
    std::vector<uint16_t> dst(size_t(GeometryStride(800)) * 600);
    struct Case { const char* what; SCALE_REQUEST q; bool bottomFirst; };
    const Case cases[] = {
        {"view at y 1900, 600 high, zoom 100", Scale(3008, 2000, 800, 600, 0, 1900, 100), true},
        {"view above the picture", Scale(3008, 2000, 800, 600, 0, -1, 100), true},
        {"region starting at y = H", Scale(3008, 2000, 8, 6, 0, 2000, 100), false},
        {"region starting at x = W", Scale(3008, 2000, 8, 6, 3008, 0, 100), false},
        {"zoom 0", Scale(3008, 2000, 8, 6, 0, 0, 0), false},
        {"negative zoom", Scale(3008, 2000, 8, 6, 0, 0, -25), true},
    };
    for (const Case& c : cases) {
        SCALE_REQUEST q = c.q;
        EXPECT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), c.bottomFirst), kGeometryBadArgument)
            << c.what;
    }
    SCALE_REQUEST q = Scale(3008, 2000, 800, 600, 0, 1400, 100);
    EXPECT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), true), 0) << "last full view";
    q.pixelBits = 16;
    EXPECT_EQ(ScaleRegionNearest(&q, src.px.data(), dst.data(), true), kGeometryBadArgument);
}

TEST(EnlargeImage, CubicWeightRows) {
    struct Case { int phase; int32_t w[4]; };
    const Case cases[] = {
        {0, {0, 1024, 0, 0}},       {4, {-63, 1024, 96, -32}},   {16, {-224, 992, 384, -128}},
        {32, {-256, 768, 768, -256}}, {48, {-128, 384, 992, -224}}, {64, {0, 0, 1024, 0}},
    };
    for (const Case& c : cases) {
        int32_t w[4];
        CubicWeightsForPhase(c.phase, w);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], c.w[i]) << "phase " << c.phase << " tap " << i;
    }
    for (int p : {4, 12, 20, 28, 36, 44, 52, 60}) {
        int32_t w[4];
        CubicWeightsForPhase(p, w);
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 1025) << p;
    }
}

TEST(EnlargeImage, StepsFrom3008To4512) {
    std::vector<RESAMPLE_STEP> steps(4512);
    ASSERT_TRUE(BuildResampleSteps(3008, 4512, steps.data()));
    struct Case { int k, base, phase; };
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 43}, Case{2, 1, 21}, Case{3, 1, 64}}) {
        EXPECT_EQ(steps[c.k].base, c.base) << c.k;
        EXPECT_EQ(steps[c.k].phase, c.phase) << c.k;
        EXPECT_EQ(steps[c.k].linear[0] + steps[c.k].linear[1], 64);
    }
    // b = ceil(k n / N) - 1 for k >= 1: ceil(4511 * 3008 / 4512) - 1 = 3007.
    EXPECT_EQ(steps[4511].base, 3007);
}

TEST(EnlargeImage, GaussianKernels) {
    const int32_t expect[3][25] = {
        {0, 0, 0, 0, 0, 0, 3, 21, 3, 0, 0, 21, 158, 21, 0, 0, 3, 21, 3, 0, 0, 0, 0, 0, 0},
        {0, 1, 1, 1, 0, 1, 11, 30, 11, 1, 1, 30, 83, 30, 1, 1, 11, 30, 11, 1, 0, 1, 1, 1, 0},
        {1, 3, 6, 3, 1, 3, 15, 25, 15, 3, 6, 25, 41, 25, 6, 3, 15, 25, 15, 3, 1, 3, 6, 3, 1},
    };
    const int32_t divisors[3] = {254, 259, 253};
    for (int k = 0; k < 3; ++k) {
        int32_t kern[25], div = 0;
        PrefilterGaussianKernel(k, kern, &div);
        for (int i = 0; i < 25; ++i) EXPECT_EQ(kern[i], expect[k][i]) << k << "/" << i;
        EXPECT_EQ(div, divisors[k]);
    }
}

TEST(EnlargeImage, PrefilterCombination) {
    struct Case { int64_t S, Yc; uint32_t out; };
    const Case cases[] = {
        {0, 0, 0},         {32768, 32768, 32768}, {65535, 65535, 65535}, {16384, 16384, 15616},
        {49152, 49152, 49920}, {30000, 40000, 34823}, {40000, 30000, 35460},
    };
    for (const Case& c : cases) EXPECT_EQ(ClarixCombine(c.S, c.Yc, 112, 8), c.out) << c.S << "," << c.Yc;
}

TEST(EnlargeImage, UniformGrayTwoByTwoToThreeByThree) {
    // 2 -> 3 uses phases 0, 43 and 21, whose rows sum to 1024, so the flat
    // prefilter's value comes through unchanged.
    struct Case { uint16_t in, out; int32_t present, w1, w2; };
    const Case cases[] = {
        {16384, 15616, 0, 0, 0}, {49152, 49920, 0, 0, 0}, {0, 0, 0, 0, 0},
        {65535, 65535, 0, 0, 0}, {32768, 32768, 0, 0, 0},
        // only the low bytes count; a zero divisor byte means 8
        {16384, 15616, 1, 112 + 256, 256},
        // W1 128, W2 255: U = 32768 + 16384 / 255 = 32832;
        // (32768 * 32832 + 2 * 4096 * (-64)) >> 16 = 16408
        {16384, 16408, 1, 128, 255},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> src(size_t(GeometryStride(2)) * 2, 0), dst(size_t(GeometryStride(3)) * 3, 1);
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 6; ++i) src[size_t(r) * GeometryStride(2) + i] = c.in;
        ENLARGE_REQUEST q{2, 2, 3, 3, GeometryStride(2), GeometryStride(3), 48, c.present, c.w1, c.w2};
        ASSERT_EQ(EnlargeImage(&q, src.data(), dst.data()), 0);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 9; ++i)
                ASSERT_EQ(dst[size_t(r) * GeometryStride(3) + i], c.out) << c.in << " w1 " << c.w1;
    }
}

TEST(EnlargeImage, EdgesAreSmoothedAlongTheEdge) {
    // Same-size resampling copies the prefiltered image (phases 0 and 64
    // only). A gray step from 0 to 30000 between columns 1 and 2: at column 2
    // the gradient is horizontal (gx = 3 * 30000, gy = 0), sector 0 averages
    // the column, so S = 30000 and Y' = ((60000 * 32422) + 2 * 13732 * 346) >> 16
    // = 29828 with U = 28672 + 30000 / 8 = 32422. Columns 3 and 4 are flat
    // windows whose Gaussian taps all read 30000, columns 0 and 1 give 0.
    // The transposed image (a step between rows 1 and 2) takes sector 4.
    // 300 rows are enough for the work to be split between two threads.
    struct Case { int32_t w, h; bool vertical; };
    for (Case c : {Case{5, 3, true}, Case{3, 5, false}, Case{5, 300, true}}) {
        const int32_t st = GeometryStride(c.w);
        std::vector<uint16_t> src(size_t(st) * c.h, 0), dst(size_t(st) * c.h, 1);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                for (int k = 0; k < 3; ++k) src[size_t(y) * st + 3 * x + k] = (c.vertical ? x : y) >= 2 ? 30000 : 0;
        ENLARGE_REQUEST q{c.h, c.w, c.h, c.w, st, st, 48, 0, 0, 0};
        ASSERT_EQ(EnlargeImage(&q, src.data(), dst.data()), 0);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(dst[size_t(y) * st + 3 * x + k], (c.vertical ? x : y) >= 2 ? 29828 : 0)
                        << c.w << "x" << c.h << " at " << x << "," << y;
    }
}

TEST(EnlargeImage, RefusesShrinkingAnd24BitPixels) {
    std::vector<uint16_t> a(64), b(64);
    ENLARGE_REQUEST q{2, 2, 1, 3, 8, 12, 48, 0, 0, 0};
    EXPECT_EQ(EnlargeImage(&q, a.data(), b.data()), kGeometryBadArgument);
    q = {2, 2, 3, 3, 8, 12, 24, 0, 0, 0};
    EXPECT_EQ(EnlargeImage(&q, a.data(), b.data()), kGeometryBadArgument);
    q = {2, 2, 3, 3, 8, 12, 48, 0, 0, 0};
    EXPECT_EQ(EnlargeImage(&q, nullptr, b.data()), kGeometryBadArgument);
}

TEST(DitherTo8Bit, Extremes) {
    // Four consecutive rows cover all four dither rows whatever the counter holds.
    const int32_t w = 4, h = 4, ss = GeometryStride(w), ds = GeometryStride(w);
    struct Case { uint16_t v; int zeros; int full; };
    for (Case c : {Case{65535, 0, 48}, Case{0, 48, 0}, Case{255, 3, 0}}) {
        std::vector<uint16_t> src(size_t(ss) * h, c.v);
        std::vector<uint8_t> dst(size_t(ds) * h, 99);
        ASSERT_EQ(DitherTo8Bit(h, w, ss, ds, src.data(), dst.data()), 0);
        int zeros = 0, full = 0, ones = 0;
        for (int r = 0; r < h; ++r)
            for (int i = 0; i < 3 * w; ++i) {
                uint8_t o = dst[size_t(r) * ds + i];
                zeros += o == 0;
                full += o == 255;
                ones += o == 1;
            }
        EXPECT_EQ(zeros, c.zeros) << c.v;
        EXPECT_EQ(full, c.full) << c.v;
        if (c.v == 255) {
            EXPECT_EQ(ones, 45);
        }
    }
}

// The in-place form gives the bytes of the two-buffer form (with zero
// padding), for random samples over the whole 16-bit range and the batch's
// pitches. Both runs cover 8 rows, so the row counter starts both at the
// same phase.
TEST(DitherTo8Bit, InPlaceEqualsTwoBuffers) {
    for (int32_t w : {1, 2, 5, 3008}) {
        const int32_t h = 8, ss = GeometryStride(w) + (w == 5 ? 2 : 0), ds = (3 * w + 3) & ~3;
        std::vector<uint16_t> src(size_t(ss) * h);
        uint32_t seed = 99u + uint32_t(w);
        for (uint16_t& v : src) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<uint16_t>(seed >> 16);
        }
        src[0] = 65535, src[1] = 0, src[2] = 65280;
        std::vector<uint8_t> expected(size_t(ds) * h, 0);
        ASSERT_EQ(DitherTo8Bit(h, w, ss, ds, src.data(), expected.data()), 0);
        std::vector<uint16_t> image = src;
        ASSERT_EQ(DitherTo8BitInPlace(h, w, ss, ds, image.data()), 0);
        const uint8_t* got = reinterpret_cast<const uint8_t*>(image.data());
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "width " << w << " byte " << i;
    }
    std::vector<uint16_t> image(24);
    EXPECT_EQ(DitherTo8BitInPlace(1, 4, 12, 25, image.data()), kGeometryBadArgument);   // wider than the 16-bit row
    EXPECT_EQ(DitherTo8BitInPlace(1, 4, 12, 11, image.data()), kGeometryBadArgument);   // narrower than the pixels
    EXPECT_EQ(DitherTo8BitInPlace(1, 4, 12, 12, nullptr), kDitherMissingBuffer);
}

// Every 16-bit value at every column of the 4 x 4 pattern and in every
// colour channel, on four rows (every row of the pattern): the row-at-once
// conversion gives the bytes of the pixel-by-pixel reference. The counter's
// phase at the first row is found as the one reference phase that matches.
TEST(DitherTo8Bit, EveryValueAgreesWithThePixelByPixelForm) {
    const int32_t w = 4 * 65536, h = 4, ss = 3 * w, ds = 3 * w;
    std::vector<uint16_t> src(size_t(ss) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)   // channel c shows value k at column phase (j + c) & 3
                src[size_t(y) * ss + 3 * size_t(x) + c] = uint16_t((x >> 2) ^ (c * 0x5555));
    std::vector<uint8_t> got(size_t(ds) * h), want(static_cast<size_t>(ds));
    ASSERT_EQ(DitherTo8Bit(h, w, ss, ds, src.data(), got.data()), 0);
    int phase = -1;
    for (uint32_t r = 0; r < 4 && phase < 0; ++r) {
        DitherRowReference(src.data(), want.data(), w, r);
        if (std::equal(want.begin(), want.end(), got.begin())) phase = int(r);
    }
    ASSERT_GE(phase, 0) << "row 0 matches no dither row";
    for (int32_t y = 1; y < h; ++y) {
        DitherRowReference(src.data() + size_t(y) * ss, want.data(), w, uint32_t(phase + y));
        for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[size_t(y) * ds + i], want[i]) << "row " << y << " sample " << i;
    }
}

TEST(DitherTo8Bit, RowCounterContinuesAcrossImages) {
    // A value of 255 becomes 0 only at threshold 0: dither row 0, column 0 mod 4.
    // Feed single rows: the zero comes back every fourth call.
    std::vector<uint16_t> src(12, 255);
    std::vector<uint8_t> dst(12);
    std::vector<int> zeroCalls;
    for (int call = 0; call < 8; ++call) {
        ASSERT_EQ(DitherTo8Bit(1, 4, 12, 12, src.data(), dst.data()), 0);
        if (dst[0] == 0) zeroCalls.push_back(call);
    }
    ASSERT_EQ(zeroCalls.size(), 2u);
    EXPECT_EQ(zeroCalls[1] - zeroCalls[0], 4);
    EXPECT_EQ(DitherTo8Bit(1, 4, 12, 12, nullptr, dst.data()), kDitherMissingBuffer);
}
