#include "pipeline/colour_difference_filters.h"

#include <algorithm>

#include "pipeline/row_pass_target.h"

namespace lumidesk {

namespace {

inline void SortPair(int& a, int& b) {
    const int lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// Fifth smallest of nine values: a 19-exchange selection network (no
// branches, the same result as sorting all nine).
inline int Median9(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) {
    SortPair(p1, p2); SortPair(p4, p5); SortPair(p7, p8);
    SortPair(p0, p1); SortPair(p3, p4); SortPair(p6, p7);
    SortPair(p1, p2); SortPair(p4, p5); SortPair(p7, p8);
    SortPair(p0, p3); SortPair(p5, p8); SortPair(p4, p7);
    SortPair(p3, p6); SortPair(p1, p4); SortPair(p2, p5);
    SortPair(p4, p7); SortPair(p4, p2); SortPair(p6, p4);
    SortPair(p4, p2);
    return p4;
}

}  // namespace

LUMIDESK_ROW_PASS void ConvertToColourDifference(PlanarRow row, int begin, int end) {
    int16_t* r = row.c[0];
    int16_t* g = row.c[1];
    int16_t* b = row.c[2];
    for (int x = begin; x < end; ++x) {
        const int R = r[x], G = g[x], B = b[x];
        const int y = (76 * R + 150 * G + 29 * B) >> 8;
        const int cb = (127 * B - 43 * R - 84 * G) >> 8;
        const int cr = (127 * R - 107 * G - 20 * B) >> 8;
        r[x] = static_cast<int16_t>(cr);
        g[x] = static_cast<int16_t>(y);
        b[x] = static_cast<int16_t>(cb);
    }
}

void CompressHighlights(PlanarRow row, int begin, int end) {
    int16_t* cr = row.c[0];
    int16_t* yy = row.c[1];
    int16_t* cb = row.c[2];
    for (int x = begin; x < end; ++x) {
        const int y = yy[x];
        if (y <= 3000) continue;
        // Colour fades linearly from Y = 3000 (kept) to Y = 6000 (gray).
        double d = 1 - (y - 3000) * 0.0003333333333333333;
        if (d < 0) d = 0;
        cr[x] = static_cast<int16_t>(static_cast<int>(cr[x] * d));
        cb[x] = static_cast<int16_t>(static_cast<int>(cb[x] * d));
        // Luminance above 4000 keeps one eighth of its excess (truncated).
        if (y > 4000) yy[x] = static_cast<int16_t>(4000 - static_cast<int>((y - 4000) * -0.125));
    }
}

void ChromaMedianRowReference(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                              const uint8_t* classes) {
    for (int ch = 0; ch < 3; ch += 2) {
        const int16_t* a = above.c[ch];
        int16_t* c = centre.c[ch];
        const int16_t* b = below.c[ch];
        for (int x = 1; x < width - 1; ++x) {
            if (classes[x] == 0) continue;
            c[x] = static_cast<int16_t>(Median9(a[x - 1], a[x], a[x + 1], c[x - 1], c[x], c[x + 1],
                                                b[x - 1], b[x], b[x + 1]));
        }
    }
}

namespace {

// The chroma median as a clamp. Of the nine values around a filtered pixel
// only its left neighbour depends on the filtering of the pixel before; the
// median of nine is the fifth smallest, and for the other eight values
// sorted s1 <= ... <= s8 the fifth smallest of those eight and a ninth value
// v is v clamped to [s4, s5]. So s4 and s5 are found for every pixel at once
// (a loop of minima and maxima the vectoriser takes), and only the clamp
// runs from left to right.
constexpr int kMedianBlock = 512;

LUMIDESK_ROW_BODY int16_t Lo(int16_t p, int16_t q) { return p < q ? p : q; }
LUMIDESK_ROW_BODY int16_t Hi(int16_t p, int16_t q) { return p < q ? q : p; }

// For columns x0 .. x0 + n - 1 of one channel: bounds[0][i] = s4 and
// bounds[1][i] = s5 of the eight values around x other than c[x - 1]. The
// columns x and x + 1 sorted (m1..m3, r1..r3) merge into k1..k6 (the k-th
// smallest of two sorted lists is the least of max(m_i, r_j) over i + j = k),
// and these with the sorted pair of the left column (l1, l2) the same way.
LUMIDESK_ROW_PASS void MedianBoundsRow(const int16_t* a, const int16_t* c, const int16_t* b, int x0, int n,
                                       int16_t (*bounds)[kMedianBlock]) {
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        const int16_t l1 = Lo(a[x - 1], b[x - 1]), l2 = Hi(a[x - 1], b[x - 1]);
        const int16_t mlo = Lo(a[x], c[x]), mhi = Hi(a[x], c[x]);
        const int16_t m1 = Lo(mlo, b[x]), mt = Hi(mlo, b[x]), m2 = Lo(mhi, mt), m3 = Hi(mhi, mt);
        const int16_t rlo = Lo(a[x + 1], c[x + 1]), rhi = Hi(a[x + 1], c[x + 1]);
        const int16_t r1 = Lo(rlo, b[x + 1]), rt = Hi(rlo, b[x + 1]), r2 = Lo(rhi, rt), r3 = Hi(rhi, rt);
        const int16_t k2 = Lo(Lo(m2, r2), Hi(m1, r1));
        const int16_t k3 = Lo(Lo(m3, r3), Lo(Hi(m2, r1), Hi(m1, r2)));
        const int16_t k4 = Lo(Lo(Hi(m3, r1), Hi(m2, r2)), Hi(m1, r3));
        const int16_t k5 = Lo(Hi(m3, r2), Hi(m2, r3));
        bounds[0][i] = Lo(Lo(k4, Hi(k3, l1)), Hi(k2, l2));
        bounds[1][i] = Lo(Lo(k5, Hi(k4, l1)), Hi(k3, l2));
    }
}

}  // namespace

void ChromaMedianRow(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                     const uint8_t* classes) {
    if (width < 3) return;
    int16_t* c0 = centre.c[0];
    int16_t* c2 = centre.c[2];
    int16_t cr[2][kMedianBlock], cb[2][kMedianBlock];
    // Block by block: the bounds of a block read the centre row only at its
    // own columns and the next one, which the clamps of the blocks before it
    // have not yet written.
    for (int x0 = 1; x0 < width - 1; x0 += kMedianBlock) {
        const int n = std::min(kMedianBlock, width - 1 - x0);
        MedianBoundsRow(above.c[0], c0, below.c[0], x0, n, cr);
        MedianBoundsRow(above.c[2], c2, below.c[2], x0, n, cb);
        int16_t left0 = c0[x0 - 1], left2 = c2[x0 - 1];
        for (int i = 0; i < n; ++i) {
            const int x = x0 + i;
            const int16_t m0 = Lo(Hi(left0, cr[0][i]), cr[1][i]);
            const int16_t m2 = Lo(Hi(left2, cb[0][i]), cb[1][i]);
            left0 = classes[x] != 0 ? m0 : c0[x];
            left2 = classes[x] != 0 ? m2 : c2[x];
            c0[x] = left0;
            c2[x] = left2;
        }
    }
}

void LuminanceSmoothingRowReference(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                                    const uint8_t* classes) {
    const int16_t* a = above.c[1];
    int16_t* c = centre.c[1];
    const int16_t* b = below.c[1];
    for (int x = 1; x < width - 1; ++x) {
        int s;
        switch (classes[x]) {
        case 1: s = a[x] + b[x]; break;           // along the column
        case 2: s = a[x - 1] + b[x + 1]; break;   // along dy = dx
        case 3: s = c[x - 1] + c[x + 1]; break;   // along the row (left already smoothed)
        case 4: s = a[x + 1] + b[x - 1]; break;   // along dy = -dx
        default: continue;
        }
        c[x] = static_cast<int16_t>((s + 2 * c[x]) >> 2);
    }
}

namespace {

// Luminance smoothing in two passes. Only a pixel smoothed along the row
// reads its smoothed left neighbour; every pixel's new value is
// ((left & mask) + term) >> 2, with mask all ones and term = c[x + 1] + 2 c[x]
// along the row, and mask 0 and term = 4 v for any other pixel whose new
// value v is known at once (its smoothed value, or its own). The terms of a
// block are found by a vectorised loop; only the short step above runs from
// left to right.
constexpr int kSmoothBlock = 512;

LUMIDESK_ROW_PASS void SmoothingTermsRow(const int16_t* a, const int16_t* c, const int16_t* b, const uint8_t* classes,
                                         int x0, int n, int32_t* mask, int32_t* term) {
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        const int32_t k = classes[x];
        const int32_t own = c[x];
        // Every sum is formed and the class's one picked by masks (no jumps).
        const int32_t is1 = -int32_t(k == 1), is2 = -int32_t(k == 2), is3 = -int32_t(k == 3), is4 = -int32_t(k == 4);
        const int32_t s = ((a[x] + b[x]) & is1) | ((a[x - 1] + b[x + 1]) & is2) | ((a[x + 1] + b[x - 1]) & is4);
        const int32_t smoothed = (s + 2 * own) >> 2;
        const int32_t across = is1 | is2 | is4;
        const int32_t value = (smoothed & across) | (own & ~across);
        mask[i] = is3;
        term[i] = ((c[x + 1] + 2 * own) & is3) | ((4 * value) & ~is3);
    }
}

}  // namespace

