// Shared fixtures of the output-file tests: a raw-file record with the entry
// lists a camera file carries, and a small reader for little-endian TIFF
// directories in the bytes the writers produce.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "shared/raw_info.h"

namespace lumidesk::test {

// A scripted answer to the writers' output-path question.
struct PathRequest {
    // AskPath hands out a pointer into this string, so the request must stay alive and path
    // unchanged while the writer uses it.
    std::string path;
    int answer = 0;
    int calls = 0;
    uint64_t size = 0;
};

// ctx must be a PathRequest. The call is counted and *path set before the scripted answer goes
// back, so a nonzero answer still leaves a path behind.
inline int AskPath(uint64_t size, const char** path, void* ctx) {
    auto* r = static_cast<PathRequest*>(ctx);
    ++r->calls;
    r->size = size;
    *path = r->path.c_str();
    return r->answer;
}

// Hands the writer the path held by a std::string context, always accepting.
inline int GivePath(uint64_t, const char** path, void* ctx) {
    *path = static_cast<std::string*>(ctx)->c_str();
    return 0;
}

// Any failure of stat reads as absence, and a directory counts as present.
inline bool Exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// A file that cannot be opened gives an empty vector, just like an empty file; Exists tells the
// two apart.
inline std::vector<uint8_t> ReadFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A RAW_INFO whose lists point into storage owned by this object.
class RawInfoFixture {
public:
    RAW_INFO info{};

    // MM and 42 form the header of a big-endian TIFF, while the segments built from this record
    // are read back as little-endian.
    RawInfoFixture() {
        info.byteOrder[0] = 'M';
        info.byteOrder[1] = 'M';
        info.version = 42;
    }
    // A copy would carry entry pointers into the original's storage. This line also rules out the
    // implicit move, so Camera hands out a pointer.
    RawInfoFixture(const RawInfoFixture&) = delete;

    // The entry lists of a typical camera file (Exif and maker note sorted by tag).
    static RawInfoFixture* Camera() {
        // The caller owns the result; the tests put it in a unique_ptr.
        auto* f = new RawInfoFixture();
        f->addIfd0Text(272, "T-Q9");
        f->addExifRational(0x829A, 5, 1, 125);
        f->addExif(0x8822, 3, 1, 2);
        f->addExif(0x8827, 3, 1, 200);
        f->addExif(0x9000, 7, 4, 0x30323230);  // "0220" as the file's last four bytes
        f->info.exif.hasExifVersion = 1;
        f->info.exif.exifVersionNumber = 220;
        f->addExifText(0x9003, "2026:01:02 03:04:05");
        f->addExifText(0x9004, "2026:01:02 03:04:06");
        // The cast wraps -3 to 0xFFFFFFFD, the same four bytes as the signed numerator.
        f->addExifRational(0x9204, 10, uint32_t(-3), 10);
        f->addExif(0x9207, 3, 1, 5);
        f->addExif(0x9208, 3, 1, 0);
        f->addExif(0x9209, 3, 1, 16);
        // Count and value are set but no bytes are attached, so data stays null and valueSize 0.
        f->addExif(0x927C, 7, 1200, 5000);
        f->addExif(0xA001, 3, 1, 1);
        f->addExif(0xA002, 4, 1, 3008);
        f->addExif(0xA003, 4, 1, 2000);
        f->addExif(0xA300, 7, 1, 3);
        f->addExif(0xA301, 7, 1, 1);
        f->addExif(0xA401, 3, 1, 1);
        f->addExif(0xA402, 3, 1, 0);
        f->addExif(0xA403, 3, 1, 0);
        f->addExif(0xA406, 3, 1, 0);
        f->addExif(0xA407, 3, 1, 2);
        f->addMaker(0x0201, 3, 1, 1);
        f->addMaker(0x0203, 3, 1, 0);
        f->addMaker(0x0206, 3, 1, 0);
        // 12 characters and 20 zeros make 32 bytes, and the next text reaches 32 with 5 and 27.
        f->addMakerBytes(0x0209, 2, std::string("T-Q9 DIGITAL") + std::string(20, '\0'));
        f->addMakerBytes(0x020A, 2, std::string("V1.00") + std::string(27, '\0'));
        f->addMaker(0x020B, 4, 1, 3008);
        f->addMaker(0x020C, 4, 1, 2000);
        f->addMakerBytes(0x020D, 2, std::string("0123456789AB") + std::string(1, '\0'));
        f->addMaker(0x0280, 4, 40000, 9000000);
        // The explicit length is needed because the literal starts with a zero byte, where a plain
        // C string would end.
        f->addMakerBytes(0x0400, 7, std::string("\x00\x10\x00\x08\x00\x00\x07\xE0", 8));
        f->addMakerBytes(0x0401, 7, std::string(16, '\x01'));
        f->addMakerBytes(0x0480, 7, std::string("\x00\x00\x00\x83\x00\x84\x00\x82\x00\x81\x00\x85", 12));
        // The third big-endian number is 5 here, while the MakerNote test expects 7 in the built
        // block.
        f->addMakerBytes(0x0D00, 7, std::string("\x00\x00\x00\x00\x00\x05\x00\xA0\x00\x6A", 10));
        f->addMakerBytes(0x0E80, 7, std::string(64, '\x5A'));
        return f;
    }

