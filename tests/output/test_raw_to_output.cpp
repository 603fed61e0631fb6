// A generated raw file, read by the raw reader, written as Exif JPEG and
// Exif TIFF: the copied shooting data must come out little-endian and
// left-aligned whatever the raw file's byte order.
#include <gtest/gtest.h>

#include <string>

#include "engine/qrf_reader.h"
#include "output/output_fixtures.h"
#include "output/output_writer.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::test;

namespace {

struct Copied {
    std::vector<uint8_t> bytes;   // the file
    size_t base;                  // TIFF header position
    std::vector<ParsedEntry> ifd0, exif, maker;
    size_t makerDir;              // maker-note directory position (TIFF-relative)
};

// Writes a flat 64 x 48 image with the given raw data, then follows the directories from the TIFF
// header to the Exif entries and the maker note. The format is 1 for JPEG and 2 for TIFF.
Copied WriteAndParse(const RAW_INFO& raw, int32_t format, const std::string& path) {
    std::vector<uint8_t> img(64 * 48 * 3, 100);
    OutputImage image;
    image.width = 64;
    image.height = 48;
    image.pixels = img.data();
    OutputSettings s;
    s.format = format;
    std::string p = path;
    EXPECT_EQ(WriteOutputFile(image, &raw, s, GivePath, &p), 0);
    Copied c;
    c.bytes = fixtures::ReadFileBytes(path);
    // In a JPEG the TIFF header comes after SOI, marker, length and the six-byte Exif identifier:
    // 2 + 2 + 2 + 6 = 12. A TIFF file starts with it.
    c.base = format == 1 ? 12 : 0;
    const std::vector<uint8_t> t(c.bytes.begin() + long(c.base), c.bytes.end());
    c.ifd0 = ReadIfd(t, 0, Le32(t, 4));
    c.exif = ReadIfd(t, 0, Find(c.ifd0, 34665)->value);
    const uint32_t mn = Find(c.exif, 0x927C)->value;
    // The maker note has eight bytes of its own header before its directory. Offsets in that
    // directory still count from the TIFF header, not from the note.
    c.makerDir = mn + 8;
    c.maker = ReadIfd(t, 0, c.makerDir);
    // From here on bytes starts at the TIFF header, so the tests can use entry offsets as indexes
    // without adding base.
    c.bytes = t;
    return c;
}

}  // namespace

TEST(RawToOutput, CopiedValuesInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        qrfgen::QrfFile f = fixtures::SmallQrf();
        f.order = order;
        // The tags are decimal here and hexadecimal in the checks: 33434 is 0x829A, 34855 is
        // 0x8827, 37385 is 0x9209, 37380 is 0x9204 and 41728 is 0xA300.
        f.exif.setRational(33434, 1, 250);
        f.exif.setShort(34855, {400});
        f.exif.setShort(37385, {16});
        f.exif.setSRational(37380, -7, 10);
        f.exif.setBytes(41728, {3}, 7);
        f.maker.setShort(0x0201, {0x1234});
        // These shorts are big-endian whatever the file's order, and must be copied byte for byte,
        // not swapped like the short above.
        f.maker.setBigEndianShorts(0x0480, {0, 130, 131, 132, 133, 129});
        const std::string name = order == ByteOrder::Big ? "mm.qrf" : "ii.qrf";
        const std::string rawPath = fixtures::WriteQrfFixture(name, f);
        ASSERT_FALSE(rawPath.empty());
        RawInfoHolder raw;
        QrfReader reader;
        ASSERT_EQ(reader.readInfo(rawPath.c_str(), &raw.info), 0);

        for (int32_t format : {1, 2}) {
            const Copied c = WriteAndParse(raw.info, format, fixtures::TempPath(name + (format == 1 ? ".jpg" : ".tif")));
            const std::string what = name + (format == 1 ? " jpeg" : " tiff");
            const ParsedEntry* et = Find(c.exif, 0x829A);
            ASSERT_TRUE(et) << what;
            // A rational takes eight bytes and does not fit in the entry, so the value is an
            // offset to numerator and denominator.
            EXPECT_EQ(Le32(c.bytes, et->value), 1u) << what;
            EXPECT_EQ(Le32(c.bytes, et->value + 4), 250u) << what;
            // 400 is stored as 90 01 00 00; right-aligned, 00 00 90 01 would read as 26214400.
            EXPECT_EQ(Find(c.exif, 0x8827)->value, 400u) << what;   // SHORT 400 left-aligned
            EXPECT_EQ(Find(c.exif, 0x9209)->value, 16u) << what;
            EXPECT_EQ(Find(c.exif, 0xA300)->value, 3u) << what;     // one byte, left-aligned
            const ParsedEntry* bias = Find(c.exif, 0x9204);
            EXPECT_EQ(Le32(c.bytes, bias->value), uint32_t(-7)) << what;
            EXPECT_EQ(Le32(c.bytes, bias->value + 4), 10u) << what;
            EXPECT_EQ(Text(c.bytes, Find(c.exif, 0x9003)->value, 19), "2026:05:01 10:20:30") << what;
            // Four characters fit in the entry itself, whose value field follows tag, type and
            // count, eight bytes in.
            EXPECT_EQ(Text(c.bytes, Find(c.exif, 0x9000)->pos + 8, 4), "0221") << what;
            EXPECT_EQ(Find(c.maker, 0x0201)->value, 0x1234u) << what;
            const ParsedEntry* ps = Find(c.maker, 0x0480);
            ASSERT_TRUE(ps) << what;
            EXPECT_EQ(std::vector<uint8_t>(c.bytes.begin() + ps->value, c.bytes.begin() + ps->value + 12),
                      (std::vector<uint8_t>{0, 0, 0, 130, 0, 131, 0, 132, 0, 133, 0, 129}))
                << what;
            EXPECT_EQ(Text(c.bytes, Find(c.maker, 0x0209)->value, 11), std::string("ORVEL T-Q9\0", 11)) << what;
            EXPECT_EQ(Find(c.maker, 0x020B)->value, 64u) << what;
            const ParsedEntry* model = Find(c.ifd0, 272);
            EXPECT_EQ(Text(c.bytes, model->value, 5), std::string("T-Q9\0", 5)) << what;
        }
    }
}
