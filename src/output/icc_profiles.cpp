#include "output/icc_profiles.h"

#include <cstring>

namespace lumidesk {

IccProfileBytes ProfileForColourSpace(bool adobeRgb) {
    return adobeRgb ? IccProfileBytes{kAdobeRgbProfile, kAdobeRgbProfileSize}
                    : IccProfileBytes{kSrgbProfile, kSrgbProfileSize};
}

std::vector<uint8_t> BuildIccSegment(bool adobeRgb) {
    const IccProfileBytes p = ProfileForColourSpace(adobeRgb);
    const size_t length = p.size + 16;  // length field, signature, sequence bytes, profile
    std::vector<uint8_t> seg;
    seg.reserve(length + 2);
    seg.push_back(0xFF);
    seg.push_back(0xE2);
    seg.push_back(uint8_t(length >> 8));
    seg.push_back(uint8_t(length));
    static const char kSignature[12] = "ICC_PROFILE";  // with its terminating zero
    seg.insert(seg.end(), kSignature, kSignature + 12);
    seg.push_back(1);  // sequence number
    seg.push_back(1);  // number of segments
    seg.insert(seg.end(), p.data, p.data + p.size);
    return seg;
}

}  // namespace lumidesk
