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

#include "pipeline/film_noise_reduction.h"

#include "pipeline/edge_sector.h"
#include "pipeline/median_network.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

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

// Median of the n (3, 5, 9, 11 or 13) values of a.
inline int32_t Median(int32_t* a, int n) {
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

struct Grad {
    int32_t gv, gh, strength;
};

inline int32_t SumList(const Plane& p, const OffList& l) {
    int32_t s = 0;
    for (int k = 0; k < l.n; ++k) s += p.at(l.p[k].dr, l.p[k].dc);
    return s;
}
inline int32_t MedianList(const Plane& p, const OffList& l) {
    int32_t a[13];
    for (int k = 0; k < l.n; ++k) a[k] = p.at(l.p[k].dr, l.p[k].dc);
    return Median(a, l.n);
}

// Column sums of one plane over the window rows a kernel uses; each kernel
// then adds a few columns of them at the pixel's padded column px.
struct KernelColumns {
    const int32_t* r3;  // rows -1, 0, 1
    const int32_t* re;  // rows -2, 2
    const int32_t* ra;  // rows -2, 0, 2
    const int32_t* rb;  // rows -4, 4
    const int32_t* rc;  // rows -6, 6
    const int32_t* rs;  // rows -3, -1, 0, 1, 3
};

// A9: (8 x centre + the eight other pixels of the 3 x 3 block) >> 4.
inline int32_t KernelA9(const KernelColumns& k, int px, int32_t centre) {
    return (7 * centre + k.r3[px - 1] + k.r3[px] + k.r3[px + 1]) >> 4;
}
// S25: (8 x centre + the 24 others on offsets {-3,-1,0,1,3}^2) >> 5.
inline int32_t KernelS25(const KernelColumns& k, int px, int32_t centre) {
    return (7 * centre + k.rs[px - 3] + k.rs[px - 1] + k.rs[px] + k.rs[px + 1] + k.rs[px + 3]) >> 5;
}
// D21: the 5 x 5 block without its corners (dr^2 + dc^2 <= 5), / 21:
// rows -1..1 over columns -2..2 and rows +-2 over columns -1..1.
inline int32_t KernelD21(const KernelColumns& k, int px) {
    return (k.r3[px - 2] + k.r3[px - 1] + k.r3[px] + k.r3[px + 1] + k.r3[px + 2] + k.re[px - 1] +
            k.re[px] + k.re[px + 1]) / 21;
}
// D37: even offsets with dr^2 + dc^2 <= 40, / 37: rows 0, +-2 over even
// columns -6..6, rows +-4 over -4..4, rows +-6 over -2..2.
inline int32_t KernelD37(const KernelColumns& k, int px) {
    return (k.ra[px - 6] + k.ra[px - 4] + k.ra[px - 2] + k.ra[px] + k.ra[px + 2] + k.ra[px + 4] +
            k.ra[px + 6] + k.rb[px - 4] + k.rb[px - 2] + k.rb[px] + k.rb[px + 2] + k.rb[px + 4] +
            k.rc[px - 2] + k.rc[px] + k.rc[px + 2]) / 37;
}

// dst[c] = sum of rows[i][c], the sum kept in a register per column.
template <size_t N>
inline void SumRows(int32_t* __restrict dst, const std::array<const int32_t*, N>& rows, size_t n) {
    for (size_t c = 0; c < n; ++c) {
        int32_t acc = 0;
        for (size_t i = 0; i < N; ++i) acc += rows[i][c];
        dst[c] = acc;
    }
}
inline void DiffRows(int32_t* __restrict dst, const int32_t* __restrict a,
                     const int32_t* __restrict b, size_t n) {
    for (size_t c = 0; c < n; ++c) dst[c] = a[c] - b[c];
}
// dst[c] = sum of (rows[i][c] >> shift)^2.
template <size_t N>
inline void SumSquares(int32_t* __restrict dst, const std::array<const int32_t*, N>& rows, size_t n,
                       int shift) {
    for (size_t c = 0; c < n; ++c) {
        int32_t acc = 0;
        for (size_t i = 0; i < N; ++i) {
            const int32_t v = rows[i][c] >> shift;
            acc += v * v;
        }
        dst[c] = acc;
    }
}

template <typename T>
constexpr int kShift = sizeof(T) == 1 ? 0 : 8;
template <typename T>
constexpr int32_t kMax = sizeof(T) == 1 ? 255 : 65535;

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
    for (int x = 0; x < width_; ++x) {
        const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
        const int32_t Y = (38 * R + 76 * G + 14 * B) >> 7;
        r.y[x + pad] = Y;
        r.u[x + pad] = R - Y;
        r.v[x + pad] = B - Y;
    }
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
    constexpr int32_t maxv = kMax<T>;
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

    // Column sums of the window for every padded column c (P[dr] is a
    // plane's row at offset dr from the centre row):
    //   gradients: P[-s] + P[0] + P[s] and P[-s] - P[s] (s = 1 for Y and for
    //     u, v at levels 1, 2; s = 2 for u, v at levels 3..5);
    //   variances: sum and sum of squares of Y, u, v over their five rows
    //     (level 2: -2..2; levels 3..5: Y at -4, -2, 0, 2, 4 and u, v at
    //     -8, -4, 0, 4, 8), squares on the 1/256 scale at 16 bits;
    //   G121: u and v over rows -10, -8, .. 10;
    //   the kernel rows of KernelColumns, per level as the kernels need them.
    enum {
        kSumY, kSqY, kSumU, kSqU, kSumV, kSqV, kGU, kGV,
        kY3, kYd, kU3, kUd, kV3, kVd,
        kYe, kYa, kYb, kYc,
        kU1, kUe, kUb, kUc, kV1, kVe, kVb, kVc,
        kUs, kVs
    };
    static_assert(kVs < kColumnArrays, "column arrays");
    int32_t* col[kColumnArrays];
    for (int i = 0; i < kColumnArrays; ++i) col[i] = cols_[i].data();
    const size_t padded = static_cast<size_t>(width_) + 2 * rad;
    const bool wide = level >= 3;
    const int uvStep = wide ? 2 : 1;
    const int32_t* const* Y = yRow + rad;  // Y[dr], dr = -rad .. rad
    const int32_t* const* U = uRow + rad;
    const int32_t* const* V = vRow + rad;
    const int32_t* const Yc = Y[0];
    const int s = uvStep;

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
    const KernelColumns kY{col[kY3], col[kYe], col[kYa], col[kYb], col[kYc], nullptr};
    const KernelColumns kU = wide ? KernelColumns{col[kU1], col[kUe], col[kU3], col[kUb], col[kUc], nullptr}
                                  : KernelColumns{col[kU3], nullptr, nullptr, nullptr, nullptr, col[kUs]};
    const KernelColumns kV = wide ? KernelColumns{col[kV1], col[kVe], col[kV3], col[kVb], col[kVc], nullptr}
                                  : KernelColumns{col[kV3], nullptr, nullptr, nullptr, nullptr, col[kVs]};
    const int ys = wide ? 2 : 1, cs = wide ? 4 : 1;

    for (int x = 0; x < width_; ++x) {
        const int px = x + rad;
        const Plane pY{Y, px}, pU{U, px}, pV{V, px};
        const int32_t Y0 = Yc[px], U0 = U[0][px], V0 = V[0][px];

        // Strengths: Y always on the adjacent 3 x 3; u and v on every second
        // pixel at levels 3 to 5.
        //   gv = (row above) - (row below), gh = (right column) - (left column)
        auto gradient = [&](const int32_t* c3, const int32_t* d, int st) {
            int32_t gv = d[px - st] + d[px] + d[px + st];
            int32_t gh = c3[px + st] - c3[px - st];
            gv >>= shift;  // arithmetic shift: rounds toward minus infinity
            gh >>= shift;
            return Grad{gv, gh, std::abs(gv) + std::abs(gh)};
        };
        const Grad gY = gradient(col[kY3], col[kYd], 1);
        const Grad gU = gradient(col[kU3], col[kUd], s);
        const Grad gV = gradient(col[kV3], col[kVd], s);
        Grad best = gY;
        if (gU.strength > best.strength) best = gU;
        if (gV.strength > best.strength) best = gV;
        const bool edge = best.strength > 74;
        const int sector = edge ? EdgeSector(best.gh, best.gv) : 0;

        int32_t Yn = Y0, un, vn;
        if (level == 1) {
            if (!edge) {
                un = KernelA9(kU, px, U0);
                vn = KernelA9(kV, px, V0);
            } else {
                un = MedianList(pU, kL1Sectors[sector]);
                vn = MedianList(pV, kL1Sectors[sector]);
            }
        } else {
            int cls = 0;  // 0: edge (sector); 1..3 flatness classes
            if (!edge) {
                int64_t sy = 0, qy = 0, su = 0, qu = 0, sv = 0, qv = 0;
                for (int k = -2; k <= 2; ++k) {
                    const size_t cy = static_cast<size_t>(px + k * ys);
                    const size_t cu = static_cast<size_t>(px + k * cs);
                    sy += col[kSumY][cy];
                    qy += col[kSqY][cy];
                    su += col[kSumU][cu];
                    qu += col[kSqU][cu];
                    sv += col[kSumV][cu];
                    qv += col[kSqV][cu];
                }
                // The plain sums are brought to the 1/256 scale after
                // summing (flooring), the squares were formed on shifted
                // values.
                sy >>= shift;
                su >>= shift;
                sv >>= shift;
                const int64_t my = sy / 25, mu = su / 25, mv = sv / 25;
                const int64_t zy = qy / 25 - my * my;
                const int64_t zu = qu / 25 - mu * mu;
                const int64_t zv = qv / 25 - mv * mv;
                const int64_t z = std::max(zy, std::max(zu, zv));
                cls = z >= 201 ? 1 : (z >= 81 ? 2 : 3);
            }
            if (cls == 0) {
                un = MedianList(pU, kSectors[sector]);
                vn = MedianList(pV, kSectors[sector]);
            } else if (level == 2) {
                if (cls == 1) {
                    un = KernelA9(kU, px, U0);
                    vn = KernelA9(kV, px, V0);
                } else {
                    un = KernelS25(kU, px, U0);
                    vn = KernelS25(kV, px, V0);
                }
            } else if (cls == 1) {
                un = KernelD21(kU, px);
                vn = KernelD21(kV, px);
            } else if (cls == 2) {
                un = KernelD37(kU, px);
                vn = KernelD37(kV, px);
            } else {
                // G121: (8 x centre + the 120 other even offsets in
                // -10..10) >> 7 = (7 x centre + all 121) >> 7.
                int32_t su = 7 * U0, sv = 7 * V0;
                for (int dc = -10; dc <= 10; dc += 2) {
                    su += col[kGU][px + dc];
                    sv += col[kGV][px + dc];
                }
                un = su >> 7;
                vn = sv >> 7;
            }

            if (level >= 4) {
                int32_t f;
                if (cls == 0) {
                    if (level == 4) {
                        f = MedianList(pY, kY4Sectors[sector]);
                    } else {
                        const OffList& l = kY5Sectors[sector];
                        f = SumList(pY, l) / l.n;
                    }
                } else if (level == 4) {
                    f = cls == 3 ? KernelD21(kY, px) : KernelA9(kY, px, Y0);
                } else {
                    f = cls == 3 ? KernelD37(kY, px) : KernelD21(kY, px);
                }
                Yn = BlendY(Y0 >> shift, f >> shift) << shift;
            }
        }

        const int32_t R = Yn + un;
        const int32_t B = Yn + vn;
        const int32_t G = Yn - (11 * vn + 30 * un) / 59;
        out[3 * x] = static_cast<T>(Clamp(R, maxv));
        out[3 * x + 1] = static_cast<T>(Clamp(G, maxv));
        out[3 * x + 2] = static_cast<T>(Clamp(B, maxv));
    }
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
