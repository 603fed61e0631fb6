// The band runner: the band policy, rows covered once, seam copies for
// in-place stages, failures raised on the caller, and the one-thread
// fall-back when a helper thread cannot start, for the runner itself and for
// every stage that uses it (same bytes as with two threads).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "pipeline/band_runner.h"
#include "pipeline/cr_blur_for_rgb.h"
#include "pipeline/film_noise_reduction.h"
#include "pipeline/geometry.h"
#include "pipeline/raw_develop.h"

namespace lumidesk {
namespace {

std::atomic<int> gRefused{0};
std::thread RefuseThreads(std::function<void()>) {
    ++gRefused;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// Helper threads cannot start while one of these lives.
struct NoThreads {
    NoThreads() {
        gRefused = 0;
        SetThreadStarter(&RefuseThreads);
    }
    ~NoThreads() { SetThreadStarter(nullptr); }
};

uint32_t Noise(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

TEST(BandRunner, Policy) {
    // Two bands from max(2 x 32, 8 x (2 margin + 1)) rows, never above maxBands.
    const struct { int64_t height; int margin, maxBands, bands; } cases[] = {
        {63, 0, 2, 1}, {64, 0, 2, 2}, {3000, 0, 2, 2}, {3000, 0, 1, 1}, {0, 0, 2, 1},
        {87, 5, 2, 1}, {88, 5, 2, 2},   // 8 x 11
        {167, 10, 2, 1}, {168, 10, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlannedBands(c.height, c.margin, c.maxBands), c.bands)
            << c.height << " rows, margin " << c.margin << ", at most " << c.maxBands;
}

TEST(BandRunner, RowsCoveredOnceCutInTheMiddle) {
    for (bool threads : {true, false}) {
        std::unique_ptr<NoThreads> none;
        if (!threads) none = std::make_unique<NoThreads>();
        std::vector<int> hits(101, 0);
        std::vector<Band> seen(2);
        std::thread::id ids[2];
        RunBands(101, 0, [&](const Band& b) {
            seen[size_t(b.index)] = b;
            ids[b.index] = std::this_thread::get_id();
            for (int64_t y = b.begin; y < b.end; ++y) ++hits[size_t(y)];
        });
        for (int h : hits) EXPECT_EQ(h, 1);
        EXPECT_EQ(seen[0].begin, 0);
        EXPECT_EQ(seen[0].end, 50);
        EXPECT_EQ(seen[1].begin, 50);
        EXPECT_EQ(seen[1].end, 101);
        EXPECT_EQ(ids[0], std::this_thread::get_id());
        if (threads) EXPECT_NE(ids[1], std::this_thread::get_id());
        else {
            EXPECT_EQ(ids[1], std::this_thread::get_id());
            EXPECT_EQ(gRefused, 1);
        }
    }
}

// An in-place vertical filter with margin 2: out(y) = sum of in(y - 2 .. y + 2)
// (edge rows repeated). Each band reads all its rows before it writes, so
// only the rows of the other band can have changed: the seam copies give
// them as they were.
TEST(BandRunner, InPlaceBandsReadTheOtherBandFromTheSeam) {
    const int w = 7, h = 150;
    std::vector<uint16_t> in(size_t(w) * h);
    uint32_t seed = 7;
    for (auto& v : in) v = uint16_t(Noise(seed) % 1000);
    std::vector<uint16_t> want(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int s = 0;
            for (int k = -2; k <= 2; ++k) s += in[size_t(std::clamp(y + k, 0, h - 1)) * w + size_t(x)];
            want[size_t(y) * w + size_t(x)] = uint16_t(s);
        }
    for (bool threads : {true, false}) {
        std::unique_ptr<NoThreads> none;
        if (!threads) none = std::make_unique<NoThreads>();
        std::vector<uint16_t> image = in;
        std::vector<uint8_t> seam;
        ASSERT_TRUE(RunBandsInPlace(image.data(), size_t(w), size_t(w), h, 2, seam, [&](const Band& b) {
            std::vector<uint16_t> out;
            for (int64_t y = b.begin; y < b.end; ++y)
                for (int x = 0; x < w; ++x) {
                    int s = 0;
                    for (int k = -2; k <= 2; ++k)
                        s += b.Row(image.data(), size_t(w), std::clamp<int64_t>(y + k, 0, h - 1))[x];
                    out.push_back(uint16_t(s));
                }
            // The other band may run now: it must not see these writes.
            std::copy(out.begin(), out.end(), image.begin() + b.begin * w);
        }));
        EXPECT_EQ(image, want) << (threads ? "two threads" : "one thread");
        EXPECT_EQ(seam.size(), 4u * w * sizeof(uint16_t));
    }
}

TEST(BandRunner, AFailureInEitherBandReachesTheCaller) {
    for (bool threads : {true, false}) {
        std::unique_ptr<NoThreads> none;
        if (!threads) none = std::make_unique<NoThreads>();
        for (int failing : {0, 1}) {
            std::atomic<int> ran{0};
            EXPECT_THROW(RunBands(200, 0,
                                  [&](const Band& b) {
                                      ++ran;
                                      if (b.index == failing) throw std::runtime_error("band");
                                  }),
                         std::runtime_error);
            // The band that did not fail ran (or was never started after an
            // upper-band failure without a thread); none is left running.
            EXPECT_GE(ran.load(), 1);
        }
    }
}

TEST(BandRunner, WorkerRunsJobsHereWithoutAThread) {
    NoThreads none;
    BandWorker worker;
    EXPECT_FALSE(worker.threaded());
    int value = 0;
    worker.Start([&] { value = 5; });
    EXPECT_EQ(value, 5);   // already done
    worker.Wait();
    worker.Start([] { throw std::runtime_error("job"); });
    EXPECT_THROW(worker.Wait(), std::runtime_error);
}

// --- Stages: a helper thread that cannot start gives the same bytes -------------------

template <typename Fn>
void ExpectSameWithoutThreads(Fn run, const char* what) {
    const auto threaded = run();
    NoThreads none;
    const auto alone = run();
    EXPECT_GT(gRefused.load(), 0) << what << ": the stage did not ask for a thread";
    EXPECT_EQ(threaded, alone) << what;
}

std::vector<uint16_t> Busy16(int w, int h, size_t stride, uint32_t seed) {
    std::vector<uint16_t> img(stride * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            img[size_t(y) * stride + size_t(x)] = uint16_t((x * 97 + y * 301 + Noise(seed) % 4000) % 65536);
    return img;
}

TEST(BandRunner, EnlargementWithoutThreads) {
    // Formerly a thread that could not start ended the program from here.
    const int w = 120, h = 90, W = 180, H = 135;
    const auto src = Busy16(w, h, size_t(GeometryStride(w)), 3);
    ExpectSameWithoutThreads(
        [&] {
            std::vector<uint16_t> dst(size_t(GeometryStride(W)) * H, 0);
            ENLARGE_REQUEST e;
            e.height = h;
            e.width = w;
            e.dstHeight = H;
            e.dstWidth = W;
            e.srcStride = GeometryStride(w);
            e.dstStride = GeometryStride(W);
            e.pixelBits = 48;
            e.clarixPresent = 1;
            e.clarixW1 = 3;
            e.clarixW2 = 4;
            EXPECT_EQ(EnlargeImage(&e, src.data(), dst.data()), kGeometryOk);
            return dst;
        },
        "enlargement");
}

TEST(BandRunner, FilmNoiseReductionWithoutThreads) {
    const int w = 40, h = 200;   // above 8 windows of 21 rows at level 5
    const auto src = Busy16(w, h, size_t(w) * 3, 9);
    ExpectSameWithoutThreads(
        [&] {
            auto img = src;
            FilmNoiseInPlace nr;
            EXPECT_EQ(nr.Run16(img.data(), size_t(w) * 3, w, h, 5), kFilmNoiseOk);
            return img;
        },
        "film noise reduction");
    // And both equal the whole-image form into a separate buffer.
    std::vector<uint16_t> whole(src.size());
    ASSERT_EQ(FilmNoiseReduceImage16(src.data(), size_t(w) * 3, whole.data(), size_t(w) * 3, w, h, 5),
              kFilmNoiseOk);
    auto img = src;
    FilmNoiseInPlace nr;
    ASSERT_EQ(nr.Run16(img.data(), size_t(w) * 3, w, h, 5), kFilmNoiseOk);
    EXPECT_EQ(img, whole);
}

TEST(BandRunner, ChromaBlurWithoutThreads) {
    const int w = 50, h = 160;
    std::vector<uint8_t> src(size_t(w) * 3 * h);
    uint32_t seed = 21;
    for (auto& v : src) v = uint8_t(Noise(seed));
    ExpectSameWithoutThreads(
        [&] {
            auto img = src;
            CCrBlurForRGB blur(nullptr, w, h, 3, 3);
            EXPECT_EQ(blur.ProcessImageInPlaceBands(img.data()), kImageFilterOk);
            return img;
        },
        "chroma blur");
    auto whole = src;
    CCrBlurForRGB blur(nullptr, w, h, 3, 3);
    ASSERT_EQ(blur.ProcessImage(src.data(), whole.data()), kImageFilterOk);
    auto banded = src;
    CCrBlurForRGB blur2(nullptr, w, h, 3, 3);
    ASSERT_EQ(blur2.ProcessImageInPlaceBands(banded.data()), kImageFilterOk);
    EXPECT_EQ(banded, whole);
}

TEST(BandRunner, RawDevelopmentWithoutThreads) {
    // Formerly reported as out of memory.
    const uint32_t w = 64, h = 70;
    std::vector<uint16_t> sensor(size_t(w) * h);
    uint32_t seed = 5;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) sensor[size_t(y) * w + x] = uint16_t(200 + (x * 40 + y * 13 + Noise(seed) % 300) % 3800);
    RAW_DEVELOP_SETUP s;
    s.samples = sensor.data();
    s.width = w;
    s.height = h;
    s.pitch = w;
    s.cropTop = 4;
    s.outWidth = w;
    s.outHeight = 60;
    ExpectSameWithoutThreads(
        [&] {
            std::vector<uint16_t> img(Rgb16RowSamples(w) * 60, 0);
            GRAY_STATS stats;
            EXPECT_EQ(RawDevelopImage(s, img.data(), Rgb16RowSamples(w), &stats, 2), kRawDevelopOk);
            img.push_back(uint16_t(stats.count[0]));
            img.push_back(uint16_t(stats.sumGreen[0] & 0xffff));
            return img;
        },
        "raw development");
}

}  // namespace
}  // namespace lumidesk
