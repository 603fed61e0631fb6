/*
 * Holds one constant table of the TIFF, Exif and maker-note tags, and answers questions about it:
 * a tag's name, its field type and which parts of the program use it. FindTiffTag does the
 * searching; TagHasUse and TiffTagType each call it and read one field of the row found, while
 * TiffTagTable hands out the whole table for walking. The table is built at compile time and never
 * changes, so the functions need no set-up, order of calls or locking.
 */
#include "shared/tiff_tags.h"

#include <algorithm>
#include <iterator>

namespace lumidesk {

namespace {

using D = TagDirectory;
// One-letter names keep each table row on one line. The uses are joined with | and tested with &,
// so each must keep a bit of its own. A plain 0 in that column means the tag is known by name and
// type but has none of these uses.
constexpr uint8_t K = kReaderKeeps, J = kJpegCopies, T = kTiffCopies;
// The type column holds a single type for each tag. It is the table's own statement; nothing here
// compares it with the type an entry has in a file.
constexpr uint16_t B = kTiffByte, A = kTiffAscii, S = kTiffShort, L = kTiffLong, R = kTiffRational,
                   U = kTiffUndefined, SR = kTiffSRational;

// A row is identified by directory and number together, because numbers repeat: ImageWidth stands
// under Ifd0, RawImage and Ifd1, with K in the first two and 0 in the last. The rows are grouped
// for reading only; the search does not rely on their order. The copy uses differ from tag to tag,
// so check both when adding a row: ColorSpace has J but not T, GainControl has T but not J, and
// ExposureIndex has T without K, so it is copied although the reader keeps no field for it.
constexpr TiffTag kTags[] = {
    // IFD0 of a raw file and of an output file
    {D::Ifd0, tag::kNewSubfileType, "NewSubfileType", L, K},
    {D::Ifd0, tag::kImageWidth, "ImageWidth", L, K},
    {D::Ifd0, tag::kImageLength, "ImageLength", L, K},
    {D::Ifd0, tag::kBitsPerSample, "BitsPerSample", S, K},
    {D::Ifd0, tag::kCompression, "Compression", S, K},
    {D::Ifd0, tag::kPhotometric, "PhotometricInterpretation", S, K},
    {D::Ifd0, tag::kImageDescription, "ImageDescription", A, K},
    {D::Ifd0, tag::kMake, "Make", A, K},
    {D::Ifd0, tag::kModel, "Model", A, K | T},
    {D::Ifd0, tag::kStripOffsets, "StripOffsets", L, K},
    {D::Ifd0, tag::kOrientation, "Orientation", S, K},
    {D::Ifd0, tag::kSamplesPerPixel, "SamplesPerPixel", S, K},
    {D::Ifd0, tag::kRowsPerStrip, "RowsPerStrip", L, K},
    {D::Ifd0, tag::kStripByteCounts, "StripByteCounts", L, K},
    {D::Ifd0, tag::kXResolution, "XResolution", R, K},
    {D::Ifd0, tag::kYResolution, "YResolution", R, K},
    {D::Ifd0, tag::kPlanarConfiguration, "PlanarConfiguration", S, K},
    {D::Ifd0, tag::kResolutionUnit, "ResolutionUnit", S, K},
    {D::Ifd0, tag::kSoftware, "Software", A, K},
    {D::Ifd0, tag::kDateTime, "DateTime", A, K},
    {D::Ifd0, tag::kWhitePoint, "WhitePoint", R, 0},
    {D::Ifd0, tag::kPrimaryChromaticities, "PrimaryChromaticities", R, 0},
    {D::Ifd0, tag::kSubIfds, "SubIFDs", L, K},
    {D::Ifd0, tag::kYCbCrCoefficients, "YCbCrCoefficients", R, 0},
    {D::Ifd0, tag::kYCbCrPositioning, "YCbCrPositioning", S, 0},
    {D::Ifd0, tag::kExifIfd, "ExifIFDPointer", L, K},
    {D::Ifd0, tag::kIccProfile, "InterColorProfile", U, 0},
    {D::Ifd0, tag::kDateTimeOriginal, "DateTimeOriginal", A, K},
    {D::Ifd0, tag::kStandardId, "TIFF-EPStandardID", B, K},
    {D::Ifd0, tag::kPrintMatching, "PrintImageMatching", U, 0},
    // The raw image directory
    {D::RawImage, tag::kNewSubfileType, "NewSubfileType", L, K},
    {D::RawImage, tag::kImageWidth, "ImageWidth", L, K},
    {D::RawImage, tag::kImageLength, "ImageLength", L, K},
    {D::RawImage, tag::kBitsPerSample, "BitsPerSample", S, K},
    {D::RawImage, tag::kCompression, "Compression", S, K},
    {D::RawImage, tag::kPhotometric, "PhotometricInterpretation", S, K},
    {D::RawImage, tag::kStripOffsets, "StripOffsets", L, K},
    {D::RawImage, tag::kSamplesPerPixel, "SamplesPerPixel", S, K},
    {D::RawImage, tag::kRowsPerStrip, "RowsPerStrip", L, K},
    {D::RawImage, tag::kStripByteCounts, "StripByteCounts", L, K},
    {D::RawImage, tag::kXResolution, "XResolution", R, K},
    {D::RawImage, tag::kYResolution, "YResolution", R, K},
    {D::RawImage, tag::kPlanarConfiguration, "PlanarConfiguration", S, K},
    {D::RawImage, tag::kResolutionUnit, "ResolutionUnit", S, K},
    {D::RawImage, tag::kCfaRepeatPatternDim, "CFARepeatPatternDim", S, K},
    {D::RawImage, tag::kCfaPattern, "CFAPattern", B, K},
    // Exif
    {D::Exif, tag::kExposureTime, "ExposureTime", R, K | J | T},
    {D::Exif, tag::kExposureProgram, "ExposureProgram", S, K | J | T},
    {D::Exif, tag::kIsoSpeedRatings, "ISOSpeedRatings", S, K | J | T},
    {D::Exif, tag::kExifVersion, "ExifVersion", U, K | J},
    {D::Exif, tag::kDateTimeOriginal, "DateTimeOriginal", A, K | J | T},
    {D::Exif, tag::kDateTimeDigitized, "DateTimeDigitized", A, K | J | T},
    {D::Exif, tag::kComponentsConfiguration, "ComponentsConfiguration", U, 0},
    {D::Exif, tag::kExposureBias, "ExposureBiasValue", SR, K | J | T},
    {D::Exif, tag::kMeteringMode, "MeteringMode", S, K | J | T},
    {D::Exif, tag::kLightSource, "LightSource", S, K | J | T},
    {D::Exif, tag::kFlash, "Flash", S, K | J | T},
    {D::Exif, tag::kMakerNote, "MakerNote", U, K | J | T},
    {D::Exif, tag::kFlashpixVersion, "FlashpixVersion", U, 0},
    {D::Exif, tag::kColorSpace, "ColorSpace", S, K | J},
    {D::Exif, tag::kPixelXDimension, "PixelXDimension", L, K | T},
    {D::Exif, tag::kPixelYDimension, "PixelYDimension", L, K | T},
    {D::Exif, tag::kInteropIfd, "InteroperabilityIFDPointer", L, 0},
    {D::Exif, tag::kExposureIndex, "ExposureIndex", R, T},
    {D::Exif, tag::kFileSource, "FileSource", U, K | J | T},
    {D::Exif, tag::kSceneType, "SceneType", U, K | J | T},
    {D::Exif, tag::kCustomRendered, "CustomRendered", S, K | J},
    {D::Exif, tag::kExposureMode, "ExposureMode", S, K | J | T},
    {D::Exif, tag::kWhiteBalance, "WhiteBalance", S, K | J | T},
    {D::Exif, tag::kSceneCaptureType, "SceneCaptureType", S, K | J | T},
    {D::Exif, tag::kGainControl, "GainControl", S, K | T},
    {D::Exif, tag::kGamma, "Gamma", R, 0},
    // Interoperability directory
    {D::Interop, tag::kInteropIndex, "InteroperabilityIndex", A, 0},
    {D::Interop, tag::kInteropVersion, "InteroperabilityVersion", U, 0},
    // Maker note
    {D::MakerNote, tag::kMaker0201, "Maker0201", S, K | J | T},
    {D::MakerNote, tag::kMakerColourMode, "ColourMode", S, K | J | T},
    {D::MakerNote, tag::kMakerMonoFilter, "MonochromeFilter", S, K | J | T},
    {D::MakerNote, tag::kMakerCameraName, "CameraName", A, K | J | T},
    {D::MakerNote, tag::kMaker020A, "Maker020A", A, K | J | T},
    {D::MakerNote, tag::kMakerImageWidth, "ImageWidth", L, K | J | T},
    {D::MakerNote, tag::kMakerImageHeight, "ImageHeight", L, K | J | T},
    {D::MakerNote, tag::kMaker020D, "Maker020D", A, K | J | T},
    {D::MakerNote, tag::kMakerPreview, "PreviewImage", U, K},
    {D::MakerNote, tag::kMakerActiveArea, "ActiveArea", U, K},
    {D::MakerNote, tag::kMakerBlackLevels, "BlackLevels", L, K},
    {D::MakerNote, tag::kMakerPictureSettings, "PictureSettings", U, K | J | T},
    {D::MakerNote, tag::kMakerThumbGeometry, "ThumbnailGeometry", U, K | J},
    {D::MakerNote, tag::kMakerPrintMatching, "PrintImageMatching", U, 0},
    {D::MakerNote, tag::kMaker0E80, "Maker0E80", U, K | J | T},
    // IFD1 of an output file
    {D::Ifd1, tag::kImageWidth, "ImageWidth", L, 0},
    {D::Ifd1, tag::kImageLength, "ImageLength", L, 0},
    {D::Ifd1, tag::kBitsPerSample, "BitsPerSample", S, 0},
    {D::Ifd1, tag::kCompression, "Compression", S, 0},
    {D::Ifd1, tag::kPhotometric, "PhotometricInterpretation", S, 0},
    {D::Ifd1, tag::kStripOffsets, "StripOffsets", L, 0},
    {D::Ifd1, tag::kSamplesPerPixel, "SamplesPerPixel", S, 0},
    {D::Ifd1, tag::kRowsPerStrip, "RowsPerStrip", L, 0},
    {D::Ifd1, tag::kStripByteCounts, "StripByteCounts", L, 0},
    {D::Ifd1, tag::kXResolution, "XResolution", R, 0},
    {D::Ifd1, tag::kYResolution, "YResolution", R, 0},
    {D::Ifd1, tag::kResolutionUnit, "ResolutionUnit", S, 0},
    {D::Ifd1, tag::kJpegInterchangeFormat, "JPEGInterchangeFormat", L, 0},
    {D::Ifd1, tag::kJpegInterchangeFormatLength, "JPEGInterchangeFormatLength", L, 0},
};

}  // namespace

// The span refers to the static table itself, not a copy, so it stays valid for the whole run and
// its order is that of the rows above.
std::span<const TiffTag> TiffTagTable() { return kTags; }

// Returns a pointer into the static table, which the caller must not free, or null when the pair
// is not listed. The directory must be the one the tag was found in: the number of ExposureTime
// finds its row under Exif, but gives null under Ifd0.
const TiffTag* FindTiffTag(TagDirectory directory, uint16_t number) {
    // A linear search from the top, short enough for a table of this size. Should a pair ever be
    // listed twice, the first row wins and the second is never seen by the lookups.
    const auto* t = std::find_if(std::begin(kTags), std::end(kTags), [&](const TiffTag& x) {
        return x.directory == directory && x.number == number;
    });
    return t == std::end(kTags) ? nullptr : t;
}

// False covers two cases that the caller cannot tell apart here: a tag missing from the table, and
// a listed tag without this use. For GainControl, with K | T, asking for kTiffCopies gives true
// and asking for kJpegCopies gives false. Use FindTiffTag where the difference matters.
bool TagHasUse(TagDirectory directory, uint16_t number, TagUse use) {
    const TiffTag* t = FindTiffTag(directory, number);
    // The null test must come first, as an unlisted tag has no row to read.
    return t && (t->uses & use) != 0;
}

// Returns 0 for an unlisted tag. TIFF field types start at 1, so 0 cannot be mistaken for a real
// type, but a caller must test for it before deriving a value size from the result.
uint16_t TiffTagType(TagDirectory directory, uint16_t number) {
    const TiffTag* t = FindTiffTag(directory, number);
    return t ? t->type : 0;
}

}  // namespace lumidesk
