// libFuzzer target: the four parameter files (.ksf white balance, .fsf film,
// .sef vignetting, .bsf whole set). Every decoder gets the same bytes and must
// return a status; a block that decodes must survive a save and load
// unchanged, and a whole set must load into a parameter record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editing/param_files.h"
#include "shared/enhance_param.h"

using namespace lumidesk;

namespace {

// Saving what was loaded and loading it again gives the same file.
template <typename Block, typename Encode, typename Decode>
void RoundTrip(const std::vector<uint8_t>& data, Encode encode, Decode decode) {
    Block b{};
    if (decode(data, &b) != 0) return;
    const std::vector<uint8_t> once = encode(b);
    Block again{};
    if (decode(once, &again) != 0) std::abort();
    if (encode(again) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    RoundTrip<WhiteBalanceBlock>(bytes, EncodeKsf, DecodeKsf);
    RoundTrip<FilmBlock>(bytes, EncodeFsf, DecodeFsf);
    RoundTrip<VignettingBlock>(bytes, EncodeSef, DecodeSef);
    RoundTrip<WholeSetBlock>(bytes, EncodeBsf, DecodeBsf);

    WhiteBalanceBlock wb{};
    if (DecodeKsf(bytes, &wb) == 0) PlanKsfLoad(wb);
    FilmBlock film{};
    if (DecodeFsf(bytes, &film) == 0) FilmBlockInRange(film);
    WholeSetBlock whole{};
    if (DecodeBsf(bytes, &whole) == 0) {
        static auto record = std::make_unique<ENHANCE_PARAM>();
        SetEnhanceParamDefaults(record.get());
        ParamsFromWholeSet(whole, 0, record.get());
    }
    return 0;
}
