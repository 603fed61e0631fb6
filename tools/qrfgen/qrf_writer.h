// Writer of .qrf raw files exactly as the camera lays them out:
//
//   header "MM"/"II", 42, IFD0 offset 8
//   IFD0            (RGB thumbnail strip, SubIFDs, ExifIFDPointer ...)
//   Exif directory  (shooting data, MakerNote)
//   maker note      "ORVEL" 0, 01 00, directory (camera settings, preview ...)
//   raw directory   (sensor geometry, 12-bit packed data, CFA pattern)
//   thumbnail strip (160 x 120 RGB)
//   JPEG preview    (640 x 424 baseline)
//   sensor data     (H rows of L / 10 groups of 16 bytes)
//   zero padding    (up to the minimum size of a camera file)
//
// Every tag of every directory lives in a TagSet and can be changed or
// removed; the pointer tags (IFD0 273, 279, 330, 34665; raw 256, 257, 273,
// 279; Exif 37500; maker 0x0280) are filled in by the writer when present.
// Fault switches produce the broken files the reader must refuse.
//
// Typical use:
//   auto scene = MakeColourPatches();
//   QrfFile f = MakeCameraQrf(*scene, CameraModel{});
//   SetGainControl(f, 2);
//   WriteQrf("/tmp/x.qrf", f);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/byte_stream.h"
#include "qrfgen/scenes.h"

