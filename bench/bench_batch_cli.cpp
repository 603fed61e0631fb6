// The headless batch program's run logic end to end: generated full-size raw
// files developed into 3008 x 2000 Exif JPEG files (quality 100) through the
// Selection, the development thread, the placement rules and the folder lock,
// one file and a folder of ten. The files-per-minute counter compares the two:
// a batch of ten should cost no more than ten times one file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "shared/camera_data.h"
#include "qrfgen/camera_file_writer.h"
#include "qrfgen/ext_params_writer.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"

namespace {

namespace fs = std::filesystem;
using namespace lumidesk;

// A private folder with "one" (one raw file), "ten" (ten raw files) and the
// sample "Setting" files; removed at exit.
const std::string& Root() {
    static const std::string root = [] {
        const std::string r = "/tmp/bench_batch_cli_" + std::to_string(getpid());
        fs::create_directories(r + "/one");
        fs::create_directories(r + "/ten");
        fs::create_directories(r + "/Setting");
        auto camera = std::make_unique<CAMERA_DATA>();
        qrfgen::BuildSampleCameraData(camera.get());
        qrfgen::WriteCameraParamFile(r + "/Setting/ORVEL_T-Q9.dat", *camera);
        qrfgen::WriteExtParametersFile(r + "/Setting/ExtParameters.bin", *qrfgen::BuildDefaultToolParameterTree());
        auto scene = qrfgen::MakeColourPatches();
        qrfgen::CameraModel model;
        model.noiseSeed = 7;
        const std::vector<uint8_t> bytes = qrfgen::BuildQrf(qrfgen::MakeCameraQrf(*scene, model));
        qrfgen::WriteBytes(r + "/one/P0000.qrf", bytes);
        for (int i = 0; i < 10; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/ten/P%04d.qrf", i);
            qrfgen::WriteBytes(r + name, bytes);
        }
        std::atexit([] { fs::remove_all(Root()); });
        return r;
    }();
    return root;
}

void RunFolder(benchmark::State& state, const char* folder, int files) {
    const std::string root = Root();
    const std::string out = root + "/out";
    const std::string in = root + "/" + folder;
    const char* argv[] = {"lumidesk-batch", "--setting", nullptr, "--format", "jpeg", "--save-level", "10",
                          "--size", "3008x2000", "-o", out.c_str(), in.c_str()};
    const std::string setting = root + "/Setting";
    argv[2] = setting.c_str();
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(int(sizeof argv / sizeof argv[0]), argv, &options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double seconds = 0;   // wall time of the runs themselves
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CBatchRun run(options);
        run.SetProgressStream(nullptr);
        run.SetOutputStream(nullptr);
        run.SetInterruptQuery([] { return false; });
        const BatchRunResult result = run.Run();
        if (result.exitCode != BATCH_EXIT_OK) state.SkipWithError("the batch failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    if (seconds > 0) state.counters["files_per_minute"] = double(files) * double(state.iterations()) * 60.0 / seconds;
}

void BM_BatchOneFile(benchmark::State& state) { RunFolder(state, "one", 1); }
void BM_BatchTenFiles(benchmark::State& state) { RunFolder(state, "ten", 10); }

BENCHMARK(BM_BatchOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BatchTenFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
