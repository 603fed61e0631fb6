/*
 * Checks built Exif segments, print-matching blocks and thumbnails against offsets and values
 * worked out by hand. The Exif tests take a camera-like record, fill the builder's inputs from it,
 * build a segment and drop the bytes before the TIFF header, so that offsets stored in the
 * directories index the remaining vector directly. Blocks follow one another, so a change in the
 * length of one moves the expected offsets of those after it. The thumbnail tests check the plan
 * alone, or create a maker, feed it rows from top to bottom and then read the reduced samples or
 * the finished canvas.
 */
#include "output/exif_builder.h"

#include <gtest/gtest.h>

#include <memory>

#include "output/output_fixtures.h"
#include "output/print_matching.h"
#include "output/thumbnail_maker.h"

using namespace lumidesk;
using namespace lumidesk::test;

namespace {

// Ten bytes framed by the JPEG start and end markers. They are compared as they stand, so the
// middle need not decode.
const std::vector<uint8_t> kThumb = {0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 0xFF, 0xD9};

// The result points at raw and kThumb without owning them, so the fixture must outlive the build.
// The size of 1504 x 1000 differs from the fixture's 3008 x 2000, which shows whether a dimension
// was generated or copied.
ExifSegmentInputs Inputs(const RAW_INFO* raw, int32_t colourSpace) {
    ExifSegmentInputs in;
    in.width = 1504;
    in.height = 1000;
    in.colourSpace = colourSpace;
    in.resolution = 300;
    in.software = "ORVEL Lumidesk 1.21";
    in.raw = raw;
    in.thumbnail = kThumb.data();
    in.thumbnailLength = kThumb.size();
    in.dateTime = "2026:03:04 05:06:07";
    return in;
}

// The segment bytes from the TIFF header on, so that offsets read directly.
std::vector<uint8_t> Tiff(const std::vector<uint8_t>& seg) { return std::vector<uint8_t>(seg.begin() + 10, seg.end()); }

std::vector<uint8_t> Build(const ExifSegmentInputs& in) {
    std::vector<uint8_t> seg;
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // build the caller still gets whatever seg holds.
    EXPECT_EQ(BuildExifSegment(in, &seg), kExifBuildOk);
    return seg;
}

}  // namespace

