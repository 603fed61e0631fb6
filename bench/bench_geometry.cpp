// Geometry and bit depth of the batch: enlargement to 4512 x 3000, reduction
// to 1504 x 1000 and the 16-to-8-bit dither of a 3008 x 2000 image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pipeline/geometry.h"

using namespace lumidesk;

namespace {

// Built on the first call and then shared read-only. The callers fetch it before their loops, so
// building it is not timed.
const std::vector<uint16_t>& Source() {
    static const std::vector<uint16_t> img = [] {
        std::vector<uint16_t> v(size_t(GeometryStride(3008)) * 2000);
        uint32_t s = 12345;
        for (size_t i = 0; i < v.size(); ++i) {
            // Unsigned wrap-around is intended. The top six bits add 0..63 to a ramp that ends at
            // 3007 * 20 = 60140, so the largest sample is 60203 and fits 16 bits.
            s = s * 1103515245u + 12345u;
            // smooth gradients with some noise, so both prefilter branches run
            v[i] = uint16_t(((i / 3) % 3008) * 20 + (s >> 26));
        }
        return v;
    }();
    return img;
}

void BM_Enlarge3008To4512(benchmark::State& state) {
    const std::vector<uint16_t>& src = Source();
    std::vector<uint16_t> dst(size_t(GeometryStride(4512)) * 3000);
    // Heights come before widths in this list: 2000 x 3008 becomes 3000 x 4512, a factor of 1.5
    // both ways. The 48 is three 16-bit samples per pixel.
    ENLARGE_REQUEST q{2000, 3008, 3000, 4512, GeometryStride(3008), GeometryStride(4512), 48, 0, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(EnlargeImage(&q, src.data(), dst.data()));
    }
}
BENCHMARK(BM_Enlarge3008To4512)->Unit(benchmark::kMillisecond);

void BM_Reduce3008To1504(benchmark::State& state) {
    const std::vector<uint16_t>& src = Source();
    std::vector<uint16_t> dst(size_t(GeometryStride(1504)) * 1000);
    SCALE_REQUEST q;
    q.height = 2000;
    q.width = 3008;
    q.dstHeight = 1000;
    q.dstWidth = 1504;
    q.srcStride = GeometryStride(3008);
    q.dstStride = GeometryStride(1504);
    q.pixelBits = 48;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReduceNearest(&q, src.data(), dst.data()));
    }
}
BENCHMARK(BM_Reduce3008To1504)->Unit(benchmark::kMillisecond);

void BM_Dither3008x2000(benchmark::State& state) {
    const std::vector<uint16_t>& src = Source();
    // One byte per sample. Strides count samples, so the same stride value serves the 16-bit
    // source and the 8-bit destination.
    std::vector<uint8_t> dst(size_t(GeometryStride(3008)) * 2000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DitherTo8Bit(2000, 3008, GeometryStride(3008), GeometryStride(3008), src.data(), dst.data()));
    }
}
BENCHMARK(BM_Dither3008x2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
