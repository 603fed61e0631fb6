// Develops a generated 3040 x 2024 Bayer mosaic into the 3008 x 2000 working
// image, in one pass with one and with two threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "pipeline/raw_develop.h"

namespace {

using namespace lumidesk;

constexpr uint32_t kSensorWidth = 3040;
constexpr uint32_t kSensorHeight = 2024;

// A smooth scene (colour gradients and soft shading) with hard-edged shapes,
// a few clipped highlights and seeded noise, as a red-first Bayer mosaic with
// black level 64.
const std::vector<uint16_t>& Mosaic() {
    static const std::vector<uint16_t> mosaic = [] {
        std::vector<uint16_t> m(size_t(kSensorWidth) * kSensorHeight);
        uint32_t seed = 12345;
        auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 16) % 61) - 30;
        };
        for (uint32_t y = 0; y < kSensorHeight; ++y) {
            for (uint32_t x = 0; x < kSensorWidth; ++x) {
                const double fx = double(x) / kSensorWidth, fy = double(y) / kSensorHeight;
                double r = 600 + 2400 * fx * (1 - fy);
                double g = 900 + 1800 * fy + 300 * std::sin(fx * 12);
                double b = 500 + 2000 * (1 - fx) * fy;
                const double dx = fx - 0.5, dy = fy - 0.45;
                if (dx * dx + dy * dy < 0.02) r = g = b = 3900;           // bright disc
                if ((x / 160 + y / 160) % 5 == 0) { r *= 0.4; g *= 0.5; }  // checker edges
                if (x > 2600 && y < 300) r = g = b = 4095;                 // clipped corner
                const int channel = (y & 1) * 2 + (x & 1);   // 0 R, 1 G, 2 G, 3 B
                const double v = channel == 0 ? r : (channel == 3 ? b : g);
                int s = int(v) + 64 + noise();
                m[size_t(y) * kSensorWidth + x] = uint16_t(s < 0 ? 0 : (s > 4159 ? 4159 : s));
            }
        }
        return m;
    }();
    return mosaic;
}

void BM_DevelopWorkingImage(benchmark::State& state) {
    const int threads = int(state.range(0));
    RAW_DEVELOP_SETUP setup;
    setup.samples = Mosaic().data();
    setup.width = kSensorWidth;
    setup.height = kSensorHeight;
    setup.pitch = kSensorWidth;
    setup.cfaArrangement = 0;
    for (auto& b : setup.black) b = 64;
    setup.cropLeft = (kSensorWidth - kWorkingImageWidth) / 2;
    setup.cropTop = (kSensorHeight - kWorkingImageHeight) / 2;
    const size_t pitch = Rgb16RowSamples(kWorkingImageWidth);
    std::vector<uint16_t> image(pitch * kWorkingImageHeight);
    GRAY_STATS stats;
    for (auto _ : state) {
        const int rc = RawDevelopImage(setup, image.data(), pitch, &stats, threads);
        if (rc != kRawDevelopOk) state.SkipWithError("development failed");
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["candidates"] = double(stats.count[0] + stats.count[1]);
}
BENCHMARK(BM_DevelopWorkingImage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
