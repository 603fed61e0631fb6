// Colour pass plus finishing stage over (a) a 1000 x 700 preview region at 8
// bits and (b) the whole 3008 x 2000 image at 16 bits, for the Color film with
// default settings and for Vivid with noise reduction 5. Each iteration sets
// the stage up again (tables included), as a parameter change does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pipeline/colour_pass.h"
#include "pipeline/finish_stage.h"
#include "pipeline/gray_stats.h"

namespace lumidesk {
namespace {

// Camera RGB with smooth gradients and a little deterministic noise.
std::vector<uint16_t> SceneRows(int w, int h) {
    std::vector<uint16_t> img(static_cast<size_t>(w) * h * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Bits 24 to 29 of the state give 0..63, shifted to -32..31. One value per pixel moves
            // the three channels together, by -256 to 248 after the factor 8.
            const int n = static_cast<int>((seed >> 24) & 63) - 32;
            uint16_t* p = &img[(static_cast<size_t>(y) * w + x) * 3];
            // Offsets and ramps are chosen so that noise cannot push a sample below zero or past
            // 16 bits: this channel stays between 1744 and 22248.
            p[0] = static_cast<uint16_t>(2000 + (x * 20000) / w + n * 8);
            p[1] = static_cast<uint16_t>(3000 + (y * 18000) / h + n * 8);
            p[2] = static_cast<uint16_t>(1500 + ((x + y) * 9000) / (w + h) + n * 8);
        }
    }
    return img;
}

// Inputs that do not change between iterations: a prepared colour pass, the camera rows of the
// region and the converted statistics image. The pass must be prepared before the constructor
// converts the statistics rows with it.
struct Fixture {
    COLOUR_PASS pass;
    COLOUR_PARAMS params{};
    std::vector<uint16_t> camera, converted;
    std::vector<uint16_t> stats;  // colour-converted statistics image (752 x 500)
    Fixture(int w, int h) {
        ColourPassSetDefaults(pass, params);
        GRAY_STATS gray;
        ColourPassPrepare(pass, params, gray);
        camera = SceneRows(w, h);
        converted.resize(camera.size());
        // A quarter of 3008 x 2000 in each direction. The gradients scale with the size, so this
        // has the same ramps as the large scene whatever region is asked for.
        const std::vector<uint16_t> small = SceneRows(752, 500);
        stats.resize(small.size());
        for (int y = 0; y < 500; ++y)
            ColourPassProcessRow(pass, &small[y * 752 * 3], 752, &stats[y * 752 * 3]);
    }
};

// Streams the region through the stage row by row: convert, push, then pull whatever is ready. T
// sets the output depth, 8 or 16 bits.
template <typename T>
void Run(benchmark::State& state, int w, int h, int film, int noise, bool colour = true) {
    // Google Benchmark may call the function several times while it looks for an iteration count,
    // so the fixture is kept between calls and rebuilt only for another size. Each instantiation
    // for a T has its own.
    static Fixture* fx = nullptr;
    static int fw = 0, fh = 0;
    if (fx == nullptr || fw != w || fh != h) {
        delete fx;
        fx = new Fixture(w, h);
        fw = w, fh = h;
    }
    std::vector<T> out(static_cast<size_t>(w) * h * 3);
    std::vector<uint16_t> row(static_cast<size_t>(w) * 3);
    FILM_INPUTS in;
    in.filmType = film;
    in.noiseReduction = noise;
    FINISH_GEOMETRY g;
    g.imageWidth = 3008, g.imageHeight = 2000;
    g.regionWidth = w, g.regionHeight = h;
    FinishStage st;
    for (auto _ : state) {
        st.SetFilm(in);
        // The depth follows from the output type, so the stage's rows match the element size of
        // out.
        st.SetGeometry(g, sizeof(T) * 8);
        FINISH_IMAGE_VIEW v;
        // The pitch is counted in 16-bit samples, 2256 per row, not in bytes. The view only points
        // at the fixture's buffer, which has to outlive its use.
        v.pixels = fx->stats.data(), v.width = 752, v.height = 500, v.pitch = 752 * 3;
        st.SetStatisticsImage(v, true);
        if (st.Begin() != 0) state.SkipWithError("set-up failed");
        // Counts finished output rows, separately from y, because a push need not yield exactly
        // one row. It restarts at zero with each iteration.
        size_t done = 0;
        for (int y = 0; y < h; ++y) {
            const uint16_t* src = &fx->camera[static_cast<size_t>(y) * w * 3];
            if (colour)
                ColourPassProcessRow(fx->pass, src, w, row.data());
            else
                row.assign(src, src + 3 * w);
            // PullRow returns 1 while it delivers a row. The tone curves then work in place on
            // that same row, and only there does done advance.
            st.PushRow(row.data());
            while (st.PullRow(&out[done * w * 3]) == 1) st.ApplyToneCurves(&out[done++ * w * 3]);
        }
        // No more input follows, so the flush lets the stage give up rows it still holds; the
        // second pull loop collects them before End.
        st.Flush();
        while (st.PullRow(&out[done * w * 3]) == 1) st.ApplyToneCurves(&out[done++ * w * 3]);
        st.End();
        benchmark::DoNotOptimize(out.data());
    }
}

// The whole-region call the developments make (FinishRows), after the
// colour pass of every row.
template <typename T>
void RunWhole(benchmark::State& state, int w, int h, int film, int noise) {
    // Separate from the statics in Run, so the two functions can each hold a fixture of the same
    // size.
    static Fixture* fx = nullptr;
    static int fw = 0, fh = 0;
    if (fx == nullptr || fw != w || fh != h) {
        delete fx;
        fx = new Fixture(w, h);
        fw = w, fh = h;
    }
    std::vector<T> out(static_cast<size_t>(w) * h * 3);
    // FinishRows takes the region in one call, so the converted rows need a full buffer here,
    // where Run gets by with a single row.
    std::vector<uint16_t> converted(static_cast<size_t>(w) * h * 3);
    FILM_INPUTS in;
    in.filmType = film;
    in.noiseReduction = noise;
    FINISH_GEOMETRY g;
    g.imageWidth = 3008, g.imageHeight = 2000;
    g.regionWidth = w, g.regionHeight = h;
    FinishStage st;
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) {
            const size_t at = static_cast<size_t>(y) * w * 3;
            ColourPassProcessRow(fx->pass, &fx->camera[at], w, &converted[at]);
        }
        st.SetFilm(in);
        st.SetGeometry(g, sizeof(T) * 8);
        FINISH_IMAGE_VIEW v;
        v.pixels = fx->stats.data(), v.width = 752, v.height = 500, v.pitch = 752 * 3;
        st.SetStatisticsImage(v, true);
        // Replaces the Begin, push, pull and End sequence of Run. Both pitches are in samples, and
        // a nonzero result means failure.
        if (st.FinishRows(converted.data(), static_cast<size_t>(w) * 3, out.data(), static_cast<size_t>(w) * 3) != 0)
            state.SkipWithError("finishing failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Preview8_Color(benchmark::State& s) { Run<uint8_t>(s, 1000, 700, kFilmColor, 0); }
// The finishing stage alone (the camera rows stand in for converted rows).
void BM_Preview8_Color_StageOnly(benchmark::State& s) { Run<uint8_t>(s, 1000, 700, kFilmColor, 0, false); }
void BM_Preview8_VividNr5(benchmark::State& s) { Run<uint8_t>(s, 1000, 700, kFilmVivid, 5); }
void BM_Full16_Color(benchmark::State& s) { Run<uint16_t>(s, 3008, 2000, kFilmColor, 0); }
void BM_Full16_VividNr5(benchmark::State& s) { Run<uint16_t>(s, 3008, 2000, kFilmVivid, 5); }

BENCHMARK(BM_Preview8_Color)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview8_Color_StageOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview8_VividNr5)->Unit(benchmark::kMillisecond);
// A fixed count replaces the automatic search for one, which keeps the slow full-size runs short.
BENCHMARK(BM_Full16_Color)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Full16_VividNr5)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_Whole8_VividNr5(benchmark::State& s) { RunWhole<uint8_t>(s, 1000, 700, kFilmVivid, 5); }
void BM_Whole16_VividNr5(benchmark::State& s) { RunWhole<uint16_t>(s, 3008, 2000, kFilmVivid, 5); }
// The batch's default: Color, sharpening, no noise reduction.
void BM_Whole16_Color(benchmark::State& s) { RunWhole<uint16_t>(s, 3008, 2000, kFilmColor, 0); }
// Wall time is used for the rates, since CPU time by default covers only the calling thread and
// would miss work done on others.
BENCHMARK(BM_Whole8_VividNr5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Whole16_VividNr5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Whole16_Color)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace lumidesk

BENCHMARK_MAIN();
