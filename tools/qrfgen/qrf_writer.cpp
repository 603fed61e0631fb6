/*
 * Builds a TIFF-style raw file in memory from a QrfFile description and writes it to disk.
 * DefaultQrf fills the four tag directories, MakeCameraQrf adds the picture data of a scene, and
 * the setters change single tags. BuildQrf then works on a copy: it measures the directories with
 * zero pointers, computes where each block goes, fills in the real offsets and serializes again.
 * Requested faults are mostly patched into the finished bytes, in a fixed order. Byte order is
 * applied at serialization, except for maker note values stored as big-endian bytes.
 */
#include "qrfgen/qrf_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace lumidesk::qrfgen {

namespace {

// TIFF field type codes. The code also decides which member of TagValue holds the data: numbers
// for the types accepted by IsNumeric, bytes for the others.
enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSLong = 9, kSRational = 10 };

// Tags the writer fills in.
enum : uint16_t {
    // Apart from the maker note, these are LONG entries whose values BuildQrf sets once the layout
    // is known. The maker note becomes an external entry pointing at its own block.
    kTagImageWidth = 256, kTagImageLength = 257, kTagStripOffsets = 273, kTagStripByteCounts = 279,
    kTagSubIfds = 330, kTagExifIfd = 34665, kTagMakerNote = 37500
};

// 8388607 bytes, one below 0x800000.
constexpr uint64_t kExactMinimumFaultSize = 0x7FFFFF;

// kByte is not in the list: its values are kept in bytes, like text and undefined data.
bool IsNumeric(uint16_t type) {
    return type == kShort || type == kLong || type == kSLong || type == kRational || type == kSRational;
}

// Turns a value into file bytes. Shorts take two bytes per number and the other numeric types
// four, so a rational comes out as numerator then denominator. Byte data is copied as it stands,
// whatever the order.
std::vector<uint8_t> EncodeValue(const TagValue& v, ByteOrder order) {
    ByteWriter w(order);
    if (v.type == kShort) {
        for (uint32_t n : v.numbers) w.u16(uint16_t(n));
    } else if (IsNumeric(v.type)) {
        for (uint32_t n : v.numbers) w.u32(n);
    } else {
        w.bytes(v.bytes.data(), v.bytes.size());
    }
    return std::move(w.buffer());
}

// A directory ready to be placed, along with the positions that the fault switches need. They
// count from the directory start, so the directory's file offset must be added before patching.
struct Serialized {
    std::vector<uint8_t> bytes;
    std::map<uint16_t, size_t> fieldPos;   // value field of each entry, from the directory start
    size_t nextPos = 0;
};

// Entry count, entries in increasing tag order, next offset 0, then the data
// area with every value longer than 4 bytes (each padded to an even size).
Serialized SerializeDirectory(const TagSet& set, ByteOrder order, uint32_t dirOffset) {
    Serialized s;
    const auto& tags = set.tags();
    const uint32_t n = uint32_t(tags.size());
    ByteWriter w(order), data(order);
    // The data area follows the 2-byte count, n entries of 12 bytes and the 4-byte next offset.
    // Two entries at offset 8 give 8 + 2 + 24 + 4 = 38.
    const uint32_t dataStart = dirOffset + 2 + 12 * n + 4;
    w.u16(uint16_t(n));
    // Nothing is sorted here, so the order of the entries in the file is the iteration order of
    // the tag set.
    for (const auto& [tag, v] : tags) {
        w.u16(tag);
        w.u16(v.type);
        w.u32(v.count());
        // Noted before the value is written, so it marks the first of the four value bytes.
        s.fieldPos[tag] = w.size();
        // An external value has its data in a block that BuildQrf places itself. The entry gets
        // count and offset, and nothing goes into this directory's data area.
        if (v.external) {
            w.u32(v.externalOffset);
            continue;
        }
        std::vector<uint8_t> value = EncodeValue(v, order);
        // Short values sit in the entry itself, at the front of the field with zeros behind. The
        // SHORT 12 in big-endian order becomes 00 0C 00 00.
        if (value.size() <= 4) {
            value.resize(4, 0);
            w.bytes(value.data(), 4);
        } else {
            // The offset counts from the start of the file, not of the directory. A directory
            // serialized for one position therefore cannot be moved without serializing it again.
            w.u32(dataStart + uint32_t(data.size()));
            data.bytes(value.data(), value.size());
            // Keeps the next value on an even offset. The padding byte is not part of the entry's
            // count.
            if (value.size() & 1) data.u8(0);
        }
    }
    s.nextPos = w.size();
    w.u32(0);
    w.bytes(data.buffer().data(), data.size());
    s.bytes = std::move(w.buffer());
    return s;
}

