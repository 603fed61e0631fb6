/*
 * Filters an interleaved RGB image one pixel at a time. The image is first split into a luma plane
 * and two difference planes, R minus Y and B minus Y, and the filters read only those planes, so
 * pixels already written never influence a neighbour. For each pixel the strongest of three
 * gradients decides between samples taken along an edge and averages over the surroundings, whose
 * width depends on the level and, from level 2, on local variance. The filtered planes are then
 * turned back into R, G and B and clamped. One template serves both sample depths and takes its
 * decisions on an 8-bit scale.
 */
#include "support/film_noise_reference.h"

#include <algorithm>
#include <cstdlib>

#include "pipeline/edge_sector.h"
#include "pipeline/median_network.h"

namespace lumidesk {
namespace {

// Positive dr is further down, positive dc further right. Every table below holds the centre {0,
// 0} and is symmetric about it: a sample at {dr, dc} has its partner at {-dr, -dc}, so no side
// gets more weight.
struct Off {
    int dr, dc;
};

// ---- Sector sample tables (row offset, column offset) ----------------------

// Level 1: medians of u and v along the sector.
constexpr Off kL1Sector0[] = {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}};
// Takes the column of sector 0 plus the steps leaning to the upper left and lower right. Sector 7
// is its left-right mirror, as sector 5 is that of sector 3.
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
// Sectors 2 and 6 have 13 samples, the longest lists here. The buffer in the median lambda is
// sized for them and must grow with any longer table.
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

// A non-owning view of one table, so that tables of different lengths can be indexed by sector.
struct OffList {
    const Off* p;
    int n;
};
// The length is deduced from the array, so adding or removing a sample needs no separate count to
// be updated.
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

struct Planes {
    int w, h;
    std::vector<int32_t> y, u, v;
    // Sample at (row, column), both clamped to the image.
    static int32_t At(const std::vector<int32_t>& p, int w, int h, int r, int c) {
        // With h = 4, row -2 reads row 0 and row 5 reads row 3. Both sizes must be at least 1
        // here, which holds because the calls come from inside the pixel loops.
        r = std::clamp(r, 0, h - 1);
        c = std::clamp(c, 0, w - 1);
        return p[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)];
    }
};

