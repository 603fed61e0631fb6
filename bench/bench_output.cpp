// The write step for a 3008 x 2000 image: Exif JPEG at quality 100 and
// 16-bit TIFF, file written to the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/raw_info.h"
#include "output/output_writer.h"

using namespace lumidesk;

namespace {

constexpr int32_t kW = 3008, kH = 2000;

// Hands out a pointer into the caller's string, which must therefore stay alive and unchanged
// while the writer uses the path.
int AskPath(uint64_t, const char** path, void* ctx) {
    *path = static_cast<const std::string*>(ctx)->c_str();
    return 0;
}

template <typename T>
std::vector<T> Picture(int shift) {
    std::vector<T> v(size_t(kW) * kH * 3);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            T* p = &v[(size_t(y) * kW + x) * 3];
            // The shift moves the 8-bit ramp into the high byte for 16-bit pictures: x = 3007
            // gives 254, stored as 65024 with shift 8.
            p[0] = T(((x * 255) / kW) << shift);
            p[1] = T(((y * 255) / kH) << shift);
            // The exclusive or gives a fine pattern repeating every 64 pixels, with values from 0
            // to 252.
            p[2] = T((((x ^ y) & 63) * 4) << shift);
        }
    return v;
}

void Run(benchmark::State& state, const OutputImage& img, int32_t format, const std::string& path) {
    RAW_INFO raw{};
    raw.byteOrder[0] = raw.byteOrder[1] = 'M';
    OutputSettings s;
    s.format = format;
    s.quality = 100;
    s.resolution = 300;
    // AskPath receives its context as a plain void pointer, so a modifiable copy is passed instead
    // of the const parameter.
    std::string p = path;
    for (auto _ : state) {
        if (WriteOutputFile(img, &raw, s, AskPath, &p) != 0) state.SkipWithError("write failed");
    }
    // Reached after a failed write as well, so a partial file is removed too.
    std::remove(p.c_str());
}

void BM_WriteJpegQuality100(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count;
    // static builds the picture once and keeps img.pixels valid.
    static const std::vector<uint8_t> px = Picture<uint8_t>(0);
    OutputImage img;
    img.width = kW;
    img.height = kH;
    img.bitsPerSample = 8;
    img.pixels = px.data();
    Run(state, img, 1, "/tmp/lumidesk_bench_output.jpg");
}
BENCHMARK(BM_WriteJpegQuality100)->Unit(benchmark::kMillisecond);

void BM_WriteTiff16(benchmark::State& state) {
    static const std::vector<uint16_t> px = Picture<uint16_t>(8);
    OutputImage img;
    img.width = kW;
    img.height = kH;
    img.bitsPerSample = 16;
    img.pixels = px.data();
    Run(state, img, 3, "/tmp/lumidesk_bench_output.tif");
}
BENCHMARK(BM_WriteTiff16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
