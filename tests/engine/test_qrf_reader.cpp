// The .qrf reader: unpacking, row length, read-back of generated files in
// both byte orders and CFA arrangements, the fault switches, size boundary,
// text truncation, hostile counts and the one-read-at-a-time rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/qrf_reader.h"
#include "qrfgen/jpeg_io.h"
#include "qrfgen/qrf_writer.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::fixtures;
using qrfgen::QrfFile;

namespace {

int ReadInfo(const std::string& path, RawInfoHolder& h) {
    QrfReader reader;
    return reader.readInfo(path.c_str(), &h.info);
}

}  // namespace

// Ten 12-bit samples take 120 bits, which is 15 bytes, so a group of 16 bytes ends in one that
// belongs to no sample. Samples are packed high bits first: 0x12 and the upper half of 0x34 give
// 0x123, the lower half of 0x34 and 0x56 give 0x456. The last sample, 0xCDE, ends in the 15th
// byte, and the closing 0xFF must show up nowhere in the output.
TEST(QrfUnpack, ExampleGroup) {
    const uint8_t in[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                            0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xFF};
    uint16_t out[10];
    UnpackGroup12(in, out);
    const uint16_t expected[10] = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x012, 0x345, 0x678, 0x9AB, 0xCDE};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// Rows are stored in whole groups of ten samples, so the width is rounded up to the next multiple
// of ten: 3034 becomes 3040 and 3041 becomes 3050, while 3040 and 10 stay as they are.
TEST(QrfUnpack, RowLength) {
    const struct { uint64_t w, l; } cases[] = {{3034, 3040}, {3040, 3040}, {3041, 3050}, {1, 10}, {10, 10}, {34, 40}};
    for (const auto& c : cases) EXPECT_EQ(RawRowLength(c.w), c.l) << c.w;
}

// The codes 129 to 133 carry a value on two scales: the adjustment is the code minus 131, so -2 to
// 2, and the noise level is the code minus 129, so 0 to 4. Codes outside that range give 0 on both
// scales instead of carrying the line on: 128 is 0, not -3, and 134 is 0, not 3.
TEST(QrfUnpack, PictureCodes) {
    const struct { uint16_t code; int32_t adjust, noise; } cases[] = {
        {128, 0, 0}, {129, -2, 0}, {130, -1, 1}, {131, 0, 2}, {132, 1, 3}, {133, 2, 4}, {134, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PictureCodeToAdjust(c.code), c.adjust) << c.code;
        EXPECT_EQ(PictureCodeToNoise(c.code), c.noise) << c.code;
    }
}

// --- Read-back -------------------------------------------------------------------------

struct Layout {
    ByteOrder order;
    int cfa;
    // The four pattern bytes as one number, first byte highest: 0x00010102 is 0, 1, 1, 2 and
    // 0x01000201 is 1, 0, 2, 1. It depends on the arrangement alone, so the reader must deliver
    // the same number from files of either byte order.
    uint32_t expectedPattern;
};

class QrfReadBack : public ::testing::TestWithParam<Layout> {};

