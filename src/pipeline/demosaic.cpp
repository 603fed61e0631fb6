#include "pipeline/demosaic.h"

#include <algorithm>
#include <cmath>

#include "pipeline/row_pass_target.h"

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

// Pairs of columns starting at 3: the odd column then the even one; every
// site on its own (the reference form).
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

// The row in passes for the vectoriser. The seven rows of a segment of
// columns are first split into their even and odd columns, so that every
// sample a site reads is at a fixed offset in one of those halves; then all
// sites of one column parity are computed by one straight loop (every
// candidate of the red and blue sites is formed and the class picks one,
// with no branch on the data), and the two parities are merged into the
// output row.
constexpr int kSegmentSites = 256;                  // sites per segment (even)
constexpr int kHalf = kSegmentSites / 2 + 4;        // half-row samples per segment

struct Halves {
    int16_t even[7][kHalf];   // columns base, base + 2, ...
    int16_t odd[7][kHalf];    // columns base + 1, base + 3, ...
};

// Sample of row k (offset k - 3) at column offset d from site m of parity P
// (site column base + 4 + 2 m + P).
template <int P>
LUMIDESK_ROW_BODY int At(const Halves& h, int k, int d, int m) {
    const int q = P + d;
    return ((q & 1) ? h.odd[k] : h.even[k])[m + 2 + (q >> 1)];
}

// The class of a gradient pair as ClassOf gives it, without branches: the
// magnitude test on gradients held at the threshold (a held value alone
// already reaches it), the sector test in doubles (every square is an
// integer below 2^42, exact).
template <bool GreenSite>
LUMIDESK_ROW_BODY int ClassOfLanes(int gx, int gy) {
    constexpr int kLimit = GreenSite ? 600 : 400;
    const int a = gx < 0 ? -gx : gx;
    const int b = gy < 0 ? -gy : gy;
    const int ah = std::min(a, kLimit), bh = std::min(b, kLimit);
    const int notFlat = int(ah * ah + bh * bh >= kLimit * kLimit);
    const double da = a, db = b;
    const double sum2 = (da + db) * (da + db);
    const int row = int(sum2 < 2 * da * da);
    const int column = int(sum2 < 2 * db * db);
    const int same = int((gx ^ gy) >= 0);
    // 2 along the row, else 4 along the column, else 3 or 1 by the signs.
    const int diagonal = 1 + 2 * same;
    const int k = row * 2 + (1 - row) * (column * 4 + (1 - column) * diagonal);
    return notFlat * k;
}

// v / 2^n (truncating toward zero) where divide is 1, v >> n (rounding down)
// where it is 0.
template <int N>
LUMIDESK_ROW_BODY int ShiftOrDivide(int v, int divide) {
    return (v + ((v >> 31) & ((1 << N) - 1) & -divide)) >> N;
}

struct SiteHalves {
    int16_t r[kSegmentSites / 2], g[kSegmentSites / 2], b[kSegmentSites / 2];
    uint8_t cls[kSegmentSites / 2];
};

