#include "pipeline/demosaic.h"

#include <cmath>

namespace lumidesk {

namespace {

enum class Site { GreenRedRow, GreenBlueRow, Red, Blue };

// Class 0 unless the gradient magnitude reaches 100. The magnitude is
// isqrt(gx^2 + gy^2) / 6 at green sites and isqrt(...) >> 2 at red and blue
// sites, so "magnitude < 100" is exactly "gx^2 + gy^2 < 600^2" or "< 400^2"
// (the integer square root of s is below k exactly when s < k^2).
//
// The sector boundaries sit at the odd multiples of pi/8, and opposite
// sectors share a class, so the class only depends on the line the gradient
// lies on: within pi/8 of the row (2), of the column (4), otherwise the
// dy = dx diagonal (3) or the dy = -dx one (1). With a = |gx|, b = |gy|:
//   b < a tan(pi/8) = a (sqrt 2 - 1)  <=>  (a + b)^2 < 2 a^2,
// exact in integers. No integer gradient lies on a boundary (sqrt 2 is
// irrational), and none comes close enough to one for the difference
// between pi/8 and its stored decimal, or the rounding of atan2, to matter:
// this gives the same class as the sector of atan2(gy, gx) for every pair.
inline int ClassOf(int32_t gx, int32_t gy, bool greenSite) {
    const int64_t s = int64_t(gx) * gx + int64_t(gy) * gy;
    if (s < (greenSite ? 360000 : 160000)) return 0;
    const int64_t a = gx < 0 ? -int64_t(gx) : gx;
    const int64_t b = gy < 0 ? -int64_t(gy) : gy;
    const int64_t sum2 = (a + b) * (a + b);
    if (sum2 < 2 * a * a) return 2;
    if (sum2 < 2 * b * b) return 4;
    return (gx < 0) == (gy < 0) ? 3 : 1;
}

// One site at column x; r[k] is the raw row at offset dy = k - 3. Inlined into
// the row loop so the row pointers stay in registers.
template <Site S, bool TruncatingGreen>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void DemosaicSite(const int16_t* const r[7], int x, int16_t& R, int16_t& G, int16_t& B,
                         uint8_t& cls) {
    const int16_t* m3 = r[0] + x;
    const int16_t* m2 = r[1] + x;
    const int16_t* m1 = r[2] + x;
    const int16_t* c0 = r[3] + x;
    const int16_t* p1 = r[4] + x;
    const int16_t* p2 = r[5] + x;
    const int16_t* p3 = r[6] + x;

    if constexpr (S == Site::GreenRedRow || S == Site::GreenBlueRow) {
        const int gx = m2[0] + m1[1] - c0[-2] + c0[2] - p1[-1] - p2[0];
        const int gy = m2[0] + m1[-1] + c0[-2] - c0[2] - p1[1] - p2[0];
        const int k = ClassOf(gx, gy, true);
        cls = static_cast<uint8_t>(k);
        const int hs = 5 * (c0[-1] + c0[1]) - c0[-3] - c0[3];
        const int vs = 5 * (m1[0] + p1[0]) - m3[0] - p3[0];
        int h, v;
        if (TruncatingGreen && k == 0) {
            h = hs / 8;
            v = vs / 8;
        } else {
            h = hs >> 3;
            v = vs >> 3;
        }
        G = c0[0];
        if constexpr (S == Site::GreenRedRow) {
            R = static_cast<int16_t>(h);
            B = static_cast<int16_t>(v);
        } else {
            R = static_cast<int16_t>(v);
            B = static_cast<int16_t>(h);
        }
    } else {
        const int gx = m2[-1] - m1[-2] + m1[0] - c0[-1] + c0[1] - p1[0] + p1[2] - p2[1];
        const int gy = m2[1] + m1[0] - m1[2] + c0[-1] - c0[1] + p1[-2] - p1[0] - p2[-1];
        const int k = ClassOf(gx, gy, false);
        cls = static_cast<uint8_t>(k);
        const int ds = m3[-3] + m3[3] + p3[-3] + p3[3] -
                       5 * (m3[-1] + m3[1] + m1[-3] + m1[3] + p1[-3] + p1[3] + p3[-1] + p3[1]) +
                       25 * (m1[-1] + m1[1] + p1[-1] + p1[1]);
        const int cross = c0[-1] + m1[0] + p1[0] + c0[1];
        int g;
        switch (k) {
        case 0: {
            const int g0 = m3[0] + p3[0] + c0[-3] + c0[3] -
                           5 * (m2[-1] + m2[1] + m1[-2] + m1[2] + p1[-2] + p1[2] + p2[-1] + p2[1]) +
                           25 * cross;
            g = (S == Site::Blue) ? g0 / 64 : g0 >> 6;
            break;
        }
        case 1: g = (5 * (m1[0] + p1[0]) - m3[0] - p3[0]) >> 3; break;
        case 2: g = (5 * cross - m1[-2] - p1[2] - m2[-1] - p2[1]) >> 4; break;
        case 3: g = (5 * (c0[-1] + c0[1]) - c0[-3] - c0[3]) >> 3; break;
        default: g = (5 * cross - m1[2] - p1[-2] - m2[1] - p2[-1]) >> 4; break;
        }
        G = static_cast<int16_t>(g);
        if constexpr (S == Site::Red) {
            R = c0[0];
            B = static_cast<int16_t>(ds >> 6);
        } else {
            R = static_cast<int16_t>(k == 0 ? ds / 64 : ds >> 6);
            B = c0[0];
        }
    }
}

// Pairs of columns starting at 3: the odd column then the even one.
template <Site Odd, Site Even, bool TruncatingGreen>
void DemosaicRowT(const int16_t* const rows[7], int width, PlanarRow out, uint8_t* classes) {
    const int16_t* const r[7] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6]};
    int16_t* R = out.c[0];
    int16_t* G = out.c[1];
    int16_t* B = out.c[2];
    const int last = width - 4;   // last column written
    int x = 3;
    for (; x + 1 <= last; x += 2) {
        DemosaicSite<Odd, TruncatingGreen>(r, x, R[x], G[x], B[x], classes[x]);
        DemosaicSite<Even, TruncatingGreen>(r, x + 1, R[x + 1], G[x + 1], B[x + 1], classes[x + 1]);
    }
    if (x <= last) DemosaicSite<Odd, TruncatingGreen>(r, x, R[x], G[x], B[x], classes[x]);
}

}  // namespace