// Follows the whole segment for colour space 0 from the marker to the last thumbnail byte.
TEST(ExifBuilder, SrgbSegmentLayout) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    const std::vector<uint8_t> seg = Build(Inputs(&raw->info, 0));
    // IFD0: 12 entries, data 18 + 18 + 6 + 8 + 8 + 20 + 20 = 98 bytes, S0 = 248.
    ASSERT_EQ(seg.size(), 1440u);
    EXPECT_EQ(seg[0], 0xFF);
    EXPECT_EQ(seg[1], 0xE1);
    // The length field counts itself but not the two marker bytes, hence 1438 in a segment of
    // 1440. The leading 16 is the length field, the six Exif bytes and the eight-byte TIFF header.
    EXPECT_EQ(Be16(seg, 2), 1438);  // 16 + 248 + 382 + 530 + 30 + 128 + 94 + 10
    EXPECT_EQ(Text(seg, 4, 6), std::string("Exif\0\0", 6));
    // Ten bytes go: the marker, the length and the Exif signature. The first directory then starts
    // at index 8.
    const std::vector<uint8_t> t = Tiff(seg);
    EXPECT_EQ(Text(t, 0, 2), "II");
    EXPECT_EQ(Le16(t, 2), 42);
    EXPECT_EQ(Le32(t, 4), 8u);

    uint32_t next = 0;
    const auto ifd0 = ReadIfd(t, 0, 8, &next);
    EXPECT_EQ(Tags(ifd0), (std::vector<uint16_t>{270, 271, 272, 274, 282, 283, 296, 305, 306, 531, 34665, 50341}));
    EXPECT_EQ(next, 1326u);  // T1 = 8 + 248 + 1070
    struct Case { uint16_t tag; uint16_t type; uint32_t count, value; };
    // Data starts at 8 + 2 + 12 * 12 + 4 = 158, and each out-of-line value begins where the one
    // before it ends, so 158 + 18 = 176 for the second text.
    const Case cases[] = {
        {270, 2, 18, 158}, {271, 2, 18, 176}, {272, 2, 5, 194}, {274, 3, 1, 1},
        {282, 5, 1, 200},  {283, 5, 1, 208},  {296, 3, 1, 2},   {305, 2, 20, 216},
        {306, 2, 20, 236}, {531, 3, 1, 1},    {34665, 4, 1, 256}, {50341, 7, 128, 1198},
    };
    for (const Case& c : cases) {
        const ParsedEntry* e = Find(ifd0, c.tag);
        // Stops the test when a tag is missing, before the null pointer would be read.
        ASSERT_TRUE(e) << c.tag;
        EXPECT_EQ(e->type, c.type) << c.tag;
        EXPECT_EQ(e->count, c.count) << c.tag;
        EXPECT_EQ(e->value, c.value) << c.tag;
    }
    EXPECT_EQ(Text(t, 158, 18), std::string("ORVEL DSC Picture\0", 18));
    EXPECT_EQ(Text(t, 176, 18), std::string("TANRI ORVEL CORP.\0", 18));
    // The text has count 5 but takes six bytes; the extra zero keeps the resolution after it on an
    // even offset, 200.
    EXPECT_EQ(Text(t, 194, 6), std::string("T-Q9\0\0", 6));
    EXPECT_EQ(Le32(t, 200), 300u);
    EXPECT_EQ(Le32(t, 204), 1u);
    EXPECT_EQ(Text(t, 216, 20), std::string("ORVEL Lumidesk 1.21\0", 20));
    EXPECT_EQ(Text(t, 236, 20), std::string("2026:03:04 05:06:07\0", 20));

    // Interoperability directory, print-matching block, IFD1 and thumbnail.
    const auto interop = ReadIfd(t, 0, 1168);
    ASSERT_EQ(interop.size(), 2u);
    // Four bytes fit in the entry, so the text is read from the value field, eight bytes into the
    // entry, and not through an offset.
    EXPECT_EQ(Text(t, interop[0].pos + 8, 4), std::string("R98\0", 4));
    EXPECT_EQ(Text(t, interop[1].pos + 8, 4), "0100");
    EXPECT_EQ(Text(t, 1198, 8), std::string("Vixmark\0", 8));
    // The block gives the place of its number pairs relative to its own start: 34, not 1198 + 34.
    EXPECT_EQ(Le32(t, 1198 + 30), 34u);
    EXPECT_EQ(Le32(t, 1198 + 34), 4361u);
    EXPECT_EQ(Le32(t, 1198 + 38), 10000u);
    // Six entries take 2 + 72 + 4 = 78 bytes, so the two resolutions lie at 1404 and 1412 and the
    // thumbnail at 1420.
    const auto ifd1 = ReadIfd(t, 0, 1326, &next);
    // A link of zero ends the chain of directories.
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(Tags(ifd1), (std::vector<uint16_t>{0x0103, 0x011A, 0x011B, 0x0128, 0x0201, 0x0202}));
    EXPECT_EQ(Find(ifd1, 0x0103)->value, 6u);
    EXPECT_EQ(Find(ifd1, 0x011A)->value, 1404u);
    EXPECT_EQ(Find(ifd1, 0x011B)->value, 1412u);
    EXPECT_EQ(Le32(t, 1404), 72u);
    EXPECT_EQ(Find(ifd1, 0x0201)->value, 1420u);
    EXPECT_EQ(Find(ifd1, 0x0202)->value, 10u);
    // Comparing up to the end also shows that nothing follows the thumbnail.
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 1420, t.end()), kThumb);
}

