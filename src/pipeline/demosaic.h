// Edge-directed demosaic of the raw development engine: seven prepared raw
// rows (offsets -3 .. +3 around the centre row) give one RGB row and a
// direction class per pixel.
//
// Sites by row phase and column parity:
//   phase 0: even red, odd green (red row)    phase 1: even green (blue row), odd blue
//   phase 2: even green (red row), odd red    phase 3: even blue, odd green (blue row)
// Direction classes: 0 flat, 1 along the column, 2 along the dy = dx
// diagonal, 3 along the row, 4 along the dy = -dx diagonal.
#pragma once

#include <cstdint>

#include "pipeline/colour_difference_filters.h"

namespace lumidesk {

// Demosaics the centre row of rows[0..6] (rows[3] is the centre), each
// readable on columns 0 .. width-1. Writes columns 3 .. width-4 of `out` and
// `classes`; other columns are not touched.
void DemosaicRow(const int16_t* const rows[7], int width, int phase, PlanarRow out,
                 uint8_t* classes);

// The reference form DemosaicRow must equal: every site on its own, with the
// branches of its definition.
void DemosaicRowReference(const int16_t* const rows[7], int width, int phase, PlanarRow out,
                          uint8_t* classes);

// Direction class from the gradient pair of a site. Green sites use the
// magnitude isqrt(gx^2 + gy^2) / 6, red and blue sites isqrt(...) >> 2; a
// magnitude below 100 is class 0, otherwise the sector of atan2(gy, gx).
int DirectionClass(int32_t gx, int32_t gy, bool greenSite);

// The same class in the row's branch-free form, for gradients of samples
// within the 16-bit range (|gx|, |gy| below 2^20).
int DirectionClassWithoutBranches(int32_t gx, int32_t gy, bool greenSite);

// The same class from the sector of atan2(gy, gx): the reference form that
// DirectionClass replaces with integer arithmetic (tests compare the two).
int DirectionClassBySector(int32_t gx, int32_t gy, bool greenSite);

// Sector of an angle in radians (-pi .. pi) against the stored boundaries.
int DirectionSector(double theta);

}  // namespace lumidesk