// Overwrites four bytes in the given order. A field that no longer fits is left alone, which can
// happen after a fault has shortened the file. In big-endian order 0x01020304 is stored as 01 02
// 03 04.
void Patch32(std::vector<uint8_t>& file, size_t at, uint32_t v, ByteOrder order) {
    if (at + 4 > file.size()) return;
    for (int i = 0; i < 4; ++i)
        file[at + (order == ByteOrder::Big ? 3 - i : i)] = uint8_t(v >> (8 * i));
}

// Rounds up to an even offset: 7 becomes 8 and 8 stays 8. TIFF places its blocks on word
// boundaries.
uint32_t Even(uint64_t v) { return uint32_t((v + 1) & ~uint64_t(1)); }

}  // namespace

// --- TagValue / TagSet -------------------------------------------------------------

uint32_t TagValue::count() const {
    if (external) return externalCount;
    // A rational uses two numbers for one value, so {1, 125} counts as 1.
    if (type == kRational || type == kSRational) return uint32_t(numbers.size() / 2);
    if (IsNumeric(type)) return uint32_t(numbers.size());
    return uint32_t(bytes.size());
}

// Size of the data without padding, derived from count(), so it holds for external values too. One
// rational gives 8 and a text of five bytes gives 5.
uint32_t TagValue::byteLength() const {
    switch (type) {
    case kShort: return count() * 2;
    case kLong: case kSLong: return count() * 4;
    case kRational: case kSRational: return count() * 8;
    default: return count();
    }
}

// Like the other setters, this replaces the whole entry, including its type, if the tag is already
// present. The numbers are cut to 16 bits when the directory is serialized.
void TagSet::setShort(uint16_t t, std::vector<uint32_t> values) {
    TagValue v;
    v.type = kShort;
    v.numbers = std::move(values);
    tags_[t] = std::move(v);
}

void TagSet::setLong(uint16_t t, std::vector<uint32_t> values) {
    TagValue v;
    v.type = kLong;
    v.numbers = std::move(values);
    tags_[t] = std::move(v);
}

void TagSet::setRational(uint16_t t, uint32_t num, uint32_t den) {
    TagValue v;
    v.type = kRational;
    v.numbers = {num, den};
    tags_[t] = std::move(v);
}

void TagSet::setSRational(uint16_t t, int32_t num, int32_t den) {
    TagValue v;
    v.type = kSRational;
    // The sign survives as a two's complement bit pattern: -1 is kept as 0xFFFFFFFF and written as
    // those four bytes.
    v.numbers = {uint32_t(num), uint32_t(den)};
    tags_[t] = std::move(v);
}

void TagSet::setText(uint16_t t, const std::string& text) {
    TagValue v;
    v.type = kAscii;
    v.bytes.assign(text.begin(), text.end());
    // The closing zero belongs to the value and is counted. "T-Q9" therefore has five bytes and
    // goes to the data area, not into the entry.
    v.bytes.push_back(0);
    tags_[t] = std::move(v);
}

void TagSet::setBytes(uint16_t t, std::vector<uint8_t> bytes, uint16_t type) {
    TagValue v;
    v.type = type;
    v.bytes = std::move(bytes);
    tags_[t] = std::move(v);
}

// Stores shorts as undefined bytes, high byte first, so 131 becomes 00 83. EncodeValue copies such
// bytes unchanged, which keeps them big-endian even in a little-endian file.
void TagSet::setBigEndianShorts(uint16_t t, const std::vector<uint16_t>& values) {
    std::vector<uint8_t> b;
    for (uint16_t x : values) {
        b.push_back(uint8_t(x >> 8));
        b.push_back(uint8_t(x));
    }
    setBytes(t, std::move(b), kUndefined);
}

// Returns a pointer to the entry held by the set, not a copy, or nullptr when the tag is absent.
const TagValue* TagSet::find(uint16_t t) const {
    auto it = tags_.find(t);
    return it == tags_.end() ? nullptr : &it->second;
}

