// The chroma median row against its reference form (a full selection network
// for every filtered pixel): every 3x3 neighbourhood over three values (all
// orders and ties, so by the 0-1 principle every neighbourhood of any values),
// then random rows with random classes, edge values included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/colour_difference_filters.h"

namespace lumidesk {
namespace {

struct Rows {
    std::vector<int16_t> data;
    PlanarRow row[3];
    explicit Rows(int width) : data(9 * size_t(width)) {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) row[k].c[c] = &data[(3 * k + c) * size_t(width)];
    }
};

// Runs both forms on copies of the rows; true when every sample agrees.
bool Agree(const Rows& in, int width, const std::vector<uint8_t>& classes) {
    Rows fast = in, reference = in;
    for (Rows* r : {&fast, &reference})
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) r->row[k].c[c] = &r->data[(3 * k + c) * size_t(width)];
    ChromaMedianRow(fast.row[0], fast.row[1], fast.row[2], width, classes.data());
    ChromaMedianRowReference(reference.row[0], reference.row[1], reference.row[2], width, classes.data());
    return fast.data == reference.data;
}

TEST(ChromaMedianRows, EveryNeighbourhoodOfThreeValues) {
    // 3^9 neighbourhoods, one per pixel of a row of 3 x 19683 columns: the
    // middle column of each triple is filtered, the others are not.
    constexpr int kCount = 19683;
    const int width = 3 * kCount;
    Rows rows(width);
    std::vector<uint8_t> classes(width, 0);
    for (int n = 0; n < kCount; ++n) {
        int v = n;
        for (int k = 0; k < 3; ++k)
            for (int dx = 0; dx < 3; ++dx) {
                const int16_t value = static_cast<int16_t>(v % 3 - 1);
                v /= 3;
                rows.row[k].c[0][3 * n + dx] = value;
                rows.row[k].c[2][3 * n + dx] = static_cast<int16_t>(-value * 1000);
            }
        classes[3 * n + 1] = 1;
    }
    EXPECT_TRUE(Agree(rows, width, classes));
}

TEST(ChromaMedianRows, RandomRowsAndClasses) {
    std::mt19937 rng(9);
    for (int width : {1, 2, 3, 4, 5, 17, 3040}) {
        for (int round = 0; round < 20; ++round) {
            Rows rows(width);
            // Narrow, wide and extreme value ranges; long and short runs of
            // filtered pixels.
            const int range = round % 4 == 0 ? 3 : round % 4 == 1 ? 200 : 32768;
            for (int16_t& v : rows.data)
                v = static_cast<int16_t>(range == 32768 ? int16_t(rng()) : int(rng() % (2 * range + 1)) - range);
            std::vector<uint8_t> classes(width);
            const unsigned density = 1 + round % 5;
            for (uint8_t& c : classes) c = static_cast<uint8_t>(rng() % 5 < density ? 1 + rng() % 4 : 0);
            EXPECT_TRUE(Agree(rows, width, classes)) << width << " round " << round;
        }
    }
}

// Structured rows across the widths where the row is cut into blocks: ramps,
// steps and plateaus (many ties), every pixel filtered (the longest chains
// of filtered left neighbours) or every other one.
TEST(ChromaMedianRows, StructuredRowsAcrossBlockWidths) {
    for (int width : {511, 512, 513, 514, 1025, 1026, 3040}) {
        for (int kind = 0; kind < 4; ++kind) {
            Rows rows(width);
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    for (int x = 0; x < width; ++x) {
                        int v;
                        switch (kind) {
                        case 0: v = (x * 7 + k * 50) % 4000 - 2000 + c; break;          // ramps that wrap
                        case 1: v = ((x / 37 + k) % 3 - 1) * 30000; break;             // steps at the extremes
                        case 2: v = (x / 5) % 2 == 0 ? 4 : (k == 1 ? -4 : 4); break;   // plateaus and ties
                        default: v = (x % 3 == k) ? 32767 : -32768; break;             // the extreme values
                        }
                        rows.row[k].c[c][x] = static_cast<int16_t>(c == 2 ? -v / 2 : v);
                    }
            std::vector<uint8_t> every(width, 3), alternate(width);
            for (int x = 0; x < width; ++x) alternate[x] = static_cast<uint8_t>(x % 2);
            EXPECT_TRUE(Agree(rows, width, every)) << width << " kind " << kind;
            EXPECT_TRUE(Agree(rows, width, alternate)) << width << " kind " << kind;
        }
    }
}

}  // namespace
}  // namespace lumidesk