// Writes a file with known, mostly distinct values, reads it back and compares the three forms in
// which the reader hands them out: the typed fields, the generic entry lists and the unpacked
// sensor samples. It runs once per Layout, so a number left in file byte order shows up in one of
// the two orders.
TEST_P(QrfReadBack, TagsListsAndMosaic) {
    const Layout p = GetParam();
    // 34 is deliberately no multiple of ten: sensor width (34) and stored row length (40) differ,
    // and code that mixes them up fails below.
    QrfFile f = SmallQrf(34, 6);
    f.order = p.order;
    qrfgen::SetCfaArrangement(f, p.cfa);
    qrfgen::SetGainControl(f, 2);
    qrfgen::SetActiveArea(f, std::array<uint16_t, 4>{3, 8, 0, 2008});
    qrfgen::SetBlackLevels(f, std::array<uint32_t, 4>{100, 101, 102, 103});
    qrfgen::SetPictureSettings(f, std::array<uint16_t, 6>{0, 133, 129, 132, 130, 131});
    // Gives the entry list a SHORT without a typed field, which comes back in another form than
    // the SHORTs the reader knows; see the two value checks further down.
    f.exif.setShort(0xA420, {7});   // a tag the reader does not keep
    const std::string path = WriteQrfFixture("readback.qrf", f);

    QrfReader reader;
    EXPECT_EQ(reader.checkFile(path.c_str()), 0);
    RawInfoHolder h;
    ASSERT_EQ(reader.readInfo(path.c_str(), &h.info), 0);
    const RAW_INFO& r = h.info;

    EXPECT_STREQ(r.path, path.c_str());
    EXPECT_EQ(r.byteOrder[0], p.order == ByteOrder::Big ? 'M' : 'I');
    EXPECT_EQ(r.version, 42);
    // The TIFF header is 8 bytes long (byte order mark, version, offset), so the first directory
    // follows it directly.
    EXPECT_EQ(r.ifd0Offset, 8u);

    // IFD0
    EXPECT_EQ(r.ifd0.imageWidth.value, 160u);
    EXPECT_EQ(r.ifd0.imageLength.value, 120u);
    EXPECT_EQ(r.ifd0.bitsPerSample[2], 8);
    EXPECT_STREQ(r.ifd0.make, "TANRI ORVEL CORP.");
    EXPECT_STREQ(r.ifd0.model, "T-Q9");
    EXPECT_EQ(r.ifd0.xResolution.num, 72u);
    EXPECT_EQ(r.ifd0.xResolution.den, 1u);
    EXPECT_STREQ(r.ifd0.dateTimeOriginal, "2026:05:01 10:20:30");
    EXPECT_EQ(r.ifd0.standardId[0], 1);
    EXPECT_TRUE(r.ifd0.subIfds.present && r.ifd0.exifIfdPointer.present);

    // Raw directory and sensor geometry
    EXPECT_EQ(r.rawDir.bitsPerSample.value, 12);
    EXPECT_EQ(r.rawDir.compression.value, 32769);
    EXPECT_EQ(r.rawDir.photometric.value, 32803);
    EXPECT_EQ(r.rawDir.cfaPattern.value, p.expectedPattern);
    EXPECT_EQ(r.sensorWidth, 34u);
    EXPECT_EQ(r.rowLength, 40u);
    EXPECT_EQ(r.sensorHeight, 6u);

    // Exif
    EXPECT_EQ(r.exif.exposureTime.num, 1u);
    EXPECT_EQ(r.exif.exposureTime.den, 125u);
    EXPECT_EQ(r.exif.isoSpeedRatings.value, 200);
    // Exif stores its version as four ASCII digits; 0221 arrives here as the number 221.
    EXPECT_EQ(r.exif.exifVersionNumber, 221u);
    // The fraction is delivered as stored, not reduced: a zero bias keeps its denominator of 10.
    EXPECT_EQ(r.exif.exposureBias.num, 0);
    EXPECT_EQ(r.exif.exposureBias.den, 10);
    EXPECT_EQ(r.exif.lightSource.value, 1);
    EXPECT_EQ(r.exif.whiteBalance.value, 1);
    EXPECT_EQ(r.exif.fileSource.value, 3);
    EXPECT_TRUE(r.exif.gainControl.present);
    EXPECT_EQ(r.exif.gainControl.value, 2);
    EXPECT_EQ(r.exif.pixelXDimension.value, 3008u);

    // Maker note
    EXPECT_STREQ(r.makerNote.signature, "ORVEL");
    EXPECT_STREQ(r.makerNote.cameraName, "ORVEL T-Q9");
    EXPECT_EQ(r.makerNote.imageWidth.value, 3008u);
    EXPECT_EQ(r.makerNote.imageHeight.value, 2000u);
    const uint16_t area[4] = {3, 8, 0, 2008};
    const uint32_t black[4] = {100, 101, 102, 103};
    const uint16_t pictures[6] = {0, 133, 129, 132, 130, 131};
    // The last two numbers, 160 and 106, are the width and height that readThumbnail reports for
    // such a file.
    const uint32_t geometry[5] = {0, 0, 7, 160, 106};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.makerNote.activeArea[i], area[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.makerNote.blackLevels[i], black[i]);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.makerNote.pictureSettings[i], pictures[i]);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.makerNote.thumbGeometry[i], geometry[i]);
    EXPECT_EQ(r.makerNote.tag0E80Size, 64u);
    EXPECT_EQ(r.makerNote.tag0E80[1], 10);   // byte i is 7 i + 3

    // Entry lists: file order, owned copies for long values, converted numbers.
    EXPECT_EQ(r.exifList.count, r.exif.entryCount);
    // Strictly ascending tags: this also rules out the same tag appearing twice in the list.
    for (uint32_t i = 1; i < r.exifList.count; ++i)
        EXPECT_LT(r.exifList.entries[i - 1].tag, r.exifList.entries[i].tag);
    const RAW_ENTRY* dto = FindRawEntry(r.exifList, 36867);
    ASSERT_NE(dto, nullptr);
    // 19 characters and the terminating zero. The comparison below covers all 20 bytes, so the
    // terminator must be part of the copy.
    ASSERT_EQ(dto->valueSize, 20u);
    EXPECT_EQ(std::memcmp(dto->data, "2026:05:01 10:20:30", 20), 0);
    const RAW_ENTRY* et = FindRawEntry(r.exifList, 33434);
    ASSERT_NE(et, nullptr);
    // The copy holds raw bytes, so the two 32-bit halves are taken out with memcpy rather than
    // through a cast pointer. They must already be in the machine's own byte order, since 1 and
    // 125 are expected from files of both orders.
    uint32_t rational[2];
    std::memcpy(rational, et->data, 8);
    EXPECT_EQ(rational[0], 1u);
    EXPECT_EQ(rational[1], 125u);
    // A SHORT sits in the first two bytes of the four-byte value field. For a tag with a typed
    // field the list gives the plain number, 200 in either order. For the unknown tag the whole
    // field is read as one 32-bit number: 00 07 00 00 in a big-endian file is 0x00070000, 07 00 00
    // 00 in a little-endian one is 7.
    EXPECT_EQ(FindRawEntry(r.exifList, 34855)->value, 200u);                  // kept SHORT
    EXPECT_EQ(FindRawEntry(r.exifList, 0xA420)->value,                        // other SHORT: raw 4 bytes
              p.order == ByteOrder::Big ? 0x00070000u : 7u);
    const RAW_ENTRY* mk = FindRawEntry(r.exifList, 37500);
    ASSERT_NE(mk, nullptr);
    // For a value too long for the entry itself, value holds its offset in the file and data the
    // copied bytes. The six bytes compared next are the signature with its terminating zero.
    EXPECT_EQ(mk->value, r.exif.makerNote.value);
    EXPECT_EQ(std::memcmp(mk->data, "ORVEL", 6), 0);
    const RAW_ENTRY* bl = FindRawEntry(r.makerList, 0x0401);
    ASSERT_NE(bl, nullptr);
    // Four LONGs, 16 bytes, converted to the machine's order inside the copy just like the
    // rational above.
    uint32_t levels[4];
    std::memcpy(levels, bl->data, 16);
    EXPECT_EQ(levels[3], 103u);
    EXPECT_EQ(r.makerList.count, r.makerNote.entryCount);
    EXPECT_EQ(r.ifd0List.count, r.ifd0.entryCount);
    EXPECT_EQ(r.rawList.count, r.rawDir.entryCount);

    // Mosaic
    std::vector<uint16_t> sensor(QrfReader::sensorSampleCount(r), 0xFFFF);
    // 40 x 6, not 34 x 6: the buffer is sized by the padded row length. The loops below run to
    // column 39 for the same reason, so the six padding columns are compared as well.
    ASSERT_EQ(sensor.size(), 240u);
    ASSERT_EQ(reader.readSensorData(r, sensor.data(), sensor.size()), 0);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 40; ++x) ASSERT_EQ(sensor[y * 40 + x], PatternSample(x, y)) << x << "," << y;
}

