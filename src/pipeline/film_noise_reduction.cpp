// Film noise reduction, levels 1 to 5, on 8-bit and 16-bit RGB rows.
//
// Per pixel (Y = (38 R + 76 G + 14 B) >> 7, u = R - Y, v = B - Y):
//  1. Prewitt strengths |gv| + |gh| of Y, u and v; the strongest channel
//     (ties: Y, then u, then v) gives H and, when H > 74, an edge direction
//     quantised to eight sectors of 22.5 degrees.
//  2. Edge pixels: u and v (and Y at levels 4 and 5) become the median or
//     mean of samples along the edge direction.  Flat pixels: a smoothing
//     kernel chosen by a flatness class, itself from the largest local
//     variance of Y, u and v.
//  3. Back to RGB: R = Y + u', B = Y + v', G = Y - (11 v' + 30 u') / 59.
//
// 16-bit rows use a 1/256 scale for every decision (gradient sums and
// variances), so the thresholds 74, 81 and 201 mean the same at both depths;
// the kernels themselves act on the 16-bit values.
//
// A row is made in passes over the whole row: column sums of the window, the
// edge decision of every pixel, every pixel smoothed as if flat, then the
// edge pixels (a list) replaced by their medians, and the conversion back.
// All but the medians are plain loops the vectoriser handles.

#include "pipeline/film_noise_reduction.h"

#include "pipeline/edge_sector.h"
#include "pipeline/median_network.h"
#include "pipeline/row_pass_target.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace lumidesk {
namespace {

struct Off {
    int dr, dc;
};

// ---- Sector sample tables (row offset, column offset) ----------------------

// Level 1: medians of u and v along the sector.
constexpr Off kL1Sector0[] = {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}};
constexpr Off kL1Sector1[] = {{-2, -1}, {-2, 0}, {-1, -1}, {-1, 0}, {0, 0},
                              {1, 0},   {1, 1},  {2, 0},   {2, 1}};
constexpr Off kL1Sector2[] = {{-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}};
constexpr Off kL1Sector3[] = {{-1, -2}, {-1, -1}, {0, -2}, {0, -1}, {0, 0},
                              {0, 1},   {0, 2},   {1, 1},  {1, 2}};
constexpr Off kL1Sector4[] = {{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}};
constexpr Off kL1Sector5[] = {{-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {0, 0},
                              {0, 1},  {0, 2},  {1, -2}, {1, -1}};
constexpr Off kL1Sector6[] = {{-2, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -2}};
constexpr Off kL1Sector7[] = {{-2, 0}, {-2, 1}, {-1, 0}, {-1, 1}, {0, 0},
                              {1, -1}, {1, 0},  {2, -1}, {2, 0}};

// Levels 2 to 5: medians of u and v (and the mean of Y at level 5).
constexpr Off kSector0[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1},
                            {1, -1},  {1, 0},  {1, 1},  {-2, 0}, {2, 0}};
constexpr Off kSector1[] = {{-2, -1}, {-2, 0}, {-1, -1}, {-1, 0}, {0, -1}, {0, 0},
                            {0, 1},   {1, 0},  {1, 1},   {2, 0},  {2, 1}};
constexpr Off kSector2[] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1}, {-1, 0}, {0, -1}, {0, 0},
                            {0, 1},   {1, 0},   {1, 1},   {1, 2},   {2, 1},  {2, 2}};
constexpr Off kSector3[] = {{-1, -2}, {-1, -1}, {-1, 0}, {0, -2}, {0, -1}, {0, 0},
                            {0, 1},   {0, 2},   {1, 0},  {1, 1},  {1, 2}};
constexpr Off kSector4[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1},
                            {1, -1},  {1, 0},  {1, 1},  {0, -2}, {0, 2}};
constexpr Off kSector5[] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {0, 0},
                            {0, 1},  {0, 2},  {1, -2}, {1, -1}, {1, 0}};
constexpr Off kSector6[] = {{-2, 1}, {-2, 2}, {-1, 0}, {-1, 1}, {-1, 2}, {0, -1}, {0, 0},
                            {0, 1},  {1, -2}, {1, -1}, {1, 0},  {2, -2}, {2, -1}};
constexpr Off kSector7[] = {{-2, 0}, {-2, 1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0},
                            {0, 1},  {1, -1}, {1, 0},  {2, -1}, {2, 0}};

// Level 4: medians of Y.
constexpr Off kY4Sector0[] = {{-1, 0}, {0, 0}, {1, 0}};
constexpr Off kY4Sector1[] = {{-1, -1}, {-1, 0}, {0, 0}, {1, 0}, {1, 1}};
constexpr Off kY4Sector2[] = {{-1, -1}, {0, 0}, {1, 1}};
constexpr Off kY4Sector3[] = {{-1, -1}, {0, -1}, {0, 0}, {0, 1}, {1, 1}};
constexpr Off kY4Sector4[] = {{0, -1}, {0, 0}, {0, 1}};
constexpr Off kY4Sector5[] = {{-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}};
constexpr Off kY4Sector6[] = {{-1, 1}, {0, 0}, {1, -1}};
constexpr Off kY4Sector7[] = {{-1, 0}, {-1, 1}, {0, 0}, {1, -1}, {1, 0}};

