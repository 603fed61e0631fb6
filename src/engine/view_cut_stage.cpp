/*
 * Turns the stored view request and a working image size into one cut request and hands it to the
 * geometry functions. Prepare must come before Start or Run, since both build their request from
 * the stored view; sharing Request keeps the reported start in step with the pixels cut.
 */
#include "engine/view_cut_stage.h"

#include "engine/development_run.h"
#include "engine/engine_api.h"
#include "engine/engine_status.h"
#include "pipeline/geometry.h"

namespace lumidesk {

SCALE_REQUEST ViewCutStage::Request(int32_t workWidth, int32_t workHeight) const {
    SCALE_REQUEST cut;
    cut.height = workHeight;
    cut.width = workWidth;
    cut.dstHeight = request_.height;
    cut.dstWidth = request_.width;
    cut.srcStride = static_cast<int32_t>(Stride16(workWidth));
    cut.dstStride = static_cast<int32_t>(Stride16(request_.width));
    cut.pixelBits = 48;
    cut.x = request_.x;
    cut.y = request_.y;
    cut.zoom = request_.zoom;
    return cut;
}

int ViewCutStage::Start(int32_t workWidth, int32_t workHeight, int64_t* g, int64_t* m) const {
    const SCALE_REQUEST cut = Request(workWidth, workHeight);
    return NearestRegionStart(&cut, true, g, m) ? ENG_OK : StatusFromGeometry(kGeometryBadArgument, GeometryOp::Cut);
}

int ViewCutStage::Run(const uint16_t* working, int32_t workWidth, int32_t workHeight,
                      PageVector<uint16_t>& out) const {
    const SCALE_REQUEST cut = Request(workWidth, workHeight);
    // The buffer is sized before the region is checked, so a refused region can still have grown
    // out.
    if (!EnsureSize(out, Stride16(request_.width) * size_t(request_.height))) return ENG_OUT_OF_MEMORY;
    return StatusFromGeometry(ScaleRegionNearest(&cut, working, out.data(), true), GeometryOp::Cut);
}

}  // namespace lumidesk
