#include "engine/coloured_view_cache.h"

#include <algorithm>
#include <cstring>

#include "engine/development_run.h"

namespace lumidesk {

bool ColouredViewCache::SamePass(const COLOUR_PASS& pass) const {
    return std::equal(gains_, gains_ + 3, pass.gains) && pass.table.nodes == nodes_ &&
           pass.table.interval == interval_ && pass.table.fraction == fraction_ && pass.toneTable == tone_;
}

void ColouredViewCache::KeepPass(const COLOUR_PASS& pass) {
    std::copy(pass.gains, pass.gains + 3, gains_);
    nodes_ = pass.table.nodes;
    interval_ = pass.table.interval;
    fraction_ = pass.table.fraction;
    tone_ = pass.toneTable;
}

bool ColouredViewCache::Reuse(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g,
                              int64_t m) {
    if (!valid_ || width != width_ || height != height_ || zoom != zoom_ || g != g_ || m != m_ || !SamePass(pass))
        return false;
    colouredPixels_ = 0;
    return true;
}

void ColouredViewCache::Colour(const COLOUR_PASS& pass, int32_t width, int32_t height, int32_t zoom, int64_t g,
                               int64_t m, int threads) {
    PageVector<uint16_t>& view = next();
    const size_t stride = Stride16(width);
    // View row r (from the top) and column s show what the kept view showed
    // in row r + dr and column s + ds.
    const int64_t dr = g - g_, ds = m - m_;
    const int64_t r0 = std::max<int64_t>(0, -dr), r1 = std::min<int64_t>(height, height_ - dr);
    const int64_t s0 = std::max<int64_t>(0, -ds), s1 = std::min<int64_t>(width, width_ - ds);
    const bool reuse = valid_ && zoom == zoom_ && r0 < r1 && s0 < s1 && SamePass(pass);
    if (!reuse) {
        ApplyColourRows(pass, view.data(), stride, view.data(), stride, width, height, threads);
        colouredPixels_ = int64_t(width) * height;
    } else {
        const PageVector<uint16_t>& old = current();
        const size_t oldStride = Stride16(width_);
        // Memory row of picture row r: height - 1 - r (bottom row first).
        auto row = [&](int64_t r) { return view.data() + size_t(height - 1 - r) * stride; };
        auto oldRow = [&](int64_t r) { return old.data() + size_t(height_ - 1 - r) * oldStride; };
        colouredPixels_ = 0;
        // Rows above and below the overlap: whole rows. In memory the rows
        // from the top r = 0 .. r0 - 1 are the last ones.
        if (r0 > 0) {
            ApplyColourRows(pass, row(r0 - 1), stride, row(r0 - 1), stride, width, int32_t(r0), threads);
            colouredPixels_ += int64_t(width) * r0;
        }
        if (r1 < height) {
            ApplyColourRows(pass, row(height - 1), stride, row(height - 1), stride, width, int32_t(height - r1),
                            threads);
            colouredPixels_ += int64_t(width) * (height - r1);
        }
        // The overlapping rows: the columns left and right of the overlap
        // coloured, the overlap copied.
        const int32_t rows = int32_t(r1 - r0);
        uint16_t* first = row(r1 - 1);   // lowest in memory
        if (s0 > 0) ApplyColourRows(pass, first, stride, first, stride, int32_t(s0), rows, 1);
        if (s1 < width)
            ApplyColourRows(pass, first + 3 * size_t(s1), stride, first + 3 * size_t(s1), stride,
                            int32_t(width - s1), rows, 1);
        colouredPixels_ += int64_t(rows) * (width - (s1 - s0));
        const size_t bytes = 3 * size_t(s1 - s0) * sizeof(uint16_t);
        for (int64_t r = r0; r < r1; ++r)
            std::memcpy(row(r) + 3 * size_t(s0), oldRow(r + dr) + 3 * size_t(s0 + ds), bytes);
    }
    kept_ = 1 - kept_;
    if (!reuse) KeepPass(pass);
    valid_ = true;
    width_ = width;
    height_ = height;
    zoom_ = zoom;
    g_ = g;
    m_ = m;
}

}  // namespace lumidesk