// Both byte orders with both arrangements. The expected pattern changes with the arrangement and
// not with the order.
INSTANTIATE_TEST_SUITE_P(Layouts, QrfReadBack,
                         ::testing::Values(Layout{ByteOrder::Big, 0, 0x00010102u},
                                           Layout{ByteOrder::Little, 0, 0x00010102u},
                                           Layout{ByteOrder::Big, 1, 0x01000201u},
                                           Layout{ByteOrder::Little, 1, 0x01000201u}));

// At 16 bytes per ten samples a row takes 304 x 16 = 4,864 bytes and the sensor 972,800, against
// 384 bytes for the small fixture. An error in stepping from one read to the next shows here and
// not there.
TEST(QrfReader, WideSensorReadBack) {
    // A full-width sensor of 200 rows: many rows per read, the last read short.
    QrfFile f = qrfgen::DefaultQrf(3034, 200);
    // The generator takes its samples with the padded row length too, so the vector is sized and
    // indexed with 3040 although the sensor is 3034 wide.
    f.samples.resize(size_t(3040) * 200);
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 3040; ++x) f.samples[size_t(y) * 3040 + x] = PatternSample(x, y);
    const std::string path = WriteQrfFixture("wide.qrf", f);
    QrfReader reader;
    RawInfoHolder h;
    ASSERT_EQ(reader.readInfo(path.c_str(), &h.info), 0);
    std::vector<uint16_t> sensor(QrfReader::sensorSampleCount(h.info));
    ASSERT_EQ(sensor.size(), size_t(3040) * 200);
    ASSERT_EQ(reader.readSensorData(h.info, sensor.data(), sensor.size()), 0);
    // Counted instead of checked one by one: a broken unpacker then reports one number and not up
    // to 608,000 failures.
    size_t mismatches = 0;
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < 3040; ++x) mismatches += sensor[size_t(y) * 3040 + x] != PatternSample(x, y);
    EXPECT_EQ(mismatches, 0u);
    // A destination smaller than L x H is refused.
    EXPECT_EQ(reader.readSensorData(h.info, sensor.data(), sensor.size() - 1), 256);
}

// A missing optional tag is no error: the read returns 0 and the flag beside the field says that
// nothing was there. Callers must look at the flag before the value. Required tags behave
// differently; the QrfFaults table has those, for example noCompression with 512.
TEST(QrfReader, OptionalTagsAbsent) {
    QrfFile f = SmallQrf();
    qrfgen::SetGainControl(f, std::nullopt);
    qrfgen::SetLightSource(f, std::nullopt);
    qrfgen::SetActiveArea(f, std::nullopt);
    qrfgen::SetPictureSettings(f, std::nullopt);
    f.ifd0.remove(272);
    RawInfoHolder h;
    ASSERT_EQ(ReadInfo(WriteQrfFixture("absent.qrf", f), h), 0);
    EXPECT_FALSE(h.info.exif.gainControl.present);
    EXPECT_FALSE(h.info.exif.lightSource.present);
    EXPECT_FALSE(h.info.makerNote.hasActiveArea);
    EXPECT_FALSE(h.info.makerNote.hasPictureSettings);
    EXPECT_FALSE(h.info.ifd0.hasModel);
    // 41991 is the gain control tag. The entry list holds what the file holds, so the lookup gives
    // a null pointer and no empty entry.
    EXPECT_EQ(FindRawEntry(h.info.exifList, 41991), nullptr);
}

