// The tone table's gamma step is kept from one table to the next with the
// same exponent; tables built one after another with changing exponents
// equal the plain per-entry form (ramp, camera tone table, then
// 32768 (v / 32767)^gamma with its integer part, full scale 32767).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pipeline/colour_matrix.h"
#include "pipeline/tone_table.h"

namespace lumidesk {
namespace {

// The tone table without exposure, unity gains, in its plain form.
std::vector<uint16_t> PlainTable(const std::vector<uint16_t>& camera, double gamma) {
    std::vector<uint16_t> t(kToneTableSize);
    for (int32_t i = 0; i < kToneTableSize; ++i) {
        int32_t v = i <= 4500 ? static_cast<int32_t>(RoundHalfUpTrunc(32767.0 * i / 4500.0)) : 32767;
        v = std::min<int32_t>(camera[size_t(v)], 32767);
        if (gamma > 0.0) {
            const double g = 32768.0 * std::pow(v / 32767.0, gamma);
            v = g >= 32768.0 ? 32767 : static_cast<int32_t>(g);
        }
        t[size_t(i)] = static_cast<uint16_t>(v);
    }
    return t;
}

TEST(ToneTableGamma, KeptStepEqualsThePlainFormAcrossExponents) {
    // A camera tone table that reaches values all over the range.
    std::vector<uint16_t> camera(kToneTableSize);
    for (int32_t i = 0; i < kToneTableSize; ++i) camera[size_t(i)] = static_cast<uint16_t>((i * 7919) % 40000);
    const uint16_t unity[3] = {256, 256, 256};
    const double exponents[] = {0.45, 0.45, 1 / 2.2, -1.0, 0.45, 1.0, 0.3};
    std::vector<uint16_t> table(kToneTableSize);
    for (double gamma : exponents) {
        ASSERT_EQ(BuildToneTable(unity, 0, 1, 1, camera.data(), gamma, table.data()), 0);
        EXPECT_TRUE(table == PlainTable(camera, gamma)) << gamma;
    }
}

}  // namespace
}  // namespace lumidesk
