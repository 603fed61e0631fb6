// The film colour rows against their reference form (every step over a chunk,
// every table read for every pixel): byte-identical for every film, with three
// and with all four hue groups acting, on edge values, every table entry,
// random and near-gray pixels and, for 8-bit rows, every possible pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/channel_tables.h"
#include "pipeline/film_colour.h"
#include "pipeline/film_params.h"

namespace lumidesk {
namespace {

struct Film {
    FILM_PARAMS params;
    CHANNEL_TABLES tables8, tables16;
};

// Hue groups set by hand on top of a film: none, the three the films use
// (green, blue, red) or all four.
enum Groups { kFilmGroups, kThreeGroups, kAllGroups };

// A film from the inputs, optionally with hue groups and saturations set by
// hand (saturations beyond +-1023 take the rows' 64-bit form).
bool Make(const FILM_INPUTS& in, Groups groups, Film* s, const int32_t* saturation = nullptr) {
    if (DeriveFilmParams(in, &s->params) != 0) return false;
    if (groups != kFilmGroups) {
        const int32_t g[4][3] = {{12, -30, 25}, {-18, 22, 40}, {35, -12, -20}, {-25, 30, 15}};
        for (int c = 0; c < 3; ++c) {
            s->params.green[c] = g[0][c];
            s->params.blue[c] = g[1][c];
            s->params.red[c] = g[2][c];
            s->params.red2[c] = groups == kAllGroups ? g[3][c] : 0;
        }
    }
    if (saturation != nullptr)
        for (int c = 0; c < 3; ++c) s->params.saturation[c] = saturation[c];
    return BuildChannelTables(s->params, 8, nullptr, &s->tables8) == 0 &&
           BuildChannelTables(s->params, 16, nullptr, &s->tables16) == 0;
}

// Every film type (black and white with every filter), three saturation
// steps, each set of hue groups; then films with saturations far beyond the
// settings, at and past the 32-bit bound.
std::vector<Film> Films() {
    std::vector<Film> films;
    for (int32_t type : {kFilmColor, kFilmBlackWhite, kFilmSepia, kFilmMonotone, kFilmVivid}) {
        // Black and white takes no saturation or tint; no hue group acts on
        // monochrome films (equal channels).
        const bool blackWhite = type == kFilmBlackWhite;
        const bool mono = blackWhite || type == kFilmSepia || type == kFilmMonotone;
        for (int32_t filter = 0; filter <= (blackWhite ? 4 : 0); ++filter)
            for (Groups groups : {kFilmGroups, kThreeGroups, kAllGroups}) {
                if (mono && groups == kThreeGroups) continue;
                for (int32_t saturation : {-5, 0, 5}) {
                    if (blackWhite && saturation == 5) continue;
                    FILM_INPUTS in;
                    in.filmType = type;
                    in.saturation = saturation;
                    in.filmTint = saturation / 2;
                    in.contrast = -saturation;
                    in.monoFilter = filter;
                    Film s;
                    if (Make(in, groups, &s)) films.push_back(std::move(s));
                }
            }
    }
    const int32_t extreme[][3] = {{1023, -1023, 700}, {-1023, 1023, -1}, {1024, 5, -5}, {-90000, 40000, 3000}};
    for (int32_t type : {kFilmColor, kFilmSepia, kFilmVivid})
        for (const auto& saturation : extreme) {
            FILM_INPUTS in;
            in.filmType = type;
            Film s;
            if (Make(in, kThreeGroups, &s, saturation)) films.push_back(std::move(s));
        }
    return films;
}

// Edge values of one channel: 0, 1, around every multiple of 256 on the
// 16-bit scale's high byte, the top.
template <typename T>
std::vector<T> EdgeValues() {
    std::vector<T> v;
    if (sizeof(T) == 1) {
        for (int i = 0; i < 256; i += 17) v.push_back(T(i));
        v.push_back(T(255));
        v.push_back(T(1));
    } else {
        for (int hi : {0, 1, 2, 127, 128, 129, 254, 255})
            for (int lo : {0, 1, 128, 255}) v.push_back(T(hi * 256 + lo));
    }
    return v;
}

template <typename T>
void Check(const Film& s, const std::vector<T>& row, const char* what) {
    const int width = static_cast<int>(row.size() / 3);
    std::vector<T> fast(row.size()), reference(row.size());
    if constexpr (sizeof(T) == 1) {
        FilmColourRow8(s.params, s.tables8, row.data(), fast.data(), width);
        FilmColourRow8Reference(s.params, s.tables8, row.data(), reference.data(), width);
    } else {
        FilmColourRow16(s.params, s.tables16, row.data(), fast.data(), width);
        FilmColourRow16Reference(s.params, s.tables16, row.data(), reference.data(), width);
    }
    size_t bad = 0;
    for (size_t i = 0; i < row.size(); ++i) bad += fast[i] != reference[i];
    EXPECT_EQ(bad, 0u) << what << ", film kind " << s.params.filmKind << ", saturation "
                       << s.params.saturation[0];
}

// Every table entry of every channel: pixel k reads entry k of red, a
// scrambled entry of green and blue (the scrambles are permutations).
template <typename T>
std::vector<T> EveryEntry() {
    const uint32_t n = sizeof(T) == 1 ? 256 : 65536;
    std::vector<T> v;
    for (int round = 0; round < 3; ++round)
        for (uint32_t k = 0; k < n; ++k)
            v.insert(v.end(), {T(k), T((k * 40503u + 7u * uint32_t(round)) % n),
                               T((k * 52429u + 12345u + 999u * uint32_t(round)) % n)});
    return v;
}

template <typename T>
void CheckEdgesAndRandom(const std::vector<Film>& films) {
    const std::vector<T> e = EdgeValues<T>();
    std::vector<T> edges;
    for (T r : e)
        for (T g : e)
            for (T b : e) edges.insert(edges.end(), {r, g, b});
    const std::vector<T> entries = EveryEntry<T>();
    std::mt19937 rng(15);
    std::vector<T> random(3 * 60001);
    for (T& v : random) v = static_cast<T>(rng() >> (sizeof(T) == 1 ? 24 : 16));
    // Near-gray pixels, where the hue weights change sign.
    std::vector<T> gray(3 * 30000);
    for (size_t i = 0; i < gray.size(); i += 3) {
        const int base = int(rng() >> (sizeof(T) == 1 ? 24 : 16));
        const int spread = sizeof(T) == 1 ? 4 : 1024;
        for (int c = 0; c < 3; ++c)
            gray[i + size_t(c)] =
                static_cast<T>(std::clamp(base + int(rng() % (2 * spread + 1)) - spread, 0, int(T(~T(0)))));
    }
    for (const Film& s : films) {
        Check(s, edges, "edge values");
        Check(s, entries, "every entry");
        Check(s, random, "random pixels");
        Check(s, gray, "near-gray pixels");
        // In place, as the stage calls it, over odd widths.
        for (int width : {1, 2, 127, 128, 129, 1000}) {
            std::vector<T> inPlace(random.begin(), random.begin() + 3 * width), reference(inPlace.size());
            if constexpr (sizeof(T) == 1) {
                FilmColourRow8(s.params, s.tables8, inPlace.data(), inPlace.data(), width);
                FilmColourRow8Reference(s.params, s.tables8, random.data(), reference.data(), width);
            } else {
                FilmColourRow16(s.params, s.tables16, inPlace.data(), inPlace.data(), width);
                FilmColourRow16Reference(s.params, s.tables16, random.data(), reference.data(), width);
            }
            EXPECT_EQ(inPlace, reference) << "width " << width;
        }
    }
}

TEST(FilmColourRows, SixteenBitEqualsTheReference) { CheckEdgesAndRandom<uint16_t>(Films()); }

TEST(FilmColourRows, EightBitEqualsTheReference) { CheckEdgesAndRandom<uint8_t>(Films()); }

TEST(FilmColourRows, EveryEightBitPixel) {
    // All 2^24 pixels for the default Color and Vivid films, and with three
    // hue groups acting.
    std::vector<uint8_t> all(3u << 24);
    for (uint32_t i = 0; i < (1u << 24); ++i) {
        all[3 * i] = uint8_t(i >> 16);
        all[3 * i + 1] = uint8_t(i >> 8);
        all[3 * i + 2] = uint8_t(i);
    }
    for (int32_t type : {kFilmColor, kFilmVivid}) {
        for (Groups groups : {kFilmGroups, kThreeGroups}) {
            FILM_INPUTS in;
            in.filmType = type;
            Film s;
            ASSERT_TRUE(Make(in, groups, &s));
            Check(s, all, "every pixel");
        }
    }
}

}  // namespace
}  // namespace lumidesk