// Zero is a real gain control value. Only the present flag tells it from a missing tag, so a test
// of the value alone would confuse the two.
TEST(QrfReader, GainControlZero) {
    QrfFile f = SmallQrf();
    qrfgen::SetGainControl(f, 0);
    RawInfoHolder h;
    ASSERT_EQ(ReadInfo(WriteQrfFixture("gain0.qrf", f), h), 0);
    EXPECT_TRUE(h.info.exif.gainControl.present);
    EXPECT_EQ(h.info.exif.gainControl.value, 0);
}

// Each text is longer than its field. A field of n bytes keeps n - 1 characters and a terminating
// zero: 60 letters in the 48-byte Model come back as 47. Without the terminator the std::string
// conversions below would run on into the next field.
TEST(QrfReader, TextsAreCutToTheirFields) {
    QrfFile f = SmallQrf();
    f.ifd0.setText(272, std::string(60, 'M'));   // Model, 48-byte field
    f.ifd0.setText(271, std::string(30, 'K'));   // Make, 24-byte field
    f.maker.setText(0x0209, std::string(40, 'C'));  // camera name, 32-byte field
    f.maker.setText(0x020D, std::string(20, 'D'));  // 13-byte field
    RawInfoHolder h;
    ASSERT_EQ(ReadInfo(WriteQrfFixture("texts.qrf", f), h), 0);
    EXPECT_EQ(std::string(h.info.ifd0.model), std::string(47, 'M'));
    EXPECT_EQ(std::string(h.info.ifd0.make), std::string(23, 'K'));
    EXPECT_EQ(std::string(h.info.makerNote.cameraName), std::string(31, 'C'));
    EXPECT_EQ(std::string(h.info.makerNote.tag020D), std::string(12, 'D'));
    // The neighbours are untouched.
    EXPECT_EQ(h.info.ifd0.stripOffsets.present, 1);
    EXPECT_EQ(h.info.makerNote.hasTag020A, 1);
    EXPECT_STREQ(h.info.makerNote.tag020A, "0123456789");
    EXPECT_EQ(h.info.makerNote.imageWidth.value, 3008u);
}

TEST(QrfReader, TextsAndBlocksOfCountZeroAreEmpty) {
    // Entries with no value at all: nothing is copied (and nothing is copied
    // from a null buffer), the fields stay empty and the file still reads.
    QrfFile f = SmallQrf();
    // The last argument is the TIFF type, 2 for ASCII. An empty list gives an entry that exists
    // but has a count of 0, which is a different case from a removed one.
    f.ifd0.setBytes(271, {}, 2);        // Make, ASCII of count 0
    f.maker.setBytes(0x0209, {}, 2);    // camera name
    RawInfoHolder h;
    ASSERT_EQ(ReadInfo(WriteQrfFixture("count0.qrf", f), h), 0);
    EXPECT_STREQ(h.info.ifd0.make, "");
    EXPECT_STREQ(h.info.makerNote.cameraName, "");
}

// The six codes go to the fields by position and through two scales: the adjustments are the code
// minus 131 (133 gives contrast 2, 129 gives edge enhancement -2), noise reduction is the code
// minus 129, so 130 gives 1 there where an adjustment would give -1.
TEST(QrfReader, PictureSettings) {
    QrfFile f = SmallQrf();
    qrfgen::SetPictureSettings(f, std::array<uint16_t, 6>{0, 133, 129, 132, 128, 130});
    qrfgen::SetColourMode(f, 1);
    qrfgen::SetMonoFilter(f, 3);
    QrfReader reader;
    PICTURE_SETTINGS s;
    ASSERT_EQ(reader.readPictureSettings(WriteQrfFixture("pictures.qrf", f).c_str(), &s), 0);
    EXPECT_EQ(s.hasColourMode, 1);
    EXPECT_EQ(s.colourMode, 1);
    EXPECT_EQ(s.hasMonoFilter, 1);
    EXPECT_EQ(s.monoFilter, 3);
    EXPECT_EQ(s.hasSettings, 1);
    EXPECT_EQ(s.contrast, 2);
    EXPECT_EQ(s.edgeEnhance, -2);
    EXPECT_EQ(s.saturation, 1);
    EXPECT_EQ(s.tint, 0);            // code 128 is outside 129..133
    EXPECT_EQ(s.noiseReduction, 1);

    qrfgen::SetPictureSettings(f, std::nullopt);
    qrfgen::SetColourMode(f, std::nullopt);
    // The same structure is passed again with the flags of the first call still set to 1. They
    // must come back as 0, so the reader has to write them for absent tags too and not only for
    // present ones.
    ASSERT_EQ(reader.readPictureSettings(WriteQrfFixture("pictures2.qrf", f).c_str(), &s), 0);
    EXPECT_EQ(s.hasColourMode, 0);
    EXPECT_EQ(s.hasSettings, 0);
}

