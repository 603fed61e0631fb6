// The named tags of the raw files' and the output files' directories in one
// table: number, name and field type per directory, and what the raw reader
// and the two writers do with each (keep its value, copy it from the raw
// file). The reader's tag tables and the output builders both read it.
#pragma once

#include <cstdint>
#include <span>

namespace lumidesk {

// Field types of a directory entry.
enum TiffType : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
    kTiffUndefined = 7,
    kTiffSLong = 9,
    kTiffSRational = 10,
};

// The directories of a raw file and of an output file. IFD0 and IFD1 of an
// output file share the TIFF tags; the raw image directory is the raw file's
// second TIFF directory.
enum class TagDirectory : uint8_t { Ifd0, RawImage, Exif, Interop, MakerNote, Ifd1 };

namespace tag {
// TIFF (IFD0, IFD1, the raw image directory)
inline constexpr uint16_t kNewSubfileType = 254;
inline constexpr uint16_t kImageWidth = 256;
inline constexpr uint16_t kImageLength = 257;
inline constexpr uint16_t kBitsPerSample = 258;
inline constexpr uint16_t kCompression = 259;
inline constexpr uint16_t kPhotometric = 262;
inline constexpr uint16_t kImageDescription = 270;
inline constexpr uint16_t kMake = 271;
inline constexpr uint16_t kModel = 272;
inline constexpr uint16_t kStripOffsets = 273;
inline constexpr uint16_t kOrientation = 274;
inline constexpr uint16_t kSamplesPerPixel = 277;
inline constexpr uint16_t kRowsPerStrip = 278;
inline constexpr uint16_t kStripByteCounts = 279;
inline constexpr uint16_t kXResolution = 282;
inline constexpr uint16_t kYResolution = 283;
inline constexpr uint16_t kPlanarConfiguration = 284;
inline constexpr uint16_t kResolutionUnit = 296;
inline constexpr uint16_t kSoftware = 305;
inline constexpr uint16_t kDateTime = 306;
inline constexpr uint16_t kWhitePoint = 318;
inline constexpr uint16_t kPrimaryChromaticities = 319;
inline constexpr uint16_t kSubIfds = 330;
inline constexpr uint16_t kJpegInterchangeFormat = 513;
inline constexpr uint16_t kJpegInterchangeFormatLength = 514;
inline constexpr uint16_t kYCbCrCoefficients = 529;
inline constexpr uint16_t kYCbCrPositioning = 531;
inline constexpr uint16_t kCfaRepeatPatternDim = 33421;
inline constexpr uint16_t kCfaPattern = 33422;
inline constexpr uint16_t kExifIfd = 34665;
inline constexpr uint16_t kIccProfile = 34675;
inline constexpr uint16_t kStandardId = 37398;
inline constexpr uint16_t kPrintMatching = 50341;
// Exif
inline constexpr uint16_t kExposureTime = 33434;
inline constexpr uint16_t kExposureProgram = 34850;
inline constexpr uint16_t kIsoSpeedRatings = 34855;
inline constexpr uint16_t kExifVersion = 36864;
inline constexpr uint16_t kDateTimeOriginal = 36867;
inline constexpr uint16_t kDateTimeDigitized = 36868;
inline constexpr uint16_t kComponentsConfiguration = 37121;
inline constexpr uint16_t kExposureBias = 37380;
inline constexpr uint16_t kMeteringMode = 37383;
inline constexpr uint16_t kLightSource = 37384;
inline constexpr uint16_t kFlash = 37385;
inline constexpr uint16_t kMakerNote = 37500;
inline constexpr uint16_t kFlashpixVersion = 40960;
inline constexpr uint16_t kColorSpace = 40961;
inline constexpr uint16_t kPixelXDimension = 40962;
inline constexpr uint16_t kPixelYDimension = 40963;
inline constexpr uint16_t kInteropIfd = 40965;
inline constexpr uint16_t kExposureIndex = 41493;
inline constexpr uint16_t kFileSource = 41728;
inline constexpr uint16_t kSceneType = 41729;
inline constexpr uint16_t kCustomRendered = 41985;
inline constexpr uint16_t kExposureMode = 41986;
inline constexpr uint16_t kWhiteBalance = 41987;
inline constexpr uint16_t kSceneCaptureType = 41990;
inline constexpr uint16_t kGainControl = 41991;
inline constexpr uint16_t kGamma = 42240;
// Interoperability directory
inline constexpr uint16_t kInteropIndex = 0x0001;
inline constexpr uint16_t kInteropVersion = 0x0002;
// Maker note
inline constexpr uint16_t kMaker0201 = 0x0201;
inline constexpr uint16_t kMakerColourMode = 0x0203;
inline constexpr uint16_t kMakerMonoFilter = 0x0206;
inline constexpr uint16_t kMakerCameraName = 0x0209;
inline constexpr uint16_t kMaker020A = 0x020A;
inline constexpr uint16_t kMakerImageWidth = 0x020B;
inline constexpr uint16_t kMakerImageHeight = 0x020C;
inline constexpr uint16_t kMaker020D = 0x020D;
inline constexpr uint16_t kMakerPreview = 0x0280;
inline constexpr uint16_t kMakerActiveArea = 0x0400;
inline constexpr uint16_t kMakerBlackLevels = 0x0401;
inline constexpr uint16_t kMakerPictureSettings = 0x0480;
inline constexpr uint16_t kMakerThumbGeometry = 0x0D00;
inline constexpr uint16_t kMakerPrintMatching = 0x0E00;
inline constexpr uint16_t kMaker0E80 = 0x0E80;
}  // namespace tag

// What is done with a tag of a directory.
enum TagUse : uint8_t {
    kReaderKeeps = 1,   // the raw reader keeps its value in the record
    kJpegCopies = 2,    // the JPEG writer's Exif segment copies it from the raw file
    kTiffCopies = 4,    // the TIFF writer copies it from the raw file
};

struct TiffTag {
    TagDirectory directory;
    uint16_t number;
    const char* name;
    uint16_t type;   // TiffType: the type the writers give it, or the usual one
    uint8_t uses;    // TagUse bits
};

// The whole table, by directory, each directory in ascending tag order.
std::span<const TiffTag> TiffTagTable();

// The tag of a directory, or nullptr when the table has none.
const TiffTag* FindTiffTag(TagDirectory directory, uint16_t number);

// True when the table gives the tag of the directory the use.
bool TagHasUse(TagDirectory directory, uint16_t number, TagUse use);

// The table's type of a tag (0 when the table has none).
uint16_t TiffTagType(TagDirectory directory, uint16_t number);

}  // namespace lumidesk
