// The CIE 1931 2-degree colour-matching functions at 5 nm steps, 380..780 nm.
#pragma once

namespace lumidesk {

struct CIE_CMF_ROW {
    int wavelength;  // nm
    double xbar, ybar, zbar;
};

constexpr int kCieCmfRows = 81;
extern const CIE_CMF_ROW kCie1931Cmf[kCieCmfRows];

}  // namespace lumidesk
