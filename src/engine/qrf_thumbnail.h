// The small RGB thumbnail of a .qrf file: the strip of IFD0 with the place
// of the picture given by the maker note's thumbnail geometry.
#pragma once

#include <cstdint>

#include "engine/qrf_reader.h"

namespace lumidesk::qrf {

// The two-call thumbnail read of QrfReader::readThumbnail (any failure 1024).
int ReadThumbnail(RawSource& src, int32_t* width, int32_t* height, uint8_t* buffer, RAW_THUMB_INFO* thumbIo);

}  // namespace lumidesk::qrf