// --- Defaults ---------------------------------------------------------------------

QrfFile DefaultQrf(uint32_t width, uint32_t height) {
    // Gives a description with complete tags and a plain thumbnail. No samples or preview are set
    // here: BuildQrf packs missing samples as zeros and leaves out the preview entry when there is
    // no JPEG.
    QrfFile f;
    f.sensorWidth = width;
    f.sensorHeight = height;
    const char* date = "2026:05:01 10:20:30";

    TagSet& d0 = f.ifd0;
    d0.setLong(254, {1});
    d0.setLong(kTagImageWidth, {kThumbStripWidth});
    d0.setLong(kTagImageLength, {kThumbStripHeight});
    d0.setShort(258, {8, 8, 8});
    d0.setShort(259, {1});
    d0.setShort(262, {2});
    d0.setText(270, "T-Q9 raw image");
    d0.setText(271, "TANRI ORVEL CORP.");
    d0.setText(272, "T-Q9");
    // Zero is a placeholder. BuildQrf fills pointer and size tags that are present and does not
    // add missing ones, so the entry has to exist here. The same goes for the other entries set to
    // {0} for strips and sub-directories.
    d0.setLong(kTagStripOffsets, {0});
    d0.setShort(274, {1});
    d0.setShort(277, {3});
    d0.setLong(278, {kThumbStripHeight});
    d0.setLong(kTagStripByteCounts, {0});
    d0.setRational(282, 72, 1);
    d0.setRational(283, 72, 1);
    d0.setShort(284, {1});
    d0.setShort(296, {2});
    d0.setText(305, "T-Q9 Ver.1.00");
    d0.setText(306, date);
    d0.setLong(kTagSubIfds, {0});
    d0.setLong(kTagExifIfd, {0});
    d0.setText(36867, date);
    d0.setBytes(37398, {1, 0, 0, 0}, kByte);

    TagSet& r = f.raw;
    r.setLong(254, {0});
    r.setLong(kTagImageWidth, {width});
    r.setLong(kTagImageLength, {height});
    // Matches the packing of PackSensor12, which stores 12 bits per sample.
    r.setShort(258, {12});
    r.setShort(259, {32769});
    r.setShort(262, {32803});
    r.setLong(kTagStripOffsets, {0});
    r.setShort(277, {1});
    r.setLong(278, {height});
    r.setLong(kTagStripByteCounts, {0});
    r.setRational(282, 300, 1);
    r.setRational(283, 300, 1);
    r.setShort(284, {1});
    r.setShort(296, {2});
    r.setShort(33421, {2, 2});
    SetCfaArrangement(f, 0);

    TagSet& x = f.exif;
    x.setRational(33434, 1, 125);
    x.setShort(34850, {2});
    x.setShort(34855, {200});
    x.setBytes(36864, {'0', '2', '2', '1'}, kUndefined);
    x.setText(36867, date);
    x.setText(36868, date);
    x.setSRational(37380, 0, 10);
    x.setShort(37383, {5});
    x.setShort(tag::kLightSource, {1});
    x.setShort(37385, {0});
    // Holds the place of the maker note in the Exif directory. BuildQrf replaces it with an
    // external entry that has the real size and offset.
    x.setBytes(kTagMakerNote, {}, kUndefined);
    x.setShort(40961, {1});
    x.setLong(40962, {3008});
    x.setLong(40963, {2000});
    x.setBytes(41728, {3}, kUndefined);
    x.setBytes(41729, {1}, kUndefined);
    x.setShort(41985, {0});
    x.setShort(41986, {0});
    x.setShort(tag::kWhiteBalance, {1});
    x.setShort(41990, {0});
    x.setShort(tag::kGainControl, {0});

    TagSet& m = f.maker;
    m.setShort(0x0201, {1});
    m.setShort(tag::kColourMode, {0});
    m.setShort(tag::kMonoFilter, {0});
    m.setText(0x0209, "ORVEL T-Q9");
    m.setText(0x020A, "0123456789");
    m.setLong(0x020B, {3008});
    m.setLong(0x020C, {2000});
    m.setText(0x020D, "FW 01.00.00");
    // Centres the area on the sensor: 3034 x 2024 gives left 3 and top 8. On a smaller sensor the
    // unsigned subtraction would wrap, so the tag is left out there.
    if (width >= 3028 && height >= 2008)
        SetActiveArea(f, std::array<uint16_t, 4>{uint16_t((width - 3028) / 2), uint16_t((height - 2008) / 2), 0, 2008});
    SetBlackLevels(f, std::array<uint32_t, 4>{128, 128, 128, 128});
    SetPictureSettings(f, std::array<uint16_t, 6>{0, 131, 131, 131, 131, 129});
    m.setBigEndianShorts(tag::kThumbGeometry, {0, 0, kThumbRowsAbove, kThumbPictureWidth, kThumbPictureHeight});
    std::vector<uint8_t> reserved(64);
    // A fixed pattern that is the same on each run. It wraps at 8 bits: index 36 gives 255 and
    // index 37 gives 6.
    for (size_t i = 0; i < reserved.size(); ++i) reserved[i] = uint8_t(i * 7 + 3);
    m.setBytes(0x0E80, reserved, kUndefined);

    f.thumbnail.assign(size_t(kThumbStripWidth) * kThumbStripHeight * 3, 0);
    Image8 gray;
    gray.width = kThumbPictureWidth;
    gray.height = kThumbPictureHeight;
    // A flat gray RGB picture, so a file made without a scene still has a thumbnail of the right
    // size.
    gray.pixels.assign(size_t(gray.width) * gray.height * 3, 118);
    f.thumbnail = MakeThumbnailStrip(gray);
    return f;
}