// Level 5: means of Y; sectors 2 and 6 have their own nine samples, the
// others use the u and v samples.
constexpr Off kY5Sector2[] = {{-2, -2}, {-1, -1}, {-1, 0}, {0, -1}, {0, 0},
                              {0, 1},   {1, 0},   {1, 1},  {2, 2}};
constexpr Off kY5Sector6[] = {{-2, 2}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0},
                              {0, 1},  {1, -1}, {1, 0},  {2, -2}};

struct OffList {
    const Off* p;
    int n;
};
template <size_t N>
constexpr OffList L(const Off (&a)[N]) {
    return {a, static_cast<int>(N)};
}

constexpr OffList kL1Sectors[8] = {L(kL1Sector0), L(kL1Sector1), L(kL1Sector2), L(kL1Sector3),
                                   L(kL1Sector4), L(kL1Sector5), L(kL1Sector6), L(kL1Sector7)};
constexpr OffList kSectors[8] = {L(kSector0), L(kSector1), L(kSector2), L(kSector3),
                                 L(kSector4), L(kSector5), L(kSector6), L(kSector7)};
constexpr OffList kY4Sectors[8] = {L(kY4Sector0), L(kY4Sector1), L(kY4Sector2), L(kY4Sector3),
                                   L(kY4Sector4), L(kY4Sector5), L(kY4Sector6), L(kY4Sector7)};
constexpr OffList kY5Sectors[8] = {L(kSector0), L(kSector1), L(kY5Sector2), L(kSector3),
                                   L(kSector4), L(kSector5), L(kY5Sector6), L(kSector7)};

// Median of the n (3, 5, 9, 11 or 13) values of a (each lane's, for lanes).
template <typename V>
LUMIDESK_MEDIAN_INLINE V Median(V* a, int n) {
    switch (n) {
    case 3: return MedianOf3(a);
    case 5: return MedianOf5(a);
    case 9: return MedianOf9(a);
    case 11: return MedianOf11(a);
    default: return MedianOf13(a);
    }
}

inline int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Luminance blend of levels 4 and 5 on the 0..255 scale: o is the original,
// f the filtered value.  Equal inputs give back the input.
inline int32_t BlendY(int32_t o, int32_t f) {
    return ((o * f / 255 - (255 - f) * (255 - o) / 255) + 256) >> 1;
}

// View of one of the window's Y, u or v planes around pixel column px.
// rows points at the centre entry of the window's padded row pointers.
struct Plane {
    const int32_t* const* rows;  // rows[dr], dr = -radius .. radius
    int px;                      // padded column of the pixel
    int32_t at(int dr, int dc) const { return rows[dr][px + dc]; }
};

LUMIDESK_MEDIAN_INLINE int32_t SumList(const Plane& p, const OffList& l) {
    int32_t s = 0;
    for (int k = 0; k < l.n; ++k) s += p.at(l.p[k].dr, l.p[k].dc);
    return s;
}
LUMIDESK_MEDIAN_INLINE int32_t MedianList(const Plane& p, const OffList& l) {
    int32_t a[13];
    for (int k = 0; k < l.n; ++k) a[k] = p.at(l.p[k].dr, l.p[k].dc);
    return Median(a, l.n);
}
// Medians of u and v over the same samples, side by side in two lanes.
LUMIDESK_MEDIAN_INLINE void MedianPair(const Plane& pu, const Plane& pv, const OffList& l, int32_t* u, int32_t* v) {
#ifdef LUMIDESK_MEDIAN_LANES
    MedianLanes a[13];
    for (int k = 0; k < l.n; ++k) a[k] = MedianLanes{pu.at(l.p[k].dr, l.p[k].dc), pv.at(l.p[k].dr, l.p[k].dc), 0, 0};
    const MedianLanes m = Median(a, l.n);
    *u = m[0];
    *v = m[1];
#else
    *u = MedianList(pu, l);
    *v = MedianList(pv, l);
#endif
}

// Column sums of one plane over the window rows a kernel uses; each kernel
// then adds a few columns of them at the pixel's padded column px.
// Smoothing kernels (the column arrays below hold their row sums):
//   A9: (8 x centre + the eight other pixels of the 3 x 3 block) >> 4;
//   S25: (8 x centre + the 24 others on offsets {-3,-1,0,1,3}^2) >> 5;
//   D21: the 5 x 5 block without its corners (dr^2 + dc^2 <= 5), / 21;
//   D37: even offsets with dr^2 + dc^2 <= 40, / 37: rows 0, +-2 over even
//        columns -6..6, rows +-4 over -4..4, rows +-6 over -2..2;
//   G121: (8 x centre + the 120 other even offsets in -10..10) >> 7.
struct KernelColumns {
    const int32_t* r3;  // rows -1, 0, 1
    const int32_t* re;  // rows -2, 2
    const int32_t* ra;  // rows -2, 0, 2
    const int32_t* rb;  // rows -4, 4
    const int32_t* rc;  // rows -6, 6
    const int32_t* rs;  // rows -3, -1, 0, 1, 3
};

// ---- Row passes ------------------------------------------------------------
//
// Each pass runs over the pixels 0 .. width - 1 of the row.  Column arrays are
// indexed by padded column; the pointers handed in are already moved by the
// radius, so pixel x reads its own column at [x].  The passes are plain loops
// for the vectoriser, also built for AVX2 (see row_pass_target.h).


inline int32_t Abs32(int32_t v) { return v < 0 ? -v : v; }

