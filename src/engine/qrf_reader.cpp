#include "engine/qrf_reader.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include <jpeglib.h>

#include "shared/byte_stream.h"
#include "shared/safe_file.h"

extern "C" void RawInfoFreeLists(RAW_INFO* info) {
    if (!info) return;
    RAW_ENTRY_LIST* lists[4] = {&info->ifd0List, &info->rawList, &info->exifList, &info->makerList};
    for (RAW_ENTRY_LIST* list : lists) {
        if (list->entries) {
            for (uint32_t i = 0; i < list->count; ++i) std::free(list->entries[i].data);
            std::free(list->entries);
        }
        list->entries = nullptr;
        list->count = 0;
    }
}

namespace lumidesk {

// ---------------------------------------------------------------------------
// Sources

FileSource::~FileSource() {
    if (file_) std::fclose(static_cast<FILE*>(file_));
}

bool FileSource::open(const char* path) {
    close();
    // Only a regular file: a FIFO or device named like a raw file must not
    // block the reader.
    FILE* f = path ? CSafeFile::OpenStreamForReading(path) : nullptr;
    if (!f) return false;
    if (fseeko(f, 0, SEEK_END) != 0) { std::fclose(f); return false; }
    off_t end = ftello(f);
    if (end < 0) { std::fclose(f); return false; }
    file_ = f;
    size_ = static_cast<uint64_t>(end);
    return true;
}

bool FileSource::close() {
    if (!file_) return true;
    int rc = std::fclose(static_cast<FILE*>(file_));
    file_ = nullptr;
    size_ = 0;
    return rc == 0;
}

bool FileSource::readAt(uint64_t offset, void* out, size_t n) {
    if (!file_ || offset > size_ || n > size_ - offset) return false;
    if (n == 0) return true;
    FILE* f = static_cast<FILE*>(file_);
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, f) == n;
}

bool MemorySource::readAt(uint64_t offset, void* out, size_t n) {
    size_t written = 0;
    if (!readAtZeroed(offset, out, n, &written)) return false;
    std::memset(static_cast<uint8_t*>(out) + written, 0, n - written);
    return true;
}

bool MemorySource::readAtZeroed(uint64_t offset, void* out, size_t n, size_t* written) {
    *written = 0;
    if (offset > logical_ || n > logical_ - offset) return false;
    if (offset < size_) {
        const size_t inData = static_cast<size_t>(size_ - offset) < n ? static_cast<size_t>(size_ - offset) : n;
        std::memcpy(out, data_ + offset, inData);
        *written = inData;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Small helpers

uint64_t RawRowLength(uint64_t width) {
    return width % 10 == 0 ? width : width - width % 10 + 10;
}

void UnpackGroup12(const uint8_t in[16], uint16_t out[10]) {
    for (int k = 0; k < 5; ++k) {
        const uint8_t b0 = in[3 * k], b1 = in[3 * k + 1], b2 = in[3 * k + 2];
        out[2 * k] = static_cast<uint16_t>(b0 * 16 + (b1 >> 4));
        out[2 * k + 1] = static_cast<uint16_t>((b1 & 15) * 256 + b2);
    }
    // in[15] is padding.
}

int32_t PictureCodeToAdjust(uint16_t code) { return code >= 129 && code <= 133 ? int32_t(code) - 131 : 0; }
int32_t PictureCodeToNoise(uint16_t code) { return code >= 129 && code <= 133 ? int32_t(code) - 129 : 0; }

const RAW_ENTRY* FindRawEntry(const RAW_ENTRY_LIST& list, uint16_t tag) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.entries[i].tag == tag) return &list.entries[i];
    return nullptr;
}

namespace {

// Tags of the directories.
enum : uint16_t {
    kTagNewSubfileType = 254, kTagImageWidth = 256, kTagImageLength = 257, kTagBitsPerSample = 258,
    kTagCompression = 259, kTagPhotometric = 262, kTagImageDescription = 270, kTagMake = 271,
    kTagModel = 272, kTagStripOffsets = 273, kTagOrientation = 274, kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278, kTagStripByteCounts = 279, kTagXResolution = 282, kTagYResolution = 283,
    kTagPlanarConfiguration = 284, kTagResolutionUnit = 296, kTagSoftware = 305, kTagDateTime = 306,
    kTagSubIfds = 330, kTagCfaRepeatPatternDim = 33421, kTagCfaPattern = 33422,
    kTagExposureTime = 33434, kTagExifIfd = 34665, kTagExposureProgram = 34850, kTagIso = 34855,
    kTagExifVersion = 36864, kTagDateTimeOriginal = 36867, kTagDateTimeDigitized = 36868,
    kTagStandardId = 37398, kTagExposureBias = 37380, kTagMeteringMode = 37383,
    kTagLightSource = 37384, kTagFlash = 37385, kTagMakerNote = 37500, kTagColorSpace = 40961,
    kTagPixelXDimension = 40962, kTagPixelYDimension = 40963, kTagFileSource = 41728,
    kTagSceneType = 41729, kTagCustomRendered = 41985, kTagExposureMode = 41986,
    kTagWhiteBalance = 41987, kTagSceneCaptureType = 41990, kTagGainControl = 41991,
    kMakerTag0201 = 0x0201, kMakerColourMode = 0x0203, kMakerMonoFilter = 0x0206,
    kMakerCameraName = 0x0209, kMakerTag020A = 0x020A, kMakerImageWidth = 0x020B,
    kMakerImageHeight = 0x020C, kMakerTag020D = 0x020D, kMakerPreview = 0x0280,
    kMakerActiveArea = 0x0400, kMakerBlackLevels = 0x0401, kMakerPictureSettings = 0x0480,
    kMakerThumbGeometry = 0x0D00, kMakerTag0E80 = 0x0E80
};

constexpr uint16_t kRequiredBits = 12;
constexpr uint16_t kRequiredCompression = 32769;
constexpr uint16_t kRequiredPhotometric = 32803;
constexpr size_t kMakerSignatureSize = 6;
constexpr size_t kMakerHeaderSize = 8;   // signature and two ignored bytes

uint32_t UnitSize(uint16_t type) {
    switch (type) {
    case RAW_TYPE_SHORT: return 2;
    case RAW_TYPE_LONG: case RAW_TYPE_SLONG: return 4;
    case RAW_TYPE_RATIONAL: case RAW_TYPE_SRATIONAL: return 8;
    default: return 1;
    }
}

// The byte readers and the entry loops run up to 65535 times per directory and
// decide nothing of their own; a fuzzing build leaves them out of its coverage tracing, so that
// hostile entry counts do not slow a fuzzing run down by orders of magnitude.
#if defined(__clang__)
#define LUMIDESK_PLAIN_LOOP __attribute__((no_sanitize("coverage")))
#else
#define LUMIDESK_PLAIN_LOOP
#endif

LUMIDESK_PLAIN_LOOP uint16_t Read16(const uint8_t* b, ByteOrder o) {
    return o == ByteOrder::Big ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
}
LUMIDESK_PLAIN_LOOP uint32_t Read32(const uint8_t* b, ByteOrder o) {
    return o == ByteOrder::Big ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                               : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

struct IfdEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t field[4] = {0, 0, 0, 0};
    uint64_t byteLength() const { return uint64_t(count) * UnitSize(type); }
};

// Directories come and go on every read. Their storage is kept per thread, so
// that a directory with a large entry count (up to 65535 entries, 786 KB) does
// not cost fresh, kernel-zeroed memory on every file that holds one. Each
// directory owns its storage while it lives, so reads that nest (a source that
// reads another file) never share a buffer.
struct DirectoryStorage {
    std::vector<IfdEntry> entries;
    std::vector<uint8_t> block;   // the directory's bytes as read
};

constexpr size_t kKeptStorages = 8;

std::vector<DirectoryStorage>& KeptStorages() {
    thread_local std::vector<DirectoryStorage> kept = [] {
        std::vector<DirectoryStorage> k;
        k.reserve(kKeptStorages);   // so that giving storage back never allocates
        return k;
    }();
    return kept;
}

struct Directory {
    DirectoryStorage storage;
    std::vector<IfdEntry>& entries = storage.entries;
    uint32_t next = 0;

