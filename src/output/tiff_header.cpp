/*
 * Lays out and builds what precedes the image in a TIFF file. BuildTiffHeader first creates the
 * directories and walks a running position over them to place each block, then fills in the offset
 * fields, and last serializes the blocks to those positions. The layout uses directory sizes taken
 * before the offsets are set, so setting a field must not change a directory's size.
 * TiffHeaderBound gives a size from the raw lists alone, before any directory exists.
 */
#include "output/tiff_header.h"

#include <utility>

#include "output/exif_builder.h"
#include "output/exif_entries.h"
#include "output/icc_profiles.h"
#include "output/ifd0_entries.h"
#include "output/ifd1_entries.h"
#include "output/maker_note_entries.h"
#include "output/print_matching.h"
#include "output/raw_entry_bytes.h"
#include "shared/byte_stream.h"

namespace lumidesk {

namespace {

// Fixed part of the header-block bound without any profile.
constexpr size_t kHeaderBase = 404;
constexpr size_t kHeaderFixed = 1502;

// Sum over a raw list of 12 bytes an entry plus the values longer than 4 bytes.
size_t ListBound(const RAW_ENTRY_LIST& list, bool skipPreview) {
    // An entry takes 12 bytes in a directory, and its value goes outside the entry when longer
    // than 4 bytes: one RATIONAL adds 12 + 8 = 20, two SHORTs add just 12.
    if (list.count == 0) return 0;
    size_t n = 8;
    for (uint32_t i = 0; i < list.count; ++i) {
        const RAW_ENTRY& e = list.entries[i];
        if (skipPreview && e.tag == tag::kMakerPreview) continue;
        n += 12;
        const uint32_t size = TiffValueSize(e.type, e.count);
        if (size > 4) n += size;
    }
    return n;
}

}  // namespace

size_t TiffHeaderBound(const RAW_INFO& raw, const TIFF_WRITE_PARAMS& p) {
    const bool adobe = p.colourSpace == kTiffAdobeRgb;
    const size_t K = kHeaderFixed + (p.embedProfile ? ProfileForColourSpace(adobe).size : 0);
    // The preview entry is skipped in the maker-note list, so its data does not count towards the
    // bound.
    return kHeaderBase + ListBound(raw.exifList, false) + ListBound(raw.makerList, true) + K;
}

int BuildTiffHeader(const RAW_INFO& raw, const TIFF_WRITE_PARAMS& p, const ThumbRect& rect, const std::string& when,
                    TiffHeader* out) {
    const bool adobe = p.colourSpace == kTiffAdobeRgb;
    const uint32_t width = uint32_t(p.width), height = uint32_t(p.height);
    const uint16_t bits = uint16_t(p.bitsPerSample);
    const uint64_t imageBytes = uint64_t(width) * height * 3 * (bits / 8);
    // TIFF offsets are 32-bit; this limit keeps 200000 bytes of their range for what surrounds the
    // image.
    if (imageBytes > UINT32_MAX - 200000) return kTiffHeaderFailed;
    const bool hasExif = raw.exifList.count > 0;
    const IccProfileBytes profile = ProfileForColourSpace(adobe);

    TiffIfd0Inputs i0;
    i0.width = width;
    i0.height = height;
    i0.bitsPerSample = bits;
    i0.imageBytes = uint32_t(imageBytes);
    i0.xResolution = uint32_t(p.xResolution);
    i0.yResolution = uint32_t(p.yResolution);
    i0.software = CutText(p.software, sizeof p.software, 31);
    i0.when = when;
    i0.hasExif = hasExif;
    i0.profileSize = p.embedProfile ? uint32_t(profile.size) : 0;
    Ifd0Entries ifd0 = TiffIfd0(raw, i0);
    // The TIFF header takes 8 bytes, and a gap of two follows it as after the other blocks.
    const size_t ifd0Pos = 10;
    size_t pos = ifd0Pos + ifd0.dir.size() + 2;

    // The Exif directory, then the maker note's directory after its eight
    // header bytes, its thumbnail geometry and its print-matching block.
    TiffExifEntries exif;
    TiffMakerNoteEntries mn;
    // A position left at 0 means that the block is not in the file.
    size_t exifPos = 0, mnPos = 0, geomPos = 0, mnPmPos = 0;
    if (hasExif) {
        exifPos = pos;
        if (!TiffExifDirectory(raw, adobe, width, height, &exif)) return kTiffHeaderFailed;
        pos = exifPos + exif.dir.size() + 2;
        if (exif.withMakerNote) {
            mnPos = pos;
            if (!TiffMakerNote(raw, width, height, &mn)) return kTiffHeaderFailed;
            const size_t dataEnd = mnPos + kMakerNoteHeadSize + mn.dir.size();
            geomPos = dataEnd + 2;
            mnPmPos = geomPos + 12;
            pos = mnPmPos + kPrintMatchingSize + 2;
            // The pointer has to be in the Exif directory before it is serialized below; the count
            // of the same entry is patched afterwards.
            exif.dir.setField(exif.makerNote, uint32_t(mnPos));
        }
    }
    size_t iccPos = 0;
    if (p.embedProfile) {
        iccPos = pos;
        pos += profile.size + 2;
    }
    const size_t pmPos = pos;
    pos += kPrintMatchingSize + 2;
    const size_t ifd1Pos = pos;
    TiffIfd1Entries ifd1 = TiffIfd1();
    // The image starts here, right after IFD1 and its gap, so the block returned must be exactly D
    // bytes long.
    const size_t D = ifd1Pos + ifd1.dir.size() + 2;
    // Skips the image and its two zero bytes, then rounds up to an even offset: with D = 1000 and
    // 9 image bytes, 1011 becomes 1012.
    const size_t thumbOffset = (D + size_t(imageBytes) + 2 + 1) & ~size_t(1);

    ifd0.dir.setField(ifd0.stripOffsets, uint32_t(D));
    // kNoEntry marks a field that IFD0 was built without, so there is nothing to set.
    if (ifd0.exifPointer != kNoEntry) ifd0.dir.setField(ifd0.exifPointer, uint32_t(exifPos));
    if (ifd0.iccProfile != kNoEntry) ifd0.dir.setField(ifd0.iccProfile, uint32_t(iccPos));
    ifd0.dir.setField(ifd0.printMatching, uint32_t(pmPos));
    ifd1.dir.setField(ifd1.stripOffsets, uint32_t(thumbOffset));

    ByteWriter b(ByteOrder::Little);
    b.bytes("II", 2);
    b.u16(42);
    b.u32(uint32_t(ifd0Pos));
    // IFD0 is given IFD1's position as the next directory, and IFD1 is given 0, which ends the
    // chain.
    b.put(ifd0Pos, ifd0.dir.serialize(uint32_t(ifd0Pos), uint32_t(ifd1Pos)));
    if (hasExif) {
        b.put(exifPos, exif.dir.serialize(uint32_t(exifPos), 0));
        if (exif.withMakerNote) {
            // The directory data begins after the maker note's head. The count patched next sits 4
            // bytes into its 12-byte entry, behind tag and type, and the Exif directory must
            // already be in the buffer for the patch to reach it.
            const size_t dataStart = mnPos + kMakerNoteHeadSize;
            // The maker note's count: from its start to the end of its data
            // area, and 108 bytes more (its two blocks).
            b.patchU32(exifPos + exif.dir.entryPos(exif.makerNote) + 4,
                       uint32_t(dataStart + mn.dir.size() - mnPos + 108));
            // The print-matching entry's field is counted from the entry itself.
            const size_t pmEntryPos = dataStart + mn.dir.entryPos(mn.printMatching);
            // The geometry field holds a position in the file, while the print-matching field
            // holds a distance. With the entry at 2000 and the block at 3000, the field is 1000
            // and the matrix offset inside the block 1034, so both count from the entry.
            mn.dir.setField(mn.thumbGeometry, uint32_t(geomPos));
            mn.dir.setField(mn.printMatching, uint32_t(mnPmPos - pmEntryPos));
            b.put(mnPos, kMakerNoteHead, kMakerNoteHeadSize);
            b.put(dataStart, mn.dir.serialize(uint32_t(dataStart), 0));
            b.put(geomPos, ThumbGeometryBytes(uint16_t(rect.x), uint16_t(rect.y), uint16_t(rect.width),
                                              uint16_t(rect.height)));
            b.put(mnPmPos, BuildPrintMatchingBlock(adobe, uint32_t(mnPmPos - pmEntryPos) + 34));
        }
    }
    if (p.embedProfile) b.put(iccPos, profile.data, profile.size);
    b.put(pmPos, BuildPrintMatchingBlock(adobe, 34));
    b.put(ifd1Pos, ifd1.dir.serialize(uint32_t(ifd1Pos), 0));
    // The two zero bytes after the last block.
    if (b.size() > D) return kTiffHeaderFailed;
    // Reached only when the size is not above D; otherwise this unsigned difference would wrap to
    // a huge fill.
    b.zeros(D - b.size());
    out->bytes = std::move(b.buffer());
    out->thumbOffset = thumbOffset;
    return kTiffOk;
}

}  // namespace lumidesk