// dst[c] = sum of rows[i][c], all rows in one pass.
template <size_t N, size_t... I>
LUMIDESK_ROW_BODY void SumRowsOf(int32_t* __restrict dst, const std::array<const int32_t*, N>& rows, size_t n,
                                 std::index_sequence<I...>) {
    const int32_t* const r[N] = {rows[I]...};
    for (size_t c = 0; c < n; ++c) dst[c] = (r[I][c] + ...);
}
template <size_t N>
LUMIDESK_ROW_BODY void SumRows(int32_t* __restrict dst, const std::array<const int32_t*, N>& rows, size_t n) {
    SumRowsOf(dst, rows, n, std::make_index_sequence<N>{});
}
LUMIDESK_ROW_BODY void DiffRows(int32_t* __restrict dst, const int32_t* a, const int32_t* b, size_t n) {
    for (size_t c = 0; c < n; ++c) dst[c] = a[c] - b[c];
}
// dst[c] = sum of (rows[i][c] >> shift)^2.
LUMIDESK_ROW_BODY int32_t Square(int32_t v) { return v * v; }
template <size_t N, size_t... I>
LUMIDESK_ROW_BODY void SumSquaresOf(int32_t* __restrict dst, const std::array<const int32_t*, N>& rows, size_t n,
                                    int shift, std::index_sequence<I...>) {
    const int32_t* const r[N] = {rows[I]...};
    for (size_t c = 0; c < n; ++c) dst[c] = (Square(r[I][c] >> shift) + ...);
}
template <size_t N>
LUMIDESK_ROW_BODY void SumSquares(int32_t* __restrict dst, const std::array<const int32_t*, N>& rows, size_t n,
                                  int shift) {
    SumSquaresOf(dst, rows, n, shift, std::make_index_sequence<N>{});
}

// The column arrays of a row (FilmNoiseReduction::cols_).
enum ColumnArray {
    kSumY, kSqY, kSumU, kSqU, kSumV, kSqV, kGU, kGV,
    kY3, kYd, kU3, kUd, kV3, kVd,
    kYe, kYa, kYb, kYc,
    kU1, kUe, kUb, kUc, kV1, kVe, kVb, kVc,
    kUs, kVs
};

// Column sums of the window for every padded column c (P[dr] is a plane's
// row at offset dr from the centre row; Y, U and V point at the centre):
//   gradients: P[-s] + P[0] + P[s] and P[-s] - P[s] (s = 1 for Y and for
//     u, v at levels 1, 2; s = 2 for u, v at levels 3..5);
//   variances: sum and sum of squares of Y, u, v over their five rows
//     (level 2: -2..2; levels 3..5: Y at -4, -2, 0, 2, 4 and u, v at
//     -8, -4, 0, 4, 8), squares on the 1/256 scale at 16 bits;
//   G121: u and v over rows -10, -8, .. 10;
//   the kernel rows of KernelColumns, per level as the kernels need them.
LUMIDESK_ROW_PASS
void ColumnSums(const int32_t* const* Y, const int32_t* const* U, const int32_t* const* V, int level, int shift,
                size_t padded, int32_t* const* col) {
    const bool wide = level >= 3;
    const int s = wide ? 2 : 1;
    SumRows(col[kY3], std::array<const int32_t*, 3>{Y[-1], Y[0], Y[1]}, padded);
    DiffRows(col[kYd], Y[-1], Y[1], padded);
    SumRows(col[kU3], std::array<const int32_t*, 3>{U[-s], U[0], U[s]}, padded);
    DiffRows(col[kUd], U[-s], U[s], padded);
    SumRows(col[kV3], std::array<const int32_t*, 3>{V[-s], V[0], V[s]}, padded);
    DiffRows(col[kVd], V[-s], V[s], padded);
    if (level == 2) {
        SumRows(col[kSumY], std::array<const int32_t*, 5>{Y[-2], Y[-1], Y[0], Y[1], Y[2]}, padded);
        SumSquares(col[kSqY], std::array<const int32_t*, 5>{Y[-2], Y[-1], Y[0], Y[1], Y[2]}, padded, shift);
        SumRows(col[kSumU], std::array<const int32_t*, 5>{U[-2], U[-1], U[0], U[1], U[2]}, padded);
        SumSquares(col[kSqU], std::array<const int32_t*, 5>{U[-2], U[-1], U[0], U[1], U[2]}, padded, shift);
        SumRows(col[kSumV], std::array<const int32_t*, 5>{V[-2], V[-1], V[0], V[1], V[2]}, padded);
        SumSquares(col[kSqV], std::array<const int32_t*, 5>{V[-2], V[-1], V[0], V[1], V[2]}, padded, shift);
        SumRows(col[kUs], std::array<const int32_t*, 5>{U[-3], U[-1], U[0], U[1], U[3]}, padded);
        SumRows(col[kVs], std::array<const int32_t*, 5>{V[-3], V[-1], V[0], V[1], V[3]}, padded);
    } else if (wide) {
        SumRows(col[kSumY], std::array<const int32_t*, 5>{Y[-4], Y[-2], Y[0], Y[2], Y[4]}, padded);
        SumSquares(col[kSqY], std::array<const int32_t*, 5>{Y[-4], Y[-2], Y[0], Y[2], Y[4]}, padded, shift);
        SumRows(col[kSumU], std::array<const int32_t*, 5>{U[-8], U[-4], U[0], U[4], U[8]}, padded);
        SumSquares(col[kSqU], std::array<const int32_t*, 5>{U[-8], U[-4], U[0], U[4], U[8]}, padded, shift);
        SumRows(col[kSumV], std::array<const int32_t*, 5>{V[-8], V[-4], V[0], V[4], V[8]}, padded);
        SumSquares(col[kSqV], std::array<const int32_t*, 5>{V[-8], V[-4], V[0], V[4], V[8]}, padded, shift);
        SumRows(col[kGU], std::array<const int32_t*, 11>{U[-10], U[-8], U[-6], U[-4], U[-2], U[0], U[2], U[4], U[6], U[8], U[10]},
                padded);
        SumRows(col[kGV], std::array<const int32_t*, 11>{V[-10], V[-8], V[-6], V[-4], V[-2], V[0], V[2], V[4], V[6], V[8], V[10]},
                padded);
        // D21 and D37 of u and v (classes 1 and 2); rows -2, 0, 2 are kU3.
        SumRows(col[kU1], std::array<const int32_t*, 3>{U[-1], U[0], U[1]}, padded);
        SumRows(col[kUe], std::array<const int32_t*, 2>{U[-2], U[2]}, padded);
        SumRows(col[kUb], std::array<const int32_t*, 2>{U[-4], U[4]}, padded);
        SumRows(col[kUc], std::array<const int32_t*, 2>{U[-6], U[6]}, padded);
        SumRows(col[kV1], std::array<const int32_t*, 3>{V[-1], V[0], V[1]}, padded);
        SumRows(col[kVe], std::array<const int32_t*, 2>{V[-2], V[2]}, padded);
        SumRows(col[kVb], std::array<const int32_t*, 2>{V[-4], V[4]}, padded);
        SumRows(col[kVc], std::array<const int32_t*, 2>{V[-6], V[6]}, padded);
    }
    if (level >= 4) {
        SumRows(col[kYe], std::array<const int32_t*, 2>{Y[-2], Y[2]}, padded);
        SumRows(col[kYa], std::array<const int32_t*, 3>{Y[-2], Y[0], Y[2]}, padded);
        SumRows(col[kYb], std::array<const int32_t*, 2>{Y[-4], Y[4]}, padded);
        SumRows(col[kYc], std::array<const int32_t*, 2>{Y[-6], Y[6]}, padded);
    }
}

