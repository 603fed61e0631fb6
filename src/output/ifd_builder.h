// Little-endian TIFF directory assembly shared by the Exif segment of the
// JPEG writer and the TIFF writer: 12-byte entries, values of more than four
// bytes in a data area after the entries (each value's space rounded up to an
// even size), smaller values left-aligned in the entry's value field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/raw_info.h"

namespace lumidesk {

// Unit size of a TIFF field type: 1 BYTE 1, 2 ASCII 1, 3 SHORT 2, 4 LONG 4,
// 5 RATIONAL 8, 7 UNDEFINED 1, 9 SLONG 4, 10 SRATIONAL 8; any other 0.
uint32_t TiffTypeUnitSize(uint16_t type);
bool TiffTypeKnown(uint16_t type);
// count x unit size, saturating at UINT32_MAX.
uint32_t TiffValueSize(uint16_t type, uint32_t count);

// Which directory a raw entry came from; decides how the reader stored a
// value of at most four bytes.
enum class RawDirectory { Ifd0, Exif, MakerNote };

// The value bytes of a raw entry in output (little-endian) form, count x unit
// size bytes long: the owned copy with numbers written little-endian, or, for
// a value of at most four bytes, the value field's bytes left-aligned. An
// entry that should have a copy but has none gives zero bytes.
std::vector<uint8_t> RawEntryValueBytes(const RAW_INFO& info, const RAW_ENTRY& e, RawDirectory dir);

// True when the raw entry's long value has no complete copy to take bytes from.
bool RawEntryMissingCopy(const RAW_ENTRY& e);

class IfdBuilder {
public:
    // hasNextOffset: a 32-bit next-directory offset follows the entries
    // (maker notes of the JPEG segment have none).
    explicit IfdBuilder(bool hasNextOffset = true) : hasNext_(hasNextOffset) {}

    // Adds an entry whose value bytes are given in output form; values of
    // more than four bytes go to the data area. Returns the entry's index.
    size_t add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> value);
    size_t addShort(uint16_t tag, uint16_t v);
    size_t addLong(uint16_t tag, uint32_t v);
    size_t addRational(uint16_t tag, uint32_t num, uint32_t den);
    size_t addRationals(uint16_t tag, const std::vector<uint32_t>& numDen);
    size_t addAscii(uint16_t tag, const std::string& text);
    // An entry whose value field holds a number (an offset or a long value)
    // set later with setField.
    size_t addField(uint16_t tag, uint16_t type, uint32_t count, uint32_t field = 0);
    void setField(size_t index, uint32_t field);
    // Replaces the data-area bytes of an entry (same size).
    void setData(size_t index, std::vector<uint8_t> value);

    size_t entryCount() const { return entries_.size(); }
    // Byte position of an entry (and of its value field, + 8) from the
    // directory start.
    size_t entryPos(size_t index) const { return 2 + 12 * index; }
    size_t headerSize() const { return 2 + 12 * entries_.size() + (hasNext_ ? 4 : 0); }
    // Directory bytes including the data area.
    size_t size() const;
    // Offset of an entry's data-area value from the directory start (0 when
    // the value sits in the field).
    size_t dataPos(size_t index) const;

    // The directory placed at base (offset counted from the TIFF header).
    std::vector<uint8_t> serialize(uint32_t base, uint32_t nextOffset = 0) const;

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        uint32_t field;          // used when value is empty (numbers set later)
        bool numeric;
        std::vector<uint8_t> value;
    };
    static size_t Even(size_t n) { return (n + 1) & ~size_t(1); }
    std::vector<Entry> entries_;
    bool hasNext_;
};

// Text cut to a capacity of cap characters.
std::string CutText(const char* text, size_t fieldSize, size_t cap);

}  // namespace lumidesk