// Separates what is copied from the raw lists, what is generated and what is changed. Tag 0xA407
// of the fixture is expected to be absent, and 0xA401 to turn from 1 to 0.
TEST(ExifBuilder, ExifDirectoryCopiesAndGenerates) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    const std::vector<uint8_t> t = Tiff(Build(Inputs(&raw->info, 0)));
    // The Exif directory follows the 8-byte header and the 248 bytes of IFD0.
    const auto exif = ReadIfd(t, 0, 256);
    // 18 copied raw entries and 6 generated ones; the raw list's own pixel
    // dimensions give way to the generated ones.
    EXPECT_EQ(Tags(exif), (std::vector<uint16_t>{0x829A, 0x8822, 0x8827, 0x9000, 0x9003, 0x9004, 0x9101, 0x9204,
                                                 0x9207, 0x9208, 0x9209, 0x927C, 0xA000, 0xA001, 0xA002, 0xA003,
                                                 0xA005, 0xA300, 0xA301, 0xA401, 0xA402, 0xA403, 0xA406, 0xA500}));
    struct Case { uint16_t tag; uint16_t type; uint32_t count, value; };
    // Values longer than four bytes are stored in entry order: 550 + 8 = 558 for the first date,
    // then 578, 598 and 606. The maker-note entry keeps type and count, but its value becomes the
    // new block's offset.
    const Case cases[] = {
        {0x829A, 5, 1, 550},          // data area starts at 248 + 12 * 24 + 14
        {0x8822, 3, 1, 2},
        {0x8827, 3, 1, 200},
        {0x9000, 7, 4, 0x30323230},   // "0220"
        {0x9003, 2, 20, 558},
        {0x9004, 2, 20, 578},
        {0x9101, 7, 4, 0x00030201},
        {0x9204, 10, 1, 598},
        {0x9209, 3, 1, 16},
        {0x927C, 7, 1200, 638},       // the maker-note block
        {0xA000, 7, 4, 0x30303130},   // "0100"
        {0xA001, 3, 1, 1},
        {0xA002, 4, 1, 1504},
        {0xA003, 4, 1, 1000},
        {0xA005, 4, 1, 1168},
        {0xA300, 7, 1, 3},
        {0xA401, 3, 1, 0},
        {0xA500, 5, 1, 606},
    };
    for (const Case& c : cases) {
        const ParsedEntry* e = Find(exif, c.tag);
        ASSERT_TRUE(e) << std::hex << c.tag;
        EXPECT_EQ(e->type, c.type) << std::hex << c.tag;
        EXPECT_EQ(e->count, c.count) << std::hex << c.tag;
        EXPECT_EQ(e->value, c.value) << std::hex << c.tag;
    }
    EXPECT_EQ(Le32(t, 550), 1u);
    EXPECT_EQ(Le32(t, 554), 125u);
    EXPECT_EQ(Text(t, 558, 20), std::string("2026:01:02 03:04:05\0", 20));
    // The signed numerator -3 must come through bit for bit; with the 10 after it this is -0.3.
    EXPECT_EQ(Le32(t, 598), 0xFFFFFFFDu);
    EXPECT_EQ(Le32(t, 602), 10u);
    // A generated pair, 22 / 10 = 2.2.
    EXPECT_EQ(Le32(t, 606), 22u);
    EXPECT_EQ(Le32(t, 610), 10u);
}

