/*
 * Builds IFD0 for the JPEG segment and for TIFF files, adding entries in ascending tag order.
 * Values that depend on the layout, such as directory offsets, are added as placeholders whose
 * positions go back in Ifd0Entries. The JPEG builder's caller takes the directory's size first and
 * fills them afterwards with setField, so their entries must already exist by then.
 */
#include "output/ifd0_entries.h"

#include <algorithm>
#include <cstring>

#include "output/exif_builder.h"
#include "output/print_matching.h"
#include "output/raw_entry_bytes.h"

namespace lumidesk {

std::vector<uint8_t> DateTimeBytes(const std::string& when) {
    // 19 characters plus the terminating zero. Longer text is cut, shorter text is padded with
    // zeros.
    std::vector<uint8_t> b(20, 0);
    std::memcpy(b.data(), when.data(), std::min<size_t>(when.size(), 19));
    return b;
}

Ifd0Entries JpegIfd0(const RAW_INFO& raw, uint32_t resolution, const std::string& software,
                     const std::string& when, bool adobe) {
    Ifd0Entries out;
    IfdBuilder& d = out.dir;
    d.addAscii(tag::kImageDescription,
               raw.ifd0.hasImageDescription
                   ? CutText(raw.ifd0.imageDescription, sizeof raw.ifd0.imageDescription, 31)
                   : kFallbackDescription);
    d.addAscii(tag::kMake, raw.ifd0.hasMake ? CutText(raw.ifd0.make, sizeof raw.ifd0.make, 23) : kFallbackMake);
    d.addAscii(tag::kModel, raw.ifd0.hasModel ? CutText(raw.ifd0.model, sizeof raw.ifd0.model, 31) : kFallbackModel);
    // 1 means upright, since the output size passed in is already that of the rotated picture.
    d.addShort(tag::kOrientation, 1);
    d.addRational(tag::kXResolution, resolution, 1);
    d.addRational(tag::kYResolution, resolution, 1);
    d.addShort(tag::kResolutionUnit, 2);
    d.addAscii(tag::kSoftware, CutText(software.c_str(), software.size(), 31));
    d.addBytes(tag::kDateTime, DateTimeBytes(when));
    if (adobe) {
        // Numerator and denominator pairs: the white point is x 0.313, y 0.329; the primaries
        // follow as red, green, blue, with red at 0.64, 0.33.
        d.addRationals(tag::kWhitePoint, {313, 1000, 329, 1000});
        d.addRationals(tag::kPrimaryChromaticities, {64, 100, 33, 100, 21, 100, 71, 100, 15, 100, 6, 100});
        d.addRationals(tag::kYCbCrCoefficients, {299, 1000, 587, 1000, 114, 1000});
    }
    d.addShort(tag::kYCbCrPositioning, 1);
    out.exifPointer = d.addLong(tag::kExifIfd, 0);
    out.printMatching = d.addField(tag::kPrintMatching, uint32_t(kPrintMatchingBlockSize));
    return out;
}

Ifd0Entries TiffIfd0(const RAW_INFO& raw, const TiffIfd0Inputs& in) {
    Ifd0Entries out;
    IfdBuilder& d = out.dir;
    const uint8_t bits = uint8_t(in.bitsPerSample);
    d.addLong(tag::kImageWidth, in.width);
    d.addLong(tag::kImageLength, in.height);
    // Three 16-bit values, low byte first: a depth of 16 gives 16, 0, 16, 0, 16, 0.
    d.add(tag::kBitsPerSample, kTiffShort, 3, {bits, 0, bits, 0, bits, 0});
    d.addShort(tag::kCompression, 1);
    d.addShort(tag::kPhotometric, 2);
    d.addAscii(tag::kImageDescription, kFallbackDescription);
    d.addAscii(tag::kMake, kFallbackMake);
    bool modelDone = false;
    for (uint32_t i = 0; i < raw.ifd0List.count && !modelDone; ++i) {
        const RAW_ENTRY& e = raw.ifd0List.entries[i];
        // An entry qualifies only with one-byte units, a nonzero count and its bytes at hand. The
        // first match is stored as ASCII whatever its own type, with its full count rather than
        // cut as in JpegIfd0.
        if (!TagHasUse(TagDirectory::Ifd0, e.tag, kTiffCopies) || e.count == 0 || TiffTypeUnitSize(e.type) != 1 ||
            RawEntryMissingCopy(e))
            continue;
        d.add(e.tag, kTiffAscii, e.count, RawEntryValueBytes(raw, e, TagDirectory::Ifd0));
        modelDone = true;
    }
    if (!modelDone) d.addAscii(tag::kModel, kFallbackModel);
    out.stripOffsets = d.addLong(tag::kStripOffsets, 0);
    d.addShort(tag::kOrientation, 1);
    d.addShort(tag::kSamplesPerPixel, 3);
    // All rows go into one strip, so the byte count below covers the whole image.
    d.addLong(tag::kRowsPerStrip, in.height);
    d.addLong(tag::kStripByteCounts, in.imageBytes);
    d.addRational(tag::kXResolution, in.xResolution, 1);
    d.addRational(tag::kYResolution, in.yResolution, 1);
    d.addShort(tag::kResolutionUnit, 2);
    d.addAscii(tag::kSoftware, CutText(in.software.c_str(), in.software.size(), 31));
    d.addBytes(tag::kDateTime, DateTimeBytes(in.when));
    // Without an Exif directory the entry is left out and exifPointer keeps its initial value; the
    // profile entry works the same way.
    if (in.hasExif) out.exifPointer = d.addLong(tag::kExifIfd, 0);
    if (in.profileSize) out.iccProfile = d.addField(tag::kIccProfile, in.profileSize);
    out.printMatching = d.addField(tag::kPrintMatching, uint32_t(kPrintMatchingSize));
    return out;
}

}  // namespace lumidesk