// Prewitt strengths of Y (adjacent 3 x 3) and of u and v (columns st apart):
// gv = (row above) - (row below), gh = (right column) - (left column), both
// on the 1/256 scale at 16 bits (arithmetic shift, rounding toward minus
// infinity).  The strongest channel (ties: Y, then u, then v) gives the
// pixel's gradient; edge[x] is 1 when its strength exceeds 74.
LUMIDESK_ROW_PASS
void EdgeRow(const int32_t* y3, const int32_t* yd, const int32_t* u3, const int32_t* ud,
             const int32_t* v3, const int32_t* vd, int st, int shift, int width,
             int32_t* __restrict gh, int32_t* __restrict gv, int32_t* __restrict edge) {
    for (int x = 0; x < width; ++x) {
        const int32_t gvY = (yd[x - 1] + yd[x] + yd[x + 1]) >> shift;
        const int32_t ghY = (y3[x + 1] - y3[x - 1]) >> shift;
        const int32_t gvU = (ud[x - st] + ud[x] + ud[x + st]) >> shift;
        const int32_t ghU = (u3[x + st] - u3[x - st]) >> shift;
        const int32_t gvV = (vd[x - st] + vd[x] + vd[x + st]) >> shift;
        const int32_t ghV = (v3[x + st] - v3[x - st]) >> shift;
        const int32_t sY = Abs32(gvY) + Abs32(ghY);
        const int32_t sU = Abs32(gvU) + Abs32(ghU);
        const int32_t sV = Abs32(gvV) + Abs32(ghV);
        const bool u = sU > sY;
        int32_t bh = u ? ghU : ghY, bv = u ? gvU : gvY, bs = u ? sU : sY;
        const bool v = sV > bs;
        bh = v ? ghV : bh;
        bv = v ? gvV : bv;
        bs = v ? sV : bs;
        gh[x] = bh;
        gv[x] = bv;
        edge[x] = bs > 74 ? 1 : 0;
    }
}