    Directory() {
        auto& kept = KeptStorages();
        if (!kept.empty()) {
            storage = std::move(kept.back());
            kept.pop_back();
        }
    }
    ~Directory() {
        auto& kept = KeptStorages();
        if (kept.size() < kKeptStorages && kept.capacity() > kept.size()) {
            storage.entries.clear();
            kept.push_back(std::move(storage));
        }
    }
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    LUMIDESK_PLAIN_LOOP const IfdEntry* find(uint16_t tag) const {
        const IfdEntry* e = entries.data();
        for (size_t i = 0, n = entries.size(); i < n; ++i)
            if (e[i].tag == tag) return e + i;
        return nullptr;
    }
};

LUMIDESK_PLAIN_LOOP void ParseEntries(const uint8_t* block, uint32_t n, ByteOrder order,
                                      std::vector<IfdEntry>& entries) {
    IfdEntry* out = entries.data();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = block + 12 * i;
        IfdEntry& e = out[i];
        e.tag = Read16(p, order);
        e.type = Read16(p + 2, order);
        e.count = Read32(p + 4, order);
        std::memcpy(e.field, p + 8, 4);
    }
}

// Reads a directory: entry count, entries, next-directory offset. The whole
// block must lie inside the source before anything is sized by the count.
bool ReadDirectory(RawSource& src, ByteOrder order, uint64_t offset, Directory& dir) {
    uint8_t countBytes[2];
    if (!src.readAt(offset, countBytes, 2)) return false;
    const uint32_t n = Read16(countBytes, order);
    const uint64_t blockSize = uint64_t(n) * 12 + 4;
    if (offset + 2 > src.size() || blockSize > src.size() - (offset + 2)) return false;
    std::vector<uint8_t>& block = dir.storage.block;
    block.assign(blockSize, 0);
    size_t written = 0;
    if (!src.readAtZeroed(offset + 2, block.data(), block.size(), &written)) return false;
    // Entries that lie wholly in bytes the source left zero are zero entries,
    // which the value-initialised list already holds.
    const uint32_t parsed = static_cast<uint32_t>(std::min<uint64_t>(n, (uint64_t(written) + 11) / 12));
    dir.entries.clear();
    dir.entries.resize(n);
    ParseEntries(block.data(), parsed, order, dir.entries);
    dir.next = Read32(block.data() + 12 * n, order);
    return true;
}

// The first maxBytes bytes of an entry's value, in file order.
bool ValuePrefix(RawSource& src, ByteOrder order, const IfdEntry& e, size_t maxBytes,
                 std::vector<uint8_t>& out) {
    const uint64_t n = e.byteLength();
    const size_t take = n < maxBytes ? static_cast<size_t>(n) : maxBytes;
    if (n <= 4) {
        out.assign(e.field, e.field + take);
        return true;
    }
    const uint32_t offset = Read32(e.field, order);
    if (offset > src.size() || n > src.size() - offset) return false;
    out.resize(take);
    return src.readAt(offset, out.data(), take);
}

// A number from the start of value bytes, read by the entry's type.
uint32_t NumberOf(std::span<const uint8_t> b, uint16_t type, ByteOrder order) {
    switch (UnitSize(type)) {
    case 2: return b.size() >= 2 ? Read16(b.data(), order) : 0;
    case 4: case 8: return b.size() >= 4 ? Read32(b.data(), order) : 0;
    default: return b.empty() ? 0 : b[0];
    }
}

bool FirstNumber(RawSource& src, ByteOrder order, const IfdEntry& e, uint32_t* out) {
    std::vector<uint8_t> b;
    if (!ValuePrefix(src, order, e, 4, b)) return false;
    *out = NumberOf(b, e.type, order);
    return true;
}

bool ReadByteOrder(RawSource& src, ByteOrder* order, char mark[2]) {
    uint8_t b[2];
    if (!src.readAt(0, b, 2)) return false;
    if (mark) { mark[0] = char(b[0]); mark[1] = char(b[1]); }
    if (b[0] == 'M' && b[1] == 'M') { *order = ByteOrder::Big; return true; }
    if (b[0] == 'I' && b[1] == 'I') { *order = ByteOrder::Little; return true; }
    return false;
}