// The note starts at 8 + 248 + 382 = 638. Tags 0x0280, 0x0400 and 0x0401 of the fixture are
// expected to be left out.
TEST(ExifBuilder, MakerNote) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    const std::vector<uint8_t> t = Tiff(Build(Inputs(&raw->info, 0)));
    EXPECT_EQ(Text(t, 638, 8), std::string("ORVEL\0\x01\0", 8));
    // The directory comes after the note's eight-byte signature.
    const auto mn = ReadIfd(t, 0, 646);
    EXPECT_EQ(Tags(mn), (std::vector<uint16_t>{0x0201, 0x0203, 0x0206, 0x0209, 0x020A, 0x020B, 0x020C, 0x020D,
                                               0x0480, 0x0D00, 0x0E80}));
    // Data area at 638 + 10 + 12 * 11 = 780; the 13-byte text takes 14.
    struct Case { uint16_t tag; uint32_t count, value; };
    // Offsets count from the TIFF header, not from the note: 780 + 32 = 812, then 844, 858, 870
    // and 880. The two dimensions at 0x020B and 0x020C are those of the output image, not the
    // fixture's.
    const Case cases[] = {
        {0x0201, 1, 1},    {0x0209, 32, 780}, {0x020A, 32, 812}, {0x020B, 1, 1504}, {0x020C, 1, 1000},
        {0x020D, 13, 844}, {0x0480, 12, 858}, {0x0D00, 10, 870}, {0x0E80, 64, 880},
    };
    for (const Case& c : cases) {
        const ParsedEntry* e = Find(mn, c.tag);
        ASSERT_TRUE(e) << std::hex << c.tag;
        EXPECT_EQ(e->count, c.count) << std::hex << c.tag;
        EXPECT_EQ(e->value, c.value) << std::hex << c.tag;
    }
    // The thumbnail geometry always reads 0, 0, 7, 160, 106, big-endian.
    EXPECT_EQ(std::vector<uint8_t>(t.begin() + 870, t.begin() + 880),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 7, 0, 160, 0, 106}));
    EXPECT_EQ(Text(t, 780, 12), "T-Q9 DIGITAL");
    // The text occupies 844 to 856, and the pad makes the next block start at the even offset 858.
    EXPECT_EQ(t[857], 0);  // the pad byte after the odd-sized text
}

// Colour space 2 adds entries 318, 319 and 529, which lengthen IFD0 from 248 to 372 bytes and so
// move everything after it by 124: the print-matching block goes from 1198 to 1322.
TEST(ExifBuilder, AdobeRgbSegment) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    const std::vector<uint8_t> seg = Build(Inputs(&raw->info, 2));
    const std::vector<uint8_t> t = Tiff(seg);
    // 15 entries: S0 = 12 * 15 + 6 + 98 + 16 + 48 + 24 = 372.
    uint32_t next = 0;
    const auto ifd0 = ReadIfd(t, 0, 8, &next);
    EXPECT_EQ(Tags(ifd0),
              (std::vector<uint16_t>{270, 271, 272, 274, 282, 283, 296, 305, 306, 318, 319, 529, 531, 34665, 50341}));
    EXPECT_EQ(Find(ifd0, 270)->value, 194u);
    // The three added values follow the 98 bytes shared with the other layout: 194 + 98 = 292,
    // then two rationals to 308, six to 356 and three to 380.
    EXPECT_EQ(Find(ifd0, 318)->value, 292u);
    EXPECT_EQ(Find(ifd0, 319)->value, 308u);
    EXPECT_EQ(Find(ifd0, 319)->count, 6u);
    EXPECT_EQ(Find(ifd0, 529)->value, 356u);
    EXPECT_EQ(Find(ifd0, 34665)->value, 380u);
    EXPECT_EQ(Find(ifd0, 50341)->value, 1322u);
    EXPECT_EQ(next, 1450u);
    EXPECT_EQ(Le32(t, 292), 313u);
    EXPECT_EQ(Le32(t, 296), 1000u);
    // Each rational takes eight bytes, so the numerator of the sixth is 40 bytes in.
    EXPECT_EQ(Le32(t, 308 + 40), 6u);   // last primary 6 / 100
    EXPECT_EQ(Le32(t, 356 + 16), 114u);
    EXPECT_EQ(Be16(seg, 2), 16 + 372 + 382 + 530 + 30 + 128 + 94 + 10);
    const auto exif = ReadIfd(t, 0, 380);
    // 65535 is the Exif value for an uncalibrated colour space; the interoperability text read
    // below changes from R98 to R03 along with it.
    EXPECT_EQ(Find(exif, 0xA001)->value, 65535u);
    const auto interop = ReadIfd(t, 0, Find(exif, 0xA005)->value);
    EXPECT_EQ(Text(t, interop[0].pos + 8, 4), std::string("R03\0", 4));
    EXPECT_EQ(Le32(t, 1322 + 34), 6098u);
    // The ninth pair of the block, 8 * 8 = 64 bytes after the first.
    EXPECT_EQ(Le32(t, 1322 + 34 + 64), 7448u);
}

