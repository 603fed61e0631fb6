// IFD1 of the output files: the thumbnail's directory, a JPEG stream in the
// Exif segment and an uncompressed 160 x 120 RGB strip in a TIFF file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/ifd0_entries.h"
#include "output/ifd_builder.h"

namespace lumidesk {

// The Exif segment's IFD1: a JPEG thumbnail of length bytes at offset.
IfdBuilder JpegIfd1(uint32_t offset, uint32_t length);

struct TiffIfd1Entries {
    IfdBuilder dir{TagDirectory::Ifd1};
    size_t stripOffsets = kNoEntry;   // filled once the layout is known
};

// A TIFF file's IFD1.
TiffIfd1Entries TiffIfd1();

}  // namespace lumidesk
