// Speed of film noise reduction, the ISO noise chroma filter and the Vivid
// analysis on generated scenes (smooth gradients with seeded noise and a few
// hard edges).  Buffers are made once per benchmark and reused.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "shared/enhance_param.h"
#include "pipeline/film_noise_reduction.h"
#include "pipeline/iso_noise_filter.h"
#include "pipeline/vivid.h"

namespace {

using namespace lumidesk;

// Interleaved RGB scene at full scale `maxv`: diagonal gradients, a bright
// block with hard edges, and uniform noise of +-3 % of full scale.
template <typename T>
std::vector<T> Scene(int w, int h, int maxv) {
    std::vector<T> img(static_cast<size_t>(w) * h * 3);
    // The seed is fixed, so every call with the same size and scale returns the same picture and
    // timings stay comparable between runs.
    std::mt19937 rng(12345);
    // Integer division sets the noise range: 7 steps either way at 255, 2047 at 65535.
    std::uniform_int_distribution<int> noise(-maxv / 32, maxv / 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // These products are taken in int. At maxv 65535 the sum x + y may reach 32768 before
            // the third one overflows; 3008 x 2000 stays near 5000.
            int r = maxv * x / w, g = maxv * y / h, b = maxv * (x + y) / (w + h);
            // The bounds are strict: at 1000 x 700 the block covers x 334 to 499 and y 234 to 465,
            // at level 223 for 8 bits.
            if (x > w / 3 && x < w / 2 && y > h / 3 && y < 2 * h / 3) r = g = b = maxv * 7 / 8;
            T* p = &img[(static_cast<size_t>(y) * w + x) * 3];
            const int v[3] = {r, g, b};
            for (int c = 0; c < 3; ++c) {
                // Each channel draws its own noise, so even the grey block gets colour noise.
                // Clamping comes before the cast, since -3 would otherwise wrap to 253 in 8 bits.
                int s = v[c] + noise(rng);
                p[c] = static_cast<T>(s < 0 ? 0 : (s > maxv ? maxv : s));
            }
        }
    return img;
}

void BM_FilmNoiseL5_16bit_3008x2000(benchmark::State& state) {
    const int w = 3008, h = 2000;
    const auto src = Scene<uint16_t>(w, h, 65535);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        // Both strides count samples, not bytes: w * 3 is passed here for 16-bit data too. The
        // source is const, so each iteration reduces the same noise.
        FilmNoiseReduceImage16(src.data(), w * 3, dst.data(), w * 3, w, h, 5);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_FilmNoiseL5_16bit_3008x2000)->Unit(benchmark::kMillisecond);

void BM_FilmNoise_8bit_1000x700(benchmark::State& state) {
    const int w = 1000, h = 700;
    const int level = static_cast<int>(state.range(0));
    const auto src = Scene<uint8_t>(w, h, 255);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        FilmNoiseReduceImage8(src.data(), w * 3, dst.data(), w * 3, w, h, level);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_FilmNoise_8bit_1000x700)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

// Clears the whole record first, so every field not set here is zero.
ENHANCE_PARAM DefaultIsoNoise() {
    ENHANCE_PARAM p;
    std::memset(&p, 0, sizeof p);
    p.isoNoiseOn = 1;
    p.isoNoiseWidth = 7;
    // A width of 7 gives 49 entries; index 24 is row 3, column 3, the centre of the square.
    for (int i = 0; i < 49; ++i) p.isoNoiseTable[i] = i == 24 ? 64 : 24;
    p.isoNoiseCr = 1;
    p.isoNoiseLoop = 2;
    return p;
}

void BM_IsoNoiseChain_16bit_3008x2000(benchmark::State& state) {
    const int w = 3008, h = 2000;
    const auto scene = Scene<uint16_t>(w, h, 65535);
    std::vector<uint16_t> img(scene.size());
    const ENHANCE_PARAM p = DefaultIsoNoise();
    for (auto _ : state) {
        // The filter works in place, so each iteration starts from a fresh copy of the scene;
        // otherwise the second would filter an already filtered picture. The copy is kept out of
        // the measured time.
        state.PauseTiming();
        std::memcpy(img.data(), scene.data(), scene.size() * sizeof(uint16_t));
        state.ResumeTiming();
        // The stride is in bytes here, unlike the film noise calls: 3 channels of 2 bytes make 6
        // per pixel.
        ApplyIsoNoiseFilter(p, img.data(), w, h, static_cast<size_t>(w) * 6, 16);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_IsoNoiseChain_16bit_3008x2000)->Unit(benchmark::kMillisecond);

void BM_IsoNoiseChain_8bit_1000x700(benchmark::State& state) {
    const int w = 1000, h = 700;
    const auto scene = Scene<uint8_t>(w, h, 255);
    std::vector<uint8_t> img(scene.size());
    const ENHANCE_PARAM p = DefaultIsoNoise();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(img.data(), scene.data(), scene.size());
        state.ResumeTiming();
        ApplyIsoNoiseFilter(p, img.data(), w, h, static_cast<size_t>(w) * 3, 8);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_IsoNoiseChain_8bit_1000x700)->Unit(benchmark::kMillisecond);

void BM_VividAnalysis_8bit_752x500(benchmark::State& state) {
    const int w = 752, h = 500;
    const auto img = Scene<uint8_t>(w, h, 255);
    VividAnalysis a;
    for (auto _ : state) {
        // One analysis object serves all iterations, each going through the full sequence: Start
        // with the size, rows from top to bottom, End, then the correction is read.
        a.Start(w, h);
        for (int y = 0; y < h; ++y) a.PushRow8(&img[static_cast<size_t>(y) * w * 3], y);
        a.End();
        benchmark::DoNotOptimize(a.Correction());
    }
}
BENCHMARK(BM_VividAnalysis_8bit_752x500)->Unit(benchmark::kMillisecond);

void BM_VividAnalysis_16bit_3008x2000(benchmark::State& state) {
    const int w = 3008, h = 2000;
    const auto img = Scene<uint16_t>(w, h, 65535);
    VividAnalysis a;
    for (auto _ : state) {
        a.Start(w, h);
        // The index counts 16-bit samples, so the row offset has the same factor 3 as in the 8-bit
        // case.
        for (int y = 0; y < h; ++y) a.PushRow16(&img[static_cast<size_t>(y) * w * 3], y);
        a.End();
        benchmark::DoNotOptimize(a.Correction());
    }
}
BENCHMARK(BM_VividAnalysis_16bit_3008x2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
