// Folder browsing costs: listing a folder of 1000 raw files (the validity
// check of each) and reading one cell's thumbnail, the unit of work the grid
// does per visible cell. The 1000 files are links to one full-size file, so
// the file data stays in the page cache as it would after a first listing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "batch/folder_listing.h"
#include "browse/qrf_thumbnail.h"
#include "engine/engine_api.h"
#include "qrfgen/qrf_writer.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        const std::string dir = "/tmp/bench-folder-listing-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        const std::string source = dir + "/source.raw";
        lumidesk::qrfgen::WriteQrf(source, lumidesk::qrfgen::DefaultQrf(3034, 2024));
        for (int i = 0; i < 1000; ++i) {
            std::filesystem::create_symlink(source, dir + "/IMG_" + std::to_string(10000 + i) + ".qrf");
        }
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        EngCreatePreviewEngine();
        return dir;
    }();
    return folder;
}

void BM_ListThousandFiles(benchmark::State& state) {
    const std::string& folder = Folder();
    size_t listed = 0;
    for (auto _ : state) {
        listed = lumidesk::ListRawFiles(folder).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["files"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListThousandFiles)->Unit(benchmark::kMillisecond);

void BM_LoadOneThumbnail(benchmark::State& state) {
    const std::string path = Folder() + "/IMG_10000.qrf";
    for (auto _ : state) {
        lumidesk::CQRFThumbnail thumb(path, 0);
        benchmark::DoNotOptimize(thumb.Load());
    }
}
BENCHMARK(BM_LoadOneThumbnail)->Unit(benchmark::kMicrosecond);

void BM_LoadOneThumbnailTurned(benchmark::State& state) {
    const std::string path = Folder() + "/IMG_10000.qrf";
    for (auto _ : state) {
        lumidesk::CQRFThumbnail thumb(path, 270);
        benchmark::DoNotOptimize(thumb.Load());
    }
}
BENCHMARK(BM_LoadOneThumbnailTurned)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
