// Colour pass speed: preparing the tables (run on every white-balance or
// exposure change) and converting rows over a 1000 x 700 preview region and
// the whole 3008 x 2000 image. Also the vignetting correction on the same
// sizes (8-bit preview, 16-bit whole image).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pipeline/colour_pass.h"
#include "pipeline/colour_pass_forms.h"
#include "pipeline/vignetting.h"

namespace {

using namespace lumidesk;

// A smooth camera-RGB scene with some colour, values within 0..4500.
std::vector<uint16_t> Scene(int w, int h) {
    std::vector<uint16_t> img(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t* p = &img[(static_cast<size_t>(y) * w + x) * 3];
            // Integer division keeps the ramps just below their tops: with w = 1000 the last
            // column gives 999 * 4500 / 1000 = 4495. The third channel has an offset of 1000, so
            // it never falls to zero.
            p[0] = static_cast<uint16_t>((x * 4500) / w);
            p[1] = static_cast<uint16_t>((y * 4500) / h);
            p[2] = static_cast<uint16_t>(((x + y) * 2250) / (w + h) + 1000);
        }
    return img;
}

// Sets up the one white-balance and exposure case (5/10) that the colour-pass benchmarks share.
// The defaults must come first, or they could overwrite the assignments after them. The pass is
// not ready for rows until ColourPassPrepare has run on the result.
void Prepared(COLOUR_PASS& pass, COLOUR_PARAMS& params) {
    ColourPassSetDefaults(pass, params);
    params.cameraTableFlag = 1;
    params.wbKind = kWbPreset;
    params.presetIndex = 0;
    params.exposureNumerator = 5;
    params.exposureDenominator = 10;
}

void BM_ColourPassPrepare(benchmark::State& state) {
    COLOUR_PASS pass;
    COLOUR_PARAMS params;
    GRAY_STATS stats;
    for (auto _ : state) {
        // Inside the timed loop, so the figure includes the reset and every iteration prepares
        // from the same starting state.
        Prepared(pass, params);
        benchmark::DoNotOptimize(ColourPassPrepare(pass, params, stats));
    }
}
BENCHMARK(BM_ColourPassPrepare)->Unit(benchmark::kMillisecond);

void BM_ColourPassRows(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    COLOUR_PASS pass;
    COLOUR_PARAMS params;
    GRAY_STATS stats;
    Prepared(pass, params);
    ColourPassPrepare(pass, params, stats);
    const std::vector<uint16_t> in = Scene(w, h);
    std::vector<uint16_t> out(in.size());
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) {
            // Offset in samples, not pixels or bytes: with w = 1000, row 2 starts at 6000. Both
            // buffers have the same size and share it.
            const size_t at = static_cast<size_t>(y) * w * 3;
            ColourPassProcessRow(pass, in.data() + at, w, out.data() + at);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}
BENCHMARK(BM_ColourPassRows)->Args({1000, 700})->Args({3008, 2000})->Unit(benchmark::kMillisecond);

// One form of the row functions over a 3008 x 500 scene with sensor-like
// noise (the tetrahedron changes from pixel to pixel as on a photograph):
// form 0 plain, 1 AVX2, 2 the entry point; table 0 the default
// two-node table, 1 a 17-node camera table; part 0 the whole pass, 1 the
// lookup half, 2 the tone half.
void BM_ColourPassForm(benchmark::State& state) {
    const int form = static_cast<int>(state.range(0)), table = static_cast<int>(state.range(1));
    const int part = static_cast<int>(state.range(2));
    // Form 1 calls the AVX2 functions directly, which would end in an illegal instruction on a
    // processor without them. SkipWithError only marks the run, so the return is needed to leave
    // the function.
    if (form == 1 && !ColourPassAvx2Available()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const int w = 3008, h = 500;
    COLOUR_PASS pass;
    COLOUR_PARAMS params;
    GRAY_STATS stats;
    Prepared(pass, params);
    // The table has to be filled after Prepared, which resets params, and before
    // ColourPassPrepare, which works from them.
    if (table == 1) {
        CAM_COLOUR_TABLE& cam = params.normalTable;
        cam.nodeCount = 17;
        for (int i = 0; i < 17; ++i) cam.nodePos[i] = static_cast<uint16_t>(256 * i);
        for (int a = 0; a < 17; ++a)
            for (int b = 0; b < 17; ++b)
                for (int c = 0; c < 17; ++c) {
                    // Mostly linear in a, b and c; the (a * b) % 7 term breaks the linearity a
                    // little. Values can be negative: b = 16, c = 0 gives -480 in the third
                    // component.
                    const int v[3] = {200 * a + 40 * b - 10 * c + (a * b) % 7, 60 * a + 210 * b, 250 * c - 30 * b};
                    // The strides are 867 = 17 * 17 * 3 and 51 = 17 * 3, so the last index is
                    // 14738, for 14739 entries in use. The cast through int16_t stores a negative
                    // value as its 16-bit pattern, -480 as 65056.
                    for (int k = 0; k < 3; ++k)
                        cam.nodes[867 * a + 51 * b + 3 * c + k] = static_cast<uint16_t>(static_cast<int16_t>(v[k]));
                }
    }
    ColourPassPrepare(pass, params, stats);
    std::vector<uint16_t> in = Scene(w, h);
    uint32_t seed = 1;
    for (uint16_t& v : in) {
        seed = seed * 1103515245u + 12345u;
        // Adds 0 to 128. The scene stays below 4500, so the sum cannot overflow 16 bits.
        v = static_cast<uint16_t>(v + ((seed >> 16) % 129));
    }
    std::vector<uint16_t> out(in.size());
    std::vector<int16_t> working(in.size());
    // Fills the input of the tone half outside the timing, the whole image passed as one long row.
    // The plain form is used whatever form is measured, so the tone functions start from the same
    // values.
    ColourPassLookupRowPlain(pass, in.data(), w * h, working.data());
    using Row = void (*)(const COLOUR_PASS&, const uint16_t*, int32_t, uint16_t*);
    using LookupRow = void (*)(const COLOUR_PASS&, const uint16_t*, int32_t, int16_t*);
    using ToneRow = void (*)(const COLOUR_PASS&, const int16_t*, int32_t, uint16_t*);
    const Row rows[3] = {ColourPassProcessRowPlain, ColourPassProcessRowAvx2, ColourPassProcessRow};
    const LookupRow lookups[3] = {ColourPassLookupRowPlain, ColourPassLookupRowAvx2, ColourPassLookupRow};
    const ToneRow tones[3] = {ColourPassToneRowPlain, ColourPassToneRowAvx2, ColourPassToneRow};
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) {
            const size_t at = static_cast<size_t>(y) * w * 3;
            if (part == 0)
                rows[form](pass, in.data() + at, w, out.data() + at);
            else if (part == 1)
                lookups[form](pass, in.data() + at, w, working.data() + at);
            else
                tones[form](pass, working.data() + at, w, out.data() + at);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(working.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}
// The two products add up: eight runs of the whole pass and the lookup half with both tables, then
// two of the tone half with table 0 only.
BENCHMARK(BM_ColourPassForm)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgsProduct({{0, 1}, {0}, {2}})
    ->Unit(benchmark::kMillisecond);

void BM_Vignetting(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const int bits = static_cast<int>(state.range(2));
    VIGNETTING_BLOCK b;
    b.onFlag = kVignettingFlagOn;
    b.focalLength = 12;
    b.intensity = 0;
    b.imageWidth = 3008;
    b.imageHeight = 2000;
    // Centres the region in the image: 1000 x 700 starts at (1004, 650), the whole image at (0,
    // 0).
    b.regionX = (3008 - w) / 2;
    b.regionY = (2000 - h) / 2;
    b.regionWidth = w;
    b.regionHeight = h;
    b.bitsPerSample = bits;
    const size_t samples = static_cast<size_t>(w) * h * 3;
    std::vector<uint8_t> in8(samples), out8(samples);
    std::vector<uint16_t> in16(samples), out16(samples);
    // A smooth scene (as photographs mostly are) with a little texture, so
    // the 8-bit luminance terms are shared between neighbouring pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                const size_t i = (static_cast<size_t>(y) * w + x) * 3 + k;
                // At most 179 + 59 + 10 + 3 = 251, so it fits 8 bits. The factor 257 spreads
                // 0..255 over 0..65535, which gives both depths the same scene.
                const int v = (x * 180) / w + (y * 60) / h + k * 5 + ((x ^ y) & 3);
                in8[i] = static_cast<uint8_t>(v);
                in16[i] = static_cast<uint16_t>(v * 257);
            }
    VignettingCorrection v;
    for (auto _ : state) {
        // Timed together with the rows. The depth given in b must match the CorrectRow overload
        // chosen below.
        v.Setup(b);
        for (int y = 0; y < h; ++y) {
            const size_t at = static_cast<size_t>(y) * w * 3;
            if (bits == 8)
                v.CorrectRow(in8.data() + at, out8.data() + at);
            else
                v.CorrectRow(in16.data() + at, out16.data() + at);
        }
        benchmark::DoNotOptimize(out8.data());
        benchmark::DoNotOptimize(out16.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w) * h);
}
BENCHMARK(BM_Vignetting)->Args({1000, 700, 8})->Args({3008, 2000, 16})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
