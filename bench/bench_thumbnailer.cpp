// The desktop thumbnailer on a full-size camera file (in the page cache):
// the whole command as a file manager runs it (engine set-up, validity
// check, preview decode, reduction, PNG file), which must stay well under
// 50 ms a file, and the reduction alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "browse/cli/qrf_thumbnailer.h"
#include "browse/cli/thumbnailer_command.h"

namespace {

using lumidesk::CQrfThumbnailer;
using lumidesk::CThumbnailerCommand;

void BM_ThumbnailerCommand(benchmark::State& state) {
    const std::string input = lumidesk::bench::SampleRawPath();
    const std::string output = "/tmp/lumidesk_bench_thumb_" + std::to_string(getpid()) + ".png";
    const std::string size = std::to_string(state.range(0));
    for (auto _ : state) {
        if (CThumbnailerCommand::Run({"-s", size, input, output}) != CThumbnailerCommand::kWritten) {
            state.SkipWithError("the thumbnailer failed");
            break;
        }
    }
    std::remove(output.c_str());
}
BENCHMARK(BM_ThumbnailerCommand)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_ThumbnailReduce(benchmark::State& state) {
    std::vector<uint8_t> preview(640 * 424 * 3, 0);
    for (size_t i = 0; i < preview.size(); ++i) preview[i] = uint8_t(i * 7);
    std::vector<uint8_t> out(256 * 170 * 3);
    for (auto _ : state) {
        CQrfThumbnailer::Reduce(preview.data(), 640, 424, 1920, 256, 170, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ThumbnailReduce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