template <Site S, int P, bool TruncatingGreen>
LUMIDESK_ROW_BODY void SitesOfParity(const Halves& h, int count, SiteHalves& o) {
    for (int m = 0; m < count; ++m) {
        auto v = [&](int dy, int dx) { return At<P>(h, dy + 3, dx, m); };
        if constexpr (S == Site::GreenRedRow || S == Site::GreenBlueRow) {
            const int gx = v(-2, 0) + v(-1, 1) - v(0, -2) + v(0, 2) - v(1, -1) - v(2, 0);
            const int gy = v(-2, 0) + v(-1, -1) + v(0, -2) - v(0, 2) - v(1, 1) - v(2, 0);
            const int k = ClassOfLanes<true>(gx, gy);
            const int hs = 5 * (v(0, -1) + v(0, 1)) - v(0, -3) - v(0, 3);
            const int vs = 5 * (v(-1, 0) + v(1, 0)) - v(-3, 0) - v(3, 0);
            const int divide = TruncatingGreen ? int(k == 0) : 0;
            const int hh = ShiftOrDivide<3>(hs, divide);
            const int vv = ShiftOrDivide<3>(vs, divide);
            o.g[m] = static_cast<int16_t>(v(0, 0));
            o.r[m] = static_cast<int16_t>(S == Site::GreenRedRow ? hh : vv);
            o.b[m] = static_cast<int16_t>(S == Site::GreenRedRow ? vv : hh);
            o.cls[m] = static_cast<uint8_t>(k);
        } else {
            const int gx = v(-2, -1) - v(-1, -2) + v(-1, 0) - v(0, -1) + v(0, 1) - v(1, 0) + v(1, 2) - v(2, 1);
            const int gy = v(-2, 1) + v(-1, 0) - v(-1, 2) + v(0, -1) - v(0, 1) + v(1, -2) - v(1, 0) - v(2, -1);
            const int k = ClassOfLanes<false>(gx, gy);
            const int ds = v(-3, -3) + v(-3, 3) + v(3, -3) + v(3, 3) -
                           5 * (v(-3, -1) + v(-3, 1) + v(-1, -3) + v(-1, 3) + v(1, -3) + v(1, 3) + v(3, -1) + v(3, 1)) +
                           25 * (v(-1, -1) + v(-1, 1) + v(1, -1) + v(1, 1));
            const int cross = v(0, -1) + v(-1, 0) + v(1, 0) + v(0, 1);
            const int g0 = v(-3, 0) + v(3, 0) + v(0, -3) + v(0, 3) -
                           5 * (v(-2, -1) + v(-2, 1) + v(-1, -2) + v(-1, 2) + v(1, -2) + v(1, 2) + v(2, -1) + v(2, 1)) +
                           25 * cross;
            const int flat = int(k == 0);
            const int c0 = ShiftOrDivide<6>(g0, S == Site::Blue ? 1 : 0);
            const int c1 = (5 * (v(-1, 0) + v(1, 0)) - v(-3, 0) - v(3, 0)) >> 3;
            const int c2 = (5 * cross - v(-1, -2) - v(1, 2) - v(-2, -1) - v(2, 1)) >> 4;
            const int c3 = (5 * (v(0, -1) + v(0, 1)) - v(0, -3) - v(0, 3)) >> 3;
            const int c4 = (5 * cross - v(-1, 2) - v(1, -2) - v(-2, 1) - v(2, -1)) >> 4;
            const int g = (c0 & -flat) | (c1 & -int(k == 1)) | (c2 & -int(k == 2)) | (c3 & -int(k == 3)) |
                          (c4 & -int(k == 4));
            const int other = ShiftOrDivide<6>(ds, S == Site::Blue ? flat : 0);
            o.g[m] = static_cast<int16_t>(g);
            o.r[m] = static_cast<int16_t>(S == Site::Red ? v(0, 0) : other);
            o.b[m] = static_cast<int16_t>(S == Site::Red ? other : v(0, 0));
            o.cls[m] = static_cast<uint8_t>(k);
        }
    }
}

// Sites base + 4 .. base + 3 + 2 count (count pairs: an even column, then an
// odd one); reads columns base .. base + 2 count + 6.
template <Site Odd, Site Even, bool TruncatingGreen>
LUMIDESK_ROW_BODY void DemosaicSegment(const int16_t* const rows[7], int base, int count, PlanarRow out,
                                       uint8_t* classes) {
    Halves h;
    // Sites read even half samples 0 .. count + 3 and odd ones 0 .. count + 2.
    for (int k = 0; k < 7; ++k) {
        const int16_t* src = rows[k] + base;
        for (int i = 0; i < count + 3; ++i) {
            h.even[k][i] = src[2 * i];
            h.odd[k][i] = src[2 * i + 1];
        }
        h.even[k][count + 3] = src[2 * (count + 3)];
    }
    SiteHalves e, o;
    SitesOfParity<Even, 0, TruncatingGreen>(h, count, e);
    SitesOfParity<Odd, 1, TruncatingGreen>(h, count, o);
    int16_t* R = out.c[0] + base + 4;
    int16_t* G = out.c[1] + base + 4;
    int16_t* B = out.c[2] + base + 4;
    uint8_t* C = classes + base + 4;
    for (int m = 0; m < count; ++m) {
        R[2 * m] = e.r[m];
        R[2 * m + 1] = o.r[m];
        G[2 * m] = e.g[m];
        G[2 * m + 1] = o.g[m];
        B[2 * m] = e.b[m];
        B[2 * m + 1] = o.b[m];
        C[2 * m] = e.cls[m];
        C[2 * m + 1] = o.cls[m];
    }
}