// Checks that the lengths of the make and model texts, padded to an even size, move every offset
// behind them. With "ABCDE" the make shrinks from 18 to 6 bytes, so XResolution goes from 200 to
// 188 and the Exif directory from 256 to 244.
TEST(ExifBuilder, TextsMoveLaterOffsets) {
    struct Case { const char* make; const char* model; uint32_t xres, exifPtr; };
    // Fallback: 18 + 18 + 6 bytes before XResolution at 158 + 42.
    const Case cases[] = {
        {nullptr, nullptr, 200, 256},
        {"ABCDE", nullptr, 188, 244},    // count 6, no pad
        {"ABCDEF", nullptr, 190, 246},   // count 7, one pad byte
        {nullptr, "T-Q9XY", 202, 258},   // count 7, one pad byte
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", nullptr, 206, 262},  // cut to 23 characters
    };
    for (const Case& c : cases) {
        std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
        if (c.make) {
            raw->info.ifd0.hasMake = 1;
            // info starts zeroed and the copy stops one short of the array's size, so the text
            // stays terminated.
            std::strncpy(raw->info.ifd0.make, c.make, sizeof raw->info.ifd0.make - 1);
        }
        if (c.model) {
            raw->info.ifd0.hasModel = 1;
            std::strncpy(raw->info.ifd0.model, c.model, sizeof raw->info.ifd0.model - 1);
        }
        const std::vector<uint8_t> t = Tiff(Build(Inputs(&raw->info, 0)));
        const auto ifd0 = ReadIfd(t, 0, 8);
        EXPECT_EQ(Find(ifd0, 282)->value, c.xres) << (c.make ? c.make : "") << (c.model ? c.model : "");
        EXPECT_EQ(Find(ifd0, 34665)->value, c.exifPtr);
        if (c.make) {
            const ParsedEntry* m = Find(ifd0, 271);
            // The terminating zero counts as well: the 30-character make gives 23 + 1 = 24.
            EXPECT_EQ(m->count, std::min<uint32_t>(uint32_t(std::strlen(c.make)), 23) + 1);
            EXPECT_EQ(Text(t, m->value, m->count - 1), std::string(c.make).substr(0, 23));
        }
    }
}

// With both lists empty, what remains is the six generated entries. The Exif and maker-note blocks
// do not move up to fill the space: the note's entry count still lies at 646.
TEST(ExifBuilder, RawFileWithoutExifEntries) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    raw->clearExif();
    const std::vector<uint8_t> t = Tiff(Build(Inputs(&raw->info, 0)));
    const auto exif = ReadIfd(t, 0, 256);
    EXPECT_EQ(Tags(exif), (std::vector<uint16_t>{0x9101, 0xA000, 0xA002, 0xA003, 0xA005, 0xA500}));
    // Same sum as for the full list, with 6 entries in place of 24: 248 + 72 + 14 = 334.
    EXPECT_EQ(Find(exif, 0xA500)->value, 248u + 12 * 6 + 14);
    EXPECT_EQ(Le16(t, 646), 0);  // empty maker note
}

