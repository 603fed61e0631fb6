// CYCbCrBlur: the weighted-mean step of the chroma filter.  Per pixel and per
// enabled channel c: (sum of weight x sample over the window) / divisor,
// truncating; a channel that is not enabled keeps its centre value.  A table
// whose weights sum to 0 leaves every sample unchanged.  8-bit (3-byte) and
// 16-bit (6-byte) pixels; 16-bit sums are 64-bit.
//
// A new step has a 3 x 3 window with "24 24 24|24 64 24|24 24 24" and only
// the third channel (Cr) enabled.
#pragma once

#include <vector>

#include "pipeline/image_filter.h"

namespace lumidesk {

class CYCbCrBlur : public CImageFilter {
public:
    CYCbCrBlur();
    const char* GetName() const override { return "ConvYCbCr8toRGB"; }

    static constexpr const char* kDefaultTable = "24 24 24|24 64 24|24 24 24";

protected:
    void FilterRow(const uint8_t* const* rows, uint8_t* out) override;

private:
    template <typename T, typename Acc>
    void Blur(const uint8_t* const* rows, uint8_t* out);
    int64_t WeightSum() const;

    std::vector<uint8_t> acc_;  // one row of sums (int32 or int64 each)
};

}  // namespace lumidesk
