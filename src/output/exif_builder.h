// The Exif APP1 segment of an output JPEG: TIFF header, IFD0, the Exif
// directory with the raw file's shooting data, the maker note, the
// interoperability directory, the print-matching block, IFD1 and the JPEG
// thumbnail, all little-endian with offsets from the TIFF header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/raw_info.h"

namespace lumidesk {

enum ExifBuildStatus : int {
    kExifBuildOk = 0,
    kExifBuildNoMemory = 3,
    kExifBuildOverflow = 8,  // a block exceeds its fixed size, or the segment its 64 KiB
};

struct ExifSegmentInputs {
    int32_t width = 0;            // output size, rotated already
    int32_t height = 0;
    int32_t colourSpace = 0;      // 2 Adobe RGB, anything else sRGB
    int32_t resolution = 0;       // dots per inch, written for both axes
    std::string software;         // at most 31 characters are written
    const RAW_INFO* raw = nullptr;
    const uint8_t* thumbnail = nullptr;  // complete JPEG stream, or none
    size_t thumbnailLength = 0;
    std::string dateTime;         // "YYYY:MM:DD HH:MM:SS"; empty = now, local time
};

// Fixed block sizes of the segment.
constexpr size_t kExifHeaderSize = 18;
constexpr size_t kExifDirBlockSize = 382;
constexpr size_t kMakerNoteBlockSize = 530;  // grows (even) when the content needs more
constexpr size_t kInteropBlockSize = 30;
constexpr size_t kPrintMatchingBlockSize = 128;
constexpr size_t kIfd1BlockSize = 94;

// No value of a copied entry can exceed the segment's 64 KiB; a larger count
// is refused before anything is allocated for it.
constexpr uint32_t kMaxSegmentValue = 0xFFFF;

// Builds the whole segment, from its FF E1 marker to the thumbnail's last byte.
int BuildExifSegment(const ExifSegmentInputs& in, std::vector<uint8_t>* out);

// The current local date and time as "YYYY:MM:DD HH:MM:SS".
std::string LocalDateTimeText();

// Texts of IFD0 when the raw file has none.
extern const char kFallbackDescription[];  // "ORVEL DSC Picture"
extern const char kFallbackMake[];         // "TANRI ORVEL CORP."
extern const char kFallbackModel[];        // "T-Q9"

}  // namespace lumidesk