QrfFile MakeCameraQrf(const Scene& scene, const CameraModel& camera, int previewQuality) {
    // Starts from the defaults and replaces what depends on the camera or scene. The byte order,
    // the faults and the minimum size are left for the caller to set.
    QrfFile f = DefaultQrf(camera.width, camera.height);
    SetCfaArrangement(f, camera.cfaArrangement);
    SetBlackLevels(f, std::array<uint32_t, 4>{camera.black[0], camera.black[1], camera.black[2], camera.black[3]});
    f.samples = RenderMosaic(scene, camera);
    f.thumbnail = MakeThumbnailStrip(RenderPicture(scene, kThumbPictureWidth, kThumbPictureHeight));
    // EncodeJpeg returns an empty vector on failure. The file is then still built, but without a
    // preview entry.
    f.previewJpeg = EncodeJpeg(RenderPicture(scene, 640, 424), previewQuality);
    return f;
}

// --- Setters ----------------------------------------------------------------------

namespace {
// No value means the entry is missing from the file, which differs from an entry holding 0.
void SetOrRemoveShort(TagSet& set, uint16_t t, std::optional<uint16_t> v) {
    if (v) set.setShort(t, {*v});
    else set.remove(t);
}
}  // namespace

// These three tags live in the Exif directory, the next two in the maker note.
void SetGainControl(QrfFile& f, std::optional<uint16_t> v) { SetOrRemoveShort(f.exif, tag::kGainControl, v); }
void SetLightSource(QrfFile& f, std::optional<uint16_t> v) { SetOrRemoveShort(f.exif, tag::kLightSource, v); }
void SetWhiteBalance(QrfFile& f, std::optional<uint16_t> v) { SetOrRemoveShort(f.exif, tag::kWhiteBalance, v); }
void SetColourMode(QrfFile& f, std::optional<uint16_t> v) { SetOrRemoveShort(f.maker, tag::kColourMode, v); }
void SetMonoFilter(QrfFile& f, std::optional<uint16_t> v) { SetOrRemoveShort(f.maker, tag::kMonoFilter, v); }

// The four bytes give the filter colours of a 2 x 2 cell row by row, with 0 red, 1 green and 2
// blue. {0, 1, 1, 2} is R G / G B and {1, 0, 2, 1} is G R / B G. Any arrangement other than 1
// gives the first.
void SetCfaArrangement(QrfFile& f, int arrangement) {
    if (arrangement == 1) f.raw.setBytes(tag::kCfaPattern, {1, 0, 2, 1}, kByte);
    else f.raw.setBytes(tag::kCfaPattern, {0, 1, 1, 2}, kByte);
}

