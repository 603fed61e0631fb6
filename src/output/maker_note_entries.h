// The maker note of the output files: the camera maker's header and a
// directory with the raw file's maker-note entries, the image size replaced
// by the output's, the thumbnail geometry of the output's own layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/ifd0_entries.h"
#include "output/ifd_builder.h"
#include "shared/raw_info.h"

namespace lumidesk {

// The eight bytes before the maker note's directory: signature and version.
constexpr size_t kMakerNoteHeadSize = 8;
extern const uint8_t kMakerNoteHead[kMakerNoteHeadSize];

// The JPEG segment's maker note directory (no next-directory offset); the
// thumbnail geometry is the camera's own, 0, 0, 7, 160, 106. False when a
// copied value exceeds the segment.
bool JpegMakerNote(const RAW_INFO& raw, uint32_t width, uint32_t height, IfdBuilder* out);

struct TiffMakerNoteEntries {
    IfdBuilder dir{TagDirectory::MakerNote};
    size_t thumbGeometry = kNoEntry;   // the thumbnail geometry's entry
    size_t printMatching = kNoEntry;   // the print-matching block's entry
};

// A TIFF file's maker note directory; the two blocks it points to follow its
// data area and are placed by the caller. False when a copied entry has an
// unknown type or lacks its value's bytes.
bool TiffMakerNote(const RAW_INFO& raw, uint32_t width, uint32_t height, TiffMakerNoteEntries* out);

// The thumbnail geometry block: 0, x, y, width, height as big-endian 16-bit numbers.
std::vector<uint8_t> ThumbGeometryBytes(uint16_t x, uint16_t y, uint16_t width, uint16_t height);

}  // namespace lumidesk
