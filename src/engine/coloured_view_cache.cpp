/*
 * Colours a freshly cut view with as little work as it can and keeps the result for the next one.
 * Colour tries three ways in turn: copying pixels from the kept view when the pass is equal,
 * reusing kept lookup values when the table is equal, and colouring afresh. Each way fills next(),
 * after which the two buffers change roles. The kept view and the kept lookup carry their own
 * place and table, since they can stem from different renders.
 */
#include "engine/coloured_view_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/development_run.h"
#include "pipeline/band_runner.h"

namespace lumidesk {

// The difference of the region starts maps rows of `now` to rows of `was`, clipped to both views.
// With both 100 rows high and g going from 0 to 10, dr is 10 and rows 0 .. 89 of `now` are rows 10
// .. 99 of `was`; going back, dr is -10 and the overlap is rows 10 .. 99.
ColouredViewCache::Overlap ColouredViewCache::OverlapOf(const Place& now, const Place& was) {
    Overlap o;
    if (now.zoom != was.zoom) return o;
    o.dr = now.g - was.g;
    o.ds = now.m - was.m;
    o.r0 = std::max<int64_t>(0, -o.dr);
    o.r1 = std::min<int64_t>(now.height, was.height - o.dr);
    o.s0 = std::max<int64_t>(0, -o.ds);
    o.s1 = std::min<int64_t>(now.width, was.width - o.ds);
    return o;
}

bool ColouredViewCache::SamePass(const COLOUR_PASS& pass) const {
    return std::equal(gains_, gains_ + 3, pass.gains) && table_.SameAs(pass.table) && pass.toneTable == tone_;
}

void ColouredViewCache::KeepPass(const COLOUR_PASS& pass) {
    std::copy(pass.gains, pass.gains + 3, gains_);
    table_.Keep(pass.table);
    tone_ = pass.toneTable;
}

bool ColouredViewCache::Reuse(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g,
                              int64_t m) {
    if (!valid_ || !(place_ == Place{width, height, zoom, g, m}) || !SamePass(pass)) return false;
    colouredPixels_ = 0;
    lookedUpPixels_ = 0;
    return true;
}

bool ColouredViewCache::CutNotNeeded(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom,
                                     int64_t g, int64_t m) {
    const Place place{width, height, zoom, g, m};
    if (!lookup_.valid || !(lookup_.place == place) || !lookup_.table.SameAs(pass.table)) return false;
    // Here Colour would copy from the kept view and colour the remaining pixels from the cut, so
    // the cut is needed.
    if (valid_ && !OverlapOf(place, place_).empty() && SamePass(pass)) return false;
    return EnsureSize(next(), Stride16(width) * size_t(height));
}

void ColouredViewCache::Colour(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g,
                               int64_t m, int threads) {
    const Place place{width, height, zoom, g, m};
    const Overlap kept = OverlapOf(place, place_);
    const Overlap looked = OverlapOf(place, lookup_.place);
    // This way leaves lookup_ alone, which goes on describing the view whose values it holds.
    // KeepPass is not needed, as the pass is equal.
    if (valid_ && !kept.empty() && SamePass(pass)) {
        ColourFromKeptView(pass, place, kept, threads);
    } else {
        // The values move in place, so only within rows of one length.
        const bool byLookup = lookup_.valid && !looked.empty() &&
                              Stride16(width) == Stride16(lookup_.place.width) && lookup_.table.SameAs(pass.table) &&
                              ColourByLookup(pass, place, looked, threads);
        if (!byLookup) ColourAfresh(pass, place, threads);
        KeepPass(pass);
    }
    // Done last, because the ways above read current() and place_ as the old view.
    kept_ = 1 - kept_;
    valid_ = true;
    place_ = place;
}

void ColouredViewCache::ColourAfresh(const COLOUR_PASS& pass, const Place& place, int threads) {
    PageVector<uint16_t>& view = next();
    const size_t stride = Stride16(place.width);
    colouredPixels_ = lookedUpPixels_ = int64_t(place.width) * place.height;
    // Marked invalid before the values are resized and overwritten, so that the fallback below
    // leaves no stale lookup behind.
    lookup_.valid = false;
    if (!EnsureSize(lookup_.values, stride * size_t(place.height))) {
        ApplyColourRows(pass, view.data(), stride, view.data(), stride, place.width, place.height, threads);
        return;
    }
    uint16_t* cut = view.data();
    int16_t* values = lookup_.values.data();
    RunBands(
        place.height, 0,
        [&](const Band& band) {
            for (int64_t y = band.begin; y < band.end; ++y) {
                int16_t* v = values + size_t(y) * stride;
                uint16_t* row = cut + size_t(y) * stride;
                // The lookup must read the cut from the row before the tone step writes the
                // coloured result over it.
                ColourPassLookupRow(pass, row, place.width, v);
                ColourPassToneRow(pass, v, place.width, row);
            }
        },
        threads);
    lookup_.table.Keep(pass.table);
    lookup_.place = place;
    lookup_.valid = true;
}

bool ColouredViewCache::ColourByLookup(const COLOUR_PASS& pass, const Place& place, const Overlap& o,
                                       int threads) {
    const size_t stride = Stride16(place.width);
    if (!EnsureSize(lookup_.values, stride * size_t(place.height))) return false;
    int16_t* values = lookup_.values.data();
    // Memory row of picture row r: height - 1 - r (bottom row first); the
    // overlap's memory row i takes the kept memory row i + k.
    const int64_t h = place.height;
    // Picture row r is memory row h - 1 - r here and the old height - 1 - (r + dr) there; k is the
    // difference. With both heights 100 and dr = 10, k is -10 and memory rows 10 .. 99 take rows 0
    // .. 89.
    const int64_t k = int64_t(lookup_.place.height) - h - o.dr;
    const int64_t first = h - o.r1, last = h - 1 - o.r0;   // the overlap's memory rows
    const size_t bytes = 3 * size_t(o.s1 - o.s0) * sizeof(int16_t);
    auto move = [&](int64_t i) {
        std::memmove(values + size_t(i) * stride + 3 * size_t(o.s0),
                     values + size_t(i + k) * stride + 3 * size_t(o.s0 + o.ds), bytes);
    };
    // Each row reads a row that no earlier move has written.
    if (k > 0) {
        for (int64_t i = first; i <= last; ++i) move(i);
    } else if (k < 0) {
        // With k = -10, row 99 takes row 89 before row 89 is itself overwritten; going upwards
        // would copy moved rows again.
        for (int64_t i = last; i >= first; --i) move(i);
    } else if (o.ds != 0) {
        for (int64_t i = first; i <= last; ++i) move(i);
    }
    lookup_.place = place;
    // Scrolling a 100 x 100 view by 10 rows looks up 10000 - 90 * 100 = 1000 pixels, while the
    // tone step runs over all 10000.
    lookedUpPixels_ = int64_t(place.width) * h - (o.r1 - o.r0) * (o.s1 - o.s0);
    colouredPixels_ = int64_t(place.width) * h;
    uint16_t* view = next().data();
    RunBands(
        h, 0,
        [&](const Band& band) {
            for (int64_t i = band.begin; i < band.end; ++i) {
                int16_t* v = values + size_t(i) * stride;
                uint16_t* row = view + size_t(i) * stride;
                if (i < first || i > last) {
                    ColourPassLookupRow(pass, row, place.width, v);
                } else {
                    // Within the overlap's rows just the side columns are looked up. When the
                    // overlap is the whole view, no lookup reads the row, which is what lets the
                    // view cut be left out.
                    if (o.s0 > 0) ColourPassLookupRow(pass, row, int32_t(o.s0), v);
                    if (o.s1 < place.width)
                        ColourPassLookupRow(pass, row + 3 * size_t(o.s1), int32_t(place.width - o.s1),
                                            v + 3 * size_t(o.s1));
                }
                ColourPassToneRow(pass, v, place.width, row);
            }
        },
        threads);
    return true;
}

void ColouredViewCache::ColourFromKeptView(const COLOUR_PASS& pass, const Place& place, const Overlap& o,
                                           int threads) {
    PageVector<uint16_t>& view = next();
    const int32_t width = place.width, height = place.height;
    const size_t stride = Stride16(width);
    const PageVector<uint16_t>& old = current();
    // The old view may have another width, so its rows are addressed by their own stride.
    const size_t oldStride = Stride16(place_.width);
    // Memory row of picture row r: height - 1 - r (bottom row first).
    auto row = [&](int64_t r) { return view.data() + size_t(height - 1 - r) * stride; };
    auto oldRow = [&](int64_t r) { return old.data() + size_t(place_.height - 1 - r) * oldStride; };
    colouredPixels_ = 0;
    // Rows above and below the overlap: whole rows. In memory the rows
    // from the top r = 0 .. r0 - 1 are the last ones.
    if (o.r0 > 0) {
        // Memory runs from the bottom row up, so the block starts at its lowest picture row: with
        // height 100 and r0 = 10, row(9) is memory row 90 and the block ends at 99.
        ApplyColourRows(pass, row(o.r0 - 1), stride, row(o.r0 - 1), stride, width, int32_t(o.r0), threads);
        colouredPixels_ += int64_t(width) * o.r0;
    }
    if (o.r1 < height) {
        ApplyColourRows(pass, row(height - 1), stride, row(height - 1), stride, width, int32_t(height - o.r1),
                        threads);
        colouredPixels_ += int64_t(width) * (height - o.r1);
    }
    // The overlapping rows: the columns left and right of the overlap
    // coloured, the overlap copied.
    const int32_t rows = int32_t(o.r1 - o.r0);
    uint16_t* lowest = row(o.r1 - 1);
    if (o.s0 > 0) ApplyColourRows(pass, lowest, stride, lowest, stride, int32_t(o.s0), rows, 1);
    if (o.s1 < width)
        ApplyColourRows(pass, lowest + 3 * size_t(o.s1), stride, lowest + 3 * size_t(o.s1), stride,
                        int32_t(width - o.s1), rows, 1);
    colouredPixels_ += int64_t(rows) * (width - (o.s1 - o.s0));
    lookedUpPixels_ = colouredPixels_;
    const size_t bytes = 3 * size_t(o.s1 - o.s0) * sizeof(uint16_t);
    for (int64_t r = o.r0; r < o.r1; ++r)
        std::memcpy(row(r) + 3 * size_t(o.s0), oldRow(r + o.dr) + 3 * size_t(o.s0 + o.ds), bytes);
}

}  // namespace lumidesk