// --- Thumbnail and preview ---------------------------------------------------------------

TEST(QrfReader, ThumbnailTwoCalls) {
    // The size is not known beforehand, so the caller asks twice: with a null buffer the call only
    // fills in width, height and geometry, then the caller allocates and the second call delivers
    // the pixels.
    const std::string path = WriteQrfFixture("thumb.qrf", SmallQrf());
    QrfReader reader;
    int32_t w = 0, h = 0;
    RAW_THUMB_INFO info{};
    ASSERT_EQ(reader.readThumbnail(path.c_str(), &w, &h, nullptr, &info), 0);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 106);
    EXPECT_EQ(info.geometry[2], 7u);
    const size_t stride = 480;   // 160 x 3 is already a multiple of 4
    // 480 x 106 = 50,880 bytes. The rows would need padding if three times the width were no
    // multiple of 4.
    std::vector<uint8_t> buf(stride * h);
    ASSERT_EQ(reader.readThumbnail(path.c_str(), &w, &h, buf.data(), &info), 0);
    // Picture pixel (x, y) is RGB (x, y, x + y); rows come bottom first as BGR.
    const struct { int x, y; } points[] = {{0, 0}, {159, 0}, {0, 105}, {37, 52}, {159, 105}};
    for (const auto& pt : points) {
        // Bottom row first, so picture row y is buffer row 105 - y. Point (37, 52) lies at 53 x
        // 480 + 111 = 25,551 and reads 89, 52, 37.
        const uint8_t* px = &buf[size_t(105 - pt.y) * stride + 3 * pt.x];
        // The sum wraps at 256: for (159, 105) it is 264, stored as 8. The cast makes the expected
        // value wrap in the same way.
        EXPECT_EQ(px[0], uint8_t(pt.x + pt.y)) << pt.x << "," << pt.y;
        EXPECT_EQ(px[1], pt.y);
        EXPECT_EQ(px[2], pt.x);
    }
}

TEST(QrfReader, PreviewDecodesBottomUpBgr) {
    QrfFile f = SmallQrf(34, 6, true);
    const std::string path = WriteQrfFixture("preview.qrf", f);
    qrfgen::Image8 ref;
    // The generator's own decoder supplies the reference from the same JPEG bytes. It yields RGB
    // rows from the top, hence the 423 - y on the other side and the swapped first and third
    // channels in the comparisons.
    ASSERT_TRUE(qrfgen::DecodeJpegBytes(f.previewJpeg.data(), f.previewJpeg.size(), &ref));
    std::vector<uint8_t> out(kPreviewRowBytes * kPreviewHeight);
    QrfReader reader;
    ASSERT_EQ(reader.decodePreview(path.c_str(), out.data()), 0);
    for (int y : {0, 211, 423})
        for (int x : {0, 320, 639}) {
            const uint8_t* got = &out[size_t(423 - y) * kPreviewRowBytes + 3 * x];
            const uint8_t* want = &ref.pixels[(size_t(y) * 640 + x) * 3];
            EXPECT_EQ(got[0], want[2]);
            EXPECT_EQ(got[1], want[1]);
            EXPECT_EQ(got[2], want[0]);
            // A uniform picture decodes to its colour within the JPEG rounding.
            EXPECT_NEAR(got[2], 200, 2);
            EXPECT_NEAR(got[1], 120, 2);
            EXPECT_NEAR(got[0], 40, 2);
        }
}

TEST(QrfReader, PreviewRefusals) {
    // Each row breaks one condition: the wrong dimensions, one component instead of three, or a
    // stream cut in half. All of them end in the same code, 1280, as does a file without a
    // preview.
    const struct { const char* name; int w, h, comps; bool truncate; } cases[] = {
        {"small", 320, 240, 3, false}, {"gray", 640, 424, 1, false}, {"cut", 640, 424, 3, true}};
    for (const auto& c : cases) {
        QrfFile f = SmallQrf();
        f.previewJpeg = UniformPreviewJpeg(10, 20, 30, c.w, c.h, c.comps);
        if (c.truncate) f.previewJpeg.resize(f.previewJpeg.size() / 2);
        std::vector<uint8_t> out(kPreviewRowBytes * kPreviewHeight);
        QrfReader reader;
        // The half-cut stream is followed by the sensor data: no end marker in sight.
        EXPECT_EQ(reader.decodePreview(WriteQrfFixture("refused.qrf", f).c_str(), out.data()), 1280) << c.name;
    }
    QrfReader reader;
    std::vector<uint8_t> out(kPreviewRowBytes * kPreviewHeight);
    EXPECT_EQ(reader.decodePreview(WriteQrfFixture("nopreview.qrf", SmallQrf()).c_str(), out.data()), 1280);
}