TEST(ExifBuilder, LargeMakerNoteBlockGrows) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    // The fixture can add entries but not replace one, so its lists are emptied and refilled from
    // a second camera record, with one value enlarged.
    raw->clearExif();
    RawInfoFixture* base = RawInfoFixture::Camera();
    // Holds the source record until the test ends, as the entries read below point into it.
    std::unique_ptr<RawInfoFixture> keep(base);
    for (uint32_t i = 0; i < base->info.exifList.count; ++i) {
        const RAW_ENTRY& e = base->info.exifList.entries[i];
        // addExifText appends a zero byte, so one byte is taken off first and the stored size
        // stays the same.
        if (e.data)
            raw->addExifText(e.tag, std::string(reinterpret_cast<const char*>(e.data), e.valueSize - 1));
        else
            raw->addExif(e.tag, e.type, e.count, e.value);
    }
    for (uint32_t i = 0; i < base->info.makerList.count; ++i) {
        const RAW_ENTRY& e = base->info.makerList.entries[i];
        // Grows from 64 to 1024 bytes; the other maker-note entries go over unchanged and in
        // order.
        if (e.tag == 0x0E80)
            raw->addMakerBytes(0x0E80, 7, std::string(1024, '\x33'));
        else if (e.data)
            raw->addMakerBytes(e.tag, e.type, std::string(reinterpret_cast<const char*>(e.data), e.valueSize));
        else
            raw->addMaker(e.tag, e.type, e.count, e.value);
    }
    const std::vector<uint8_t> seg = Build(Inputs(&raw->info, 0));
    const std::vector<uint8_t> t = Tiff(seg);
    // 10 + 12 * 11 + 32 + 32 + 14 + 12 + 10 + 1024 bytes = 1266, beyond the usual 530.
    const auto exif = ReadIfd(t, 0, 256);
    // The interoperability directory follows the note's real length, 638 + 1266 = 1904, instead of
    // the usual 1168.
    EXPECT_EQ(Find(exif, 0xA005)->value, 638u + 1266);
    const auto ifd0 = ReadIfd(t, 0, 8);
    EXPECT_EQ(Find(ifd0, 50341)->value, 638u + 1266 + 30);
    EXPECT_EQ(Be16(seg, 2), 16 + 248 + 382 + 1266 + 30 + 128 + 94 + 10);
    // 142 bytes of signature, count and entries, then 100 bytes of smaller values, come before the
    // large one.
    EXPECT_EQ(t[638 + 142 + 100 + 1023], 0x33);  // last byte of the large block
}

// The added entries claim huge counts but carry no data, and each follows a normal entry with the
// same tag. The build must still report overflow: 100000 rationals alone need 800000 bytes, while
// a JPEG segment length has 16 bits.
TEST(ExifBuilder, ImpossibleCountsAreRefusedWithoutAllocating) {
    struct Case { const char* what; bool maker; uint16_t tag; uint32_t count; };
    const Case cases[] = {
        {"exposure time of 100000 rationals", false, 0x829A, 100000},
        {"shooting date of 4 GB", false, 0x9003, 0xFFFFFFF0u},
        {"maker-note text of 1 MB", true, 0x0209, 1u << 20},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
        if (c.maker)
            raw->addMaker(c.tag, 2, c.count, 0);
        else
            raw->addExif(c.tag, c.tag == 0x829A ? 5 : 2, c.count, 0);
        std::vector<uint8_t> seg;
        EXPECT_EQ(BuildExifSegment(Inputs(&raw->info, 0), &seg), kExifBuildOverflow) << c.what;
    }
}

TEST(PrintMatching, Blocks) {
    struct Case { bool adobe; uint32_t offset; uint32_t first, last; };
    // The third case passes 180 to show that the argument changes just the field at 30; the number
    // pairs are still expected at 34.
    for (Case c : {Case{false, 34, 4361, 7141}, Case{true, 34, 6098, 7448}, Case{false, 180, 4361, 7141}}) {
        const std::vector<uint8_t> b = BuildPrintMatchingBlock(c.adobe, c.offset);
        // 34 bytes come before nine pairs of eight bytes: 34 + 72 = 106.
        ASSERT_EQ(b.size(), 106u);
        // The literal is split because "\0" followed by 03 would be read as one octal escape.
        EXPECT_EQ(Text(b, 0, 12), std::string("Vixmark\0" "0300", 12));
        EXPECT_EQ(Le16(b, 14), 3);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 22), (std::vector<uint8_t>{1, 0, 0x14, 0, 0x14, 0}));
        EXPECT_EQ(Le16(b, 22), 2);
        EXPECT_EQ(Le32(b, 24), 1u);
        EXPECT_EQ(Le16(b, 28), 3);
        EXPECT_EQ(Le32(b, 30), c.offset);
        EXPECT_EQ(Le32(b, 34), c.first);
        EXPECT_EQ(Le32(b, 34 + 64), c.last);
        EXPECT_EQ(Le32(b, 34 + 68), 10000u);
    }
}

