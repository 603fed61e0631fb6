/*
 * Reads the tag directories of a raw file and follows their offsets from IFD0 through Exif to the
 * maker note. The byte order has to be known first, then the header gives the IFD0 offset, and
 * entries of each directory lead to the next. CheckStructure and WalkToMaker share these helpers,
 * but the first also demands a particular raw data format and refuses a directory that is chained
 * to another. Directory buffers are recycled through a list kept per thread.
 */
#include "engine/qrf_directory.h"

#include <algorithm>
#include <cstring>

namespace lumidesk::qrf {

namespace {

constexpr uint16_t kRequiredBits = 12;
constexpr uint16_t kRequiredCompression = 32769;
constexpr uint16_t kRequiredPhotometric = 32803;
constexpr size_t kKeptStorages = 8;

// One list per thread, so taking and returning storage needs no lock.
std::vector<DirectoryStorage>& KeptStorages() {
    thread_local std::vector<DirectoryStorage> kept = [] {
        std::vector<DirectoryStorage> k;
        k.reserve(kKeptStorages);   // so that giving storage back never allocates
        return k;
    }();
    return kept;
}

// The first n entries of a directory block. The block's size was checked
// against the count before it was read, so the loop reads without a bounds
// test per number.
LUMIDESK_PLAIN_LOOP void ParseEntries(const uint8_t* block, uint32_t n, ByteOrder order, IfdEntry* out) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = block + 12 * i;
        IfdEntry& e = out[i];
        e.tag = Read16(p, order);
        e.type = Read16(p + 2, order);
        e.count = Read32(p + 4, order);
        std::memcpy(e.field, p + 8, 4);
    }
}

}  // namespace

Directory::Directory() {
    auto& kept = KeptStorages();
    if (!kept.empty()) {
        // The entries member is a reference bound to storage.entries. Moving into storage changes
        // that vector's contents and leaves the reference valid.
        storage = std::move(kept.back());
        kept.pop_back();
    }
}

Directory::~Directory() {
    auto& kept = KeptStorages();
    // The capacity test guarantees that push_back does not reallocate, and so cannot throw inside
    // the destructor. Storage that finds no place is freed with the object.
    if (kept.size() < kKeptStorages && kept.capacity() > kept.size()) {
        storage.entries.clear();
        kept.push_back(std::move(storage));
    }
}

bool ReadDirectory(RawSource& src, ByteOrder order, uint64_t offset, Directory& dir) {
    uint8_t countBytes[2];
    if (!src.readAt(offset, countBytes, 2)) return false;
    const uint32_t n = Read16(countBytes, order);
    // Twelve bytes per entry and four for the next-directory offset: 3 entries make 40 bytes, the
    // largest count of 65535 makes 786424.
    const uint64_t blockSize = uint64_t(n) * 12 + 4;
    // The first test protects the subtraction in the second, which is unsigned and would wrap
    // around to a huge remainder.
    if (offset + 2 > src.size() || blockSize > src.size() - (offset + 2)) return false;
    std::vector<uint8_t>& block = dir.storage.block;
    block.assign(blockSize, 0);
    size_t written = 0;
    if (!src.readAtZeroed(offset + 2, block.data(), block.size(), &written)) return false;
    // Entries that lie wholly in bytes the source left zero are zero entries,
    // which the value-initialised list already holds.
    const uint32_t parsed = static_cast<uint32_t>(std::min<uint64_t>(n, (uint64_t(written) + 11) / 12));
    // Without the clear, resize would keep entries from an earlier read into the same object.
    dir.entries.clear();
    dir.entries.resize(n);
    // A partly written entry is parsed as well: 25 written bytes give (25 + 11) / 12 = 3 entries.
    // The cap at n matters when the trailing offset was written too: for 3 entries, 40 bytes would
    // give 4.
    ParseEntries(block.data(), parsed, order, dir.entries.data());
    ByteReader tail(block.data(), block.size(), order);
    tail.seek(12 * size_t(n));
    dir.next = tail.u32();
    return tail.ok();
}

bool ValuePrefix(RawSource& src, ByteOrder order, const IfdEntry& e, size_t maxBytes, std::vector<uint8_t>& out) {
    const uint64_t n = e.byteLength();
    const size_t take = n < maxBytes ? static_cast<size_t>(n) : maxBytes;
    // Values of up to four bytes sit in the entry itself: two SHORTs are read from the field,
    // three SHORTs (6 bytes) from the offset it holds.
    if (n <= 4) {
        out.assign(e.field, e.field + take);
        return true;
    }
    const uint32_t offset = e.fieldNumber(order);
    // The whole value must lie inside the source, even when only a prefix of it is wanted.
    if (offset > src.size() || n > src.size() - offset) return false;
    out.resize(take);
    return src.readAt(offset, out.data(), take);
}

