/*
 * Turns raw entries into little-endian value bytes for an output directory. Type and count give
 * the size, and the size picks the source: more than four bytes come from the entry's owned copy,
 * four or fewer are rebuilt from its value number. An unknown type has unit size 0, which makes
 * its value empty throughout.
 */
#include "output/raw_entry_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "shared/byte_stream.h"

namespace lumidesk {

uint32_t TiffTypeUnitSize(uint16_t type) {
    switch (type) {
        case kTiffByte: case kTiffAscii: case kTiffUndefined: return 1;
        case kTiffShort: return 2;
        case kTiffLong: case kTiffSLong: return 4;
        case kTiffRational: case kTiffSRational: return 8;
        default: return 0;
    }
}

bool TiffTypeKnown(uint16_t type) { return TiffTypeUnitSize(type) != 0; }

// Multiplied in 64 bits so that a huge count cannot wrap to a small size: 0x20000000 rationals
// make 2^32 bytes and give UINT32_MAX.
uint32_t TiffValueSize(uint16_t type, uint32_t count) {
    uint64_t n = uint64_t(TiffTypeUnitSize(type)) * count;
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

// A value of at most four bytes lives in the entry itself and is never missing. A copy that is too
// short counts as missing, although RawEntryValueBytes would fill its end with zeros.
bool RawEntryMissingCopy(const RAW_ENTRY& e) {
    const uint32_t size = TiffValueSize(e.type, e.count);
    return size > 4 && (e.data == nullptr || e.valueSize < size);
}

std::vector<uint8_t> RawEntryValueBytes(const RAW_INFO& info, const RAW_ENTRY& e, TagDirectory dir) {
    const uint32_t unit = TiffTypeUnitSize(e.type);
    const uint32_t size = TiffValueSize(e.type, e.count);
    if (size == 0) return {};
    if (size > 4) {
        if (!e.data) return std::vector<uint8_t>(size, 0);
        ByteWriter out(ByteOrder::Little);
        // A rational is two 32-bit numbers, so it is written in steps of 4, not 8. A unit cut off
        // by the end of the copy is left out and becomes part of the zero fill.
        const uint32_t have = std::min(size, e.valueSize);
        // The copy holds numbers in machine order; write each unit little-endian.
        const uint32_t step = unit == 8 ? 4 : unit;
        for (uint32_t i = 0; i + step <= have; i += step) {
            if (step == 1) {
                out.u8(e.data[i]);
            } else if (step == 2) {
                uint16_t v;
                std::memcpy(&v, e.data + i, 2);
                out.u16(v);
            } else {
                uint32_t v;
                std::memcpy(&v, e.data + i, 4);
                out.u32(v);
            }
        }
        out.zeros(size - out.size());
        return std::move(out.buffer());
    }
    uint8_t field[4];
    const bool bigEndianFile = info.byteOrder[0] == 'M';
    if (TagHasUse(dir, e.tag, kReaderKeeps) && e.count == 1) {
        // A kept number: its unit, little-endian.
        for (uint32_t i = 0; i < 4; ++i) field[i] = uint8_t(e.value >> (8 * i));
    } else {
        // The entry's last four bytes as they stood in the file.
        for (uint32_t i = 0; i < 4; ++i)
            field[i] = bigEndianFile ? uint8_t(e.value >> (8 * (3 - i))) : uint8_t(e.value >> (8 * i));
        // Units of more than one byte are numbers: turn each to little-endian.
        if (bigEndianFile && unit == 2) {
            // Two SHORTs 8 and 9 in a big-endian file stand as 00 08 00 09; swapping within each
            // pair gives 08 00 09 00 and keeps their order.
            std::swap(field[0], field[1]);
            std::swap(field[2], field[3]);
        } else if (bigEndianFile && unit == 4) {
            std::swap(field[0], field[3]);
            std::swap(field[1], field[2]);
        }
    }
    return std::vector<uint8_t>(field, field + size);
}

// The limit of 2 keeps a SHORT's number out of the next unit: 6000 with count 2 gives 70 17 00 00.
// An empty value stays empty.
std::vector<uint8_t> NumberAsType(uint16_t type, uint32_t count, uint32_t v) {
    std::vector<uint8_t> b(TiffValueSize(type, count), 0);
    const size_t n = std::min<size_t>(b.size(), TiffTypeUnitSize(type) == 2 ? 2 : 4);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(v >> (8 * i));
    return b;
}

}  // namespace lumidesk
