// The embedded JPEG preview of a .qrf file (640 x 424 pixels): its place in
// the maker note and its decoding straight from the source.
#pragma once

#include <cstdint>

#include "engine/qrf_reader.h"

namespace lumidesk::qrf {

// Offset (0 when absent) and the entry's count of the preview.
int LocatePreview(RawSource& src, uint32_t* offset, uint32_t* length);

// Decodes the preview into bottom-up blue-green-red rows of 1920 bytes.
int DecodePreview(RawSource& src, uint8_t* dst);

}  // namespace lumidesk::qrf
