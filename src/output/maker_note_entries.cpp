/*
 * Fills a maker-note directory from the raw file's entries, keeping those the tag table marks for
 * the output format and putting in the output's image size. The JPEG form walks the raw list
 * itself and stores the thumbnail geometry as an ordinary value. The TIFF form gives a merge two
 * callbacks, one for generated blocks and one for copied entries, and keeps the blocks' indices so
 * that their offsets can be set later. After a false return the directory may be incomplete.
 */
#include "output/maker_note_entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "output/exif_builder.h"
#include "output/print_matching.h"
#include "output/raw_entry_bytes.h"
#include "output/tag_order_merge.h"
#include "shared/byte_stream.h"

namespace lumidesk {

const uint8_t kMakerNoteHead[kMakerNoteHeadSize] = {'O', 'R', 'V', 'E', 'L', 0, 1, 0};

bool JpegMakerNote(const RAW_INFO& raw, uint32_t width, uint32_t height, IfdBuilder* out) {
    IfdBuilder& mn = *out;
    for (uint32_t i = 0; i < raw.makerList.count; ++i) {
        const RAW_ENTRY& e = raw.makerList.entries[i];
        if (!TagHasUse(TagDirectory::MakerNote, e.tag, kJpegCopies)) continue;
        // Checked before any value is built, so an oversized count in the raw file ends the work
        // before memory is taken for it.
        if (TiffValueSize(e.type, e.count) > kMaxSegmentValue) return false;
        switch (e.tag) {
            case tag::kMakerImageWidth: mn.add(e.tag, e.type, e.count, NumberAsType(e.type, e.count, width)); break;
            case tag::kMakerImageHeight: mn.add(e.tag, e.type, e.count, NumberAsType(e.type, e.count, height)); break;
            case tag::kMakerThumbGeometry: {
                // The entry keeps the type and count of the raw file, so the ten geometry bytes
                // are cut or zero-filled to that size: 8 bytes would lose the height, 12 would end
                // in two zeros.
                std::vector<uint8_t> b(TiffValueSize(e.type, e.count), 0);
                const std::vector<uint8_t> g = ThumbGeometryBytes(0, 7, 160, 106);
                std::memcpy(b.data(), g.data(), std::min(b.size(), g.size()));
                mn.add(e.tag, e.type, e.count, std::move(b));
                break;
            }
            default: mn.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, TagDirectory::MakerNote)); break;
        }
    }
    return true;
}

bool TiffMakerNote(const RAW_INFO& raw, uint32_t width, uint32_t height, TiffMakerNoteEntries* out) {
    IfdBuilder& mn = out->dir;
    static constexpr uint16_t kGenerated[] = {tag::kMakerThumbGeometry, tag::kMakerPrintMatching};
    auto emit = [&](uint16_t t) {
        // Ten is the byte length of the block from ThumbGeometryBytes, five numbers of two bytes.
        if (t == tag::kMakerThumbGeometry)
            out->thumbGeometry = mn.addField(t, 10);
        else
            out->printMatching = mn.addField(t, uint32_t(kPrintMatchingSize));
    };
    // A tag not meant for TIFF returns 0 and is passed over without an error; 1 reports an entry
    // that cannot be copied.
    auto copy = [&](const RAW_ENTRY& e) -> int {
        if (!TagHasUse(TagDirectory::MakerNote, e.tag, kTiffCopies)) return 0;
        switch (e.tag) {
            case tag::kMakerImageWidth: mn.addLong(e.tag, width); break;
            case tag::kMakerImageHeight: mn.addLong(e.tag, height); break;
            default:
                if (!TiffTypeKnown(e.type) || RawEntryMissingCopy(e)) return 1;
                mn.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, TagDirectory::MakerNote));
                break;
        }
        return 0;
    };
    return MergeInTagOrder(raw.makerList, kGenerated, emit, copy) == 0;
}

// The byte order differs from the little-endian directory around it: 0, 7, 160, 106 gives 00 00 00
// 00 00 07 00 A0 00 6A.
std::vector<uint8_t> ThumbGeometryBytes(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
    ByteWriter w(ByteOrder::Big);
    for (uint16_t v : {uint16_t(0), x, y, width, height}) w.u16(v);
    return std::move(w.buffer());
}

}  // namespace lumidesk