// Flatness class 1..3 of every pixel from the largest local variance of Y, u
// and v over 5 x 5 samples (columns YS apart for Y, CS apart for u and v; the
// column sums hold the five rows).  The plain sums are brought to the 1/256
// scale after summing (flooring), the squares were formed on shifted values.
// Every sum fits 32 bits: 25 squares of at most 256^2.
template <int YS, int CS>
LUMIDESK_ROW_BODY void FlatClasses(const int32_t* sumY, const int32_t* sqY, const int32_t* sumU, const int32_t* sqU,
                        const int32_t* sumV, const int32_t* sqV, int shift, int width,
                        int32_t* __restrict cls) {
    auto five = [](const int32_t* c, int x, int step) {
        return c[x - 2 * step] + c[x - step] + c[x] + c[x + step] + c[x + 2 * step];
    };
    for (int x = 0; x < width; ++x) {
        const int32_t sy = five(sumY, x, YS) >> shift, qy = five(sqY, x, YS);
        const int32_t su = five(sumU, x, CS) >> shift, qu = five(sqU, x, CS);
        const int32_t sv = five(sumV, x, CS) >> shift, qv = five(sqV, x, CS);
        const int32_t my = sy / 25, mu = su / 25, mv = sv / 25;
        const int32_t zy = qy / 25 - my * my;
        const int32_t zu = qu / 25 - mu * mu;
        const int32_t zv = qv / 25 - mv * mv;
        const int32_t z = std::max(zy, std::max(zu, zv));
        cls[x] = z >= 201 ? 1 : (z >= 81 ? 2 : 3);
    }
}
// Level 2: every column of the 5 x 5 block; levels 3 to 5: every second
// column for Y, every fourth for u and v.
LUMIDESK_ROW_PASS
void FlatClassRow(const int32_t* sumY, const int32_t* sqY, const int32_t* sumU, const int32_t* sqU,
                  const int32_t* sumV, const int32_t* sqV, bool wide, int shift, int width,
                  int32_t* __restrict cls) {
    if (wide)
        FlatClasses<2, 4>(sumY, sqY, sumU, sqU, sumV, sqV, shift, width, cls);
    else
        FlatClasses<1, 1>(sumY, sqY, sumU, sqU, sumV, sqV, shift, width, cls);
}

// Flat u or v at levels 3 to 5: class 1 D21, class 2 D37, class 3 G121
// ((8 x centre + the 120 other even offsets in -10..10) >> 7 = (7 x centre
// + all 121) >> 7).  g holds the column sums of rows -10, -8, .. 10.
LUMIDESK_ROW_PASS
void FlatChromaWideRow(const KernelColumns& k, const int32_t* g, const int32_t* centre,
                       const int32_t* cls, int width, int32_t* __restrict out) {
    const int32_t* r3 = k.r3;
    const int32_t* re = k.re;
    const int32_t* ra = k.ra;
    const int32_t* rb = k.rb;
    const int32_t* rc = k.rc;
    for (int x = 0; x < width; ++x) {
        const int32_t d21 =
            (r3[x - 2] + r3[x - 1] + r3[x] + r3[x + 1] + r3[x + 2] + re[x - 1] + re[x] + re[x + 1]) / 21;
        const int32_t d37 = (ra[x - 6] + ra[x - 4] + ra[x - 2] + ra[x] + ra[x + 2] + ra[x + 4] + ra[x + 6] +
                             rb[x - 4] + rb[x - 2] + rb[x] + rb[x + 2] + rb[x + 4] + rc[x - 2] + rc[x] +
                             rc[x + 2]) / 37;
        const int32_t g121 = (7 * centre[x] + g[x - 10] + g[x - 8] + g[x - 6] + g[x - 4] + g[x - 2] + g[x] +
                              g[x + 2] + g[x + 4] + g[x + 6] + g[x + 8] + g[x + 10]) >> 7;
        out[x] = cls[x] == 1 ? d21 : (cls[x] == 2 ? d37 : g121);
    }
}

// Flat u or v at level 2: class 1 A9, classes 2 and 3 S25.
LUMIDESK_ROW_PASS
void FlatChromaLevel2Row(const KernelColumns& k, const int32_t* centre, const int32_t* cls, int width,
                         int32_t* __restrict out) {
    const int32_t* r3 = k.r3;
    const int32_t* rs = k.rs;
    for (int x = 0; x < width; ++x) {
        const int32_t a9 = (7 * centre[x] + r3[x - 1] + r3[x] + r3[x + 1]) >> 4;
        const int32_t s25 = (7 * centre[x] + rs[x - 3] + rs[x - 1] + rs[x] + rs[x + 1] + rs[x + 3]) >> 5;
        out[x] = cls[x] == 1 ? a9 : s25;
    }
}

// Flat u or v at level 1: A9.
LUMIDESK_ROW_PASS
void FlatChromaLevel1Row(const KernelColumns& k, const int32_t* centre, int width, int32_t* __restrict out) {
    const int32_t* r3 = k.r3;
    for (int x = 0; x < width; ++x) out[x] = (7 * centre[x] + r3[x - 1] + r3[x] + r3[x + 1]) >> 4;
}

// Flat Y at levels 4 and 5, blended with the original: level 4 class 3 D21,
// else A9; level 5 class 3 D37, else D21.
LUMIDESK_ROW_PASS
void FlatLumaRow(const KernelColumns& k, const int32_t* centre, const int32_t* cls, int level, int shift,
                 int width, int32_t* __restrict out) {
    const int32_t* r3 = k.r3;
    const int32_t* re = k.re;
    const int32_t* ra = k.ra;
    const int32_t* rb = k.rb;
    const int32_t* rc = k.rc;
    if (level == 4) {
        for (int x = 0; x < width; ++x) {
            const int32_t a9 = (7 * centre[x] + r3[x - 1] + r3[x] + r3[x + 1]) >> 4;
            const int32_t d21 =
                (r3[x - 2] + r3[x - 1] + r3[x] + r3[x + 1] + r3[x + 2] + re[x - 1] + re[x] + re[x + 1]) / 21;
            const int32_t f = cls[x] == 3 ? d21 : a9;
            out[x] = BlendY(centre[x] >> shift, f >> shift) << shift;
        }
    } else {
        for (int x = 0; x < width; ++x) {
            const int32_t d21 =
                (r3[x - 2] + r3[x - 1] + r3[x] + r3[x + 1] + r3[x + 2] + re[x - 1] + re[x] + re[x + 1]) / 21;
            const int32_t d37 = (ra[x - 6] + ra[x - 4] + ra[x - 2] + ra[x] + ra[x + 2] + ra[x + 4] + ra[x + 6] +
                                 rb[x - 4] + rb[x - 2] + rb[x] + rb[x + 2] + rb[x + 4] + rc[x - 2] + rc[x] +
                                 rc[x + 2]) / 37;
            const int32_t f = cls[x] == 3 ? d37 : d21;
            out[x] = BlendY(centre[x] >> shift, f >> shift) << shift;
        }
    }
}

