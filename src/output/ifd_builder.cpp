/*
 * Collects directory entries in a list and turns them into bytes. Every add call appends and
 * returns an index, which stays valid because nothing is removed or reordered. An entry holds
 * either a number or value bytes, and that choice decides whether it takes room in the data area.
 * Callers can take size() for the layout, fill pending offsets with setField, then call serialize.
 */
#include "output/ifd_builder.h"

#include <algorithm>
#include <utility>

#include "shared/byte_stream.h"

namespace lumidesk {

size_t IfdBuilder::add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> value) {
    entries_.push_back(Entry{tag, type, count, 0, false, std::move(value)});
    return entries_.size() - 1;
}

size_t IfdBuilder::addBytes(uint16_t tag, std::vector<uint8_t> value) {
    // Counted before the call, since the move could otherwise empty the vector before its size is
    // read.
    const uint32_t count = uint32_t(value.size());
    return add(tag, TiffTagType(directory_, tag), count, std::move(value));
}

size_t IfdBuilder::addShort(uint16_t tag, uint16_t v) {
    return add(tag, kTiffShort, 1, {uint8_t(v), uint8_t(v >> 8)});
}

size_t IfdBuilder::addLong(uint16_t tag, uint32_t v) { return addField(tag, kTiffLong, 1, v); }

size_t IfdBuilder::addRational(uint16_t tag, uint32_t num, uint32_t den) {
    return addRationals(tag, {num, den});
}

size_t IfdBuilder::addRationals(uint16_t tag, const std::vector<uint32_t>& numDen) {
    ByteWriter b(ByteOrder::Little);
    for (uint32_t v : numDen) b.u32(v);
    return add(tag, kTiffRational, uint32_t(numDen.size() / 2), std::move(b.buffer()));
}

size_t IfdBuilder::addAscii(uint16_t tag, const std::string& text) {
    std::vector<uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    const uint32_t count = uint32_t(b.size());
    return add(tag, kTiffAscii, count, std::move(b));
}

size_t IfdBuilder::addField(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
    entries_.push_back(Entry{tag, type, count, field, true, {}});
    return entries_.size() - 1;
}

// The index must come from an earlier add. Turning a long value into a number removes it from the
// data area and shrinks size(), while an entry from addField or addLong leaves the layout
// unchanged.
void IfdBuilder::setField(size_t index, uint32_t field) {
    entries_[index].field = field;
    entries_[index].numeric = true;
    entries_[index].value.clear();
}

size_t IfdBuilder::size() const {
    size_t n = headerSize();
    for (const Entry& e : entries_)
        if (e.inDataArea()) n += Even(e.value.size());
    return n;
}

std::vector<uint8_t> IfdBuilder::serialize(uint32_t base, uint32_t nextOffset) const {
    ByteWriter w(ByteOrder::Little);
    w.u16(uint16_t(entries_.size()));
    // Two entries and a next offset make a 30-byte header, so with base 8 the first long value
    // lies at 38. If it has 5 bytes it takes 6, and the next lies at 44.
    size_t data = headerSize();
    for (const Entry& e : entries_) {
        w.u16(e.tag);
        w.u16(e.type);
        w.u32(e.count);
        if (e.numeric) {
            w.u32(e.field);
        } else if (e.inDataArea()) {
            w.u32(uint32_t(base + data));
            data += Even(e.value.size());
        } else {
            w.bytes(e.value.data(), e.value.size());
            w.zeros(4 - e.value.size());
        }
    }
    if (hasNext_) w.u32(nextOffset);
    // This pass must keep the order and padding of the first, or the offsets already written would
    // point at the wrong bytes.
    for (const Entry& e : entries_) {
        if (!e.inDataArea()) continue;
        w.bytes(e.value.data(), e.value.size());
        w.zeros(Even(e.value.size()) - e.value.size());
    }
    return std::move(w.buffer());
}

// The scan stops at fieldSize, so a field filled without a terminating zero is not read past its
// end.
std::string CutText(const char* text, size_t fieldSize, size_t cap) {
    size_t n = 0;
    while (n < fieldSize && text[n]) ++n;
    return std::string(text, std::min(n, cap));
}

}  // namespace lumidesk
