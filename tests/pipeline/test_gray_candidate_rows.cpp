// The gray-candidate row (written for the vector units) against the
// one-pixel test it must equal: every Cr and Cb around the class boundaries
// for a range of luminances, random pixels over the whole 16-bit range, and
// luminance 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/colour_difference_filters.h"

namespace lumidesk {
namespace {

int Mismatches(const std::vector<int16_t>& cr, const std::vector<int16_t>& y, const std::vector<int16_t>& cb,
               double lower, double band) {
    const int n = static_cast<int>(y.size());
    std::vector<int8_t> out(n + 2, 99);
    GrayCandidateRow(cr.data(), y.data(), cb.data(), 1, n, lower, band, out.data());
    int bad = (out[0] != 99) + (out[n] != 99);   // columns outside [begin, end) untouched
    for (int x = 1; x < n; ++x) bad += out[x] != GrayCandidateClass(cr[x], y[x], cb[x], lower, band);
    return bad;
}

TEST(GrayCandidateRows, EqualTheOnePixelTest) {
    const double limits[][2] = {{-0.4, 0.05}, {-0.25, 0.0}, {-1.0, 0.3}};
    for (const auto& l : limits) {
        // Every Cr and Cb in -300..300 for luminances 0, 1, 7 and 1000:
        // the boundaries at ratios 0.03, 0.06, -0.14, -0.19, -0.22 and the
        // band lines all fall in this square for Y = 1000.
        for (int16_t yv : {0, 1, 7, 1000}) {
            std::vector<int16_t> cr, y, cb;
            for (int a = -300; a <= 300; ++a)
                for (int b = -300; b <= 300; ++b) {
                    cr.push_back(int16_t(a));
                    cb.push_back(int16_t(b));
                    y.push_back(yv);
                }
            EXPECT_EQ(Mismatches(cr, y, cb, l[0], l[1]), 0) << "Y " << yv;
        }
        std::mt19937 rng(21);
        std::vector<int16_t> cr(100000), y(100000), cb(100000);
        for (size_t i = 0; i < y.size(); ++i) {
            cr[i] = int16_t(rng());
            y[i] = int16_t(i % 7 == 0 ? int(rng() % 3) - 1 : int16_t(rng()));
            cb[i] = int16_t(rng());
        }
        EXPECT_EQ(Mismatches(cr, y, cb, l[0], l[1]), 0);
    }
}

}  // namespace
}  // namespace lumidesk
