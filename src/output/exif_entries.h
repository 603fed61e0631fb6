// The Exif directory of the output files (and the interoperability
// directory of the JPEG segment): the raw file's shooting data copied in its
// order, with the writer's own entries merged in at their places.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/ifd0_entries.h"
#include "output/ifd_builder.h"
#include "shared/raw_info.h"

namespace lumidesk {

struct JpegExifLayout {
    bool adobe = false;
    uint32_t width = 0, height = 0;
    uint32_t makerOffset = 0;    // where the maker note's block starts
    uint32_t interopOffset = 0;  // where the interoperability directory starts
};

// The Exif segment's directory, ending with the gamma. False when a copied
// value exceeds the segment.
bool JpegExifDirectory(const RAW_INFO& raw, const JpegExifLayout& at, IfdBuilder* out);

// The Exif segment's interoperability directory.
IfdBuilder JpegInteropDirectory(bool adobe);

struct TiffExifEntries {
    IfdBuilder dir{TagDirectory::Exif};
    bool withMakerNote = false;   // the raw file has a maker note to copy
    size_t makerNote = kNoEntry;  // its entry, filled once the layout is known
};

// A TIFF file's Exif directory. False when a copied entry has an unknown
// type or lacks its value's bytes.
bool TiffExifDirectory(const RAW_INFO& raw, bool adobe, uint32_t width, uint32_t height, TiffExifEntries* out);

}  // namespace lumidesk