bool SignatureMatches(const uint8_t sig[kMakerSignatureSize]) {
    return std::memcmp(sig, "ORVEL", 6) == 0;   // five letters and the terminating zero
}

}  // namespace

// Marks a reader busy for the duration of one read.
class ReaderBusyGuard {
public:
    explicit ReaderBusyGuard(QrfReader& r) : reader_(r) {
        bool expected = false;
        acquired_ = reader_.busy_.compare_exchange_strong(expected, true);
    }
    ~ReaderBusyGuard() {
        if (acquired_) reader_.busy_.store(false);
    }
    bool acquired() const { return acquired_; }

private:
    QrfReader& reader_;
    bool acquired_ = false;
};

namespace {

// Runs one read while the reader is marked busy (kRawBusy when another read
// holds it); a failed allocation inside the read becomes kRawNoMemory.
template <typename Read>
int RunBusy(QrfReader& reader, Read read) {
    ReaderBusyGuard guard(reader);
    if (!guard.acquired()) return kRawBusy;
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return kRawNoMemory;
    }
}

// Opens the file for one read; openFailure when it cannot be opened.
template <typename Read>
int WithFile(const char* path, int openFailure, Read read) {
    FileSource src;
    if (!src.open(path)) return openFailure;
    return read(src);
}

// --- Validity check --------------------------------------------------------

int CheckStructure(RawSource& src) {
    if (src.size() < kRawMinimumFileSize) return kRawStructure;
    ByteOrder order;
    if (!ReadByteOrder(src, &order, nullptr)) return kRawStructure;
    uint8_t head[6];
    if (!src.readAt(2, head, 6)) return kRawStructure;
    const uint32_t ifd0 = Read32(head + 2, order);

    Directory d0;
    if (!ReadDirectory(src, order, ifd0, d0) || d0.next != 0) return kRawStructure;
    const IfdEntry* sub = d0.find(kTagSubIfds);
    const IfdEntry* exifPtr = d0.find(kTagExifIfd);
    if (!sub || !exifPtr) return kRawStructure;
    uint32_t rawOffset = 0, exifOffset = 0;
    if (!FirstNumber(src, order, *sub, &rawOffset) || !FirstNumber(src, order, *exifPtr, &exifOffset))
        return kRawStructure;

    Directory exif;
    if (!ReadDirectory(src, order, exifOffset, exif) || exif.next != 0) return kRawStructure;
    const IfdEntry* maker = exif.find(kTagMakerNote);
    if (!maker) return kRawStructure;

    uint8_t sig[kMakerSignatureSize];
    if (!src.readAt(Read32(maker->field, order), sig, sizeof sig)) return kRawBadArgument;
    if (!SignatureMatches(sig)) return kRawForeignMaker;

    Directory raw;
    if (!ReadDirectory(src, order, rawOffset, raw) || raw.next != 0) return kRawStructure;
    const IfdEntry* bits = raw.find(kTagBitsPerSample);
    const IfdEntry* comp = raw.find(kTagCompression);
    const IfdEntry* photo = raw.find(kTagPhotometric);
    uint32_t vb = 0, vc = 0, vp = 0;
    if (!bits || !comp || !photo) return kRawStructure;
    if (!FirstNumber(src, order, *bits, &vb) || !FirstNumber(src, order, *comp, &vc) ||
        !FirstNumber(src, order, *photo, &vp))
        return kRawStructure;
    if (vb != kRequiredBits || vc != kRequiredCompression || vp != kRequiredPhotometric) return kRawStructure;
    return kRawOk;
}

// --- Full read ---------------------------------------------------------------

// The value of one entry as the full read sees it.
struct EntryValue {
    const IfdEntry& e;
    std::span<const uint8_t> bytes;   // complete value, file order
    ByteOrder order;
    uint32_t number() const { return NumberOf(bytes, e.type, order); }
    void text(char* out, size_t cap) const {
        const size_t n = bytes.size() < cap - 1 ? bytes.size() : cap - 1;
        std::memset(out, 0, cap);
        // An entry of count 0 has no bytes (and no buffer to copy from).
        if (n > 0) std::memcpy(out, bytes.data(), n);
    }
    void block(uint8_t* out, size_t cap) const {
        std::memset(out, 0, cap);
        const size_t n = bytes.size() < cap ? bytes.size() : cap;
        if (n > 0) std::memcpy(out, bytes.data(), n);
    }
    uint16_t be16(size_t i) const {
        return 2 * i + 1 < bytes.size() ? uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]) : 0;
    }
    uint32_t u32At(size_t i) const { return 4 * i + 3 < bytes.size() ? Read32(bytes.data() + 4 * i, order) : 0; }
    uint32_t field() const { return Read32(e.field, order); }
};

void KeepU16(RAW_U16& f, const EntryValue& v) { f.present = 1; f.value = uint16_t(v.number()); }
void KeepU32(RAW_U32& f, const EntryValue& v) { f.present = 1; f.value = v.number(); }
void KeepRational(RAW_RATIONAL& f, const EntryValue& v) { f.present = 1; f.num = v.u32At(0); f.den = v.u32At(1); }
void KeepSRational(RAW_SRATIONAL& f, const EntryValue& v) {
    f.present = 1;
    f.num = int32_t(v.u32At(0));
    f.den = int32_t(v.u32At(1));
}

