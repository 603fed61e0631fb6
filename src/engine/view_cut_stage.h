// The view cut stage of the preview: the part of the working image a view
// shows, cut nearest-neighbour at the view's zoom.
//
// Prepared from the view request (region corner, size, zoom), run on the
// working image as the rotate stage left it (bottom row first, rows of
// Stride16(width) samples) into a 16-bit image of the view's size, bottom
// row first as well, in a buffer it grows. Its failures belong to the
// geometry family.
#pragma once

#include <cstdint>

#include "engine/development_stages.h"
#include "engine/engine_api.h"
#include "pipeline/geometry.h"
#include "shared/page_allocator.h"

namespace lumidesk {

class ViewCutStage {
public:
    static constexpr StatusFamily kFamily = StatusFamily::Geometry;

    void Prepare(const VIEW_REQUEST& request) { request_ = request; }

    // The region start (g, m) of the cut below: 256 for a region the cut
    // refuses.
    int Start(int32_t workWidth, int32_t workHeight, int64_t* g, int64_t* m) const;

    // Output row r from the top and column s take picture row
    // floor((g + r) f) and column floor((m + s) f), f = 100 / zoom, g and m
    // the first whole numbers reaching the region's corner. Engine status:
    // 256 for a region the cut refuses, 272 memory.
    int Run(const uint16_t* working, int32_t workWidth, int32_t workHeight, PageVector<uint16_t>& out) const;

private:
    SCALE_REQUEST Request(int32_t workWidth, int32_t workHeight) const;

    VIEW_REQUEST request_{};
};

static_assert(StageOf(StageId::ViewCut).family == ViewCutStage::kFamily);

}  // namespace lumidesk
