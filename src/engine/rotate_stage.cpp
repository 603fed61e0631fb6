/*
 * Turns a developed image out of place and hands the result back by exchanging the two buffers.
 * Buffers and size change only after the rotation succeeded, so they keep matching each other when
 * it fails.
 */
#include "engine/rotate_stage.h"

#include <utility>

#include "engine/development_run.h"
#include "engine/engine_api.h"
#include "engine/engine_status.h"
#include "pipeline/geometry.h"

namespace lumidesk {

int RotateStage::Run(PageVector<uint16_t>& image, PageVector<uint16_t>& spare, int32_t* width,
                     int32_t* height) const {
    if (turn_ == 0) return ENG_OK;
    const bool swap = turn_ == 90 || turn_ == 270;
    // A turn of 90 makes 6000 x 4000 into 4000 x 6000, so the destination stride must follow the
    // new width.
    const int32_t w = swap ? *height : *width;
    const int32_t h = swap ? *width : *height;
    if (!EnsureSize(spare, Stride16(w) * size_t(h))) return ENG_OUT_OF_MEMORY;
    ROTATE_REQUEST r;
    r.height = *height;
    r.width = *width;
    r.srcStride = static_cast<int32_t>(Stride16(*width));
    r.dstStride = static_cast<int32_t>(Stride16(w));
    r.pixelBits = 48;
    r.angle = turn_;
    r.src = image.data();
    r.dst = spare.data();
    if (int rc = StatusFromGeometry(RotateImage(&r), GeometryOp::Rotate)) return rc;
    std::swap(image, spare);
    *width = w;
    *height = h;
    return ENG_OK;
}

}  // namespace lumidesk