void SetActiveArea(QrfFile& f, std::optional<std::array<uint16_t, 4>> area) {
    if (!area) { f.maker.remove(tag::kActiveArea); return; }
    // These shorts stay big-endian in either file order, unlike the black levels below.
    f.maker.setBigEndianShorts(tag::kActiveArea, {(*area)[0], (*area)[1], (*area)[2], (*area)[3]});
}

void SetBlackLevels(QrfFile& f, std::optional<std::array<uint32_t, 4>> levels) {
    // Four 32-bit numbers in the file's byte order.
    if (!levels) { f.maker.remove(tag::kBlackLevels); return; }
    f.maker.setLong(tag::kBlackLevels, {(*levels)[0], (*levels)[1], (*levels)[2], (*levels)[3]});
}

void SetPictureSettings(QrfFile& f, std::optional<std::array<uint16_t, 6>> codes) {
    if (!codes) { f.maker.remove(tag::kPictureSettings); return; }
    // Six codes make 12 bytes, written high byte first whatever the file order.
    f.maker.setBigEndianShorts(tag::kPictureSettings, std::vector<uint16_t>(codes->begin(), codes->end()));
}

// --- Packing --------------------------------------------------------------------------

std::vector<uint8_t> PackSensor12(const std::vector<uint16_t>& samples, uint32_t rowLength, uint32_t rows) {
    // Ten samples fill 15 bytes and a zero byte brings the group to 16. rowLength must be a
    // multiple of ten, or the samples of the last partial group are dropped. A row of 3040 gives
    // 304 groups, or 4864 bytes.
    const size_t groupsPerRow = rowLength / 10;
    std::vector<uint8_t> out(groupsPerRow * 16 * rows, 0);
    for (size_t y = 0; y < rows; ++y) {
        for (size_t g = 0; g < groupsPerRow; ++g) {
            uint8_t* o = &out[(y * groupsPerRow + g) * 16];
            for (int k = 0; k < 5; ++k) {
                const size_t i = y * rowLength + g * 10 + 2 * k;
                // Samples past the end of the vector count as 0, so a short or empty vector still
                // gives a block of full size. The mask keeps a larger value from spilling into its
                // neighbour.
                const uint16_t a = i < samples.size() ? uint16_t(samples[i] & 0xFFF) : 0;
                const uint16_t b = i + 1 < samples.size() ? uint16_t(samples[i + 1] & 0xFFF) : 0;
                // Two samples share three bytes, high bits first: 0xABC and 0x123 become AB C1 23.
                o[3 * k] = uint8_t(a >> 4);
                o[3 * k + 1] = uint8_t((a & 15) << 4 | b >> 8);
                o[3 * k + 2] = uint8_t(b);
            }
            o[15] = 0;
        }
    }
    return out;
}

// Puts an RGB picture into the fixed-size strip below kThumbRowsAbove black rows. A larger picture
// is cut at the right and bottom, and a smaller one leaves black around it. The picture must have
// three samples per pixel.
std::vector<uint8_t> MakeThumbnailStrip(const Image8& picture) {
    std::vector<uint8_t> strip(size_t(kThumbStripWidth) * kThumbStripHeight * 3, 0);
    const int w = std::min(picture.width, kThumbStripWidth);
    const int h = std::min(picture.height, kThumbStripHeight - kThumbRowsAbove);
    // The source offset steps by the full picture width even when fewer pixels are copied, so a
    // cut picture keeps its rows aligned.
    for (int y = 0; y < h; ++y)
        std::copy_n(&picture.pixels[size_t(y) * picture.width * 3], size_t(w) * 3,
                    &strip[(size_t(y + kThumbRowsAbove) * kThumbStripWidth) * 3]);
    return strip;
}

// --- File -------------------------------------------------------------------------------

