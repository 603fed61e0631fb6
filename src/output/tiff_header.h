// The header block of a TIFF file written by TiffWriter: the TIFF header,
// IFD0, the Exif directory with the maker note and its two blocks, the ICC
// profile, the print-matching block and IFD1, each followed by two zero
// bytes; the image follows the block, the thumbnail the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/thumbnail_maker.h"
#include "output/tiff_writer.h"
#include "shared/raw_info.h"

namespace lumidesk {

struct TiffHeader {
    std::vector<uint8_t> bytes;   // the used part of the header block; the image starts at its end
    size_t thumbOffset = 0;
};

// The bound H of the header block announced before it is built: a fixed part,
// the raw file's Exif and maker-note entries with their long values, and the
// profile when one is embedded.
size_t TiffHeaderBound(const RAW_INFO& raw, const TIFF_WRITE_PARAMS& p);

// Builds the header block for the thumbnail's picture rectangle rect;
// kTiffHeaderFailed when the image is too large or a raw entry to copy is unusable.
int BuildTiffHeader(const RAW_INFO& raw, const TIFF_WRITE_PARAMS& p, const ThumbRect& rect, const std::string& when,
                    TiffHeader* out);

}  // namespace lumidesk
