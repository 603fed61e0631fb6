// The development runs end to end on a generated full-size raw file:
// (a) opening a file in the preview (prepare, every development row, end),
// and to its first sharp view (and the first render), (b) one render after a
// parameter change at the fitting zoom and at 100 % for 1000 x 700 and
// 1600 x 1000 windows, (c) the seven batch steps for a 3008 x 2000 16-bit TIFF and a
//     4512 x 3000 Exif JPEG (quality 100).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/engine_api.h"
#include "shared/enhance_param.h"
#include "bench_support.h"

namespace {

using namespace lumidesk;

const std::string& RawPath() { return bench::SampleRawPath(); }

std::unique_ptr<ENHANCE_PARAM> Record() {
    auto p = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(p.get());
    p->outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
    p->redoSmallPreview = 1;
    p->redoColour = 1;
    return p;
}

// Prepares the file and develops every row of it.
void DevelopWholeFile(benchmark::State& state, int32_t id, ENHANCE_PARAM* p) {
    int32_t rows = 0;
    if (EngPrepareFile(id, p) || EngBeginDevelop(id, &rows)) state.SkipWithError("prepare");
    for (int32_t r = 0; r <= rows; ++r) EngDevelopRow(id, r);
    if (EngEndDevelop(id, 0)) state.SkipWithError("end");
}

void BM_OpenInPreview(benchmark::State& state) {
    EngCreatePreviewEngine();
    int32_t id = 0;
    EngOpenFile(RawPath().c_str(), &id);
    auto p = Record();
    for (auto _ : state) {
        DevelopWholeFile(state, id, p.get());
        state.PauseTiming();
        EngReleaseFile(id);
        state.ResumeTiming();
    }
    EngDestroyPreviewEngine();
}
BENCHMARK(BM_OpenInPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

// One render after a parameter change of a developed file: the exposure
// (colour, small preview and finishing redone) or, for the _finishing
// variant, the edge enhancement (finishing and small preview only).
// Arguments: view width, height, zoom, corner x, y. CPU time is this
// thread's; the _process variants count every thread.
void RenderAfterChange(benchmark::State& state, bool finishingOnly) {
    EngCreatePreviewEngine();
    int32_t id = 0;
    EngOpenFile(RawPath().c_str(), &id);
    auto p = Record();
    EngPrepareFile(id, p.get());
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1)), zoom = int32_t(state.range(2));
    const int32_t x = int32_t(state.range(3)), y = int32_t(state.range(4));
    VIEW_REQUEST req{x, y, w, h, zoom, 0};
    VIEW_OUTPUT out{8, nullptr};
    if (EngRenderView(id, p.get(), &req, &out)) state.SkipWithError("first render");
    int k = 0;
    for (auto _ : state) {
        if (finishingOnly) p->edgeEnhance = (++k % 2) ? 3 : -3;
        else p->exposure = (++k % 2) ? 3 : -3;
        p->redoSmallPreview = 1;
        p->redoColour = finishingOnly ? 0 : 1;
        req = VIEW_REQUEST{x, y, w, h, zoom, 0};
        if (EngRenderView(id, p.get(), &req, &out)) state.SkipWithError("render");
    }
    EngDestroyPreviewEngine();
}
void BM_RenderAfterChange(benchmark::State& state) { RenderAfterChange(state, false); }
void BM_RenderAfterFinishingChange(benchmark::State& state) { RenderAfterChange(state, true); }
// Fit of a 1000 x 700 window (33 %), of a 1600 x 1000 window (50 %: the
// whole picture in 1504 x 1000), and 100 % views of both sizes.
#define AFTER_CHANGE_CASES(b)                                                   \
    b->Args({1000, 700, 33, 0, 0})                                            \
        ->Args({1504, 1000, 50, 0, 0})                                        \
        ->Args({1000, 700, 100, 700, 500})                                    \
        ->Args({1600, 1000, 100, 700, 500})                                   \
        ->Unit(benchmark::kMillisecond)
AFTER_CHANGE_CASES(BENCHMARK(BM_RenderAfterChange));
AFTER_CHANGE_CASES(BENCHMARK(BM_RenderAfterChange)->Name("BM_RenderAfterChange_process")->MeasureProcessCPUTime());
AFTER_CHANGE_CASES(BENCHMARK(BM_RenderAfterFinishingChange));

// Opening a file to its first sharp view: prepare, every development row,
// end, and the first render at the fitting zoom of a 1600 x 1000 window.
void BM_OpenToFirstView(benchmark::State& state) {
    EngCreatePreviewEngine();
    int32_t id = 0;
    EngOpenFile(RawPath().c_str(), &id);
    auto p = Record();
    for (auto _ : state) {
        DevelopWholeFile(state, id, p.get());
        p->redoSmallPreview = 1;
        p->redoColour = 1;
        VIEW_REQUEST req{0, 0, 1504, 1000, 50, 0};
        VIEW_OUTPUT out{8, nullptr};
        if (EngRenderView(id, p.get(), &req, &out)) state.SkipWithError("render");
        state.PauseTiming();
        EngReleaseFile(id);
        state.ResumeTiming();
    }
    EngDestroyPreviewEngine();
}
BENCHMARK(BM_OpenToFirstView)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenToFirstView)->Name("BM_OpenToFirstView_process")->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3);

int WriteHere(uint64_t, const char** path, void* context) {
    *path = static_cast<const std::string*>(context)->c_str();
    return 0;
}

void RunBatch(benchmark::State& state, int32_t w, int32_t h, int32_t bits, int32_t format) {
    auto job = std::make_unique<BATCH_JOB>();
    std::memset(job.get(), 0, sizeof *job);
    std::strcpy(job->path, RawPath().c_str());
    auto p = Record();
    p->outputColourSpace = COLOUR_SPACE_SRGB;
    std::memcpy(job->param, p.get(), ENHANCE_PARAM_ENGINE_SIZE);
    job->outputWidth = w;
    job->outputHeight = h;
    job->bitsPerSample = bits;
    job->fileFormat = format;
    job->jpegQuality = 100;
    job->resolution = 300;
    std::strcpy(job->software, "ORVEL Lumidesk 1.21");
    const std::string out = "/tmp/bench_preview_out_" + std::to_string(getpid()) + (format == 1 ? ".jpg" : ".tif");
    for (auto _ : state) {
        char date[20];
        int rc = EngCreateBatch(job.get());
        if (!rc) rc = EngBatchDevelopRaw();
        if (!rc) rc = EngBatchApplyColour();
        if (!rc) rc = EngBatchApplyFinish();
        if (!rc) rc = EngBatchGetShootingDate(date);
        if (!rc) rc = EngBatchWriteOutput(0, WriteHere, const_cast<std::string*>(&out));
        EngDestroyBatch();
        if (rc) state.SkipWithError("batch step failed");
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
    }
}

void BM_Batch3008x2000Tiff16(benchmark::State& state) { RunBatch(state, 3008, 2000, 16, 2); }
BENCHMARK(BM_Batch3008x2000Tiff16)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Batch4512x3000Jpeg(benchmark::State& state) { RunBatch(state, 4512, 3000, 8, 1); }
BENCHMARK(BM_Batch4512x3000Jpeg)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