    // The terminating zero is part of the count, so "T-Q9" is stored with count 5.
    void addIfd0Text(uint16_t tag, const std::string& text) {
        std::string v = text + std::string(1, '\0');
        addTo(ifd0_, tag, 2, uint32_t(v.size()), 0, v);
        sync();
    }
    // For values held in the entry itself: with no bytes passed on, addTo leaves data null.
    void addExif(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        addTo(exif_, tag, type, count, value, {});
        sync();
    }
    void addExifText(uint16_t tag, const std::string& text) {
        std::string v = text + std::string(1, '\0');
        addTo(exif_, tag, 2, uint32_t(v.size()), 0, v);
        sync();
    }
    // A (signed) rational in machine order, as the reader keeps it.
    void addExifRational(uint16_t tag, uint16_t type, uint32_t num, uint32_t den) {
        // Numerator first, then denominator; the count stays 1 although eight bytes are stored.
        std::string v(8, '\0');
        std::memcpy(&v[0], &num, 4);
        std::memcpy(&v[4], &den, 4);
        addTo(exif_, tag, type, 1, 0, v);
        sync();
    }
    void addMaker(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        addTo(maker_, tag, type, count, value, {});
        sync();
    }
    // The count is the number of bytes, which suits one-byte types such as the 2 and 7 used here.
    void addMakerBytes(uint16_t tag, uint16_t type, const std::string& bytes) {
        addTo(maker_, tag, type, uint32_t(bytes.size()), 0, bytes);
        sync();
    }
    // IFD0 entries stay. The bytes of the removed entries remain in store_ until the fixture is
    // destroyed.
    void clearExif() {
        exif_.clear();
        maker_.clear();
        sync();
    }

private:
    // Appends in call order without sorting or replacing, so a tag added twice appears twice.
    // Callers run sync afterwards.
    void addTo(std::vector<RAW_ENTRY>& list, uint16_t tag, uint16_t type, uint32_t count, uint32_t value,
               const std::string& bytes) {
        RAW_ENTRY e{};
        e.tag = tag;
        e.type = type;
        e.count = count;
        e.value = value;
        if (!bytes.empty()) {
            // Growing a deque at its end leaves its existing elements in place, so data pointers
            // of earlier entries stay valid.
            store_.emplace_back(bytes.begin(), bytes.end());
            e.data = store_.back().data();
            e.valueSize = uint32_t(bytes.size());
        }
        list.push_back(e);
    }
    // push_back can move a vector's entries, so the pointers and counts in info must be refreshed
    // after each change to a list.
    void sync() {
        info.ifd0List = {uint32_t(ifd0_.size()), ifd0_.data()};
        info.exifList = {uint32_t(exif_.size()), exif_.data()};
        info.makerList = {uint32_t(maker_.size()), maker_.data()};
    }
    std::vector<RAW_ENTRY> ifd0_, exif_, maker_;
    std::deque<std::vector<uint8_t>> store_;
};

// The shift binds tighter than the or: bytes 2A 00 give 42. at() throws on an index past the end.
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the
    // sign bit of int.
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) << 8 | b.at(at + 1)); }

struct ParsedEntry {
    uint16_t tag, type;
    // value is the entry's last four bytes read as one number: the value itself when it fits,
    // otherwise an offset to it.
    uint32_t count, value;
    size_t pos;  // of the entry, from the start of the bytes given
};

// Reads a directory at base + offset of a little-endian TIFF held at base.
inline std::vector<ParsedEntry> ReadIfd(const std::vector<uint8_t>& b, size_t base, size_t offset,
                                        uint32_t* next = nullptr) {
    std::vector<ParsedEntry> out;
    // A directory is a two-byte count, entries of 12 bytes and a four-byte link. At offset 8 with
    // 12 entries, the link sits at 8 + 2 + 144 = 154.
    const size_t p = base + offset;
    const uint16_t n = Le16(b, p);
    for (uint16_t i = 0; i < n; ++i) {
        const size_t e = p + 2 + 12 * size_t(i);
        out.push_back({Le16(b, e), Le16(b, e + 2), Le32(b, e + 4), Le32(b, e + 8), e});
    }
    // Read on request, as the maker note's directory has its data directly after the entries, with
    // no link between.
    if (next) *next = Le32(b, p + 2 + 12 * size_t(n));
    return out;
}

// Returns the first match, or null. The pointer refers into ifd and is valid as long as that
// vector is.
inline const ParsedEntry* Find(const std::vector<ParsedEntry>& ifd, uint16_t tag) {
    for (const ParsedEntry& e : ifd)
        if (e.tag == tag) return &e;
    return nullptr;
}

// Keeps the file's order, so comparing with a list also checks sorting and repeated tags.
inline std::vector<uint16_t> Tags(const std::vector<ParsedEntry>& ifd) {
    std::vector<uint16_t> t;
    for (const ParsedEntry& e : ifd) t.push_back(e.tag);
    return t;
}

// Zero bytes are kept, so expected strings with embedded zeros need an explicit length.
inline std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
    return std::string(reinterpret_cast<const char*>(&b.at(at)), n);
}

}  // namespace lumidesk::test