// src must hold at least 3 * w * h samples; this is not checked. T selects the scale: thresholds
// are written for 8-bit values, and shift brings 16-bit values down to them.
template <typename T>
std::vector<T> Reference(const std::vector<T>& src, int w, int h, int level) {
    const int shift = sizeof(T) == 1 ? 0 : 8;
    const int32_t maxv = sizeof(T) == 1 ? 255 : 65535;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<int32_t> Yp(n), Up(n), Vp(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t R = src[3 * i], G = src[3 * i + 1], B = src[3 * i + 2];
        // The weights add up to 128, so grey keeps its value and its differences are 0. R 200, G
        // 100, B 50 gives 15900 >> 7 = 124, with u = 76 and v = -74.
        Yp[i] = (38 * R + 76 * G + 14 * B) >> 7;
        Up[i] = R - Yp[i];
        Vp[i] = B - Yp[i];
    }
    std::vector<T> out(src.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto Y = [&](int dr, int dc) { return Planes::At(Yp, w, h, y + dr, x + dc); };
            auto U = [&](int dr, int dc) { return Planes::At(Up, w, h, y + dr, x + dc); };
            auto V = [&](int dr, int dc) { return Planes::At(Vp, w, h, y + dr, x + dc); };
            auto sum = [](auto P, std::initializer_list<int> rows, std::initializer_list<int> cols) {
                int64_t s = 0;
                for (int r : rows)
                    for (int c : cols) s += P(r, c);
                return s;
            };
            // Prewitt gradients, rows and columns s apart.
            struct G {
                int32_t gv, gh, strength;
            };
            // gv is the row above minus the row below, gh the right column minus the left one,
            // three samples each.
            auto grad = [&](auto P, int s) {
                int32_t gv = 0, gh = 0;
                for (int k = -1; k <= 1; ++k) {
                    gv += P(-s, k * s) - P(s, k * s);
                    gh += P(k * s, s) - P(k * s, -s);
                }
                // Shifting after the summing keeps the low bits of 16-bit samples in the gradient
                // until the end.
                gv >>= shift;
                gh >>= shift;
                return G{gv, gh, std::abs(gv) + std::abs(gh)};
            };
            const bool wide = level >= 3;
            const int s = wide ? 2 : 1;
            G best = grad(Y, 1);
            const G gu = grad(U, s), gvv = grad(V, s);
            // The comparisons are strict, so on a tie Y wins over u, and u over v. The direction
            // comes from the winning plane alone.
            if (gu.strength > best.strength) best = gu;
            if (gvv.strength > best.strength) best = gvv;
            // A vertical step of 25 levels gives 3 * 25 = 75 and counts as an edge; a step of 24
            // gives 72 and does not.
            const bool edge = best.strength > 74;
            const int sector = edge ? EdgeSectorReference(best.gh, best.gv) : 0;
            auto median = [](auto P, const OffList& l) {
                // Every table has an odd number of samples, so there is a single middle value and
                // nothing to average.
                int32_t a[13];
                for (int k = 0; k < l.n; ++k) a[k] = P(l.p[k].dr, l.p[k].dc);
                return MedianBySorting(a, l.n);
            };
            const int32_t y0 = Y(0, 0), u0 = U(0, 0), v0 = V(0, 0);
            // (8 x centre + the others) is (7 x centre + all of them).
            auto a9 = [&](auto P, int32_t c) { return static_cast<int32_t>((7 * c + sum(P, {-1, 0, 1}, {-1, 0, 1})) >> 4); };
            // Five offsets per axis make 25 samples, and 7 + 25 = 32 matches the shift by 5.
            auto s25 = [&](auto P, int32_t c) {
                return static_cast<int32_t>((7 * c + sum(P, {-3, -1, 0, 1, 3}, {-3, -1, 0, 1, 3})) >> 5);
            };
            // The limit drops just the four corners of the 5 x 5 square, leaving the 21 samples of
            // the divisor.
            auto d21 = [&](auto P) {  // dr^2 + dc^2 <= 5
                int64_t t = 0;
                for (int dr = -2; dr <= 2; ++dr)
                    for (int dc = -2; dc <= 2; ++dc)
                        if (dr * dr + dc * dc <= 5) t += P(dr, dc);
                return static_cast<int32_t>(t / 21);
            };
            // Of the 7 x 7 grid positions 12 fall outside the limit, leaving 37. Changing the
            // limit means changing the divisor too.
            auto d37 = [&](auto P) {  // even offsets, dr^2 + dc^2 <= 40
                int64_t t = 0;
                for (int dr = -6; dr <= 6; dr += 2)
                    for (int dc = -6; dc <= 6; dc += 2)
                        if (dr * dr + dc * dc <= 40) t += P(dr, dc);
                return static_cast<int32_t>(t / 37);
            };
            // The grid has 11 x 11 = 121 samples over a 21 x 21 pixel area; with 7 more centre
            // weights that makes 128, hence the shift by 7.
            auto g121 = [&](auto P, int32_t c) {
                int64_t t = 7 * static_cast<int64_t>(c);
                for (int dr = -10; dr <= 10; dr += 2)
                    for (int dc = -10; dc <= 10; dc += 2) t += P(dr, dc);
                return static_cast<int32_t>(t >> 7);
            };
            // For inputs from 0 to 255 this equals (o + f + 1) >> 1, the mean rounded up, because
            // both divisions drop the same fraction. With o = 100 and f = 120: 47 - 82 + 256 =
            // 221, and 221 >> 1 = 110.
            auto blend = [](int32_t o, int32_t f) {
                return ((o * f / 255 - (255 - f) * (255 - o) / 255) + 256) >> 1;
            };

            // Levels 1 to 3 leave luma at y0 and filter only u and v.
            int32_t yn = y0, un, vn;
            if (level == 1) {
                un = edge ? median(U, kL1Sectors[sector]) : a9(U, u0);
                vn = edge ? median(V, kL1Sectors[sector]) : a9(V, v0);
            } else {
                // Class 0 is an edge; 1 to 3 run from the busiest surroundings to the flattest.
                int cls = 0;
                if (!edge) {
                    // Largest variance of Y, u, v over 5 x 5 samples.
                    const int ys = wide ? 2 : 1, cs = wide ? 4 : 1;
                    auto variance = [&](auto P, int rs, int cstep) {
                        int64_t t = 0, q = 0;
                        for (int i = -2; i <= 2; ++i)
                            for (int k = -2; k <= 2; ++k) {
                                const int32_t p = P(i * rs, k * cstep);
                                t += p;
                                q += static_cast<int64_t>(p >> shift) * (p >> shift);
                            }
                        // The mean is truncated, so the result can exceed the true variance.
                        // Thirteen samples of 0 and twelve of 20 give m = 9 and 192 - 81 = 111,
                        // which is class 2.
                        const int64_t m = (t >> shift) / 25;
                        return q / 25 - m * m;
                    };
                    const int64_t z = std::max({variance(Y, ys, ys), variance(U, cs, cs), variance(V, cs, cs)});
                    cls = z >= 201 ? 1 : (z >= 81 ? 2 : 3);
                }
                if (cls == 0) {
                    un = median(U, kSectors[sector]);
                    vn = median(V, kSectors[sector]);
                } else if (level == 2) {
                    un = cls == 1 ? a9(U, u0) : s25(U, u0);
                    vn = cls == 1 ? a9(V, v0) : s25(V, v0);
                } else {
                    // The flatter the surroundings, the wider the average, so detail is blurred
                    // less than smooth areas.
                    un = cls == 1 ? d21(U) : cls == 2 ? d37(U) : g121(U, u0);
                    vn = cls == 1 ? d21(V) : cls == 2 ? d37(V) : g121(V, v0);
                }
                if (level >= 4) {
                    int32_t f;
                    if (cls == 0) {
                        if (level == 4) {
                            f = median(Y, kY4Sectors[sector]);
                        } else {
                            const OffList& l = kY5Sectors[sector];
                            // Y is at most 65535 and these lists have 9 or 11 samples, so 32 bits
                            // hold the sum.
                            int32_t t = 0;
                            for (int k = 0; k < l.n; ++k) t += Y(l.p[k].dr, l.p[k].dc);
                            f = t / l.n;
                        }
                    } else if (level == 4) {
                        f = cls == 3 ? d21(Y) : a9(Y, y0);
                    } else {
                        f = cls == 3 ? d37(Y) : d21(Y);
                    }
                    // The blend works on 8-bit values, so at 16 bits the new luma is a multiple of
                    // 256: y0 = 25700 and f = 30800 become 100 and 120, then 110 << 8 = 28160.
                    yn = blend(y0 >> shift, f >> shift) << shift;
                }
            }
            // Solves the luma weights for green. Continuing the example at the split, 124 - (-814
            // + 2280) / 59 = 124 - 24 = 100.
            const int32_t R = yn + un, B = yn + vn, Gr = yn - (11 * vn + 30 * un) / 59;
            T* o = &out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
            // Separately filtered planes can add up to values out of range. Without the clamp, 250
            // + 20 = 270 would wrap to 14 in an 8-bit sample.
            o[0] = static_cast<T>(std::clamp(R, 0, maxv));
            o[1] = static_cast<T>(std::clamp(Gr, 0, maxv));
            o[2] = static_cast<T>(std::clamp(B, 0, maxv));
        }
    }
    return out;
}

}  // namespace

// The element type of src picks the template instance, and with it the shift and the maximum.
std::vector<uint8_t> FilmNoiseReference(const std::vector<uint8_t>& src, int width, int height, int level) {
    return Reference(src, width, height, level);
}
std::vector<uint16_t> FilmNoiseReference(const std::vector<uint16_t>& src, int width, int height, int level) {
    return Reference(src, width, height, level);
}

}  // namespace lumidesk