// Y = (38 R + 76 G + 14 B) >> 7, u = R - Y, v = B - Y.
template <typename T>
LUMIDESK_ROW_BODY void ToYuv(const T* row, int width, int32_t* __restrict y, int32_t* __restrict u,
                             int32_t* __restrict v) {
    for (int x = 0; x < width; ++x) {
        const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
        const int32_t Y = (38 * R + 76 * G + 14 * B) >> 7;
        y[x] = Y;
        u[x] = R - Y;
        v[x] = B - Y;
    }
}
LUMIDESK_ROW_PASS
void ToYuvRow(const uint8_t* row, int width, int32_t* __restrict y, int32_t* __restrict u, int32_t* __restrict v) {
    ToYuv(row, width, y, u, v);
}
LUMIDESK_ROW_PASS
void ToYuvRow(const uint16_t* row, int width, int32_t* __restrict y, int32_t* __restrict u,
              int32_t* __restrict v) {
    ToYuv(row, width, y, u, v);
}

// Edge pixels edges[0 .. count - 1]: u and v become their medians along the
// sector of the pixel's gradient; at level 4 Y the median, at level 5 the
// mean of its own samples, blended with the original.  Y, U and V point at
// the window's centre rows (padded columns, pixel x at x + rad).
LUMIDESK_ROW_PASS
void EdgePixels(const int32_t* const* Y, const int32_t* const* U, const int32_t* const* V, int rad, int level,
                int shift, const int32_t* edges, int count, const int32_t* gh, const int32_t* gv,
                int32_t* __restrict un, int32_t* __restrict vn, int32_t* __restrict yn) {
    const OffList* const lists = level == 1 ? kL1Sectors : kSectors;
    for (int j = 0; j < count; ++j) {
        const int x = edges[j];
        const int px = x + rad;
        const Plane pY{Y, px}, pU{U, px}, pV{V, px};
        const int sector = EdgeSector(gh[x], gv[x]);
        MedianPair(pU, pV, lists[sector], &un[x], &vn[x]);
        if (level >= 4) {
            int32_t f;
            if (level == 4) {
                f = MedianList(pY, kY4Sectors[sector]);
            } else {
                const OffList& l = kY5Sectors[sector];
                f = SumList(pY, l) / l.n;
            }
            yn[x] = BlendY(Y[0][px] >> shift, f >> shift) << shift;
        }
    }
}

// Back to RGB: R = Y + u, B = Y + v, G = Y - (11 v + 30 u) / 59, clamped.
template <typename T>
LUMIDESK_ROW_BODY void ToRgb(const int32_t* yn, const int32_t* un, const int32_t* vn, int width, int32_t maxv,
                  T* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const int32_t R = yn[x] + un[x];
        const int32_t B = yn[x] + vn[x];
        const int32_t G = yn[x] - (11 * vn[x] + 30 * un[x]) / 59;
        out[3 * x] = static_cast<T>(Clamp(R, maxv));
        out[3 * x + 1] = static_cast<T>(Clamp(G, maxv));
        out[3 * x + 2] = static_cast<T>(Clamp(B, maxv));
    }
}
LUMIDESK_ROW_PASS
void ToRgbRow(const int32_t* yn, const int32_t* un, const int32_t* vn, int width, uint8_t* __restrict out) {
    ToRgb(yn, un, vn, width, 255, out);
}
LUMIDESK_ROW_PASS
void ToRgbRow(const int32_t* yn, const int32_t* un, const int32_t* vn, int width, uint16_t* __restrict out) {
    ToRgb(yn, un, vn, width, 65535, out);
}

template <typename T>
constexpr int kShift = sizeof(T) == 1 ? 0 : 8;

}  // namespace

int FilmNoiseReduction::Prepare(int level, int bitsPerSample, int width) {
    if (level < 1 || level > 5 || (bitsPerSample != 8 && bitsPerSample != 16) || width < 1 ||
        width > (1 << 24))
        return kFilmNoiseBadArgument;
    level_ = level;
    bits_ = bitsPerSample;
    width_ = width;
    radius_ = level == 1 ? 2 : level == 2 ? 3 : 10;
    try {
        const size_t padded = static_cast<size_t>(width) + 2 * static_cast<size_t>(radius_);
        ring_.resize(static_cast<size_t>(WindowRows()));
        for (YuvRow& r : ring_) {
            r.tag = -1;
            r.source = nullptr;
            r.y.assign(padded, 0);
            r.u.assign(padded, 0);
            r.v.assign(padded, 0);
        }
        for (std::vector<int32_t>& c : cols_) c.assign(padded, 0);
        for (std::vector<int32_t>& c : pixels_) c.assign(static_cast<size_t>(width), 0);
    } catch (const std::bad_alloc&) {
        ring_.clear();
        level_ = 0;
        return kFilmNoiseOutOfMemory;
    }
    return kFilmNoiseOk;
}

