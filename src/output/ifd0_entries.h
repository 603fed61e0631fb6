// IFD0 of the output files: the picture's own description for the Exif
// segment of a JPEG file and for a TIFF file. Entries that point at later
// blocks are added with a zero field and filled once the layout is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/ifd_builder.h"
#include "shared/raw_info.h"

namespace lumidesk {

constexpr size_t kNoEntry = SIZE_MAX;

struct Ifd0Entries {
    IfdBuilder dir{TagDirectory::Ifd0};
    size_t exifPointer = kNoEntry;
    size_t printMatching = kNoEntry;
    size_t stripOffsets = kNoEntry;   // TIFF
    size_t iccProfile = kNoEntry;     // TIFF with an embedded profile
};

// The 20 bytes of a DateTime value: the text cut to 19 characters, zero-padded.
std::vector<uint8_t> DateTimeBytes(const std::string& when);

// The Exif segment's IFD0: the raw file's description, make and model (or
// the fallbacks), resolution, software, date, the Adobe RGB chromaticities
// when adobe, the Exif pointer and the print-matching block.
Ifd0Entries JpegIfd0(const RAW_INFO& raw, uint32_t resolution, const std::string& software,
                     const std::string& when, bool adobe);

struct TiffIfd0Inputs {
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 8;
    uint32_t imageBytes = 0;
    uint32_t xResolution = 0, yResolution = 0;
    std::string software;
    std::string when;
    bool hasExif = false;
    uint32_t profileSize = 0;   // 0: no profile
};

// A TIFF file's IFD0: one strip of RGB samples, the fallback description and
// make, the raw file's model (or the fallback), the pointers to the Exif
// directory, the profile and the print-matching block.
Ifd0Entries TiffIfd0(const RAW_INFO& raw, const TiffIfd0Inputs& in);

}  // namespace lumidesk