bool KeepIfd0(RAW_IFD0& d, const EntryValue& v) {
    switch (v.e.tag) {
    case kTagNewSubfileType: KeepU32(d.newSubfileType, v); return true;
    case kTagImageWidth: KeepU32(d.imageWidth, v); return true;
    case kTagImageLength: KeepU32(d.imageLength, v); return true;
    case kTagBitsPerSample:
        d.hasBitsPerSample = 1;
        for (size_t i = 0; i < 3; ++i)
            d.bitsPerSample[i] = (v.e.type == RAW_TYPE_SHORT && 2 * i + 1 < v.bytes.size())
                                     ? Read16(v.bytes.data() + 2 * i, v.order)
                                     : uint16_t(i == 0 ? v.number() : 0);
        return true;
    case kTagCompression: KeepU16(d.compression, v); return true;
    case kTagPhotometric: KeepU16(d.photometric, v); return true;
    case kTagImageDescription: d.hasImageDescription = 1; v.text(d.imageDescription, sizeof d.imageDescription); return true;
    case kTagMake: d.hasMake = 1; v.text(d.make, sizeof d.make); return true;
    case kTagModel: d.hasModel = 1; v.text(d.model, sizeof d.model); return true;
    case kTagStripOffsets: KeepU32(d.stripOffsets, v); return true;
    case kTagOrientation: KeepU16(d.orientation, v); return true;
    case kTagSamplesPerPixel: KeepU16(d.samplesPerPixel, v); return true;
    case kTagRowsPerStrip: KeepU32(d.rowsPerStrip, v); return true;
    case kTagStripByteCounts: KeepU32(d.stripByteCounts, v); return true;
    case kTagXResolution: KeepRational(d.xResolution, v); return true;
    case kTagYResolution: KeepRational(d.yResolution, v); return true;
    case kTagPlanarConfiguration: KeepU16(d.planarConfiguration, v); return true;
    case kTagResolutionUnit: KeepU16(d.resolutionUnit, v); return true;
    case kTagSoftware: d.hasSoftware = 1; v.text(d.software, sizeof d.software); return true;
    case kTagDateTime: d.hasDateTime = 1; v.text(d.dateTime, sizeof d.dateTime); return true;
    case kTagSubIfds: KeepU32(d.subIfds, v); return true;
    case kTagExifIfd: KeepU32(d.exifIfdPointer, v); return true;
    case kTagDateTimeOriginal: d.hasDateTimeOriginal = 1; v.text(d.dateTimeOriginal, sizeof d.dateTimeOriginal); return true;
    case kTagStandardId: d.hasStandardId = 1; v.block(d.standardId, sizeof d.standardId); return true;
    default: return false;
    }
}

bool KeepRawDir(RAW_IMAGE_DIR& d, const EntryValue& v) {
    switch (v.e.tag) {
    case kTagNewSubfileType: KeepU32(d.newSubfileType, v); return true;
    case kTagImageWidth: KeepU32(d.imageWidth, v); return true;
    case kTagImageLength: KeepU32(d.imageLength, v); return true;
    case kTagBitsPerSample: KeepU16(d.bitsPerSample, v); return true;
    case kTagCompression: KeepU16(d.compression, v); return true;
    case kTagPhotometric: KeepU16(d.photometric, v); return true;
    case kTagStripOffsets: KeepU32(d.stripOffsets, v); return true;
    case kTagSamplesPerPixel: KeepU16(d.samplesPerPixel, v); return true;
    case kTagRowsPerStrip: KeepU32(d.rowsPerStrip, v); return true;
    case kTagStripByteCounts: KeepU32(d.stripByteCounts, v); return true;
    case kTagXResolution: KeepRational(d.xResolution, v); return true;
    case kTagYResolution: KeepRational(d.yResolution, v); return true;
    case kTagPlanarConfiguration: KeepU16(d.planarConfiguration, v); return true;
    case kTagResolutionUnit: KeepU16(d.resolutionUnit, v); return true;
    case kTagCfaRepeatPatternDim:
        d.cfaRepeatPatternDim.present = 1;
        d.cfaRepeatPatternDim.value = v.bytes.size() >= 4 ? Read32(v.bytes.data(), v.order) : v.number();
        return true;
    case kTagCfaPattern: {
        // The four pattern bytes in file order as one big-endian number, so
        // that the arrangement does not depend on the byte-order mark.
        uint8_t p[4];
        v.block(p, 4);
        d.cfaPattern.present = 1;
        d.cfaPattern.value = Read32(p, ByteOrder::Big);
        return true;
    }
    default: return false;
    }
}