template <typename T>
const FilmNoiseReduction::YuvRow& FilmNoiseReduction::Convert(const T* row, long long tag) {
    const long long n = static_cast<long long>(ring_.size());
    YuvRow& r = ring_[static_cast<size_t>(((tag % n) + n) % n)];
    if (r.tag == tag && r.source == row) return r;
    r.tag = tag;
    r.source = row;
    const int pad = radius_;
    ToYuvRow(row, width_, r.y.data() + pad, r.u.data() + pad, r.v.data() + pad);
    for (int k = 0; k < pad; ++k) {
        r.y[k] = r.y[pad];
        r.u[k] = r.u[pad];
        r.v[k] = r.v[pad];
        r.y[pad + width_ + k] = r.y[pad + width_ - 1];
        r.u[pad + width_ + k] = r.u[pad + width_ - 1];
        r.v[pad + width_ + k] = r.v[pad + width_ - 1];
    }
    return r;
}

template <typename T>
void FilmNoiseReduction::ProcessRow(const T* const* window, int y, T* out) {
    constexpr int shift = kShift<T>;
    const int rad = radius_;
    const int n = WindowRows();
    const int level = level_;

    // Padded planes of every window row, indexed by window position.
    const int32_t* yRow[21];
    const int32_t* uRow[21];
    const int32_t* vRow[21];
    for (int k = 0; k < n; ++k) {
        const YuvRow& r = Convert(window[k], static_cast<long long>(y) - rad + k);
        yRow[k] = r.y.data();
        uRow[k] = r.u.data();
        vRow[k] = r.v.data();
    }

    // Column sums of the window (see ColumnSums).
    static_assert(kVs < kColumnArrays, "column arrays");
    int32_t* col[kColumnArrays];
    for (int i = 0; i < kColumnArrays; ++i) col[i] = cols_[i].data();
    const size_t padded = static_cast<size_t>(width_) + 2 * rad;
    const bool wide = level >= 3;
    const int32_t* const* Y = yRow + rad;  // Y[dr], dr = -rad .. rad
    const int32_t* const* U = uRow + rad;
    const int32_t* const* V = vRow + rad;
    const int32_t* const Yc = Y[0];
    const int s = wide ? 2 : 1;  // row and column step of the u, v gradients

    ColumnSums(Y, U, V, level, shift, padded, col);
    const KernelColumns kY{col[kY3], col[kYe], col[kYa], col[kYb], col[kYc], nullptr};
    const KernelColumns kU = wide ? KernelColumns{col[kU1], col[kUe], col[kU3], col[kUb], col[kUc], nullptr}
                                  : KernelColumns{col[kU3], nullptr, nullptr, nullptr, nullptr, col[kUs]};
    const KernelColumns kV = wide ? KernelColumns{col[kV1], col[kVe], col[kV3], col[kVb], col[kVc], nullptr}
                                  : KernelColumns{col[kV3], nullptr, nullptr, nullptr, nullptr, col[kVs]};

    // Per-pixel arrays of this row (index x, not padded).
    int32_t* const gh = pixels_[0].data();
    int32_t* const gv = pixels_[1].data();
    int32_t* const edge = pixels_[2].data();
    int32_t* const cls = pixels_[3].data();
    int32_t* const un = pixels_[4].data();
    int32_t* const vn = pixels_[5].data();
    int32_t* const yn = pixels_[6].data();
    int32_t* const edges = pixels_[7].data();
    auto at = [rad](const int32_t* c) { return c + rad; };  // column of pixel 0
    const int32_t* const U0 = at(U[0]);
    const int32_t* const V0 = at(V[0]);
    const int32_t* const Y0 = at(Yc);

    // 1. Edge decisions: Y always on the adjacent 3 x 3; u and v on every
    //    second pixel at levels 3 to 5.
    EdgeRow(at(col[kY3]), at(col[kYd]), at(col[kU3]), at(col[kUd]), at(col[kV3]), at(col[kVd]), s, shift,
            width_, gh, gv, edge);

    // 2. Every pixel as if flat (edge pixels are replaced in step 3).
    if (level == 1) {
        FlatChromaLevel1Row(KernelColumns{at(kU.r3), nullptr, nullptr, nullptr, nullptr, nullptr}, U0, width_, un);
        FlatChromaLevel1Row(KernelColumns{at(kV.r3), nullptr, nullptr, nullptr, nullptr, nullptr}, V0, width_, vn);
    } else {
        FlatClassRow(at(col[kSumY]), at(col[kSqY]), at(col[kSumU]), at(col[kSqU]), at(col[kSumV]),
                     at(col[kSqV]), wide, shift, width_, cls);
        auto moved = [&](const KernelColumns& k) {
            auto m = [&](const int32_t* c) { return c ? at(c) : nullptr; };
            return KernelColumns{m(k.r3), m(k.re), m(k.ra), m(k.rb), m(k.rc), m(k.rs)};
        };
        if (level == 2) {
            FlatChromaLevel2Row(moved(kU), U0, cls, width_, un);
            FlatChromaLevel2Row(moved(kV), V0, cls, width_, vn);
        } else {
            FlatChromaWideRow(moved(kU), at(col[kGU]), U0, cls, width_, un);
            FlatChromaWideRow(moved(kV), at(col[kGV]), V0, cls, width_, vn);
        }
        if (level >= 4) FlatLumaRow(moved(kY), Y0, cls, level, shift, width_, yn);
    }

    // 3. Edge pixels: medians (and at level 5 the mean of Y) along the
    //    sector of their gradient.
    int count = 0;
    for (int x = 0; x < width_; ++x) {
        edges[count] = x;
        count += edge[x];
    }
    EdgePixels(Y, U, V, rad, level, shift, edges, count, gh, gv, un, vn, yn);

    // 4. Back to RGB.
    ToRgbRow(level >= 4 ? yn : Y0, un, vn, width_, out);
}