// Column 3 and the last columns one by one, the pairs from column 4 in
// segments.
template <Site Odd, Site Even, bool TruncatingGreen>
LUMIDESK_ROW_BODY void DemosaicRowInPasses(const int16_t* const rows[7], int width, PlanarRow out,
                                           uint8_t* classes) {
    const int16_t* const r[7] = {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6]};
    const int last = width - 4;   // last column written
    if (last < 3) return;
    DemosaicSite<Odd, TruncatingGreen>(r, 3, out.c[0][3], out.c[1][3], out.c[2][3], classes[3]);
    // Pairs (x, x + 1) with x even, x + 1 <= last.
    const int pairs = (last - 3) / 2;
    int x = 4;
    for (int done = 0; done < pairs;) {
        const int count = std::min(kSegmentSites / 2, pairs - done);
        DemosaicSegment<Odd, Even, TruncatingGreen>(r, x - 4, count, out, classes);
        x += 2 * count;
        done += count;
    }
    if (x <= last) DemosaicSite<Even, TruncatingGreen>(r, x, out.c[0][x], out.c[1][x], out.c[2][x], classes[x]);
}

LUMIDESK_ROW_PASS
void DemosaicPhase0(const int16_t* const rows[7], int width, PlanarRow out, uint8_t* classes) {
    DemosaicRowInPasses<Site::GreenRedRow, Site::Red, false>(rows, width, out, classes);
}
LUMIDESK_ROW_PASS
void DemosaicPhase1(const int16_t* const rows[7], int width, PlanarRow out, uint8_t* classes) {
    DemosaicRowInPasses<Site::Blue, Site::GreenBlueRow, false>(rows, width, out, classes);
}
LUMIDESK_ROW_PASS
void DemosaicPhase2(const int16_t* const rows[7], int width, PlanarRow out, uint8_t* classes) {
    DemosaicRowInPasses<Site::Red, Site::GreenRedRow, true>(rows, width, out, classes);
}
LUMIDESK_ROW_PASS
void DemosaicPhase3(const int16_t* const rows[7], int width, PlanarRow out, uint8_t* classes) {
    DemosaicRowInPasses<Site::GreenBlueRow, Site::Blue, true>(rows, width, out, classes);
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

int DirectionClassWithoutBranches(int32_t gx, int32_t gy, bool greenSite) {
    return greenSite ? ClassOfLanes<true>(gx, gy) : ClassOfLanes<false>(gx, gy);
}

int DirectionClassBySector(int32_t gx, int32_t gy, bool greenSite) {
    const int64_t s = int64_t(gx) * gx + int64_t(gy) * gy;
    if (s < (greenSite ? 360000 : 160000)) return 0;
    return DirectionSector(std::atan2(static_cast<double>(gy), static_cast<double>(gx)));
}

void DemosaicRow(const int16_t* const rows[7], int width, int phase, PlanarRow out,
                 uint8_t* classes) {
    switch (phase) {
    case 0: DemosaicPhase0(rows, width, out, classes); break;
    case 1: DemosaicPhase1(rows, width, out, classes); break;
    case 2: DemosaicPhase2(rows, width, out, classes); break;
    case 3: DemosaicPhase3(rows, width, out, classes); break;
    default: break;
    }
}

void DemosaicRowReference(const int16_t* const rows[7], int width, int phase, PlanarRow out,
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
