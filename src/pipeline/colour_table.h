// Building the working colour table of the colour pass: camera colour table
// (or camera matrix) adapted to D65 and converted to working RGB, scaled so
// that the top node lands near 4501, with the index tables of the lookup.
#pragma once

#include <cstdint>

#include "shared/camera_data.h"
#include "pipeline/colour_pass.h"

namespace lumidesk {

// Node-array strides of a 17 x 17 x 17 grid of three components.
constexpr int32_t kNodeStrideR = 867;
constexpr int32_t kNodeStrideG = 51;
constexpr int32_t kNodeStrideB = 3;

// The Bradford adaptation T = Wm^-1 B^-1 D B from the camera white
// (99.1026237, 100, 96.36994451) to D65 (95.04, 100, 108.89), followed by the
// working-space matrix's inverse. Returns false for a singular matrix.
bool ComputeAdaptation(const double workingMatrix[9], double adapt[9], double adaptInverse[9]);

// Builds the working table. useCameraTable: from the camera colour table
// (node values T x node, truncated); otherwise from a 2-node identity grid
// through T x cameraMatrix. Returns 0 or 3 (node count outside 2..17, node
// positions not increasing).
int32_t BuildWorkingTable(COLOUR_TABLE& table, bool useCameraTable, const CAM_COLOUR_TABLE& camera,
                          const double cameraMatrix[9], const double adapt[9]);

// Fills table.index and table.singleCube from table.interval and
// table.fraction; BuildWorkingTable calls it, a table filled by hand must too.
void PrepareLookupIndex(COLOUR_TABLE& table);

// Tetrahedral interpolation of one (R, G, B) already clamped to 0..32767.
// Corner weights follow the order of the three fractions; each output
// component is (sum of corner x weight + 8192) >> 14.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void TetrahedralLookup(const COLOUR_TABLE& t, int32_t r, int32_t g, int32_t b,
                              int32_t out[3]) {
    const int32_t fr = t.fraction[r], fg = t.fraction[g], fb = t.fraction[b];
    const int32_t* c = t.nodes.data() + t.interval[r] * kNodeStrideR +
                       t.interval[g] * kNodeStrideG + t.interval[b] * kNodeStrideB;
    int32_t w0, w1, w2, w3, o1, o2;
    constexpr int32_t c100 = kNodeStrideR, c010 = kNodeStrideG, c001 = kNodeStrideB;
    constexpr int32_t c110 = c100 + c010, c101 = c100 + c001, c011 = c010 + c001;
    constexpr int32_t c111 = c100 + c010 + c001;
    if (fr >= fg) {
        if (fg >= fb) {         // fR >= fG >= fB
            w0 = 16384 - fr; o1 = c100; w1 = fr - fg; o2 = c110; w2 = fg - fb; w3 = fb;
        } else if (fr >= fb) {  // fR >= fB > fG
            w0 = 16384 - fr; o1 = c100; w1 = fr - fb; o2 = c101; w2 = fb - fg; w3 = fg;
        } else {                // fB > fR >= fG
            w0 = 16384 - fb; o1 = c001; w1 = fb - fr; o2 = c101; w2 = fr - fg; w3 = fg;
        }
    } else {
        if (fr >= fb) {         // fG > fR >= fB
            w0 = 16384 - fg; o1 = c010; w1 = fg - fr; o2 = c110; w2 = fr - fb; w3 = fb;
        } else if (fg >= fb) {  // fG >= fB > fR
            w0 = 16384 - fg; o1 = c010; w1 = fg - fb; o2 = c011; w2 = fb - fr; w3 = fr;
        } else {                // fB > fG > fR
            w0 = 16384 - fb; o1 = c001; w1 = fb - fg; o2 = c011; w2 = fg - fr; w3 = fr;
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = (c[k] * w0 + c[o1 + k] * w1 + c[o2 + k] * w2 + c[c111 + k] * w3 + 8192) >> 14;
}

}  // namespace lumidesk