void LuminanceSmoothingRow(PlanarRow above, PlanarRow centre, PlanarRow below, int width,
                           const uint8_t* classes) {
    int16_t* c = centre.c[1];
    int32_t mask[kSmoothBlock], term[kSmoothBlock];
    // Block by block, as the chroma median: a block's terms read the centre
    // row at its own columns and the next one, not yet written.
    for (int x0 = 1; x0 < width - 1; x0 += kSmoothBlock) {
        const int n = std::min(kSmoothBlock, width - 1 - x0);
        SmoothingTermsRow(above.c[1], c, below.c[1], classes, x0, n, mask, term);
        int32_t left = c[x0 - 1];
        for (int i = 0; i < n; ++i) {
            left = ((left & mask[i]) + term[i]) >> 2;
            c[x0 + i] = static_cast<int16_t>(left);
        }
    }
}

LUMIDESK_ROW_PASS void ChromaLowPassRow(const PlanarRow rows[5], int width, PlanarRow out) {
    if (width < 5) return;
    const int16_t* yc = rows[2].c[1];
    for (int x = 2; x < width - 2; ++x) out.c[1][x] = yc[x];
    // The kernel is separable, (2 5 6 5 2) down each column then across; the
    // sums are exact so the order does not change the result. Columns are
    // done in blocks so the column sums stay in a small local buffer.
    constexpr int kBlock = 512;
    int32_t col[kBlock + 4];
    for (int ch = 0; ch < 3; ch += 2) {
        const int16_t* r0 = rows[0].c[ch];
        const int16_t* r1 = rows[1].c[ch];
        const int16_t* r2 = rows[2].c[ch];
        const int16_t* r3 = rows[3].c[ch];
        const int16_t* r4 = rows[4].c[ch];
        int16_t* o = out.c[ch];
        for (int x0 = 2; x0 < width - 2; x0 += kBlock) {
            const int n = std::min(kBlock, width - 2 - x0);
            // Column sums for columns x0 - 2 .. x0 + n + 1.
            const int c0 = x0 - 2;
            for (int i = 0; i < n + 4; ++i) {
                const int x = c0 + i;
                col[i] = 2 * (r0[x] + r4[x]) + 5 * (r1[x] + r3[x]) + 6 * r2[x];
            }
            for (int i = 0; i < n; ++i) {
                const int32_t* v = col + i;
                o[x0 + i] = static_cast<int16_t>((2 * (v[0] + v[4]) + 5 * (v[1] + v[3]) + 6 * v[2]) / 400);
            }
        }
    }
}

