// CConv16BitTo8Bit: keeps the high byte of each 16-bit component
// (6-byte pixels in, 3-byte pixels out).
#pragma once

#include "pipeline/image_filter.h"

namespace lumidesk {

class CConv16BitTo8Bit : public CImageFilter {
public:
    CConv16BitTo8Bit() : CImageFilter(1, 1) {}
    const char* GetName() const override { return "Conv16BitTo8Bit"; }

protected:
    void FilterRow(const uint8_t* const* rows, uint8_t* out) override;
};

}  // namespace lumidesk