uint32_t DecimalTextValue(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    uint32_t v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

bool KeepExif(RAW_EXIF_DIR& d, const EntryValue& v) {
    switch (v.e.tag) {
    case kTagExposureTime: KeepRational(d.exposureTime, v); return true;
    case kTagExposureProgram: KeepU16(d.exposureProgram, v); return true;
    case kTagIso: KeepU16(d.isoSpeedRatings, v); return true;
    case kTagExifVersion:
        d.hasExifVersion = 1;
        v.block(d.exifVersion, sizeof d.exifVersion);
        d.exifVersionNumber = DecimalTextValue(d.exifVersion, sizeof d.exifVersion);
        return true;
    case kTagDateTimeOriginal: d.hasDateTimeOriginal = 1; v.text(d.dateTimeOriginal, sizeof d.dateTimeOriginal); return true;
    case kTagDateTimeDigitized: d.hasDateTimeDigitized = 1; v.text(d.dateTimeDigitized, sizeof d.dateTimeDigitized); return true;
    case kTagExposureBias: KeepSRational(d.exposureBias, v); return true;
    case kTagMeteringMode: KeepU16(d.meteringMode, v); return true;
    case kTagLightSource: KeepU16(d.lightSource, v); return true;
    case kTagFlash: KeepU16(d.flash, v); return true;
    case kTagMakerNote: d.makerNote.present = 1; d.makerNote.value = v.field(); d.makerNoteCount = v.e.count; return true;
    case kTagColorSpace: KeepU16(d.colorSpace, v); return true;
    case kTagPixelXDimension: KeepU32(d.pixelXDimension, v); return true;
    case kTagPixelYDimension: KeepU32(d.pixelYDimension, v); return true;
    case kTagFileSource: d.fileSource.present = 1; d.fileSource.value = v.bytes.empty() ? 0 : v.bytes[0]; return true;
    case kTagSceneType: d.sceneType.present = 1; d.sceneType.value = v.bytes.empty() ? 0 : v.bytes[0]; return true;
    case kTagCustomRendered: KeepU16(d.customRendered, v); return true;
    case kTagExposureMode: KeepU16(d.exposureMode, v); return true;
    case kTagWhiteBalance: KeepU16(d.whiteBalance, v); return true;
    case kTagSceneCaptureType: KeepU16(d.sceneCaptureType, v); return true;
    case kTagGainControl: KeepU16(d.gainControl, v); return true;
    default: return false;
    }
}

bool KeepMaker(RAW_MAKER_NOTE& d, const EntryValue& v) {
    switch (v.e.tag) {
    case kMakerTag0201: KeepU16(d.tag0201, v); return true;
    case kMakerColourMode: KeepU16(d.colourMode, v); return true;
    case kMakerMonoFilter: KeepU16(d.monoFilter, v); return true;
    case kMakerCameraName: d.hasCameraName = 1; v.text(d.cameraName, sizeof d.cameraName); return true;
    case kMakerTag020A: d.hasTag020A = 1; v.text(d.tag020A, sizeof d.tag020A); return true;
    case kMakerImageWidth: KeepU32(d.imageWidth, v); return true;
    case kMakerImageHeight: KeepU32(d.imageHeight, v); return true;
    case kMakerTag020D: d.hasTag020D = 1; v.text(d.tag020D, sizeof d.tag020D); return true;
    case kMakerPreview: d.hasPreview = 1; d.previewOffset = v.field(); d.previewLength = v.e.count; return true;
    case kMakerActiveArea:
        d.hasActiveArea = 1;
        for (size_t i = 0; i < 4; ++i) d.activeArea[i] = v.be16(i);
        return true;
    case kMakerBlackLevels:
        d.hasBlackLevels = 1;
        for (size_t i = 0; i < 4; ++i) d.blackLevels[i] = v.u32At(i);
        return true;
    case kMakerPictureSettings:
        d.hasPictureSettings = 1;
        for (size_t i = 0; i < 6; ++i) d.pictureSettings[i] = v.be16(i);
        return true;
    case kMakerThumbGeometry:
        d.hasThumbGeometry = 1;
        for (size_t i = 0; i < 5; ++i) d.thumbGeometry[i] = v.be16(i);
        return true;
    case kMakerTag0E80: {
        d.hasTag0E80 = 1;
        const size_t n = v.bytes.size() < sizeof d.tag0E80 ? v.bytes.size() : sizeof d.tag0E80;
        d.tag0E80Size = uint32_t(n);
        v.block(d.tag0E80, sizeof d.tag0E80);
        return true;
    }
    default: return false;
    }
}

// Shared state of one full read: the source, its byte order and the bytes
// still allowed for value copies. All copies together never exceed the file
// size, so overlapping value ranges in a hostile file cannot multiply memory.
struct FullRead {
    RawSource& src;
    ByteOrder order;
    uint64_t copyBudget;
};

void FreeList(RAW_ENTRY_LIST& list) {
    if (list.entries) {
        for (uint32_t i = 0; i < list.count; ++i) std::free(list.entries[i].data);
        std::free(list.entries);
    }
    list.entries = nullptr;
    list.count = 0;
}

// Converts the units of a copied value to machine order.
LUMIDESK_PLAIN_LOOP void ToMachineOrder(uint8_t* data, size_t size, uint16_t type, ByteOrder order) {
    const uint32_t unit = UnitSize(type);
    if (unit == 1) return;
    const bool fileIsBig = order == ByteOrder::Big;
    if (fileIsBig == (std::endian::native == std::endian::big)) return;   // already in machine order
    if (unit == 2) {
        for (size_t i = 0; i + 2 <= size; i += 2) {
            uint16_t v;
            std::memcpy(&v, data + i, 2);
            if (v == 0) continue;   // a zero stays zero (and its page untouched)
            v = __builtin_bswap16(v);
            std::memcpy(data + i, &v, 2);
        }
    } else {   // rationals are two 32-bit numbers
        for (size_t i = 0; i + 4 <= size; i += 4) {
            uint32_t v;
            std::memcpy(&v, data + i, 4);
            if (v == 0) continue;
            v = __builtin_bswap32(v);
            std::memcpy(data + i, &v, 4);
        }
    }
}

template <class Keep>
int ReadDirectoryFull(FullRead& fr, uint64_t offset, RAW_ENTRY_LIST& list, uint16_t* entryCount, Keep keep) {
    Directory dir;
    if (!ReadDirectory(fr.src, fr.order, offset, dir)) return kRawReadFailed;
    *entryCount = uint16_t(dir.entries.size());
    FreeList(list);
    if (!dir.entries.empty()) {
        list.entries = static_cast<RAW_ENTRY*>(std::calloc(dir.entries.size(), sizeof(RAW_ENTRY)));
        if (!list.entries) return kRawNoMemory;
    }
    for (const IfdEntry& e : dir.entries) {
        const uint64_t n = e.byteLength();
        size_t written = 0;
        RAW_ENTRY& r = list.entries[list.count];
        std::span<const uint8_t> value(e.field, static_cast<size_t>(n <= 4 ? n : 0));
        if (n > 4) {
            const uint64_t at = Read32(e.field, fr.order);
            if (at > fr.src.size() || n > fr.src.size() - at) { FreeList(list); return kRawReadFailed; }
            if (n > fr.copyBudget) { FreeList(list); return kRawStructure; }
            fr.copyBudget -= n;
            // The value is read once, straight into the list's own copy. Zeroed
            // memory lets a source skip what it knows to be zero (large fresh
            // blocks come zeroed from the system without being touched).
            r.data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n), 1));
            written = 0;
            if (!r.data) { FreeList(list); return kRawNoMemory; }
            if (!fr.src.readAtZeroed(at, r.data, static_cast<size_t>(n), &written)) {
                std::free(r.data);
                r.data = nullptr;
                FreeList(list);
                return kRawReadFailed;
            }
            value = std::span<const uint8_t>(r.data, static_cast<size_t>(n));
        }
        const bool listed = keep(EntryValue{e, value, fr.order});
        r.tag = e.tag;
        r.type = e.type;
        r.count = e.count;
        if (n > 4) {
            r.value = Read32(e.field, fr.order);
            r.valueSize = uint32_t(n);
            // Zero bytes stay zero in any byte order: only the part the
            // source wrote (rounded up to whole 32-bit numbers) is turned.
            const size_t turned = std::min(static_cast<size_t>(n), (written + 3) & ~size_t(3));
            ToMachineOrder(r.data, turned, e.type, fr.order);
        } else if (listed && e.count == 1 && (e.type == RAW_TYPE_SHORT || e.type == RAW_TYPE_LONG ||
                                              e.type == RAW_TYPE_SLONG || n == 1)) {
            r.value = NumberOf(value, e.type, fr.order);
        } else {
            r.value = Read32(e.field, fr.order);
        }
        ++list.count;
    }
    if (dir.next != 0) { FreeList(list); return kRawStructure; }
    return kRawOk;
}