std::vector<uint8_t> BuildQrf(const QrfFile& src) {
    QrfFile f = src;   // the pointer tags are filled into a copy
    const ByteOrder order = f.order;
    const uint32_t w = f.sensorWidth, h = f.sensorHeight;
    // Rows are packed in groups of ten samples, so the length is rounded up: 3034 - 4 + 10 = 3040,
    // while 3040 stays. The width tag still holds the sensor width w.
    const uint32_t l = w % 10 == 0 ? w : w - w % 10 + 10;
    // Changes the tag alone, and the samples are still packed with 12 bits. It must happen before
    // the directories are serialized.
    if (f.faults.bitsPerSample16) f.raw.setShort(258, {16});

    const std::vector<uint8_t> sensor = PackSensor12(f.samples, l, h);
    std::vector<uint8_t> thumb = f.thumbnail;
    const std::vector<uint8_t>& jpeg = f.previewJpeg;

    // Placeholders with the final shapes, so that the sizes are right.
    auto fillPointers = [&](uint32_t exifAt, uint32_t makerAt, uint32_t makerSize, uint32_t rawAt,
                            uint32_t thumbAt, uint32_t jpegAt, uint32_t sensorAt) {
        // The has() tests keep a tag that was removed from the description out of the file.
        if (f.ifd0.has(kTagStripOffsets)) f.ifd0.setLong(kTagStripOffsets, {thumbAt});
        if (f.ifd0.has(kTagStripByteCounts)) f.ifd0.setLong(kTagStripByteCounts, {uint32_t(thumb.size())});
        if (f.ifd0.has(kTagSubIfds)) f.ifd0.setLong(kTagSubIfds, {rawAt});
        if (f.ifd0.has(kTagExifIfd)) f.ifd0.setLong(kTagExifIfd, {exifAt});
        // Width and height are taken from the sensor fields again, so the tags agree with the
        // packed data even if those fields were changed after DefaultQrf.
        if (f.raw.has(kTagImageWidth)) f.raw.setLong(kTagImageWidth, {w});
        if (f.raw.has(kTagImageLength)) f.raw.setLong(kTagImageLength, {h});
        if (f.raw.has(kTagStripOffsets)) f.raw.setLong(kTagStripOffsets, {sensorAt});
        if (f.raw.has(kTagStripByteCounts)) f.raw.setLong(kTagStripByteCounts, {uint32_t(sensor.size())});
        if (f.exif.has(kTagMakerNote)) {
            TagValue v;
            v.type = kUndefined;
            v.external = true;
            v.externalCount = makerSize;
            v.externalOffset = makerAt;
            f.exif.set(kTagMakerNote, v);
        }
        // The preview entry exists exactly when there is a JPEG, so the removal below also drops
        // an entry left in the description without data.
        if (!jpeg.empty()) {
            TagValue v;
            v.type = kUndefined;
            v.external = true;
            v.externalCount = uint32_t(jpeg.size());
            v.externalOffset = jpegAt;
            f.maker.set(tag::kPreview, v);
        } else {
            f.maker.remove(tag::kPreview);
        }
    };
    // The first pass gives each directory its final entries with zero pointers. A pointer takes
    // four bytes whatever its value, so the sizes measured next still hold after the second pass.
    fillPointers(0, 0, 0, 0, 0, 0, 0);
    // The header takes 8 bytes: two for the byte order mark, two for the number 42 and four for
    // this offset.
    const uint32_t ifd0At = 8;
    // Serialized at offset 0 just to learn its size. The blocks follow one another as main
    // directory, Exif, maker note, raw directory, thumbnail, preview and sensor data, each
    // starting on an even offset.
    const uint32_t exifAt = Even(ifd0At + SerializeDirectory(f.ifd0, order, 0).bytes.size());
    const uint32_t makerAt = Even(exifAt + SerializeDirectory(f.exif, order, 0).bytes.size());
    // The extra 8 bytes are the maker note's header, which stands before its directory and counts
    // towards its size.
    const uint32_t makerSize = uint32_t(8 + SerializeDirectory(f.maker, order, 0).bytes.size());
    const uint32_t rawAt = Even(makerAt + makerSize);
    const uint32_t thumbAt = Even(rawAt + SerializeDirectory(f.raw, order, 0).bytes.size());
    const uint32_t jpegAt = Even(thumbAt + thumb.size());
    const uint32_t sensorAt = Even(jpegAt + jpeg.size());
    // Must run before the serialization below, which writes the pointers into the bytes.
    fillPointers(exifAt, makerAt, makerSize, rawAt, thumbAt, jpegAt, sensorAt);

    const Serialized s0 = SerializeDirectory(f.ifd0, order, ifd0At);
    const Serialized sx = SerializeDirectory(f.exif, order, exifAt);
    // Maker note offsets count from the start of the file, so the directory's real position behind
    // the 8-byte header is passed.
    const Serialized sm = SerializeDirectory(f.maker, order, makerAt + 8);
    const Serialized sr = SerializeDirectory(f.raw, order, rawAt);

    // Filled with zeros, so the padding bytes between blocks are 0.
    std::vector<uint8_t> file(sensorAt + sensor.size(), 0);
    file[0] = file[1] = order == ByteOrder::Big ? 'M' : 'I';
    {
        ByteWriter head(order);
        head.u16(42);
        head.u32(ifd0At);
        std::copy(head.buffer().begin(), head.buffer().end(), file.begin() + 2);
    }
    auto place = [&](uint32_t at, const std::vector<uint8_t>& b) { std::copy(b.begin(), b.end(), file.begin() + at); };
    place(ifd0At, s0.bytes);
    place(exifAt, sx.bytes);
    std::copy(f.makerHeader.begin(), f.makerHeader.end(), file.begin() + makerAt);
    place(makerAt + 8, sm.bytes);
    place(rawAt, sr.bytes);
    place(thumbAt, thumb);
    place(jpegAt, jpeg);
    place(sensorAt, sensor);
    // Pads at the end and does not shorten a longer file. A minimum of 0 adds nothing.
    if (file.size() < f.minimumSize) file.resize(f.minimumSize, 0);

    // Fault switches.
    const QrfFaults& fx = f.faults;
    // The mark becomes MI, which is neither MM nor II. The rest of the file keeps its byte order.
    if (fx.wrongByteOrderMark) { file[0] = 'M'; file[1] = 'I'; }
    if (fx.foreignMakerNote) {
        const uint8_t other[6] = {'Q', 'U', 'I', 'L', 'L', 0};
        // Replaces the first six bytes of the maker note header and leaves the directory behind it
        // intact.
        std::copy(other, other + 6, file.begin() + makerAt);
    }
    // Makes the chosen directory's next offset point to the main directory at 8, where a normal
    // file has 0.
    switch (fx.nonZeroNext) {
    case QrfDirectory::Ifd0: Patch32(file, ifd0At + s0.nextPos, ifd0At, order); break;
    case QrfDirectory::Exif: Patch32(file, exifAt + sx.nextPos, ifd0At, order); break;
    case QrfDirectory::Maker: Patch32(file, makerAt + 8 + sm.nextPos, ifd0At, order); break;
    case QrfDirectory::Raw: Patch32(file, rawAt + sr.nextPos, ifd0At, order); break;
    case QrfDirectory::None: break;
    }
    // Sets the size outright, whether the file is longer or shorter. A file larger than this loses
    // the end of its sensor data.
    if (fx.exactMinimumSize) file.resize(kExactMinimumFaultSize, 0);
    // Applied after the exact size, so the two can be combined. Cutting as much as the file holds,
    // or more, leaves an empty file.
    if (fx.truncateBy) file.resize(fx.truncateBy < file.size() ? file.size() - fx.truncateBy : 0);
    // Taken after the size changes, so the offset lies 16 bytes beyond the end of the file as it
    // will be written.
    const uint32_t past = uint32_t(file.size() + 16);
    // Overwrites the value field of one entry with that offset. If the tag is absent, such as the
    // preview of a file without a JPEG, the file stays unchanged.
    auto patchField = [&](uint32_t dirAt, const Serialized& s, uint16_t t) {
        auto it = s.fieldPos.find(t);
        if (it != s.fieldPos.end()) Patch32(file, dirAt + it->second, past, order);
    };
    switch (fx.offsetPastEnd) {
    case PastEndTarget::SensorData: patchField(rawAt, sr, kTagStripOffsets); break;
    case PastEndTarget::Preview: patchField(makerAt + 8, sm, tag::kPreview); break;
    case PastEndTarget::Thumbnail: patchField(ifd0At, s0, kTagStripOffsets); break;
    case PastEndTarget::ExifDirectory: patchField(ifd0At, s0, kTagExifIfd); break;
    case PastEndTarget::MakerNote: patchField(exifAt, sx, kTagMakerNote); break;
    case PastEndTarget::RawDirectory: patchField(ifd0At, s0, kTagSubIfds); break;
    case PastEndTarget::None: break;
    }
    return file;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered data may reach the disk only then.
    return std::fclose(out) == 0 && ok;
}

bool WriteQrf(const std::string& path, const QrfFile& f) { return WriteBytes(path, BuildQrf(f)); }

}  // namespace lumidesk::qrfgen