TEST(ThumbnailMaker, Plans) {
    struct Case { int32_t w, h, n, rw, rh; ThumbRect rect; };
    // Each factor here is the smaller of w / 160 and h / 120 in whole numbers, but at least 1: for
    // 3008 x 2000 these are 18 and 16, so 16. The reduced sides are cut to whole numbers, as in
    // 2000 / 12 = 166.
    const Case cases[] = {
        {3008, 2000, 16, 188, 125, {0, 7, 160, 106}},
        {2000, 3008, 12, 166, 250, {40, 0, 80, 120}},
        {640, 432, 3, 213, 144, {0, 6, 160, 108}},
        {160, 106, 1, 160, 106, {0, 7, 160, 106}},
        {100, 50, 1, 100, 50, {30, 35, 100, 50}},  // never enlarged
    };
    for (const Case& c : cases) {
        const ThumbPlan p = PlanThumbnail(c.w, c.h);
        EXPECT_EQ(p.factor, c.n) << c.w << "x" << c.h;
        EXPECT_EQ(p.reducedWidth, c.rw);
        EXPECT_EQ(p.reducedHeight, c.rh);
        // The picture is centred on the 160 x 120 canvas: (120 - 106) / 2 = 7 rows above it, and
        // (160 - 100) / 2 = 30 columns beside the small one.
        EXPECT_EQ(p.rect.x, c.rect.x);
        EXPECT_EQ(p.rect.y, c.rect.y);
        EXPECT_EQ(p.rect.width, c.rect.width);
        EXPECT_EQ(p.rect.height, c.rect.height);
    }
}

// One colour throughout comes out of averaging and scaling unchanged, so a wrong pixel points to
// placement. The channels differ, which would expose a swap.
TEST(ThumbnailMaker, UniformImageFillsItsRectangle) {
    struct Case { int32_t w, h; ThumbRect rect; };
    for (Case c : {Case{3008, 2000, {0, 7, 160, 106}}, Case{2000, 3008, {40, 0, 80, 120}}}) {
        ThumbnailMaker m;
        ASSERT_EQ(m.create(c.w, c.h), 0);
        std::vector<uint8_t> row(size_t(c.w) * 3);
        for (int32_t x = 0; x < c.w; ++x) {
            row[3 * x] = 10;
            row[3 * x + 1] = 200;
            row[3 * x + 2] = 255;
        }
        int32_t left = -1;
        // Only the result for the last row is kept; it must be 0 once all h rows are in.
        for (int32_t y = 0; y < c.h; ++y) left = m.addRow(row.data());
        EXPECT_EQ(left, 0);
        std::vector<uint8_t> canvas;
        ThumbRect r;
        ASSERT_TRUE(m.finish(&canvas, &r));
        // 160 * 120 pixels of three bytes.
        ASSERT_EQ(canvas.size(), 57600u);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                // The right and lower bounds are exclusive; everything outside the rectangle must
                // be black.
                const bool inside = x >= c.rect.x && x < c.rect.x + c.rect.width && y >= c.rect.y &&
                                    y < c.rect.y + c.rect.height;
                const uint8_t* p = &canvas[(size_t(y) * 160 + x) * 3];
                ASSERT_EQ(p[0], inside ? 10 : 0) << x << "," << y;
                ASSERT_EQ(p[1], inside ? 200 : 0) << x << "," << y;
                ASSERT_EQ(p[2], inside ? 255 : 0) << x << "," << y;
            }
    }
}