int ReadInfoImpl(RawSource& src, RAW_INFO* info) {
    const int check = CheckStructure(src);
    if (check != kRawOk) return check;

    FullRead fr{src, ByteOrder::Big, src.size()};
    if (!ReadByteOrder(src, &fr.order, info->byteOrder)) return kRawStructure;
    uint8_t head[6];
    if (!src.readAt(2, head, 6)) return kRawReadFailed;
    info->version = Read16(head, fr.order);
    info->ifd0Offset = Read32(head + 2, fr.order);

    int rc = ReadDirectoryFull(fr, info->ifd0Offset, info->ifd0List, &info->ifd0.entryCount,
                               [&](const EntryValue& v) { return KeepIfd0(info->ifd0, v); });
    if (rc != kRawOk) return rc;
    if (!info->ifd0.subIfds.present || !info->ifd0.exifIfdPointer.present) return kRawStructure;

    rc = ReadDirectoryFull(fr, info->ifd0.exifIfdPointer.value, info->exifList, &info->exif.entryCount,
                           [&](const EntryValue& v) { return KeepExif(info->exif, v); });
    if (rc != kRawOk) return rc;
    if (!info->exif.makerNote.present) return kRawStructure;

    const uint64_t maker = info->exif.makerNote.value;
    uint8_t makerHead[kMakerHeaderSize];
    if (!src.readAt(maker, makerHead, sizeof makerHead)) return kRawReadFailed;
    std::memcpy(info->makerNote.signature, makerHead, 6);
    std::memcpy(info->makerNote.signatureTail, makerHead + 6, 2);
    if (!SignatureMatches(makerHead)) return kRawForeignMaker;
    rc = ReadDirectoryFull(fr, maker + kMakerHeaderSize, info->makerList, &info->makerNote.entryCount,
                           [&](const EntryValue& v) { return KeepMaker(info->makerNote, v); });
    if (rc != kRawOk) return rc;

    if (info->ifd0.subIfds.value == 0) return kRawStructure;
    rc = ReadDirectoryFull(fr, info->ifd0.subIfds.value, info->rawList, &info->rawDir.entryCount,
                           [&](const EntryValue& v) { return KeepRawDir(info->rawDir, v); });
    if (rc != kRawOk) return rc;

    // Sensor geometry. The packed data must lie inside the file, so that the
    // L x H buffer a caller allocates is backed by real bytes.
    const uint64_t w = info->rawDir.imageWidth.value;
    const uint64_t h = info->rawDir.imageLength.value;
    const uint64_t l = RawRowLength(w);
    const uint64_t packed = h * (l / 10) * 16;
    const uint64_t at = info->rawDir.stripOffsets.value;
    if (l > 0xFFFFFFFFu || at > src.size() || packed > src.size() - at) return kRawReadFailed;
    info->sensorWidth = uint32_t(w);
    info->rowLength = uint32_t(l);
    info->sensorHeight = uint32_t(h);
    info->sensorOffset = uint32_t(at);
    return kRawOk;
}

int ReadSensorImpl(RawSource& src, const RAW_INFO& info, uint16_t* dst, size_t dstSamples) {
    const uint64_t l = info.rowLength, h = info.sensorHeight;
    if (l % 10 != 0 || l * h > dstSamples) return kRawBadArgument;
    std::memset(dst, 0, dstSamples * sizeof(uint16_t));
    const size_t rowBytes = static_cast<size_t>(l / 10 * 16);
    if (rowBytes == 0 || h == 0) return kRawOk;
    // Bands of rows per read keep the number of reads small (about 64 for a
    // full sensor) without holding the whole packed image.
    const uint64_t bandRows = std::max<uint64_t>(1, (uint64_t(1) << 18) / rowBytes);
    std::vector<uint8_t> band(static_cast<size_t>(std::min(bandRows, h)) * rowBytes);
    uint64_t at = info.sensorOffset;
    for (uint64_t y0 = 0; y0 < h; y0 += bandRows) {
        const uint64_t rows = std::min(bandRows, h - y0);
        const size_t bytes = static_cast<size_t>(rows) * rowBytes;
        if (!src.readAt(at, band.data(), bytes)) return kRawReadFailed;
        at += bytes;
        for (uint64_t r = 0; r < rows; ++r) {
            const uint8_t* in = band.data() + r * rowBytes;
            uint16_t* out = dst + (y0 + r) * l;
            for (size_t g = 0; g < rowBytes / 16; ++g) UnpackGroup12(in + 16 * g, out + 10 * g);
        }
    }
    return kRawOk;
}

// Walks IFD0 -> Exif -> maker note and returns the maker-note directory.
int WalkToMaker(RawSource& src, ByteOrder* order, Directory* ifd0, Directory* maker) {
    if (!ReadByteOrder(src, order, nullptr)) return kRawStructure;
    uint8_t head[6];
    if (!src.readAt(2, head, 6)) return kRawReadFailed;
    if (!ReadDirectory(src, *order, Read32(head + 2, *order), *ifd0)) return kRawReadFailed;
    const IfdEntry* exifPtr = ifd0->find(kTagExifIfd);
    uint32_t exifOffset = 0;
    if (!exifPtr || !FirstNumber(src, *order, *exifPtr, &exifOffset)) return kRawStructure;
    Directory exif;
    if (!ReadDirectory(src, *order, exifOffset, exif)) return kRawReadFailed;
    const IfdEntry* mk = exif.find(kTagMakerNote);
    if (!mk) return kRawStructure;
    const uint64_t makerAt = Read32(mk->field, *order);
    uint8_t sig[kMakerSignatureSize];
    if (!src.readAt(makerAt, sig, sizeof sig)) return kRawReadFailed;
    if (!SignatureMatches(sig)) return kRawForeignMaker;
    if (!ReadDirectory(src, *order, makerAt + kMakerHeaderSize, *maker)) return kRawReadFailed;
    return kRawOk;
}