// --- Faults -------------------------------------------------------------------------------

struct FaultCase {
    // Becomes part of the fixture's file name and the whole of the test's name, so it must be
    // unique in the table and made of characters GoogleTest accepts there: letters, digits and
    // underscores.
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*apply)(QrfFile&);
    // Expected from checkFile, which looks at less of the file than readInfo. The next field is
    // the code expected from readInfo, so a fault in a part the check skips has 0 here and an
    // error there.
    int check;
    int read;
};

class QrfFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(QrfFaults, Codes) {
    const FaultCase c = GetParam();
    // Built with a preview, so that the pastPreview case has an offset to push past the end.
    QrfFile f = SmallQrf(34, 6, true);
    c.apply(f);
    const std::string path = WriteQrfFixture(std::string("fault-") + c.name + ".qrf", f);
    QrfReader reader;
    EXPECT_EQ(reader.checkFile(path.c_str()), c.check);
    RawInfoHolder h;
    EXPECT_EQ(reader.readInfo(path.c_str(), &h.info), c.read);
}

// In this table, where the check refuses a file, the full read returns the same code. Where the
// check passes, the read can still fail: 512 for the maker note's next offset, 290 for sensor data
// or a preview past the end. A thumbnail past the end stops neither. When a check moves from one
// method to the other, both columns of its row need another look.
INSTANTIATE_TEST_SUITE_P(
    Switches, QrfFaults,
    ::testing::Values(
        FaultCase{"mark", [](QrfFile& f) { f.faults.wrongByteOrderMark = true; }, 512, 512},
        FaultCase{"markLE", [](QrfFile& f) { f.order = ByteOrder::Little; f.faults.wrongByteOrderMark = true; }, 512, 512},
        FaultCase{"foreign", [](QrfFile& f) { f.faults.foreignMakerNote = true; }, 513, 513},
        FaultCase{"bits16", [](QrfFile& f) { f.faults.bitsPerSample16 = true; }, 512, 512},
        FaultCase{"nextIfd0", [](QrfFile& f) { f.faults.nonZeroNext = qrfgen::QrfDirectory::Ifd0; }, 512, 512},
        FaultCase{"nextExif", [](QrfFile& f) { f.faults.nonZeroNext = qrfgen::QrfDirectory::Exif; }, 512, 512},
        FaultCase{"nextRaw", [](QrfFile& f) { f.faults.nonZeroNext = qrfgen::QrfDirectory::Raw; }, 512, 512},
        // The check does not walk the maker note's directory; the full read does.
        FaultCase{"nextMaker", [](QrfFile& f) { f.faults.nonZeroNext = qrfgen::QrfDirectory::Maker; }, 0, 512},
        FaultCase{"exactSize", [](QrfFile& f) { f.faults.exactMinimumSize = true; }, 512, 512},
        FaultCase{"pastSensor", [](QrfFile& f) { f.faults.offsetPastEnd = qrfgen::PastEndTarget::SensorData; }, 0, 290},
        FaultCase{"pastPreview", [](QrfFile& f) { f.faults.offsetPastEnd = qrfgen::PastEndTarget::Preview; }, 0, 290},
        FaultCase{"pastThumb", [](QrfFile& f) { f.faults.offsetPastEnd = qrfgen::PastEndTarget::Thumbnail; }, 0, 0},
        FaultCase{"pastExif", [](QrfFile& f) { f.faults.offsetPastEnd = qrfgen::PastEndTarget::ExifDirectory; }, 512, 512},
        // Six signature bytes cannot be read: the check's own 256.
        FaultCase{"pastMaker", [](QrfFile& f) { f.faults.offsetPastEnd = qrfgen::PastEndTarget::MakerNote; }, 256, 256},
        FaultCase{"pastRaw", [](QrfFile& f) { f.faults.offsetPastEnd = qrfgen::PastEndTarget::RawDirectory; }, 512, 512},
        FaultCase{"noSubIfds", [](QrfFile& f) { f.ifd0.remove(330); }, 512, 512},
        FaultCase{"noExif", [](QrfFile& f) { f.ifd0.remove(34665); }, 512, 512},
        FaultCase{"noMakerNote", [](QrfFile& f) { f.exif.remove(37500); }, 512, 512},
        FaultCase{"noCompression", [](QrfFile& f) { f.raw.remove(259); }, 512, 512},
        FaultCase{"photometric", [](QrfFile& f) { f.raw.setShort(262, {2}); }, 512, 512}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST(QrfReader, TruncatedSensorData) {
    // A sensor large enough to pass the size test by itself, with the data
    // at the end of the file so that cutting the file cuts the data.
    QrfFile f = qrfgen::DefaultQrf(3040, 1800);
    // Turns off the filling up to the minimum size, which would otherwise follow the sensor data.
    // The data alone is enough: 304 x 16 x 1800 = 8,755,200 bytes, and with 100 cut off still more
    // than the required 8,388,608. So the check passes and only the full read, comparing the
    // data's extent with the file, gives 290.
    f.minimumSize = 0;
    f.faults.truncateBy = 100;
    const std::string path = WriteQrfFixture("truncated.qrf", f);
    QrfReader reader;
    EXPECT_EQ(reader.checkFile(path.c_str()), 0);
    RawInfoHolder h;
    EXPECT_EQ(reader.readInfo(path.c_str(), &h.info), 290);
}

TEST(QrfReader, SizeBoundary) {
    const std::vector<uint8_t> good = qrfgen::BuildQrf(SmallQrf());
    // Makes sure that the resizing below only cuts the file. A shorter one would be extended with
    // zeros and the case would test something else.
    ASSERT_GT(good.size(), 0x7FFFFFu);
    // The limit is 0x800000 bytes, 8 MiB, and is itself allowed; one byte less is refused.
    const struct { size_t size; int check; } cases[] = {{0x7FFFFF, 512}, {0x800000, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes.resize(c.size);
        QrfReader reader;
        EXPECT_EQ(reader.checkFile(WriteBytesFixture("boundary.qrf", bytes).c_str()), c.check) << c.size;
    }
}

TEST(QrfReader, MissingFile) {
    QrfReader reader;
    const std::string path = TempPath("does-not-exist.qrf");
    // The two methods report a missing file with codes of their own, 288 from the check and 291
    // from the full read. An overlong path has a third, 1024, although no such file exists either.
    EXPECT_EQ(reader.checkFile(path.c_str()), 288);
    RawInfoHolder h;
    EXPECT_EQ(reader.readInfo(path.c_str(), &h.info), 291);
    EXPECT_EQ(reader.readInfo(std::string(260, 'a').c_str(), &h.info), 1024);
}

TEST(QrfReader, HugeCountIsRefusedWithoutAllocating) {
    // A LONG entry claiming 2^30 values at a small offset: 4 GiB the file does not hold.
    QrfFile f = SmallQrf();
    qrfgen::TagValue v;
    v.type = 4;
    v.external = true;
    // 2^30 LONGs of 4 bytes are 2^32 bytes. In 32-bit arithmetic that product is 0 and would seem
    // to fit, so the extent has to be worked out in 64 bits for the entry to be refused.
    v.externalCount = 0x40000000u;
    v.externalOffset = 64;
    f.exif.set(0xA430, v);
    RawInfoHolder h;
    EXPECT_EQ(ReadInfo(WriteQrfFixture("huge.qrf", f), h), 290);
}

TEST(QrfReader, OverlappingValueCopiesAreBounded) {
    // Twenty entries that all claim the same 1 MiB of the file: their copies
    // together would exceed the whole file, which no camera file does.
    QrfFile f = SmallQrf();
    for (uint16_t t = 0; t < 20; ++t) {
        qrfgen::TagValue v;
        // Type 7 is UNDEFINED, one byte per value, so the count of 2^20 is also the size in bytes.
        v.type = 7;
        v.external = true;
        v.externalCount = 1u << 20;
        v.externalOffset = 0;
        f.exif.set(uint16_t(0xC000 + t), v);
    }
    RawInfoHolder h;
    // Each entry lies within the file by itself, hence not the 290 of a value past the end. It is
    // the sum, 20 MiB, that is refused with 512.
    EXPECT_EQ(ReadInfo(WriteQrfFixture("overlap.qrf", f), h), 512);
    // Fewer of them fit and are copied whole.
    for (uint16_t t = 4; t < 20; ++t) f.exif.remove(uint16_t(0xC000 + t));
    RawInfoHolder h2;
    ASSERT_EQ(ReadInfo(WriteQrfFixture("overlap4.qrf", f), h2), 0);
    const RAW_ENTRY* e = FindRawEntry(h2.info.exifList, 0xC003);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->valueSize, 1u << 20);
    // The value starts at offset 0, so the copy must begin with the file's own big-endian mark.
    EXPECT_EQ(std::memcmp(e->data, "MM", 2), 0);
}

TEST(QrfReader, SensorBeyondTheFileIsRefused) {
    // A raw directory claiming 2^24 - 1 sensor rows, which the file cannot hold:
    // refused before anyone sizes a sensor buffer by it.
    std::vector<uint8_t> bytes = qrfgen::BuildQrf(SmallQrf());   // big-endian
    QrfReader reader;
    RawInfoHolder h;
    {
        MemorySource src(bytes.data(), bytes.size());
        ASSERT_EQ(reader.readInfoFrom(src, &h.info), 0);
    }
    // The first, successful read serves to find the raw directory: the SubIFDs value is its offset
    // in the file.
    const uint32_t rawAt = h.info.ifd0.subIfds.value;
    const uint32_t n = uint32_t(bytes[rawAt] << 8 | bytes[rawAt + 1]);
    bool patched = false;
    for (uint32_t i = 0; i < n; ++i) {
        // A directory is a two-byte count followed by entries of 12 bytes: tag in bytes 0 and 1,
        // type in 2 and 3, count in 4 to 7, value in 8 to 11.
        uint8_t* e = &bytes[rawAt + 2 + 12 * i];
        if ((e[0] << 8 | e[1]) == 257) {
            // 257 is ImageLength; its value becomes 0x00FFFFFF, written big-endian like the rest
            // of the file. With rows of 64 bytes (40 samples) that claims almost 1 GiB of sensor
            // data.
            e[8] = 0x00; e[9] = 0xFF; e[10] = 0xFF; e[11] = 0xFF;
            patched = true;
        }
    }
    // Without a patched entry the second read would succeed, and the failure would point at the
    // reader instead of at this search.
    ASSERT_TRUE(patched);
    RawInfoHolder h2;
    MemorySource src(bytes.data(), bytes.size());
    EXPECT_EQ(reader.readInfoFrom(src, &h2.info), 290);
    // The height stays 0 after the refusal, so a caller who ignores the code and computes a buffer
    // size does not get the huge one.
    EXPECT_EQ(h2.info.sensorHeight, 0u);
}

// --- One read at a time per reader ------------------------------------------------------

namespace {

// A source that, on its first read, starts a read on another reader.
class ReentrantSource : public MemorySource {
public:
    // Keeps references to both arguments, so the bytes and the target reader must outlive the
    // source.
    ReentrantSource(const std::vector<uint8_t>& bytes, QrfReader& target)
        : MemorySource(bytes.data(), bytes.size()), bytes_(bytes), target_(target) {}
    // Runs in the middle of the outer reader's work and on the same thread. A reader that waited
    // for its turn would therefore hang here; it has to refuse at once. The nested check gets a
    // plain source of its own, and done_ limits it to the first read, so nested keeps that one
    // result.
    bool readAt(uint64_t offset, void* out, size_t n) override {
        if (!done_) {
            done_ = true;
            MemorySource inner(bytes_.data(), bytes_.size());
            nested = target_.checkSource(inner);
        }
        return MemorySource::readAt(offset, out, n);
    }
    // Result of the nested check. -1 is none of the codes expected here, so a nested check that
    // did not run is noticed.
    int nested = -1;

private:
    const std::vector<uint8_t>& bytes_;
    QrfReader& target_;
    bool done_ = false;
};

}  // namespace

TEST(QrfReader, MemorySourceReadsIntoZeroedMemory) {
    const uint8_t data[4] = {'A', 'B', 'C', 'D'};
    MemorySource src(data, sizeof data, 10);   // bytes 4..9 read as zero
    struct Case { uint64_t offset; size_t n; bool ok; size_t written; const char* bytes; };
    // Ten readable bytes, four of them real. From 2, six bytes give C, D and four zeros, with 2
    // written. A read may end exactly at 10 and may even start there if it is empty; 8 + 3 passes
    // the end, and a start at 11 is refused even for no bytes.
    const Case cases[] = {
        {0, 4, true, 4, "ABCD"},     {2, 6, true, 2, "CD\0\0\0\0"}, {5, 5, true, 0, "\0\0\0\0\0"},
        {10, 0, true, 0, ""},        {8, 3, false, 0, ""},              {11, 0, false, 0, ""},
    };
    for (const Case& c : cases) {
        uint8_t out[8] = {};
        // A value no case expects, so the call must set the count itself, to 0 on a refusal as
        // well.
        size_t written = 99;
        EXPECT_EQ(src.readAtZeroed(c.offset, out, c.n, &written), c.ok) << c.offset << "+" << c.n;
        EXPECT_EQ(written, c.written) << c.offset << "+" << c.n;
        if (c.ok) {
            EXPECT_EQ(std::memcmp(out, c.bytes, c.n), 0) << c.offset << "+" << c.n;
        }
        uint8_t plain[8];
        // Filled with something other than zero, so that a zero in the result can only come from
        // the read.
        std::memset(plain, 0x55, sizeof plain);
        EXPECT_EQ(src.readAt(c.offset, plain, c.n), c.ok);   // the ordinary read writes the zeros itself
        if (c.ok) {
            EXPECT_EQ(std::memcmp(plain, c.bytes, c.n), 0) << c.offset << "+" << c.n;
        }
    }
}

TEST(QrfReader, OneReadAtATimePerReader) {
    const std::vector<uint8_t> bytes = qrfgen::BuildQrf(SmallQrf());
    QrfReader preview, batch;
    {
        ReentrantSource src(bytes, preview);
        EXPECT_EQ(preview.checkSource(src), 0);
        // The refusal goes to the nested call alone: the outer check, already under way, still
        // ends with 0.
        EXPECT_EQ(src.nested, 257);   // the same reader is busy
    }
    {
        ReentrantSource src(bytes, batch);
        EXPECT_EQ(preview.checkSource(src), 0);
        EXPECT_EQ(src.nested, 0);     // the other reader reads at the same time
    }
    MemorySource plain(bytes.data(), bytes.size());
    // The busy state must be given up when a check ends, or this reader would answer 257 from now
    // on.
    EXPECT_EQ(preview.checkSource(plain), 0);   // free again afterwards
}