// The reduction is the truncated average of each whole n x n block (rows
// and columns past the last whole block are left out), for factors from 1 to
// the largest, 64, whose sums of 64 x 64 samples of 255 are the largest.
TEST(ThumbnailMaker, ReductionIsTheBlockAverage) {
    struct Case { int32_t w, h, factor; };
    for (Case c : {Case{150, 100, 1}, Case{641, 433, 3}, Case{3008, 2000, 16}, Case{2000, 3008, 12},
                   Case{10400, 7900, 64}}) {
        ThumbnailMaker m;
        ASSERT_EQ(m.create(c.w, c.h), 0);
        ASSERT_EQ(m.plan().factor, c.factor) << c.w;
        // Whole-number division drops the remainder: 641 / 3 = 213 blocks cover 639 columns, and
        // the last two are left out.
        const int32_t n = c.factor, rw = c.w / n, rh = c.h / n;
        // Samples from a hash of their place; the largest case mostly 255.
        auto sample = [&](int32_t x, int32_t y, int ch) {
            // Unsigned products wrap by definition, so the same place gives the same sample in
            // each run.
            const uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ uint32_t(ch * 97);
            return uint8_t(c.factor == 64 && (v >> 7) % 8 != 0 ? 255 : (v >> 11));
        };
        // The largest sum, 64 * 64 * 255 = 1044480, is too big for 16 bits but fits in 32.
        std::vector<uint32_t> sums(size_t(rw) * rh * 3, 0);
        std::vector<uint8_t> row(size_t(c.w) * 3);
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    row[size_t(x) * 3 + size_t(ch)] = sample(x, y, ch);
                    // Leftover columns and rows are still fed to the maker but kept out of the
                    // expected sums.
                    if (x / n < rw && y / n < rh) sums[(size_t(y / n) * rw + size_t(x / n)) * 3 + size_t(ch)] += sample(x, y, ch);
                }
            m.addRow(row.data());
        }
        // The reduced samples are read straight after the last row, without finish, so scaling to
        // the canvas plays no part.
        ASSERT_EQ(m.reduced().size(), sums.size());
        for (size_t i = 0; i < sums.size(); ++i)
            ASSERT_EQ(m.reduced()[i], sums[i] / uint32_t(n * n)) << c.w << " at " << i;
    }
}

TEST(ThumbnailMaker, BlockAverageThenFitOnWholeSteps) {
    // 638 x 318: n = 2, reduced 319 x 159, target 160 x 80 at (0, 20). Source
    // column and row positions j * 318 / 159 = 2 j fall on whole pixels
    // (phase 0), so output (i, j) is the 2 x 2 block average of source rows
    // 4i, 4i+1 and columns 4j, 4j+1.
    const int32_t w = 638, h = 318;
    ThumbnailMaker m;
    ASSERT_EQ(m.create(w, h), 0);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // A 2 x 2 block holds 0, 40, 100 and 140, whose average is 70 in every block.
            row[3 * x] = uint8_t(40 * (x % 2) + 100 * (y % 2));
            // Columns 4j and 4j + 1 average to 4j + 0.5, cut to 4j. As 4j % 256 is at most 252,
            // the values do not wrap inside a block.
            row[3 * x + 1] = uint8_t(x % 256);
            row[3 * x + 2] = uint8_t(y % 256);
        }
        m.addRow(row.data());
    }
    std::vector<uint8_t> canvas;
    ThumbRect r;
    ASSERT_TRUE(m.finish(&canvas, &r));
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.height, 80);
    // Steps of 7 and 9 take a sample of the output pixels, with both even and odd positions.
    for (int i = 0; i < 80; i += 7)
        for (int j = 0; j < 160; j += 9) {
            // The picture starts at canvas row 20, and it fills the full width, so j needs no
            // shift.
            const uint8_t* p = &canvas[(size_t(20 + i) * 160 + j) * 3];
            ASSERT_EQ(p[0], 70) << i << "," << j;
            ASSERT_EQ(p[1], (4 * j) % 256) << i << "," << j;
            ASSERT_EQ(p[2], (4 * i) % 256) << i << "," << j;
        }
}