int ThumbGeometry(RawSource& src, RAW_THUMB_INFO* thumb) {
    if (CheckStructure(src) != kRawOk) return kRawPathTooLong;
    ByteOrder order;
    Directory ifd0, maker;
    if (WalkToMaker(src, &order, &ifd0, &maker) != kRawOk) return kRawPathTooLong;
    const IfdEntry* strip = ifd0.find(kTagStripOffsets);
    const IfdEntry* geo = maker.find(kMakerThumbGeometry);
    if (!strip || !geo) return kRawPathTooLong;
    std::vector<uint8_t> b;
    if (!FirstNumber(src, order, *strip, &thumb->stripOffset)) return kRawPathTooLong;
    if (!ValuePrefix(src, order, *geo, 10, b)) return kRawPathTooLong;
    b.resize(10, 0);
    for (size_t i = 0; i < 5; ++i) thumb->geometry[i] = uint32_t(b[2 * i] << 8 | b[2 * i + 1]);
    return kRawOk;
}

// One stored RGB row to a bottom-up BGR row padded with zeros to its stride.
LUMIDESK_PLAIN_LOOP void ThumbnailRowToBgr(const uint8_t* row, size_t w, uint8_t* out, size_t stride) {
    for (size_t x = 0; x < w; ++x) {
        out[3 * x] = row[3 * x + 2];
        out[3 * x + 1] = row[3 * x + 1];
        out[3 * x + 2] = row[3 * x];
    }
    for (size_t p = w * 3; p < stride; ++p) out[p] = 0;
}

int ReadThumbnailImpl(RawSource& src, int32_t* width, int32_t* height, uint8_t* buffer,
                      RAW_THUMB_INFO* thumbIo) {
    RAW_THUMB_INFO local{};
    RAW_THUMB_INFO* thumb = thumbIo ? thumbIo : &local;
    if (!buffer) {
        RAW_THUMB_INFO found{};
        if (ThumbGeometry(src, &found) != kRawOk) return kRawPathTooLong;
        if (found.geometry[3] == 0 || found.geometry[4] == 0 || found.geometry[3] > 0x7FFFFFFF ||
            found.geometry[4] > 0x7FFFFFFF)
            return kRawPathTooLong;
        *thumb = found;
        *width = int32_t(found.geometry[3]);
        *height = int32_t(found.geometry[4]);
        return kRawOk;
    }
    // Second call: the place comes from the first call's record (or is looked
    // up again when the caller kept none).
    if (!thumbIo && ThumbGeometry(src, thumb) != kRawOk) return kRawPathTooLong;
    if (*width <= 0 || *height <= 0) return kRawBadArgument;
    const uint64_t w = uint64_t(*width), h = uint64_t(*height);
    const uint64_t at = uint64_t(thumb->stripOffset) + uint64_t(thumb->geometry[2]) * w * 3;
    const uint64_t n = w * h * 3;
    if (at > src.size() || n > src.size() - at) return kRawPathTooLong;
    const size_t stride = static_cast<size_t>((w * 3 + 3) & ~uint64_t(3));
    std::vector<uint8_t> row(static_cast<size_t>(w * 3));
    for (uint64_t y = 0; y < h; ++y) {
        if (!src.readAt(at + y * w * 3, row.data(), row.size())) return kRawPathTooLong;
        ThumbnailRowToBgr(row.data(), size_t(w), buffer + (h - 1 - y) * stride, stride);
    }
    return kRawOk;
}

int LocatePreviewImpl(RawSource& src, uint32_t* offset, uint32_t* length) {
    *offset = 0;
    *length = 0;
    ByteOrder order;
    Directory ifd0, maker;
    const int rc = WalkToMaker(src, &order, &ifd0, &maker);
    if (rc != kRawOk) return rc;
    if (const IfdEntry* p = maker.find(kMakerPreview)) {
        *offset = Read32(p->field, order);
        *length = p->count;
    }
    return kRawOk;
}

// --- JPEG preview ---------------------------------------------------------------

struct JpegSource {
    jpeg_source_mgr pub;
    RawSource* src;
    uint64_t pos;
    uint8_t buffer[4096];
};

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}

boolean JpegFill(j_decompress_ptr cinfo) {
    auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
    const uint64_t size = s->src->size();
    size_t n = 0;
    if (s->pos < size) {
        const uint64_t left = size - s->pos;
        n = left < sizeof s->buffer ? size_t(left) : sizeof s->buffer;
        if (!s->src->readAt(s->pos, s->buffer, n)) n = 0;
    }
    if (n == 0) {
        // The data ended before the end-of-image marker: a broken preview.
        JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    s->pos += n;
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = n;
    return TRUE;
}

void JpegSkip(j_decompress_ptr cinfo, long count) {
    auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    size_t left = size_t(count);
    while (left > s->pub.bytes_in_buffer) {
        left -= s->pub.bytes_in_buffer;
        s->pub.bytes_in_buffer = 0;
        JpegFill(cinfo);
    }
    s->pub.next_input_byte += left;
    s->pub.bytes_in_buffer -= left;
}

void JpegTerm(j_decompress_ptr) {}

// Warnings (corrupt data, premature end) make the preview unusable too.
void JpegEmit(j_common_ptr cinfo, int level) {
    if (level < 0) JpegErrorExit(cinfo);
}

void JpegSilent(j_common_ptr) {}

// RGB to BGR in place.
LUMIDESK_PLAIN_LOOP void SwapRedAndBlue(uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 3 <= bytes; i += 3) {
        const uint8_t r = p[i];
        p[i] = p[i + 2];
        p[i + 2] = r;
    }
}

// Plain C-style frame: no objects with destructors live across setjmp.
int DecodeJpegAt(RawSource* src, uint64_t offset, uint8_t* dst) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource source;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.emit_message = JpegEmit;
    err.pub.output_message = JpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return kRawPreviewFailed;
    }
    jpeg_create_decompress(&cinfo);
    source.pub.init_source = JpegInitSource;
    source.pub.fill_input_buffer = JpegFill;
    source.pub.skip_input_data = JpegSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = JpegTerm;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.src = src;
    source.pos = offset;
    cinfo.src = &source.pub;
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width != kPreviewWidth || cinfo.image_height != kPreviewHeight || cinfo.num_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return kRawPreviewFailed;
    }
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != kPreviewWidth || cinfo.output_height != kPreviewHeight ||
        cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return kRawPreviewFailed;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = dst + size_t(kPreviewHeight - 1 - cinfo.output_scanline) * kPreviewRowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    SwapRedAndBlue(dst, kPreviewRowBytes * kPreviewHeight);
    return kRawOk;
}

