// The directory walk of a .qrf file: the header, the 12-byte entries of a
// directory read through the bounded byte reader, entry values, the chain
// IFD0 -> Exif -> maker note with its signature, and the validity check built
// on them. Shared by the parts of the raw file reader; the tags are those of
// the shared tag table (shared/tiff_tags.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/qrf_reader.h"
#include "shared/byte_stream.h"
#include "shared/tiff_tags.h"

// The number readers and the entry loops run up to 65535 times per directory
// and decide nothing of their own; a fuzzing build leaves them out of its
// coverage tracing, so that hostile entry counts do not slow a fuzzing run
// down by orders of magnitude.
#if defined(__clang__)
#define LUMIDESK_PLAIN_LOOP __attribute__((no_sanitize("coverage")))
#else
#define LUMIDESK_PLAIN_LOOP
#endif

namespace lumidesk::qrf {

constexpr size_t kMakerSignatureSize = 6;
constexpr size_t kMakerHeaderSize = 8;   // signature and two ignored bytes

// Bytes of one unit of a field type (1 for unknown types).
inline uint32_t UnitSize(uint16_t type) {
    switch (type) {
    case RAW_TYPE_SHORT: return 2;
    case RAW_TYPE_LONG: case RAW_TYPE_SLONG: return 4;
    case RAW_TYPE_RATIONAL: case RAW_TYPE_SRATIONAL: return 8;
    default: return 1;
    }
}

// A 16- or 32-bit number at the start of bytes that hold it, in the given
// order: for bytes already bounded (a directory block, an entry's field),
// read in the entry loops without a bounds test per number.
LUMIDESK_PLAIN_LOOP inline uint16_t Read16(const uint8_t* b, ByteOrder o) {
    return o == ByteOrder::Big ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
}
LUMIDESK_PLAIN_LOOP inline uint32_t Read32(const uint8_t* b, ByteOrder o) {
    return o == ByteOrder::Big ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                               : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

// A number from the start of value bytes, read by the entry's type (0 when
// the bytes are too few).
inline uint32_t NumberOf(std::span<const uint8_t> b, uint16_t type, ByteOrder order) {
    ByteReader in(b.data(), b.size(), order);
    switch (UnitSize(type)) {
    case 2: return in.u16();
    case 4: case 8: return in.u32();
    default: return in.u8();
    }
}

struct IfdEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t field[4] = {0, 0, 0, 0};
    uint64_t byteLength() const { return uint64_t(count) * UnitSize(type); }
    // The value field read as one 32-bit number (the offset of a long value).
    uint32_t fieldNumber(ByteOrder order) const { return Read32(field, order); }
};

// The storage of one directory: its entries and its bytes as read.
struct DirectoryStorage {
    std::vector<IfdEntry> entries;
    std::vector<uint8_t> block;
};

// Directories come and go on every read. Their storage is kept per thread, so
// that a directory with a large entry count (up to 65535 entries, 786 KB) does
// not cost fresh, kernel-zeroed memory on every file that holds one. Each
// directory owns its storage while it lives, so reads that nest (a source that
// reads another file) never share a buffer.
struct Directory {
    DirectoryStorage storage;
    std::vector<IfdEntry>& entries = storage.entries;
    uint32_t next = 0;

    Directory();    // takes a kept storage of this thread, if any
    ~Directory();   // gives it back
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    LUMIDESK_PLAIN_LOOP const IfdEntry* find(uint16_t tag) const {
        const IfdEntry* e = entries.data();
        for (size_t i = 0, n = entries.size(); i < n; ++i)
            if (e[i].tag == tag) return e + i;
        return nullptr;
    }
};

// Reads a directory: entry count, entries, next-directory offset. The whole
// block must lie inside the source before anything is sized by the count.
bool ReadDirectory(RawSource& src, ByteOrder order, uint64_t offset, Directory& dir);

// The first maxBytes bytes of an entry's value, in file order.
bool ValuePrefix(RawSource& src, ByteOrder order, const IfdEntry& e, size_t maxBytes, std::vector<uint8_t>& out);

// The first number of an entry's value.
bool FirstNumber(RawSource& src, ByteOrder order, const IfdEntry& e, uint32_t* out);

// The byte-order mark ("II" or "MM"); mark, when given, receives its two bytes.
bool ReadByteOrder(RawSource& src, ByteOrder* order, char mark[2]);

// The header after the mark: the version number and the offset of IFD0.
bool ReadHeader(RawSource& src, ByteOrder order, uint16_t* version, uint32_t* ifd0Offset);

// True when a maker note begins with the camera maker's signature.
bool SignatureMatches(const uint8_t signature[kMakerSignatureSize]);

// The validity check: size, byte-order mark, directory chain, maker-note
// signature, raw data format.
int CheckStructure(RawSource& src);

// Walks IFD0 -> Exif -> maker note and returns IFD0 and the maker-note directory.
int WalkToMaker(RawSource& src, ByteOrder* order, Directory* ifd0, Directory* maker);

}  // namespace lumidesk::qrf
