// The render call the preview makes on every zoom and scroll: EngRenderView
// of an already developed file with unchanged parameters (both redo flags
// 0), at the view sizes a desktop window gives, plus the render with the
// lighter record the hand tool uses while it drags, and the display's colour
// transform of one rendered view.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "editing/param_set.h"
#include "engine/engine_api.h"
#include "shared/enhance_param.h"
#include "bench_support.h"

namespace {

using namespace lumidesk;

const std::string& RawPath() { return bench::SampleRawPath(); }

// One developed file shared by every benchmark, as the preview holds it.
struct Developed {
    int32_t id = 0;
    std::unique_ptr<ENHANCE_PARAM> param = std::make_unique<ENHANCE_PARAM>();
    Developed() {
        EngCreatePreviewEngine();
        EngOpenFile(RawPath().c_str(), &id);
        SetEnhanceParamDefaults(param.get());
        param->outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
        param->redoSmallPreview = 1;
        param->redoColour = 1;
        int32_t rows = 0;
        EngPrepareFile(id, param.get());
        EngBeginDevelop(id, &rows);
        for (int32_t r = 0; r <= rows; ++r) EngDevelopRow(id, r);
        EngEndDevelop(id, 0);
        VIEW_REQUEST req{0, 0, 873, 580, 29, 0};
        VIEW_OUTPUT out{8, nullptr};
        EngRenderView(id, param.get(), &req, &out);
        param->redoSmallPreview = 0;
        param->redoColour = 0;
    }
};

Developed& File() {
    static Developed d;
    return d;
}

// Renders a view of width x height at zoom; each iteration scrolls by 16
// image pixels (within what the view leaves of the image) so that
// consecutive renders cut different parts.
void RenderView(benchmark::State& state, int width, int height, int zoom, int rotation, bool dragRecord) {
    Developed& d = File();
    auto record = std::make_unique<ENHANCE_PARAM>(*d.param);
    if (dragRecord) MakeFastDragRecord(record.get());
    const bool quarter = rotation == 90 || rotation == 270;
    const int imageW = quarter ? ENG_IMAGE_HEIGHT : ENG_IMAGE_WIDTH;
    const int imageH = quarter ? ENG_IMAGE_WIDTH : ENG_IMAGE_HEIGHT;
    const int roomX = std::max(1, imageW - (width * 100 + zoom - 1) / zoom);
    const int roomY = std::max(1, imageH - (height * 100 + zoom - 1) / zoom);
    int step = 0;
    for (auto _ : state) {
        VIEW_REQUEST req{(step * 16) % roomX, (step * 8) % roomY, width, height, zoom, rotation};
        VIEW_OUTPUT out{8, nullptr};
        if (EngRenderView(d.id, record.get(), &req, &out) != 0) state.SkipWithError("render");
        ++step;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

void BM_ViewFit900x700(benchmark::State& s) { RenderView(s, 873, 580, 29, 0, false); }
void BM_View100_900x700(benchmark::State& s) { RenderView(s, 900, 700, 100, 0, false); }
void BM_View100_1600x1000(benchmark::State& s) { RenderView(s, 1600, 1000, 100, 0, false); }
void BM_View50_1600x1000(benchmark::State& s) { RenderView(s, 1504, 1000, 50, 0, false); }
void BM_View200_1600x1000(benchmark::State& s) { RenderView(s, 1600, 1000, 200, 0, false); }
void BM_View400_1600x1000(benchmark::State& s) { RenderView(s, 1600, 1000, 400, 0, false); }
void BM_View100_Rotated90_1000x900(benchmark::State& s) { RenderView(s, 1000, 900, 100, 90, false); }
void BM_DragRecord100_1600x1000(benchmark::State& s) { RenderView(s, 1600, 1000, 100, 0, true); }
BENCHMARK(BM_ViewFit900x700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View100_900x700)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View100_1600x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View50_1600x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View200_1600x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View400_1600x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View100_Rotated90_1000x900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragRecord100_1600x1000)->Unit(benchmark::kMillisecond);

// The display's colour transform (Adobe RGB to the default monitor profile
// of the Setting folder) of a 1600 x 1000 rendered view, 24-bit to 24-bit.
void BM_DisplayTransform1600x1000(benchmark::State& state) {
    const char* source = "Setting/AdobeRGB1998.icc";
    const char* monitor = "Setting/ORVEL DefaultMnt Win.icm";
    cmsHPROFILE in = cmsOpenProfileFromFile(source, "r");
    cmsHPROFILE out = cmsOpenProfileFromFile(monitor, "r");
    if (!in || !out) {
        state.SkipWithError("run from the build folder (Setting profiles)");
        if (in) cmsCloseProfile(in);
        if (out) cmsCloseProfile(out);
        return;
    }
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(in);
    cmsCloseProfile(out);
    const int w = 1600, h = 1000;
    std::vector<uint8_t> src(size_t(w) * h * 3), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>((i * 37) >> 3);
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) cmsDoTransform(t, src.data() + size_t(y) * w * 3, dst.data() + size_t(y) * w * 3, w);
        benchmark::DoNotOptimize(dst.data());
    }
    cmsDeleteTransform(t);
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_DisplayTransform1600x1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
