// The reader's tag tables keep exactly the tags the shared tag table marks as
// kept: the output builders decide by that table how a small value was stored.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/qrf_tag_tables.h"
#include "shared/tiff_tags.h"

using namespace lumidesk;
using namespace lumidesk::qrf;

TEST(QrfTagTables, KeptTagsAreTheSharedTableOnes) {
    IfdEntry e;
    e.type = RAW_TYPE_SHORT;
    e.count = 1;
    const uint8_t bytes[2] = {0, 1};
    int kept[4] = {0, 0, 0, 0};
    for (uint32_t t = 0; t <= 0xFFFF; ++t) {
        e.tag = uint16_t(t);
        const EntryValue v{e, bytes, ByteOrder::Big};
        RAW_IFD0 ifd0{};
        RAW_IMAGE_DIR raw{};
        RAW_EXIF_DIR exif{};
        RAW_MAKER_NOTE maker{};
        const bool got[4] = {KeepIfd0(ifd0, v), KeepRawDir(raw, v), KeepExif(exif, v), KeepMaker(maker, v)};
        const TagDirectory dirs[4] = {TagDirectory::Ifd0, TagDirectory::RawImage, TagDirectory::Exif,
                                      TagDirectory::MakerNote};
        for (int d = 0; d < 4; ++d) {
            if (got[d] != TagHasUse(dirs[d], e.tag, kReaderKeeps)) ADD_FAILURE() << "directory " << d << " tag " << t;
            kept[d] += got[d];
        }
    }
    // The records' places: 24 in IFD0, 16 in the raw image directory, 21 Exif, 14 maker-note.
    EXPECT_EQ(kept[0], 24);
    EXPECT_EQ(kept[1], 16);
    EXPECT_EQ(kept[2], 21);
    EXPECT_EQ(kept[3], 14);
}