LUMIDESK_ROW_PASS void ConvertToRgb(PlanarRow row, int begin, int end) {
    int16_t* r = row.c[0];
    int16_t* g = row.c[1];
    int16_t* b = row.c[2];
    for (int x = begin; x < end; ++x) {
        int R, G, B;
        ColourDifferenceToRgb(r[x], g[x], b[x], R, G, B);
        r[x] = static_cast<int16_t>(R);
        g[x] = static_cast<int16_t>(G);
        b[x] = static_cast<int16_t>(B);
    }
}

// The one-pixel test written without branches so that the vectoriser takes
// it: Y + (Y == 0) is Y itself, or 1 for Y = 0, and the class is
// (1 - class0) (2 class1 - 1). The divisions and comparisons are the same
// IEEE operations in the vector units, so the classes are the same.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void GrayCandidateRow(const int16_t* cr, const int16_t* y, const int16_t* cb, int begin, int end,
                      double lowerLimit, double bandWidth, int8_t* out) {
    for (int x = begin; x < end; ++x) {
        const int yi = y[x];
        const double yd = static_cast<double>(yi) + static_cast<double>(yi == 0);
        const double u = static_cast<double>(cr[x]) / yd;
        const double v = static_cast<double>(cb[x]) / yd;
        const int lit = yi != 0;
        const int class0 = lit & (-0.22 < v) & (v < -0.19) & (0.03 < u) & (u < 0.06);
        const int class1 =
            lit & (u < -v + bandWidth) & (u > -v - 0.17) & (v > lowerLimit) & (u > -0.14);
        out[x] = static_cast<int8_t>((1 - class0) * (2 * class1 - 1));
    }
}

}  // namespace lumidesk
