// Edge direction sector of the film noise reduction: the direction of the
// gradient (e, i) (e horizontal, i vertical) quantised to eight sectors of
// 22.5 degrees, sector 0 around 0 degrees, taken modulo 180 degrees.
//
// EdgeSectorReference is the defining form: x = i / e, a continued-fraction
// arc tangent of x (or pi/2 minus that of 1/x when |x| > 1), the angle in
// whole degrees truncated toward zero, modulo 180, and (theta + 11.25) / 22.5
// truncated, 8 folded to 0; e = 0 gives sector 4.
//
// Every step after the division depends on x alone and the sector only
// grows with x (4, 5, 6, 7, 0, 1, 2, 3, 4 from minus to plus infinity), so
// EdgeSector compares x with the eight doubles at which the reference moves
// to its next sector: kEdgeSectorSteps[k] is the smallest double x for which
// it gives the sector after the k-th step.  The tests compare the two forms
// for every gradient pair the noise reduction can form, and more.
#pragma once

namespace lumidesk {

inline constexpr double kEdgeSectorSteps[8] = {
    -0x1.2d18a8e44dbf4p+2,  // 4 -> 5, about -4.7046
    -0x1.7b8a7fbcaa37ep+0,  // 5 -> 6, about -1.4826
    -0x1.5957ebee3aff4p-1,  // 6 -> 7, about -0.6745
    -0x1.b350dac57e788p-3,  // 7 -> 0, about -0.2126
    0x1.b350dac57e789p-3,   // 0 -> 1, about 0.2126
    0x1.5957ebee3aff5p-1,   // 1 -> 2, about 0.6745
    0x1.8a359ea1e3a4bp+0,   // 2 -> 3, about 1.5399
    0x1.49405f7d60716p+2,   // 3 -> 4, about 5.1446
};

// Sector 0..7 of the gradient (e, i); the same result as
// EdgeSectorReference for every pair.
inline int EdgeSector(int e, int i) {
    if (e == 0) return 4;
    const double x = static_cast<double>(i) / static_cast<double>(e);
    int steps = 0;
    for (const double s : kEdgeSectorSteps) steps += x >= s ? 1 : 0;
    return (4 + steps) & 7;
}

int EdgeSectorReference(int e, int i);

}  // namespace lumidesk
