// libFuzzer target for the preview picture of a .qrf file: the preview's
// place in the maker note and the JPEG decoder fed from the file. The input is
// the start of a raw file, followed by zero bytes up to the smallest size a
// camera file has. Every input must end with a status, never a crash or a
// write outside the 640 x 424 picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/qrf_reader.h"

using namespace lumidesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource src(data, size, kRawMinimumFileSize);
    QrfReader reader;
    uint32_t offset = 0, length = 0;
    if (reader.locatePreviewFrom(src, &offset, &length) != kRawOk) return 0;
    std::vector<uint8_t> preview(kPreviewRowBytes * kPreviewHeight);
    reader.decodePreviewFrom(src, preview.data());
    return 0;
}
