/*
 * Builds Exif directories by merging two sources: entries of the raw file and entries the writer
 * makes itself. Both merging builders give MergeInTagOrder an emit callback for their own tags and
 * a copy callback that drops, replaces or copies a raw entry; a nonzero result makes the builder
 * return false. JPEG offsets arrive ready in the layout, while the TIFF maker note stays a
 * placeholder for the caller to fill.
 */
#include "output/exif_entries.h"

#include <algorithm>
#include <cstdio>

#include "output/exif_builder.h"
#include "output/raw_entry_bytes.h"
#include "output/tag_order_merge.h"

namespace lumidesk {

namespace {

// The explicit length decides about the terminating zero: ("R98", 4) includes it, ("0100", 4) does
// not.
std::vector<uint8_t> Bytes(const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); }

}  // namespace

bool JpegExifDirectory(const RAW_INFO& raw, const JpegExifLayout& at, IfdBuilder* out) {
    IfdBuilder& exif = *out;
    // The tags ascend, and each needs its own case in emit, which has no default.
    static constexpr uint16_t kGenerated[] = {tag::kComponentsConfiguration, tag::kFlashpixVersion,
                                              tag::kPixelXDimension, tag::kPixelYDimension, tag::kInteropIfd};
    auto emit = [&](uint16_t t) {
        switch (t) {
            case tag::kComponentsConfiguration: exif.addBytes(t, {1, 2, 3, 0}); break;
            case tag::kFlashpixVersion: exif.addBytes(t, Bytes("0100", 4)); break;
            case tag::kPixelXDimension: exif.addLong(t, at.width); break;
            case tag::kPixelYDimension: exif.addLong(t, at.height); break;
            case tag::kInteropIfd: exif.addLong(t, at.interopOffset); break;
        }
    };
    auto copy = [&](const RAW_ENTRY& e) -> int {
        if (!TagHasUse(TagDirectory::Exif, e.tag, kJpegCopies)) return 0;
        // The maker note is exempt because its bytes are not read here; only a field pointing to
        // makerOffset is written.
        if (e.tag != tag::kMakerNote && TiffValueSize(e.type, e.count) > kMaxSegmentValue) return 1;
        switch (e.tag) {
            case tag::kExifVersion: {
                char v[5];
                // 220 becomes "0220"; the modulo keeps the text to four digits so that it fits v.
                std::snprintf(v, sizeof v, "%04u", raw.exif.exifVersionNumber % 10000);
                exif.add(e.tag, e.type, 4, Bytes(v, 4));
                break;
            }
            case tag::kMakerNote: exif.addField(e.tag, e.type, e.count, at.makerOffset); break;
            case tag::kColorSpace: exif.addShort(e.tag, at.adobe ? 65535 : 1); break;
            case tag::kCustomRendered: exif.add(e.tag, e.type, e.count, NumberAsType(e.type, e.count, 0)); break;
            default: exif.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, TagDirectory::Exif)); break;
        }
        return 0;
    };
    if (MergeInTagOrder(raw.exifList, kGenerated, emit, copy) != 0) return false;
    // 22 / 10 = 2.2, added after the merge so that it ends the directory.
    exif.addRational(tag::kGamma, 22, 10);
    return true;
}

IfdBuilder JpegInteropDirectory(bool adobe) {
    IfdBuilder interop(TagDirectory::Interop);
    interop.addBytes(tag::kInteropIndex, adobe ? Bytes("R03", 4) : Bytes("R98", 4));
    interop.addBytes(tag::kInteropVersion, Bytes("0100", 4));
    return interop;
}

bool TiffExifDirectory(const RAW_INFO& raw, bool adobe, uint32_t width, uint32_t height, TiffExifEntries* out) {
    IfdBuilder& exif = out->dir;
    bool rawHasMakerNote = false;
    for (uint32_t i = 0; i < raw.exifList.count; ++i) rawHasMakerNote |= raw.exifList.entries[i].tag == tag::kMakerNote;
    // Both are needed, the entry in the Exif list and a maker list with content; otherwise no
    // maker note entry is added.
    out->withMakerNote = rawHasMakerNote && raw.makerList.count > 0;
    static constexpr uint16_t kGenerated[] = {tag::kExifVersion, tag::kFlashpixVersion, tag::kColorSpace,
                                              tag::kCustomRendered};
    auto emit = [&](uint16_t t) {
        switch (t) {
            case tag::kExifVersion: exif.addBytes(t, Bytes("0221", 4)); break;
            case tag::kFlashpixVersion: exif.addBytes(t, Bytes("0100", 4)); break;
            case tag::kColorSpace: exif.addShort(t, adobe ? 65535 : 1); break;
            case tag::kCustomRendered: exif.addShort(t, 0); break;
        }
    };
    auto copy = [&](const RAW_ENTRY& e) -> int {
        if (!TagHasUse(TagDirectory::Exif, e.tag, kTiffCopies)) return 0;
        switch (e.tag) {
            // The dimensions appear only where the raw file lists them, but with the output's
            // values.
            case tag::kPixelXDimension: exif.addLong(e.tag, width); break;
            case tag::kPixelYDimension: exif.addLong(e.tag, height); break;
            case tag::kMakerNote:
                // The kNoEntry test keeps the first maker note entry and ignores repeats. Its
                // count and offset stay 0 until the layout is known.
                if (out->withMakerNote && out->makerNote == kNoEntry)
                    out->makerNote = exif.addField(e.tag, kTiffUndefined, 0, 0);
                break;
            default:
                // Returning 1 refuses the whole directory; entries added before this one stay in
                // out->dir.
                if (!TiffTypeKnown(e.type) || RawEntryMissingCopy(e)) return 1;
                exif.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, TagDirectory::Exif));
                break;
        }
        return 0;
    };
    return MergeInTagOrder(raw.exifList, kGenerated, emit, copy) == 0;
}

}  // namespace lumidesk
