#include "engine/view_cut_stage.h"

#include "engine/development_run.h"
#include "engine/engine_api.h"
#include "engine/engine_status.h"
#include "pipeline/geometry.h"

namespace lumidesk {

int ViewCutStage::Run(const uint16_t* working, int32_t workWidth, int32_t workHeight, PageVector<uint16_t>& out,
                      int64_t* g, int64_t* m) const {
    const size_t cutStride = Stride16(request_.width);
    if (!EnsureSize(out, cutStride * size_t(request_.height))) return ENG_OUT_OF_MEMORY;
    SCALE_REQUEST cut;
    cut.height = workHeight;
    cut.width = workWidth;
    cut.dstHeight = request_.height;
    cut.dstWidth = request_.width;
    cut.srcStride = static_cast<int32_t>(Stride16(workWidth));
    cut.dstStride = static_cast<int32_t>(cutStride);
    cut.pixelBits = 48;
    cut.x = request_.x;
    cut.y = request_.y;
    cut.zoom = request_.zoom;
    if (int rc = StatusFromGeometry(ScaleRegionNearest(&cut, working, out.data(), true), GeometryOp::Cut))
        return rc;
    int64_t startRow = 0, startColumn = 0;
    NearestRegionStart(&cut, true, &startRow, &startColumn);   // the start the cut just used
    if (g) *g = startRow;
    if (m) *m = startColumn;
    return ENG_OK;
}

}  // namespace lumidesk
