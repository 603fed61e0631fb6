// The preview's view after its colour stage, kept for the next render.
//
// Scrolling renders the same zoom of the same working image with the same
// colour pass again and again, each view overlapping the last. The colour
// pass works pixel by pixel (its result depends on the pixel's value and the
// pass's tables only), and the nearest-neighbour cut takes source row
// (g + r) f and column (m + s) f for view row r and column s. So a view
// whose region starts at (g', m') shows in row r, column s the very pixel
// the kept view (g, m) showed in row r + g' - g, column s + m' - m, coloured
// the same way when the passes' tables are equal. Those pixels are copied;
// only the others are coloured.
//
// The cache owns the two view buffers: the view cut writes the new view into
// next(), Colour colours it (taking what it can from the kept view) and keeps
// it; current() is then the coloured view the finishing reads.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/colour_pass.h"
#include "shared/page_allocator.h"

namespace lumidesk {

class ColouredViewCache {
public:
    // Forgets the kept view: the working image changed (a development or a
    // turn).
    void Forget() { valid_ = false; }

    // The buffer the view cut writes the new view into.
    PageVector<uint16_t>& next() { return buffers_[1 - kept_]; }
    // The coloured view after Colour.
    PageVector<uint16_t>& current() { return buffers_[kept_]; }

    // Colours next() in place: a view of width x height pixels (rows of
    // Stride16(width) samples, bottom row first) cut at `zoom` from region
    // start (g, m), with `pass`. Then keeps it as current(). `threads` as
    // ApplyColourRows.
    void Colour(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g, int64_t m,
                int threads);

    // True when the kept view is this very view (size, zoom, region start)
    // coloured by a pass with equal tables: current() already holds it, so
    // neither the view cut nor Colour is needed (nothing is coloured).
    bool Reuse(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g, int64_t m);

    // Pixels coloured by the last Colour or Reuse call (the rest were copied).
    int64_t colouredPixels() const { return colouredPixels_; }

private:
    bool SamePass(const COLOUR_PASS& pass) const;
    void KeepPass(const COLOUR_PASS& pass);

    PageVector<uint16_t> buffers_[2];
    int kept_ = 0;
    bool valid_ = false;
    int32_t width_ = 0, height_ = 0, zoom_ = 0;
    int64_t g_ = 0, m_ = 0;
    // What the colour rows read of the pass that coloured the kept view.
    std::vector<int32_t> nodes_;
    std::vector<uint8_t> interval_;
    std::vector<uint16_t> fraction_;
    std::vector<uint16_t> tone_;
    uint16_t gains_[3] = {0, 0, 0};
    int64_t colouredPixels_ = 0;
};

}  // namespace lumidesk