void FilmNoiseReduction::ProcessRow8(const uint8_t* const* window, int y, uint8_t* out) {
    ProcessRow<uint8_t>(window, y, out);
}

void FilmNoiseReduction::ProcessRow16(const uint16_t* const* window, int y, uint16_t* out) {
    ProcessRow<uint16_t>(window, y, out);
}

namespace {

template <typename T>
int ReduceImage(const T* src, size_t srcPitch, T* dst, size_t dstPitch, int width, int height,
                int level) {
    if (!src || !dst || height < 1) return kFilmNoiseBadArgument;
    FilmNoiseReduction nr;
    const int rc = nr.Prepare(level, sizeof(T) == 1 ? 8 : 16, width);
    if (rc != kFilmNoiseOk) return rc;
    const int rad = nr.Radius();
    const T* window[21];
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < nr.WindowRows(); ++k) {
            const int r = std::clamp(y - rad + k, 0, height - 1);
            window[k] = src + static_cast<size_t>(r) * srcPitch;
        }
        T* out = dst + static_cast<size_t>(y) * dstPitch;
        if constexpr (sizeof(T) == 1)
            nr.ProcessRow8(window, y, out);
        else
            nr.ProcessRow16(window, y, out);
    }
    return kFilmNoiseOk;
}

}  // namespace

template <typename T>
void FilmNoiseInPlace::RunBand(const Band& band, T* image, size_t pitch, int height) {
    FilmNoiseReduction& nr = bands_[band.index];
    const int rad = nr.Radius();
    const int n = nr.WindowRows();
    const int lo = static_cast<int>(band.begin), hi = static_cast<int>(band.end);
    const size_t rowSamples = static_cast<size_t>(nr.width_) * 3;
    const size_t rowBytes = rowSamples * sizeof(T);
    T* pending = reinterpret_cast<T*>(pending_[band.index].data());
    auto slot = [&](int r) { return pending + static_cast<size_t>(r % (rad + 1)) * rowSamples; };
    const T* window[21];
    for (int y = lo; y < hi; ++y) {
        for (int k = 0; k < n; ++k) window[k] = band.Row<T>(image, pitch, std::clamp(y - rad + k, 0, height - 1));
        nr.ProcessRow<T>(window, y, slot(y));
        // Row y - rad is read by no later output row: its result can go back.
        const int done = y - rad;
        if (done >= lo) std::memcpy(image + static_cast<size_t>(done) * pitch, slot(done), rowBytes);
    }
    for (int r = std::max(lo, hi - rad); r < hi; ++r)
        std::memcpy(image + static_cast<size_t>(r) * pitch, slot(r), rowBytes);
}

template <typename T>
int FilmNoiseInPlace::Run(T* image, size_t pitch, int width, int height, int level) {
    if (!image || height < 1) return kFilmNoiseBadArgument;
    const int bits = sizeof(T) == 1 ? 8 : 16;
    int rc = bands_[0].Prepare(level, bits, width);
    if (rc != kFilmNoiseOk) return rc;
    // Each output row reads Radius() rows above and below.
    const int rad = bands_[0].Radius();
    const int count = PlannedBands(height, rad);
    const size_t rowSamples = static_cast<size_t>(width) * 3;
    try {
        for (int b = 0; b < count; ++b) {
            if (b > 0 && (rc = bands_[b].Prepare(level, bits, width)) != kFilmNoiseOk) return rc;
            pending_[b].resize(rowSamples * sizeof(T) * static_cast<size_t>(rad + 1));
        }
    } catch (const std::bad_alloc&) {
        return kFilmNoiseOutOfMemory;
    }
    const bool ran = RunBandsInPlace(image, pitch, rowSamples, height, rad, seam_,
                                     [&](const Band& band) { RunBand<T>(band, image, pitch, height); });
    return ran ? kFilmNoiseOk : kFilmNoiseOutOfMemory;
}

int FilmNoiseInPlace::Run8(uint8_t* image, size_t pitch, int width, int height, int level) {
    return Run(image, pitch, width, height, level);
}

int FilmNoiseInPlace::Run16(uint16_t* image, size_t pitch, int width, int height, int level) {
    return Run(image, pitch, width, height, level);
}

int FilmNoiseReduceImage8(const uint8_t* src, size_t srcPitch, uint8_t* dst, size_t dstPitch,
                          int width, int height, int level) {
    return ReduceImage(src, srcPitch, dst, dstPitch, width, height, level);
}

int FilmNoiseReduceImage16(const uint16_t* src, size_t srcPitch, uint16_t* dst, size_t dstPitch,
                           int width, int height, int level) {
    return ReduceImage(src, srcPitch, dst, dstPitch, width, height, level);
}

}  // namespace lumidesk
