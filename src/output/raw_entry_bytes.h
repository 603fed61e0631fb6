// The value bytes of a raw file's entry as an output directory writes them
// (little-endian), whatever the raw file's byte order and however the raw
// reader stored the value.
#pragma once

#include <cstdint>
#include <vector>

#include "shared/raw_info.h"
#include "shared/tiff_tags.h"

namespace lumidesk {

// Unit size of a field type: 1 BYTE 1, 2 ASCII 1, 3 SHORT 2, 4 LONG 4,
// 5 RATIONAL 8, 7 UNDEFINED 1, 9 SLONG 4, 10 SRATIONAL 8; any other 0.
uint32_t TiffTypeUnitSize(uint16_t type);
bool TiffTypeKnown(uint16_t type);
// count x unit size, saturating at UINT32_MAX.
uint32_t TiffValueSize(uint16_t type, uint32_t count);

// count x unit size bytes: the owned copy with numbers written little-endian,
// or, for a value of at most four bytes, the value field's bytes
// left-aligned. The directory the entry came from decides how the reader
// stored a value of at most four bytes (the tags it keeps hold converted
// numbers). An entry that should have a copy but has none gives zero bytes.
std::vector<uint8_t> RawEntryValueBytes(const RAW_INFO& info, const RAW_ENTRY& e, TagDirectory dir);

// The value bytes of an entry of `type` and `count` holding the one number
// v (little-endian in its first unit; the rest zero).
std::vector<uint8_t> NumberAsType(uint16_t type, uint32_t count, uint32_t v);

// True when the raw entry's long value has no complete copy to take bytes from.
bool RawEntryMissingCopy(const RAW_ENTRY& e);

}  // namespace lumidesk
