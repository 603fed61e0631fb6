/*
 * Copies the values of directory entries into typed record fields chosen by tag. Each Keep
 * function for a directory takes one EntryValue, stores it with a presence flag and returns true,
 * or returns false for a tag its table lacks. Values shorter than their field are filled up with
 * zeros and longer ones are cut. ReadPictureSettings takes a separate route: it checks the file,
 * walks to the maker note and reads just the entries it needs, without building a record.
 */
#include "engine/qrf_tag_tables.h"

#include <cstring>
#include <vector>

namespace lumidesk::qrf {

// The result always ends in a zero byte: with cap 20, a 25-byte value keeps its first 19 bytes.
// cap must be at least 1, because cap - 1 would wrap at 0.
void EntryValue::text(char* out, size_t cap) const {
    const size_t n = bytes.size() < cap - 1 ? bytes.size() : cap - 1;
    std::memset(out, 0, cap);
    // An entry of count 0 has no bytes (and no buffer to copy from).
    if (n > 0) std::memcpy(out, bytes.data(), n);
}

// Like text, but for raw bytes: the full cap may be used, so the result need not end in a zero.
void EntryValue::block(uint8_t* out, size_t cap) const {
    std::memset(out, 0, cap);
    const size_t n = bytes.size() < cap ? bytes.size() : cap;
    if (n > 0) std::memcpy(out, bytes.data(), n);
}

// Reads item i as high byte first whatever the file's byte-order mark says; i counts 16-bit items,
// not bytes. An item that cannot be reached gives 0.
uint16_t EntryValue::be16(size_t i) const {
    ByteReader in(bytes.data(), bytes.size(), ByteOrder::Big);
    return in.seek(2 * i) ? in.u16() : 0;
}

// Follows the file's byte order, unlike be16. A rational is item 0 over item 1, that is, the words
// at bytes 0 and 4.
uint32_t EntryValue::u32At(size_t i) const {
    ByteReader in(bytes.data(), bytes.size(), order);
    return in.seek(4 * i) ? in.u32() : 0;
}

namespace {

// The cast keeps the low 16 bits, so a stored 65537 would become 1.
void KeepU16(RAW_U16& f, const EntryValue& v) { f.present = 1; f.value = uint16_t(v.number()); }
void KeepU32(RAW_U32& f, const EntryValue& v) { f.present = 1; f.value = v.number(); }
void KeepRational(RAW_RATIONAL& f, const EntryValue& v) { f.present = 1; f.num = v.u32At(0); f.den = v.u32At(1); }
// The two words are read unsigned and then taken as signed, so FFFFFFFF becomes -1.
void KeepSRational(RAW_SRATIONAL& f, const EntryValue& v) {
    f.present = 1;
    f.num = int32_t(v.u32At(0));
    f.den = int32_t(v.u32At(1));
}

// Skips leading blanks and stops at the first byte that is not a digit. "0221" gives 221, and text
// without a leading number gives 0.
uint32_t DecimalTextValue(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    uint32_t v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + uint32_t(s[i] - '0');
    return v;
}

// The image fields that IFD0 and the raw image directory both have: the
// same tags kept in record fields of the same names.
template <typename Dir>
bool KeepImageField(Dir& d, const EntryValue& v) {
    // Compiled for both RAW_IFD0 and RAW_IMAGE_DIR, so a field added here must exist in both with
    // a matching type.
    switch (v.e.tag) {
    case tag::kNewSubfileType: KeepU32(d.newSubfileType, v); return true;
    case tag::kImageWidth: KeepU32(d.imageWidth, v); return true;
    case tag::kImageLength: KeepU32(d.imageLength, v); return true;
    case tag::kCompression: KeepU16(d.compression, v); return true;
    case tag::kPhotometric: KeepU16(d.photometric, v); return true;
    case tag::kStripOffsets: KeepU32(d.stripOffsets, v); return true;
    case tag::kSamplesPerPixel: KeepU16(d.samplesPerPixel, v); return true;
    case tag::kRowsPerStrip: KeepU32(d.rowsPerStrip, v); return true;
    case tag::kStripByteCounts: KeepU32(d.stripByteCounts, v); return true;
    case tag::kXResolution: KeepRational(d.xResolution, v); return true;
    case tag::kYResolution: KeepRational(d.yResolution, v); return true;
    case tag::kPlanarConfiguration: KeepU16(d.planarConfiguration, v); return true;
    case tag::kResolutionUnit: KeepU16(d.resolutionUnit, v); return true;
    default: return false;
    }
}

}  // namespace

bool KeepIfd0(RAW_IFD0& d, const EntryValue& v) {
    // Shared tags are taken first, so a case for one of them in the switch below would never be
    // reached.
    if (KeepImageField(d, v)) return true;
    switch (v.e.tag) {
    case tag::kBitsPerSample:
        d.hasBitsPerSample = 1;
        // A SHORT entry gives each element its own two bytes, and the bound makes sure both are
        // there: a 4-byte value fills elements 0 and 1 and leaves element 2 at 0. With another
        // type, only element 0 gets the entry's number.
        for (size_t i = 0; i < 3; ++i)
            d.bitsPerSample[i] = (v.e.type == RAW_TYPE_SHORT && 2 * i + 1 < v.bytes.size())
                                     ? Read16(v.bytes.data() + 2 * i, v.order)
                                     : uint16_t(i == 0 ? v.number() : 0);
        return true;
    case tag::kImageDescription: d.hasImageDescription = 1; v.text(d.imageDescription, sizeof d.imageDescription); return true;
    case tag::kMake: d.hasMake = 1; v.text(d.make, sizeof d.make); return true;
    case tag::kModel: d.hasModel = 1; v.text(d.model, sizeof d.model); return true;
    case tag::kOrientation: KeepU16(d.orientation, v); return true;
    case tag::kSoftware: d.hasSoftware = 1; v.text(d.software, sizeof d.software); return true;
    case tag::kDateTime: d.hasDateTime = 1; v.text(d.dateTime, sizeof d.dateTime); return true;
    case tag::kSubIfds: KeepU32(d.subIfds, v); return true;
    case tag::kExifIfd: KeepU32(d.exifIfdPointer, v); return true;
    case tag::kDateTimeOriginal: d.hasDateTimeOriginal = 1; v.text(d.dateTimeOriginal, sizeof d.dateTimeOriginal); return true;
    case tag::kStandardId: d.hasStandardId = 1; v.block(d.standardId, sizeof d.standardId); return true;
    default: return false;
    }
}

bool KeepRawDir(RAW_IMAGE_DIR& d, const EntryValue& v) {
    if (KeepImageField(d, v)) return true;
    switch (v.e.tag) {
    case tag::kBitsPerSample: KeepU16(d.bitsPerSample, v); return true;
    case tag::kCfaRepeatPatternDim:
        d.cfaRepeatPatternDim.present = 1;
        // Two 16-bit dimensions are kept as one 32-bit number: 2 by 2 reads as 0x00020002 in
        // either byte order. A shorter value falls back to the entry's number.
        d.cfaRepeatPatternDim.value = v.bytes.size() >= 4 ? Read32(v.bytes.data(), v.order) : v.number();
        return true;
    case tag::kCfaPattern: {
        // The four pattern bytes in file order as one big-endian number, so
        // that the arrangement does not depend on the byte-order mark.
        uint8_t p[4];
        // Pads a short pattern with zeros, so Read32 has its four bytes. Pattern bytes 0, 1, 1, 2
        // become 0x00010102.
        v.block(p, 4);
        d.cfaPattern.present = 1;
        d.cfaPattern.value = Read32(p, ByteOrder::Big);
        return true;
    }
    default: return false;
    }
}

bool KeepExif(RAW_EXIF_DIR& d, const EntryValue& v) {
    switch (v.e.tag) {
    case tag::kExposureTime: KeepRational(d.exposureTime, v); return true;
    case tag::kExposureProgram: KeepU16(d.exposureProgram, v); return true;
    case tag::kIsoSpeedRatings: KeepU16(d.isoSpeedRatings, v); return true;
    case tag::kExifVersion:
        d.hasExifVersion = 1;
        v.block(d.exifVersion, sizeof d.exifVersion);
        // Parsed from the copy in the record, where zero padding ends the digits of a short value.
        d.exifVersionNumber = DecimalTextValue(d.exifVersion, sizeof d.exifVersion);
        return true;
    case tag::kDateTimeOriginal: d.hasDateTimeOriginal = 1; v.text(d.dateTimeOriginal, sizeof d.dateTimeOriginal); return true;
    case tag::kDateTimeDigitized: d.hasDateTimeDigitized = 1; v.text(d.dateTimeDigitized, sizeof d.dateTimeDigitized); return true;
    case tag::kExposureBias: KeepSRational(d.exposureBias, v); return true;
    case tag::kMeteringMode: KeepU16(d.meteringMode, v); return true;
    case tag::kLightSource: KeepU16(d.lightSource, v); return true;
    case tag::kFlash: KeepU16(d.flash, v); return true;
    // The value keeps the entry's field, not the note's contents; the count is stored beside it.
    case tag::kMakerNote: d.makerNote.present = 1; d.makerNote.value = v.field(); d.makerNoteCount = v.e.count; return true;
    case tag::kColorSpace: KeepU16(d.colorSpace, v); return true;
    case tag::kPixelXDimension: KeepU32(d.pixelXDimension, v); return true;
    case tag::kPixelYDimension: KeepU32(d.pixelYDimension, v); return true;
    // An empty value still sets present, so present means that the tag occurred, not that it
    // carried data.
    case tag::kFileSource: d.fileSource.present = 1; d.fileSource.value = v.bytes.empty() ? 0 : v.bytes[0]; return true;
    case tag::kSceneType: d.sceneType.present = 1; d.sceneType.value = v.bytes.empty() ? 0 : v.bytes[0]; return true;
    case tag::kCustomRendered: KeepU16(d.customRendered, v); return true;
    case tag::kExposureMode: KeepU16(d.exposureMode, v); return true;
    case tag::kWhiteBalance: KeepU16(d.whiteBalance, v); return true;
    case tag::kSceneCaptureType: KeepU16(d.sceneCaptureType, v); return true;
    case tag::kGainControl: KeepU16(d.gainControl, v); return true;
    default: return false;
    }
}

bool KeepMaker(RAW_MAKER_NOTE& d, const EntryValue& v) {
    switch (v.e.tag) {
    case tag::kMaker0201: KeepU16(d.tag0201, v); return true;
    case tag::kMakerColourMode: KeepU16(d.colourMode, v); return true;
    case tag::kMakerMonoFilter: KeepU16(d.monoFilter, v); return true;
    case tag::kMakerCameraName: d.hasCameraName = 1; v.text(d.cameraName, sizeof d.cameraName); return true;
    case tag::kMaker020A: d.hasTag020A = 1; v.text(d.tag020A, sizeof d.tag020A); return true;
    case tag::kMakerImageWidth: KeepU32(d.imageWidth, v); return true;
    case tag::kMakerImageHeight: KeepU32(d.imageHeight, v); return true;
    case tag::kMaker020D: d.hasTag020D = 1; v.text(d.tag020D, sizeof d.tag020D); return true;
    // The field serves as the offset and the count as the length, the same pairing LocatePreview
    // uses.
    case tag::kMakerPreview: d.hasPreview = 1; d.previewOffset = v.field(); d.previewLength = v.e.count; return true;
    case tag::kMakerActiveArea:
        d.hasActiveArea = 1;
        // The 16-bit lists of the maker note are read high byte first, while the 32-bit black
        // levels below follow the file's byte order.
        for (size_t i = 0; i < 4; ++i) d.activeArea[i] = v.be16(i);
        return true;
    case tag::kMakerBlackLevels:
        d.hasBlackLevels = 1;
        for (size_t i = 0; i < 4; ++i) d.blackLevels[i] = v.u32At(i);
        return true;
    case tag::kMakerPictureSettings:
        d.hasPictureSettings = 1;
        // Item 0 is kept here as well; ReadPictureSettings interprets items 1 to 5 of the same
        // list.
        for (size_t i = 0; i < 6; ++i) d.pictureSettings[i] = v.be16(i);
        return true;
    case tag::kMakerThumbGeometry:
        d.hasThumbGeometry = 1;
        for (size_t i = 0; i < 5; ++i) d.thumbGeometry[i] = v.be16(i);
        return true;
    case tag::kMaker0E80: {
        d.hasTag0E80 = 1;
        // The size is stored after cutting to the buffer, so it tells the kept bytes from the zero
        // padding.
        const size_t n = v.bytes.size() < sizeof d.tag0E80 ? v.bytes.size() : sizeof d.tag0E80;
        d.tag0E80Size = uint32_t(n);
        v.block(d.tag0E80, sizeof d.tag0E80);
        return true;
    }
    default: return false;
    }
}

int ReadPictureSettings(RawSource& src, PICTURE_SETTINGS* out) {
    // Cleared before the first check, so a file that fails the structure check leaves all flags at
    // 0.
    std::memset(out, 0, sizeof *out);
    const int check = CheckStructure(src);
    if (check != kRawOk) return check;
    ByteOrder order;
    Directory ifd0, maker;
    const int rc = WalkToMaker(src, &order, &ifd0, &maker);
    if (rc != kRawOk) return rc;
    std::vector<uint8_t> b;
    if (const IfdEntry* e = maker.find(tag::kMakerColourMode)) {
        // A failure here ends the whole read; settings taken from earlier entries then stay in out
        // beside the error status.
        if (!ValuePrefix(src, order, *e, 4, b)) return kRawReadFailed;
        out->hasColourMode = 1;
        // Cut to 16 bits as KeepU16 does before it is widened to the signed field.
        out->colourMode = int32_t(uint16_t(NumberOf(b, e->type, order)));
    }
    if (const IfdEntry* e = maker.find(tag::kMakerMonoFilter)) {
        if (!ValuePrefix(src, order, *e, 4, b)) return kRawReadFailed;
        out->hasMonoFilter = 1;
        out->monoFilter = int32_t(uint16_t(NumberOf(b, e->type, order)));
    }
    if (const IfdEntry* e = maker.find(tag::kMakerPictureSettings)) {
        if (!ValuePrefix(src, order, *e, 12, b)) return kRawReadFailed;
        // code(5) reads bytes 10 and 11, so a shorter value is padded to 12 bytes. A missing code
        // then reads as 0, which both conversions turn into 0.
        b.resize(12, 0);
        // High byte first, as in be16: bytes 00 85 give 133, which PictureCodeToAdjust turns into
        // 2.
        auto code = [&](size_t i) { return uint16_t(b[2 * i] << 8 | b[2 * i + 1]); };
        out->hasSettings = 1;
        out->contrast = PictureCodeToAdjust(code(1));
        out->edgeEnhance = PictureCodeToAdjust(code(2));
        out->saturation = PictureCodeToAdjust(code(3));
        out->tint = PictureCodeToAdjust(code(4));
        // Uses the scale that starts at zero: code 131 means 2 here but 0 for the four settings
        // above.
        out->noiseReduction = PictureCodeToNoise(code(5));
    }
    return kRawOk;
}

}  // namespace lumidesk::qrf
