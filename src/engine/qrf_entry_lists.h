// The full read of a .qrf file: header, IFD0, Exif directory, maker note and
// raw image directory, each entry listed in RAW_INFO with its own copy of a
// long value and the values the tag tables keep, then the sensor geometry.
#pragma once

#include "engine/qrf_reader.h"

namespace lumidesk::qrf {

// Fills a zeroed info; the lists are allocated even on failure (the caller frees them).
int ReadInfo(RawSource& src, RAW_INFO* info);

}  // namespace lumidesk::qrf
