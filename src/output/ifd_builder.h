// Little-endian directory assembly shared by the Exif segment of the JPEG
// writer and the TIFF writer: 12-byte entries, values of more than four bytes
// in a data area after the entries (each value's space rounded up to an even
// size), smaller values left-aligned in the entry's value field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/tiff_tags.h"

namespace lumidesk {

class IfdBuilder {
public:
    // hasNextOffset: a 32-bit next-directory offset follows the entries
    // (maker notes of the JPEG segment have none). The directory decides the
    // types of the entries added by tag alone.
    explicit IfdBuilder(TagDirectory directory, bool hasNextOffset = true)
        : directory_(directory), hasNext_(hasNextOffset) {}

    // Adds an entry whose value bytes are given in output form; values of
    // more than four bytes go to the data area. Returns the entry's index.
    size_t add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> value);
    // An entry of one-byte units (ASCII, UNDEFINED, BYTE) of the tag table's
    // type, as many as the bytes given.
    size_t addBytes(uint16_t tag, std::vector<uint8_t> value);
    size_t addShort(uint16_t tag, uint16_t v);
    size_t addLong(uint16_t tag, uint32_t v);
    size_t addRational(uint16_t tag, uint32_t num, uint32_t den);
    size_t addRationals(uint16_t tag, const std::vector<uint32_t>& numDen);
    // The text and its terminating zero.
    size_t addAscii(uint16_t tag, const std::string& text);
    // An entry whose value field holds a number (an offset or a long value)
    // set later with setField; without a type, the tag table's.
    size_t addField(uint16_t tag, uint16_t type, uint32_t count, uint32_t field = 0);
    size_t addField(uint16_t tag, uint32_t count) { return addField(tag, TiffTagType(directory_, tag), count); }
    void setField(size_t index, uint32_t field);

    size_t entryCount() const { return entries_.size(); }
    // Byte position of an entry (and of its value field, + 8) from the
    // directory start.
    size_t entryPos(size_t index) const { return 2 + 12 * index; }
    size_t headerSize() const { return 2 + 12 * entries_.size() + (hasNext_ ? 4 : 0); }
    // Directory bytes including the data area.
    size_t size() const;

    // The directory placed at base (offset counted from the TIFF header).
    std::vector<uint8_t> serialize(uint32_t base, uint32_t nextOffset = 0) const;

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        uint32_t field;          // used when value is empty (numbers set later)
        bool numeric;
        std::vector<uint8_t> value;
        bool inDataArea() const { return !numeric && value.size() > 4; }
    };
    static size_t Even(size_t n) { return (n + 1) & ~size_t(1); }
    TagDirectory directory_;
    std::vector<Entry> entries_;
    bool hasNext_;
};

// Text cut to a capacity of cap characters.
std::string CutText(const char* text, size_t fieldSize, size_t cap);

}  // namespace lumidesk