int DirectionSector(double theta) {
    // Boundaries as stored; each belongs to the sector above it.
    if (theta < -2.7488935718911) return 2;
    if (theta < -1.9634954084936) return 3;
    if (theta < -1.1780972450962) return 4;
    if (theta < -0.39269908169872) return 1;
    if (theta < 0.39269908169872) return 2;
    if (theta < 1.1780972450962) return 3;
    if (theta < 1.9634954084936) return 4;
    if (theta < 2.7488935718911) return 1;
    return 2;
}

int DirectionClass(int32_t gx, int32_t gy, bool greenSite) { return ClassOf(gx, gy, greenSite); }

int DirectionClassBySector(int32_t gx, int32_t gy, bool greenSite) {
    const int64_t s = int64_t(gx) * gx + int64_t(gy) * gy;
    if (s < (greenSite ? 360000 : 160000)) return 0;
    return DirectionSector(std::atan2(static_cast<double>(gy), static_cast<double>(gx)));
}

void DemosaicRow(const int16_t* const rows[7], int width, int phase, PlanarRow out,
                 uint8_t* classes) {
    switch (phase) {
    case 0: DemosaicRowT<Site::GreenRedRow, Site::Red, false>(rows, width, out, classes); break;
    case 1: DemosaicRowT<Site::Blue, Site::GreenBlueRow, false>(rows, width, out, classes); break;
    case 2: DemosaicRowT<Site::Red, Site::GreenRedRow, true>(rows, width, out, classes); break;
    case 3: DemosaicRowT<Site::GreenBlueRow, Site::Blue, true>(rows, width, out, classes); break;
    default: break;
    }
}

}  // namespace lumidesk