bool FirstNumber(RawSource& src, ByteOrder order, const IfdEntry& e, uint32_t* out) {
    std::vector<uint8_t> b;
    // Four bytes are enough for one number; of a rational this is the numerator. An entry with
    // count 0 yields no bytes, and the result is then 0 with success.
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

bool ReadHeader(RawSource& src, ByteOrder order, uint16_t* version, uint32_t* ifd0Offset) {
    uint8_t head[6];
    if (!src.readAt(2, head, sizeof head)) return false;
    ByteReader in(head, sizeof head, order);
    *version = in.u16();
    *ifd0Offset = in.u32();
    return in.ok();
}

bool SignatureMatches(const uint8_t signature[kMakerSignatureSize]) {
    return std::memcmp(signature, "ORVEL", 6) == 0;   // five letters and the terminating zero
}

int CheckStructure(RawSource& src) {
    if (src.size() < kRawMinimumFileSize) return kRawStructure;
    ByteOrder order;
    if (!ReadByteOrder(src, &order, nullptr)) return kRawStructure;
    uint16_t version = 0;
    uint32_t ifd0 = 0;
    if (!ReadHeader(src, order, &version, &ifd0)) return kRawStructure;

    Directory d0;
    if (!ReadDirectory(src, order, ifd0, d0) || d0.next != 0) return kRawStructure;
    // find returns pointers into the directory's entry list, so d0 must stay alive and must not be
    // read into again while they are used.
    const IfdEntry* sub = d0.find(tag::kSubIfds);
    const IfdEntry* exifPtr = d0.find(tag::kExifIfd);
    if (!sub || !exifPtr) return kRawStructure;
    uint32_t rawOffset = 0, exifOffset = 0;
    if (!FirstNumber(src, order, *sub, &rawOffset) || !FirstNumber(src, order, *exifPtr, &exifOffset))
        return kRawStructure;

    Directory exif;
    if (!ReadDirectory(src, order, exifOffset, exif) || exif.next != 0) return kRawStructure;
    const IfdEntry* maker = exif.find(tag::kMakerNote);
    if (!maker) return kRawStructure;

    uint8_t sig[kMakerSignatureSize];
    // An unreadable signature has its own status here, whereas WalkToMaker reports the same case
    // as kRawReadFailed.
    if (!src.readAt(maker->fieldNumber(order), sig, sizeof sig)) return kRawBadArgument;
    if (!SignatureMatches(sig)) return kRawForeignMaker;

    Directory raw;
    if (!ReadDirectory(src, order, rawOffset, raw) || raw.next != 0) return kRawStructure;
    const IfdEntry* bits = raw.find(tag::kBitsPerSample);
    const IfdEntry* comp = raw.find(tag::kCompression);
    const IfdEntry* photo = raw.find(tag::kPhotometric);
    uint32_t vb = 0, vc = 0, vp = 0;
    // Missing entries are refused before their values are fetched through the pointers.
    if (!bits || !comp || !photo) return kRawStructure;
    if (!FirstNumber(src, order, *bits, &vb) || !FirstNumber(src, order, *comp, &vc) ||
        !FirstNumber(src, order, *photo, &vp))
        return kRawStructure;
    if (vb != kRequiredBits || vc != kRequiredCompression || vp != kRequiredPhotometric) return kRawStructure;
    return kRawOk;
}

// Chained directories are accepted here. A directory that cannot be read gives kRawReadFailed, a
// missing entry kRawStructure. The outputs are filled step by step, so after a failure order and
// ifd0 may already be set while maker is not.
int WalkToMaker(RawSource& src, ByteOrder* order, Directory* ifd0, Directory* maker) {
    if (!ReadByteOrder(src, order, nullptr)) return kRawStructure;
    uint16_t version = 0;
    uint32_t ifd0Offset = 0;
    if (!ReadHeader(src, *order, &version, &ifd0Offset)) return kRawReadFailed;
    if (!ReadDirectory(src, *order, ifd0Offset, *ifd0)) return kRawReadFailed;
    const IfdEntry* exifPtr = ifd0->find(tag::kExifIfd);
    uint32_t exifOffset = 0;
    if (!exifPtr || !FirstNumber(src, *order, *exifPtr, &exifOffset)) return kRawStructure;
    Directory exif;
    if (!ReadDirectory(src, *order, exifOffset, exif)) return kRawReadFailed;
    const IfdEntry* mk = exif.find(tag::kMakerNote);
    if (!mk) return kRawStructure;
    const uint64_t makerAt = mk->fieldNumber(*order);
    uint8_t sig[kMakerSignatureSize];
    if (!src.readAt(makerAt, sig, sizeof sig)) return kRawReadFailed;
    if (!SignatureMatches(sig)) return kRawForeignMaker;
    if (!ReadDirectory(src, *order, makerAt + kMakerHeaderSize, *maker)) return kRawReadFailed;
    return kRawOk;
}

}  // namespace lumidesk::qrf