namespace lumidesk::qrfgen {

// One tag's value. Numbers are kept as numbers and written in the file's
// byte order; byte blocks are written as they are.
struct TagValue {
    uint16_t type = 0;
    std::vector<uint32_t> numbers;   // SHORT, LONG, SLONG: one each; RATIONAL, SRATIONAL: pairs
    std::vector<uint8_t> bytes;      // BYTE, ASCII, UNDEFINED
    // A value that lives elsewhere in the file (the maker note, the preview):
    // the entry holds externalCount and externalOffset.
    bool external = false;
    uint32_t externalCount = 0;
    uint32_t externalOffset = 0;
    uint32_t count() const;
    uint32_t byteLength() const;
};

// The entries of one directory, written in increasing tag order.
class TagSet {
public:
    void setShort(uint16_t tag, std::vector<uint32_t> values);
    void setLong(uint16_t tag, std::vector<uint32_t> values);
    void setRational(uint16_t tag, uint32_t num, uint32_t den);
    void setSRational(uint16_t tag, int32_t num, int32_t den);
    // ASCII with its terminating zero.
    void setText(uint16_t tag, const std::string& text);
    void setBytes(uint16_t tag, std::vector<uint8_t> bytes, uint16_t type = 7);
    // UNDEFINED block of 16-bit numbers written big-endian whatever the file order.
    void setBigEndianShorts(uint16_t tag, const std::vector<uint16_t>& values);
    void set(uint16_t tag, TagValue value) { tags_[tag] = std::move(value); }
    void remove(uint16_t tag) { tags_.erase(tag); }
    bool has(uint16_t tag) const { return tags_.count(tag) != 0; }
    const TagValue* find(uint16_t tag) const;
    const std::map<uint16_t, TagValue>& tags() const { return tags_; }

private:
    std::map<uint16_t, TagValue> tags_;
};

enum class QrfDirectory { None, Ifd0, Raw, Exif, Maker };

// Where the "offset past the end" fault points.
enum class PastEndTarget { None, SensorData, Preview, Thumbnail, ExifDirectory, MakerNote, RawDirectory };

struct QrfFaults {
    bool wrongByteOrderMark = false;     // "MI" instead of "MM" / "II"
    bool foreignMakerNote = false;       // another maker's signature
    bool bitsPerSample16 = false;        // raw BitsPerSample 16
    QrfDirectory nonZeroNext = QrfDirectory::None;  // that directory's next offset is 8
    size_t truncateBy = 0;               // cut this many bytes off the end of the file
    PastEndTarget offsetPastEnd = PastEndTarget::None;  // that offset = file size + 16
    bool exactMinimumSize = false;       // file exactly 8,388,607 bytes (padded or cut)
};

// What a .qrf file holds.
struct QrfFile {
    ByteOrder order = ByteOrder::Big;
    TagSet ifd0, raw, exif, maker;
    std::array<uint8_t, 8> makerHeader = {'O', 'R', 'V', 'E', 'L', 0, 1, 0};
    uint32_t sensorWidth = 3034;        // W; the raw directory's 256
    uint32_t sensorHeight = 2024;       // H; the raw directory's 257
    std::vector<uint16_t> samples;      // L x H samples (0..4095); empty: all zero
    std::vector<uint8_t> thumbnail;     // whole IFD0 strip, 160 x 120 RGB; empty: 57600 zero bytes
    std::vector<uint8_t> previewJpeg;   // complete JPEG stream; empty: tag 0x0280 not written
    uint64_t minimumSize = 0x800000;    // zero padding up to this size
    QrfFaults faults;
};

// Sizes of the camera's thumbnail strip and its picture.
constexpr int kThumbStripWidth = 160;
constexpr int kThumbStripHeight = 120;
constexpr int kThumbRowsAbove = 7;
constexpr int kThumbPictureWidth = 160;
constexpr int kThumbPictureHeight = 106;

// Tag numbers the helpers use.
namespace tag {
constexpr uint16_t kGainControl = 41991, kLightSource = 37384, kWhiteBalance = 41987;
constexpr uint16_t kCfaPattern = 33422, kBitsPerSample = 258;
constexpr uint16_t kColourMode = 0x0203, kMonoFilter = 0x0206, kActiveArea = 0x0400;
constexpr uint16_t kBlackLevels = 0x0401, kPictureSettings = 0x0480, kThumbGeometry = 0x0D00;
constexpr uint16_t kPreview = 0x0280;
}  // namespace tag

// A file with every tag at the camera's usual values, an empty mosaic of the
// given sensor size, a gray thumbnail and no preview.
QrfFile DefaultQrf(uint32_t width = 3034, uint32_t height = 2024);

// A complete camera file of a scene: mosaic, thumbnail and JPEG preview drawn
// from the scene, CFA pattern and black levels from the camera model.
QrfFile MakeCameraQrf(const Scene& scene, const CameraModel& camera, int previewQuality = 90);

// Convenience setters; std::nullopt removes the tag.
void SetGainControl(QrfFile& f, std::optional<uint16_t> value);
void SetLightSource(QrfFile& f, std::optional<uint16_t> value);
void SetWhiteBalance(QrfFile& f, std::optional<uint16_t> value);
void SetColourMode(QrfFile& f, std::optional<uint16_t> value);
void SetMonoFilter(QrfFile& f, std::optional<uint16_t> value);
// 0: R G / G B (pattern bytes 0 1 1 2); 1: G R / B G (1 0 2 1).
void SetCfaArrangement(QrfFile& f, int arrangement);
// left, top, unused, height of the active area.
void SetActiveArea(QrfFile& f, std::optional<std::array<uint16_t, 4>> area);
void SetBlackLevels(QrfFile& f, std::optional<std::array<uint32_t, 4>> levels);
// Codes 129..133 for [1] contrast, [2] edge enhance, [3] saturation, [4] tint,
// [5] noise reduction; [0] unused.
void SetPictureSettings(QrfFile& f, std::optional<std::array<uint16_t, 6>> codes);

// Packs samples (row length a multiple of 10) into 12-bit groups of 16 bytes.
std::vector<uint8_t> PackSensor12(const std::vector<uint16_t>& samples, uint32_t rowLength, uint32_t rows);

// Places the picture (kThumbPictureWidth x kThumbPictureHeight RGB) into a
// black 160 x 120 strip at the camera's rows-above offset.
std::vector<uint8_t> MakeThumbnailStrip(const Image8& picture);

// The file's bytes.
std::vector<uint8_t> BuildQrf(const QrfFile& f);
// Writes the file; false when it cannot be written.
bool WriteQrf(const std::string& path, const QrfFile& f);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace lumidesk::qrfgen
