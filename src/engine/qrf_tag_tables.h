// The tag tables of the raw file reader: which value of RAW_INFO each tag of
// IFD0, the raw image directory, the Exif directory and the maker note fills,
// and the picture settings the maker note holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/qrf_directory.h"
#include "shared/raw_info.h"

namespace lumidesk::qrf {

// The value of one entry as the full read sees it.
struct EntryValue {
    const IfdEntry& e;
    std::span<const uint8_t> bytes;   // complete value, file order
    ByteOrder order;

    uint32_t number() const { return NumberOf(bytes, e.type, order); }
    // The value as a zero-terminated text cut to cap bytes with the terminator.
    void text(char* out, size_t cap) const;
    // The value's first cap bytes, zero-padded.
    void block(uint8_t* out, size_t cap) const;
    // 16-bit number i of a big-endian block (0 past the end).
    uint16_t be16(size_t i) const;
    // 32-bit number i in the file's order (0 past the end).
    uint32_t u32At(size_t i) const;
    uint32_t field() const { return e.fieldNumber(order); }
};

// Each fills the directory's record from one entry and tells whether the
// record keeps the tag (exactly the tags the shared table marks kReaderKeeps
// for the directory); a tag the record has no place for is left alone.
bool KeepIfd0(RAW_IFD0& d, const EntryValue& v);
bool KeepRawDir(RAW_IMAGE_DIR& d, const EntryValue& v);
bool KeepExif(RAW_EXIF_DIR& d, const EntryValue& v);
bool KeepMaker(RAW_MAKER_NOTE& d, const EntryValue& v);

// Colour mode, monochrome filter and the five picture settings of the maker note.
int ReadPictureSettings(RawSource& src, PICTURE_SETTINGS* out);

}  // namespace lumidesk::qrf
