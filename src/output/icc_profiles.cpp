#include "output/icc_profiles.h"

#include <utility>

#include "shared/byte_stream.h"

namespace lumidesk {

IccProfileBytes ProfileForColourSpace(bool adobeRgb) {
    return adobeRgb ? IccProfileBytes{kAdobeRgbProfile, kAdobeRgbProfileSize}
                    : IccProfileBytes{kSrgbProfile, kSrgbProfileSize};
}

std::vector<uint8_t> BuildIccSegment(bool adobeRgb) {
    const IccProfileBytes p = ProfileForColourSpace(adobeRgb);
    const size_t length = p.size + 16;  // length field, signature, sequence bytes, profile
    ByteWriter seg(ByteOrder::Big);
    seg.buffer().reserve(length + 2);
    seg.u16(0xFFE2);
    seg.u16(uint16_t(length));
    seg.bytes("ICC_PROFILE", 12);  // with its terminating zero
    seg.u8(1);  // sequence number
    seg.u8(1);  // number of segments
    seg.bytes(p.data, p.size);
    return std::move(seg.buffer());
}

}  // namespace lumidesk
