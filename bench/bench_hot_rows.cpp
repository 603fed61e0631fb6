// The hot row functions of a development, one 3008-pixel row (3040 for the
// raw-side rows) per iteration on camera-like data: smooth gradients with
// seeded noise and edges. Google Benchmark reports wall and CPU time of each;
// items per second are pixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "pipeline/channel_tables.h"
#include "pipeline/colour_difference_filters.h"
#include "pipeline/demosaic.h"
#include "pipeline/film_colour.h"
#include "pipeline/film_params.h"
#include "pipeline/geometry.h"
#include "pipeline/raw_engine.h"
#include "pipeline/sharpen.h"
#include "pipeline/tone_curve.h"

namespace lumidesk {
namespace {

constexpr int kRawWidth = 3040;
constexpr int kWidth = 3008;

// Deterministic camera-like values: a gradient, a hard edge every 97
// columns, noise of +-noise.
struct Noise {
    uint32_t s;
    // Returns a value in -amplitude..amplitude, both ends included: for 40 the remainder is 0..80,
    // less 40. The remainder is taken unsigned so that it cannot be negative. Each call advances
    // the state, so the order of calls decides the data.
    int next(int amplitude) {
        s = s * 1664525u + 1013904223u;
        return static_cast<int>((s >> 16) % uint32_t(2 * amplitude + 1)) - amplitude;
    }
};
// The ramp rises by 3 a column and wraps after 400 columns; blocks of 97 columns are alternately
// raised by 1500. For x = 100, y = 2 and base 300 this gives 300 + 300 + 14 + 1500 = 2114, plus or
// minus the noise. The generator is passed by reference so that its sequence goes on from call to
// call.
int Level(int x, int y, int base, int noise, Noise& n) {
    return base + (x * 3) % 1200 + y * 7 + ((x / 97) & 1) * 1500 + n.next(noise);
}

// Seven mosaic rows (values 0..~5000) as the demosaic reads them.
struct RawRows {
    // Written with parentheses on purpose: a braced {7 * kRawWidth} would make a vector of one
    // element with the value 21280.
    std::vector<int16_t> data = std::vector<int16_t>(7 * kRawWidth);
    // Points into data, so a copied RawRows would still refer to the rows of the original.
    const int16_t* rows[7];
    RawRows() {
        Noise n{1};
        for (int k = 0; k < 7; ++k) {
            // The base alternates between 300 and 700 like a chessboard, so neighbouring sites
            // differ as they do under a colour mosaic.
            for (int x = 0; x < kRawWidth; ++x)
                data[k * kRawWidth + x] = static_cast<int16_t>(Level(x, k, 300 + 400 * ((x + k) & 1), 40, n));
            rows[k] = &data[k * kRawWidth];
        }
    }
};

// Colour-difference rows (Cr, Y, Cb) and the demosaic classes of a row.
struct ColourRows {
    // Five rows of three planes, one plane after the other: plane 1 of row 2 starts at (3 * 2 + 1)
    // * 3040 = 21280. The PlanarRow members are pointers into this buffer and outData, so neither
    // may be reallocated.
    std::vector<int16_t> data = std::vector<int16_t>(5 * 3 * kRawWidth);
    PlanarRow rows[5];
    std::vector<uint8_t> classes = std::vector<uint8_t>(kRawWidth);
    PlanarRow out;
    std::vector<int16_t> outData = std::vector<int16_t>(3 * kRawWidth);
    ColourRows() {
        Noise n{2};
        for (int k = 0; k < 5; ++k)
            for (int c = 0; c < 3; ++c) {
                rows[k].c[c] = &data[(3 * k + c) * kRawWidth];
                // Only the middle plane carries the gradient and edges; the two colour-difference
                // planes are noise of -60..60 around zero.
                for (int x = 0; x < kRawWidth; ++x)
                    rows[k].c[c][x] = static_cast<int16_t>(c == 1 ? Level(x, k, 500, 30, n) : n.next(60));
            }
        // Classes as the demosaic finds them on a textured photo: about half
        // of the sites flat.
        for (int x = 0; x < kRawWidth; ++x) classes[x] = static_cast<uint8_t>(n.next(4) < 0 ? 0 : 1 + (x % 4));
        for (int c = 0; c < 3; ++c) out.c[c] = &outData[c * kRawWidth];
    }
};

// One 16-bit RGB row of developed values.
std::vector<uint16_t> RgbRow16(int width, uint32_t seed) {
    std::vector<uint16_t> row(3 * size_t(width));
    Noise n{seed};
    // The channel number stands in for the row in Level, which adds 7 per channel before scaling.
    // For the third channel the sum is at most 8 * 5611 = 44888, so the limit of 65535 is only a
    // guard.
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            row[3 * x + c] = static_cast<uint16_t>(std::min(65535, 8 * Level(x, c, 1000 + 900 * c, 100, n)));
    return row;
}

// The output row and the classes in cr are overwritten by the call; of ColourRows, only the
// buffers are of use here. The argument selects one of the four phases.
void BM_DemosaicRow(benchmark::State& state) {
    RawRows raw;
    ColourRows cr;
    const int phase = static_cast<int>(state.range(0));
    for (auto _ : state) {
        DemosaicRow(raw.rows, kRawWidth, phase, cr.out, cr.classes.data());
        // Makes the compiler treat memory as read and written here, so that the stores of the row
        // function cannot be dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRawWidth);
}
BENCHMARK(BM_DemosaicRow)->DenseRange(0, 3);

// Highlight treatment of a demosaiced row with red-heavy gains (2, 1, 1, 1.5):
// mostly mid-tones, a bright stretch every 400 columns.
void BM_RawHighlightApply(benchmark::State& state) {
    const double gains[4] = {2.0, 1.0, 1.0, 1.5};
    RAW_HIGHLIGHT h;
    // Prepared once, outside the timing; anything but 0 means the gains could not be used, and the
    // run is skipped.
    if (RawHighlightPrepare(gains, &h) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    Noise n{5};
    std::vector<int16_t> source(3 * kRawWidth), work(source.size());
    for (int x = 0; x < kRawWidth; ++x) {
        // The first 40 of every 400 columns are raised by 5000. Even the third channel then stays
        // below 9600, well within int16_t.
        const int bright = (x % 400) < 40 ? 5000 : 0;
        for (int c = 0; c < 3; ++c)
            source[size_t(c * kRawWidth + x)] = static_cast<int16_t>(Level(x, c, 600 * (c + 1) + bright, 60, n));
    }
    PlanarRow row;
    for (int c = 0; c < 3; ++c) row.c[c] = &work[size_t(c * kRawWidth)];
    for (auto _ : state) {
        // RawHighlightApply changes the row in place, so each iteration starts from a fresh copy.
        // The copy is part of the measured time.
        std::copy(source.begin(), source.end(), work.begin());
        RawHighlightApply(h, row, 3, kRawWidth - 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRawWidth);
}
BENCHMARK(BM_RawHighlightApply);

void BM_DirectionClass(benchmark::State& state) {
    Noise n{3};
    std::vector<int32_t> g(2 * 4096);
    // Consecutive entries form 4096 pairs with values in -3000..3000.
    for (int32_t& v : g) v = n.next(3000);
    for (auto _ : state) {
        int sum = 0;
        // i steps by two, so bit 1 of i makes the flag alternate from pair to pair: false, true,
        // false. The sum gives the results a use, without which the calls could be removed.
        for (size_t i = 0; i < g.size(); i += 2) sum += DirectionClass(g[i], g[i + 1], (i & 2) != 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_DirectionClass);

void BM_ChromaMedianRow(benchmark::State& state) {
    ColourRows cr;
    // Kept because the median writes into the rows it is given; restoring them lets every
    // iteration filter the same data.
    const std::vector<int16_t> original = cr.data;
    for (auto _ : state) {
        ChromaMedianRow(cr.rows[1], cr.rows[2], cr.rows[3], kRawWidth, cr.classes.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        // The restore is left out of the timing. The sizes are equal, so the vector keeps its
        // storage and the row pointers in cr remain valid.
        cr.data = original;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRawWidth);
}
BENCHMARK(BM_ChromaMedianRow);

void BM_LuminanceSmoothingRow(benchmark::State& state) {
    ColourRows cr;
    for (auto _ : state) {
        LuminanceSmoothingRow(cr.rows[1], cr.rows[2], cr.rows[3], kRawWidth, cr.classes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRawWidth);
}
BENCHMARK(BM_LuminanceSmoothingRow);

void BM_ChromaLowPassRow(benchmark::State& state) {
    ColourRows cr;
    for (auto _ : state) {
        // Reads all five rows and writes to the separate row cr.out.
        ChromaLowPassRow(cr.rows, kRawWidth, cr.out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRawWidth);
}
BENCHMARK(BM_ChromaLowPassRow);

void BM_ColourDifferenceRoundTrip(benchmark::State& state) {
    ColourRows cr;
    for (auto _ : state) {
        // The three steps work in place on one row and must run in this order: the highlights are
        // compressed in the colour-difference form, between the two conversions. Three columns at
        // either end are left out.
        ConvertToColourDifference(cr.rows[0], 3, kRawWidth - 3);
        CompressHighlights(cr.rows[0], 3, kRawWidth - 3);
        ConvertToRgb(cr.rows[0], 3, kRawWidth - 3);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRawWidth);
}
BENCHMARK(BM_ColourDifferenceRoundTrip);

// Film colour rows of the Color (0), B&W (1), Sepia (2) or Vivid (4) film,
// 8 or 16 bits.
void BM_FilmColourRow(benchmark::State& state) {
    FILM_INPUTS in;
    in.filmType = static_cast<int32_t>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    FILM_PARAMS p;
    CHANNEL_TABLES tables;
    // The order matters: the tables are built from p, and the short-circuit skips that step if
    // deriving p failed. They are built for one depth, so bits must also pick the row function
    // below.
    if (DeriveFilmParams(in, &p) != 0 || BuildChannelTables(p, bits, nullptr, &tables) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    const std::vector<uint16_t> row16 = RgbRow16(kWidth, 4);
    std::vector<uint16_t> out16(row16.size());
    std::vector<uint8_t> row8(row16.size()), out8(row16.size());
    // Keeps the high byte, for example 44888 >> 8 = 175, so both depths see the same picture.
    for (size_t i = 0; i < row16.size(); ++i) row8[i] = static_cast<uint8_t>(row16[i] >> 8);
    for (auto _ : state) {
        if (bits == 16)
            FilmColourRow16(p, tables, row16.data(), out16.data(), kWidth);
        else
            FilmColourRow8(p, tables, row8.data(), out8.data(), kWidth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_FilmColourRow)
    ->Args({kFilmColor, 16})->Args({kFilmVivid, 16})->Args({kFilmBlackWhite, 16})->Args({kFilmSepia, 16})
    ->Args({kFilmColor, 8})->Args({kFilmVivid, 8})->Args({kFilmBlackWhite, 8})->Args({kFilmSepia, 8});

// Sharpening of one 16-bit row with the amount of edge enhancement +3 and
// threshold 0 (every pixel).
void BM_SharpenRow16(benchmark::State& state) {
    Sharpener sh;
    sh.Configure(static_cast<int32_t>(state.range(0)), 0);
    // The input rows have kPad extra pixels on each side, which gives the filter neighbours at the
    // ends of the kWidth pixels it writes.
    const int padded = kWidth + 2 * Sharpener::kPad;
    std::vector<std::vector<uint16_t>> rows;
    std::vector<std::vector<int32_t>> luma;
    const uint16_t* rp[5];
    const int32_t* lp[5];
    for (int k = 0; k < 5; ++k) {
        // Seeds 10 to 14 give the five rows different noise over the same gradient and edges.
        rows.push_back(RgbRow16(padded, 10 + k));
        luma.emplace_back(padded);
        // Luminance is computed beforehand, one value per padded pixel, and is not part of the
        // measured time.
        Sharpener::Luma16(rows[k].data(), padded, luma[k].data());
    }
    for (int k = 0; k < 5; ++k) {
        rp[k] = rows[k].data();
        lp[k] = luma[k].data();
    }
    std::vector<uint16_t> out(3 * size_t(kWidth));
    for (auto _ : state) {
        sh.Row16(rp, lp, kWidth, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_SharpenRow16)->Arg(3)->Arg(-3);

// The same for an 8-bit row (the preview's finishing).
void BM_SharpenRow8(benchmark::State& state) {
    Sharpener sh;
    sh.Configure(static_cast<int32_t>(state.range(0)), 0);
    const int padded = kWidth + 2 * Sharpener::kPad;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<std::vector<int32_t>> luma;
    const uint8_t* rp[5];
    const int32_t* lp[5];
    for (int k = 0; k < 5; ++k) {
        const std::vector<uint16_t> wide = RgbRow16(padded, 10 + k);
        rows.emplace_back(wide.size());
        // Uses the seeds of the 16-bit benchmark and keeps the high bytes, so the two sharpen the
        // same picture.
        for (size_t i = 0; i < wide.size(); ++i) rows[k][i] = static_cast<uint8_t>(wide[i] >> 8);
        luma.emplace_back(padded);
        Sharpener::Luma8(rows[k].data(), padded, luma[k].data());
    }
    for (int k = 0; k < 5; ++k) {
        rp[k] = rows[k].data();
        lp[k] = luma[k].data();
    }
    std::vector<uint8_t> out(3 * size_t(kWidth));
    for (auto _ : state) {
        sh.Row8(rp, lp, kWidth, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_SharpenRow8)->Arg(3);

void BM_ToneCurvesApply16(benchmark::State& state) {
    ToneCurveSet set;
    std::array<TONE_CURVE, 4> curves{};
    // Only the first of the four curves is given points; its ends stay fixed and the middle is
    // lifted from 128 to 150.
    curves[0].count = 3;
    const uint8_t pts[3][2] = {{0, 0}, {128, 150}, {255, 255}};
    for (int i = 0; i < 3; ++i) curves[0].points[i][0] = pts[i][0], curves[0].points[i][1] = pts[i][1];
    // The depth passed here has to match the Apply16 call in the loop.
    if (set.Prepare(curves, false, 16) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::vector<uint16_t> row = RgbRow16(kWidth, 5);
    for (auto _ : state) {
        set.Apply16(row.data(), row.data(), kWidth);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_ToneCurvesApply16);

void BM_DitherRow(benchmark::State& state) {
    const std::vector<uint16_t> row = RgbRow16(kWidth, 6);
    std::vector<uint8_t> out(row.size());
    for (auto _ : state) {
        // An image of height 1: both strides are 9024 samples, the length of the row.
        DitherTo8Bit(1, kWidth, 3 * kWidth, 3 * kWidth, row.data(), out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_DitherRow);

// 64 rows per call (the batch converts a whole image in one call, so the
// per-call row of thresholds is shared), and the pixel-by-pixel reference.
void BM_DitherRows64(benchmark::State& state) {
    const std::vector<uint16_t> one = RgbRow16(kWidth, 6);
    std::vector<uint16_t> rows;
    // The same row 64 times over, which makes 192512 pixels per call; the item count below is
    // scaled to match.
    for (int y = 0; y < 64; ++y) rows.insert(rows.end(), one.begin(), one.end());
    std::vector<uint8_t> out(rows.size());
    for (auto _ : state) {
        DitherTo8Bit(64, kWidth, 3 * kWidth, 3 * kWidth, rows.data(), out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * 64);
}
BENCHMARK(BM_DitherRows64);

void BM_DitherRowReference(benchmark::State& state) {
    const std::vector<uint16_t> row = RgbRow16(kWidth, 6);
    std::vector<uint8_t> out(row.size());
    uint32_t r = 0;
    for (auto _ : state) {
        // The counter is raised before the call, so the first iteration passes 1 and later ones
        // differ from it, where BM_DitherRow repeats an identical call.
        DitherRowReference(row.data(), out.data(), kWidth, ++r);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_DitherRowReference);

}  // namespace
}  // namespace lumidesk

BENCHMARK_MAIN();
