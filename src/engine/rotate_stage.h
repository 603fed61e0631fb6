// The rotate stage of the development chain, shared by the batch and the
// preview: quarter turns of a whole developed 16-bit image (three samples a
// pixel, rows of Stride16(width) samples).
//
// Prepared from the rotation the image has and the one its configuration
// asks for (the batch: the item's rotation, once; the preview: the view's
// rotation, from whatever turn the working image already has), then run on
// the image with a second buffer that it grows and exchanges with the image.
// Its failures belong to the geometry family.
#pragma once

#include <cstdint>

#include "engine/development_stages.h"
#include "shared/page_allocator.h"

namespace lumidesk {

class RotateStage {
public:
    static constexpr StatusFamily kFamily = StatusFamily::Geometry;

    // The engine's count of a rotation the user interface counts clockwise:
    // the engine turns the other way round, so 90 and 270 are exchanged
    // (any other value is kept).
    static constexpr int32_t EngineRotation(int32_t clockwise) {
        return clockwise == 90 ? 270 : clockwise == 270 ? 90 : clockwise;
    }

    // The turn from an image at `present` to `wanted` (both 0, 90, 180 or
    // 270 in the engine's count).
    void Prepare(int32_t present, int32_t wanted) { turn_ = ((wanted - present) % 360 + 360) % 360; }
    // The prepared turn: 0 (nothing to do), 90, 180 or 270.
    int32_t turn() const { return turn_; }

    // Turns `image` (*width x *height) into `spare` (grown when needed),
    // exchanges the two buffers and updates the size. Nothing for a turn of
    // 0. Engine status: 272 memory, 1280 a turn the rotation refuses.
    int Run(PageVector<uint16_t>& image, PageVector<uint16_t>& spare, int32_t* width, int32_t* height) const;

private:
    int32_t turn_ = 0;
};

static_assert(StageOf(StageId::Rotate).family == RotateStage::kFamily);

}  // namespace lumidesk
