// Reading a full-size raw file: directories and entry lists, and the
// unpacking of 3040 x 2024 packed 12-bit samples (file in the page cache).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/qrf_reader.h"
#include "qrfgen/qrf_writer.h"

namespace {

const std::string& FullSizeFile() {
    static const std::string path = [] {
        // The process number keeps programs running at the same time from sharing one file.
        std::string p = "/tmp/bench-qrf-reader-" + std::to_string(getpid()) + ".qrf";
        lumidesk::qrfgen::QrfFile f = lumidesk::qrfgen::DefaultQrf(3034, 2024);
        const uint32_t l = 3040;
        // Rows are 3040 samples long, 6 more than the width of 3034 given to DefaultQrf.
        f.samples.resize(size_t(l) * 2024);
        for (size_t i = 0; i < f.samples.size(); ++i) f.samples[i] = uint16_t((i * 2654435761u) >> 20);
        lumidesk::qrfgen::WriteQrf(p, f);
        std::atexit([] { unlink(FullSizeFile().c_str()); });
        return p;
    }();
    return path;
}

void BM_ReadInfo(benchmark::State& state) {
    lumidesk::QrfReader reader;
    for (auto _ : state) {
        // A new holder per iteration means that its set-up and release are timed along with the
        // read.
        lumidesk::RawInfoHolder h;
        benchmark::DoNotOptimize(reader.readInfo(FullSizeFile().c_str(), &h.info));
    }
}
BENCHMARK(BM_ReadInfo)->Unit(benchmark::kMicrosecond);

void BM_ReadSensorData(benchmark::State& state) {
    lumidesk::QrfReader reader;
    lumidesk::RawInfoHolder h;
    // Must come before the buffer is made: the sample count and every later read depend on the
    // info filled in here.
    reader.readInfo(FullSizeFile().c_str(), &h.info);
    std::vector<uint16_t> sensor(lumidesk::QrfReader::sensorSampleCount(h.info));
    for (auto _ : state) {
        benchmark::DoNotOptimize(reader.readSensorData(h.info, sensor.data(), sensor.size()));
    }
    // Counts the unpacked output at 2 bytes a sample, a third more than the 1.5 bytes each packed
    // 12-bit sample takes in the file.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sensor.size()) * 2);
}
BENCHMARK(BM_ReadSensorData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