int DecodePreviewImpl(RawSource& src, uint8_t* dst) {
    uint32_t offset = 0, length = 0;
    if (LocatePreviewImpl(src, &offset, &length) != kRawOk || offset == 0 || offset >= src.size())
        return kRawPreviewFailed;
    return DecodeJpegAt(&src, offset, dst);
}

int PictureSettingsImpl(RawSource& src, PICTURE_SETTINGS* out) {
    std::memset(out, 0, sizeof *out);
    const int check = CheckStructure(src);
    if (check != kRawOk) return check;
    ByteOrder order;
    Directory ifd0, maker;
    const int rc = WalkToMaker(src, &order, &ifd0, &maker);
    if (rc != kRawOk) return rc;
    std::vector<uint8_t> b;
    if (const IfdEntry* e = maker.find(kMakerColourMode)) {
        if (!ValuePrefix(src, order, *e, 4, b)) return kRawReadFailed;
        out->hasColourMode = 1;
        out->colourMode = int32_t(uint16_t(NumberOf(b, e->type, order)));
    }
    if (const IfdEntry* e = maker.find(kMakerMonoFilter)) {
        if (!ValuePrefix(src, order, *e, 4, b)) return kRawReadFailed;
        out->hasMonoFilter = 1;
        out->monoFilter = int32_t(uint16_t(NumberOf(b, e->type, order)));
    }
    if (const IfdEntry* e = maker.find(kMakerPictureSettings)) {
        if (!ValuePrefix(src, order, *e, 12, b)) return kRawReadFailed;
        b.resize(12, 0);
        auto code = [&](size_t i) { return uint16_t(b[2 * i] << 8 | b[2 * i + 1]); };
        out->hasSettings = 1;
        out->contrast = PictureCodeToAdjust(code(1));
        out->edgeEnhance = PictureCodeToAdjust(code(2));
        out->saturation = PictureCodeToAdjust(code(3));
        out->tint = PictureCodeToAdjust(code(4));
        out->noiseReduction = PictureCodeToNoise(code(5));
    }
    return kRawOk;
}

bool PathFits(const char* path) { return std::strlen(path) < RAW_PATH_CAPACITY; }

}  // namespace

// ---------------------------------------------------------------------------
// QrfReader

int QrfReader::checkFile(const char* path) {
    if (!path) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        FileSource src;
        if (!src.open(path)) return kRawCheckOpenFailed;
        const int rc = CheckStructure(src);
        if (!src.close() && rc == kRawOk) return kRawCloseFailed;
        return rc;
    });
}

int QrfReader::checkSource(RawSource& src) {
    return RunBusy(*this, [&]() -> int { return CheckStructure(src); });
}

int QrfReader::readInfo(const char* path, RAW_INFO* info) {
    if (!path || !info) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        std::memset(info, 0, sizeof *info);
        if (!PathFits(path)) return kRawPathTooLong;
        std::memcpy(info->path, path, std::strlen(path) + 1);
        return WithFile(path, kRawCannotOpen, [&](RawSource& src) -> int { return ReadInfoImpl(src, info); });
    });
}

int QrfReader::readInfoFrom(RawSource& src, RAW_INFO* info) {
    if (!info) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        std::memset(info, 0, sizeof *info);
        return ReadInfoImpl(src, info);
    });
}

size_t QrfReader::sensorSampleCount(const RAW_INFO& info) {
    return size_t(info.rowLength) * size_t(info.sensorHeight);
}

int QrfReader::readSensorData(const RAW_INFO& info, uint16_t* dst, size_t dstSamples) {
    if (!dst) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        return WithFile(info.path, kRawCannotOpen,
                        [&](RawSource& src) -> int { return ReadSensorImpl(src, info, dst, dstSamples); });
    });
}

int QrfReader::readSensorDataFrom(RawSource& src, const RAW_INFO& info, uint16_t* dst, size_t dstSamples) {
    if (!dst) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return ReadSensorImpl(src, info, dst, dstSamples); });
}

int QrfReader::readThumbnail(const char* path, int32_t* width, int32_t* height, uint8_t* buffer,
                             RAW_THUMB_INFO* thumb) {
    if (!path || !width || !height) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        return WithFile(path, kRawPathTooLong,
                        [&](RawSource& src) -> int { return ReadThumbnailImpl(src, width, height, buffer, thumb); });
    });
}

int QrfReader::readThumbnailFrom(RawSource& src, int32_t* width, int32_t* height, uint8_t* buffer,
                                 RAW_THUMB_INFO* thumb) {
    if (!width || !height) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return ReadThumbnailImpl(src, width, height, buffer, thumb); });
}

int QrfReader::locatePreview(const char* path, uint32_t* offset, uint32_t* length) {
    if (!path || !offset || !length) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        *offset = 0;
        *length = 0;
        return WithFile(path, kRawCannotOpen,
                        [&](RawSource& src) -> int { return LocatePreviewImpl(src, offset, length); });
    });
}

int QrfReader::locatePreviewFrom(RawSource& src, uint32_t* offset, uint32_t* length) {
    if (!offset || !length) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return LocatePreviewImpl(src, offset, length); });
}

int QrfReader::decodePreview(const char* path, uint8_t* bgrBottomUp) {
    if (!path || !bgrBottomUp) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        return WithFile(path, kRawPreviewFailed,
                        [&](RawSource& src) -> int { return DecodePreviewImpl(src, bgrBottomUp); });
    });
}

int QrfReader::decodePreviewFrom(RawSource& src, uint8_t* bgrBottomUp) {
    if (!bgrBottomUp) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return DecodePreviewImpl(src, bgrBottomUp); });
}

int QrfReader::readPictureSettings(const char* path, PICTURE_SETTINGS* out) {
    if (!path || !out) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        return WithFile(path, kRawCannotOpen, [&](RawSource& src) -> int { return PictureSettingsImpl(src, out); });
    });
}

int QrfReader::readPictureSettingsFrom(RawSource& src, PICTURE_SETTINGS* out) {
    if (!out) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return PictureSettingsImpl(src, out); });
}

}  // namespace lumidesk
