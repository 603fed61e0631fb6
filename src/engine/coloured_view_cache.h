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
// A change of exposure or white balance changes only the pass's gains and
// tone table, not its three-dimensional table, whose lookup is most of the
// pass's work. So the cache also keeps the lookup's values (three signed
// 16-bit values a pixel, ColourPassLookupRow) of the last view it looked up.
// A view coloured by a pass with the same table takes the values of the
// pixels it shares with that view (shifted in place as above), looks up only
// the others and runs the gains and tone (ColourPassToneRow) over all of
// them. When the kept values cover the whole view, the view cut is not
// needed at all.
//
// The cache owns the view buffers: the view cut writes the new view into
// next(), Colour colours it (taking what it can from the kept view and the
// kept lookup values) and keeps it; current() is then the coloured view the
// finishing reads.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/kept_colour_table.h"
#include "pipeline/colour_pass.h"
#include "shared/page_allocator.h"

namespace lumidesk {

class ColouredViewCache {
public:
    // Forgets the kept view and lookup values: the working image changed (a
    // development or a turn).
    void Forget() {
        valid_ = false;
        lookup_.valid = false;
    }

    // The buffer the view cut writes the new view into.
    PageVector<uint16_t>& next() { return buffers_[1 - kept_]; }
    // The coloured view after Colour.
    PageVector<uint16_t>& current() { return buffers_[kept_]; }

    // True when Colour needs no view cut for this view: the kept lookup
    // values are this very view's (size, zoom, region start) with an equal
    // table, and the kept coloured view cannot be taken instead (its pass
    // differs). next() is then sized for the view. Ask after Reuse.
    bool CutNotNeeded(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g, int64_t m);

    // Colours next() in place: a view of width x height pixels (rows of
    // Stride16(width) samples, bottom row first) cut at `zoom` from region
    // start (g, m), with `pass` (next() need not hold the cut when
    // CutNotNeeded said so). Then keeps it as current(). `threads` as
    // ApplyColourRows.
    void Colour(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g, int64_t m,
                int threads);

    // True when the kept view is this very view (size, zoom, region start)
    // coloured by a pass with equal tables: current() already holds it, so
    // neither the view cut nor Colour is needed (nothing is coloured).
    bool Reuse(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g, int64_t m);

    // Pixels coloured by the last Colour or Reuse call (the rest were copied
    // from the kept view), and of those the pixels whose table lookup ran
    // (the rest took the kept lookup values).
    int64_t colouredPixels() const { return colouredPixels_; }
    int64_t lookedUpPixels() const { return lookedUpPixels_; }

private:
    // Where a view lies: size, zoom and region start.
    struct Place {
        int32_t width = 0, height = 0, zoom = 0;
        int64_t g = 0, m = 0;
        bool operator==(const Place&) const = default;
    };
    // The part of view `now` that view `was` showed too: rows r0 .. r1 - 1
    // and columns s0 .. s1 - 1 of `now`, at row + dr and column + ds of
    // `was`. Empty when the zooms differ.
    struct Overlap {
        int64_t dr = 0, ds = 0, r0 = 0, r1 = 0, s0 = 0, s1 = 0;
        bool empty() const { return r0 >= r1 || s0 >= s1; }
    };
    static Overlap OverlapOf(const Place& now, const Place& was);

    // The kept table lookup of the colour pass.
    struct KeptLookup {
        bool valid = false;
        Place place;
        PageVector<int16_t> values;   // rows of Stride16(place.width) values, bottom row first
        KeptColourTable table;
    };

    bool SamePass(const COLOUR_PASS& pass) const;
    void KeepPass(const COLOUR_PASS& pass);
    // Colours next() from the kept lookup values moved to `place` (the part
    // `overlap` of it) and the lookup of the rest; false when the values
    // could not be kept (memory), nothing done then.
    bool ColourByLookup(const COLOUR_PASS& pass, const Place& place, const Overlap& overlap, int threads);
    // Colours next() afresh: looked up and toned, the lookup values kept; or
    // by the whole pass in one when the values cannot be kept.
    void ColourAfresh(const COLOUR_PASS& pass, const Place& place, int threads);
    // Colours next() from the kept coloured view where they overlap and by
    // the whole pass elsewhere (the passes are equal).
    void ColourFromKeptView(const COLOUR_PASS& pass, const Place& place, const Overlap& overlap, int threads);

    PageVector<uint16_t> buffers_[2];
    int kept_ = 0;
    bool valid_ = false;
    Place place_;
    // What the colour rows read of the pass that coloured the kept view.
    KeptColourTable table_;
    std::vector<uint16_t> tone_;
    uint16_t gains_[3] = {0, 0, 0};
    KeptLookup lookup_;
    int64_t colouredPixels_ = 0;
    int64_t lookedUpPixels_ = 0;
};

}  // namespace lumidesk
