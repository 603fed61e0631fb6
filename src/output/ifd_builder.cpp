#include "output/ifd_builder.h"

#include <algorithm>
#include <cstring>

namespace lumidesk {

namespace {

void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Tags whose small values the raw reader keeps as converted numbers.
bool ReaderKeepsTag(RawDirectory dir, uint16_t tag) {
    static const uint16_t kIfd0[] = {254, 256, 257, 258, 259, 262, 270, 271, 272, 273, 274, 277,
                                     278, 279, 282, 283, 284, 296, 305, 306, 330, 34665, 36867, 37398};
    static const uint16_t kExif[] = {33434, 34850, 34855, 36864, 36867, 36868, 37380, 37383, 37384,
                                     37385, 37500, 40961, 40962, 40963, 41728, 41729, 41985, 41986,
                                     41987, 41990, 41991};
    static const uint16_t kMaker[] = {0x0201, 0x0203, 0x0206, 0x0209, 0x020A, 0x020B, 0x020C,
                                      0x020D, 0x0280, 0x0400, 0x0401, 0x0480, 0x0D00, 0x0E80};
    auto in = [tag](const uint16_t* b, const uint16_t* e) { return std::find(b, e, tag) != e; };
    switch (dir) {
        case RawDirectory::Ifd0: return in(std::begin(kIfd0), std::end(kIfd0));
        case RawDirectory::Exif: return in(std::begin(kExif), std::end(kExif));
        case RawDirectory::MakerNote: return in(std::begin(kMaker), std::end(kMaker));
    }
    return false;
}

}  // namespace

uint32_t TiffTypeUnitSize(uint16_t type) {
    switch (type) {
        case 1: case 2: case 7: return 1;
        case 3: return 2;
        case 4: case 9: return 4;
        case 5: case 10: return 8;
        default: return 0;
    }
}

bool TiffTypeKnown(uint16_t type) { return TiffTypeUnitSize(type) != 0; }

uint32_t TiffValueSize(uint16_t type, uint32_t count) {
    uint64_t n = uint64_t(TiffTypeUnitSize(type)) * count;
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

bool RawEntryMissingCopy(const RAW_ENTRY& e) {
    const uint32_t size = TiffValueSize(e.type, e.count);
    return size > 4 && (e.data == nullptr || e.valueSize < size);
}

std::vector<uint8_t> RawEntryValueBytes(const RAW_INFO& info, const RAW_ENTRY& e, RawDirectory dir) {
    const uint32_t unit = TiffTypeUnitSize(e.type);
    const uint32_t size = TiffValueSize(e.type, e.count);
    if (size == 0) return {};
    if (size > 4) {
        std::vector<uint8_t> out(size, 0);
        if (!e.data) return out;
        const uint32_t have = std::min(size, e.valueSize);
        // The copy holds numbers in machine order; write each unit little-endian.
        const uint32_t step = unit == 8 ? 4 : unit;
        for (uint32_t i = 0; i + step <= have; i += step) {
            if (step == 1) {
                out[i] = e.data[i];
            } else if (step == 2) {
                uint16_t v;
                std::memcpy(&v, e.data + i, 2);
                PutLe(out, i, v, 2);
            } else {
                uint32_t v;
                std::memcpy(&v, e.data + i, 4);
                PutLe(out, i, v, 4);
            }
        }
        return out;
    }
    std::vector<uint8_t> out(size, 0);
    uint8_t field[4];
    const bool bigEndianFile = info.byteOrder[0] == 'M';
    if (ReaderKeepsTag(dir, e.tag) && e.count == 1) {
        // A kept number: its unit, little-endian.
        for (uint32_t i = 0; i < 4; ++i) field[i] = uint8_t(e.value >> (8 * i));
    } else {
        // The entry's last four bytes as they stood in the file.
        for (uint32_t i = 0; i < 4; ++i)
            field[i] = bigEndianFile ? uint8_t(e.value >> (8 * (3 - i))) : uint8_t(e.value >> (8 * i));
        // Units of more than one byte are numbers: turn each to little-endian.
        if (bigEndianFile && unit == 2) {
            std::swap(field[0], field[1]);
            std::swap(field[2], field[3]);
        } else if (bigEndianFile && unit == 4) {
            std::swap(field[0], field[3]);
            std::swap(field[1], field[2]);
        }
    }
    std::memcpy(out.data(), field, size);
    return out;
}

size_t IfdBuilder::add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> value) {
    entries_.push_back(Entry{tag, type, count, 0, false, std::move(value)});
    return entries_.size() - 1;
}

size_t IfdBuilder::addShort(uint16_t tag, uint16_t v) {
    return add(tag, 3, 1, {uint8_t(v), uint8_t(v >> 8)});
}

size_t IfdBuilder::addLong(uint16_t tag, uint32_t v) { return addField(tag, 4, 1, v); }

size_t IfdBuilder::addRational(uint16_t tag, uint32_t num, uint32_t den) {
    return addRationals(tag, {num, den});
}

size_t IfdBuilder::addRationals(uint16_t tag, const std::vector<uint32_t>& numDen) {
    std::vector<uint8_t> b(numDen.size() * 4);
    for (size_t i = 0; i < numDen.size(); ++i) PutLe(b, 4 * i, numDen[i], 4);
    return add(tag, 5, uint32_t(numDen.size() / 2), std::move(b));
}

size_t IfdBuilder::addAscii(uint16_t tag, const std::string& text) {
    std::vector<uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    const uint32_t count = uint32_t(b.size());
    return add(tag, 2, count, std::move(b));
}

size_t IfdBuilder::addField(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
    entries_.push_back(Entry{tag, type, count, field, true, {}});
    return entries_.size() - 1;
}

void IfdBuilder::setField(size_t index, uint32_t field) {
    entries_[index].field = field;
    entries_[index].numeric = true;
    entries_[index].value.clear();
}

void IfdBuilder::setData(size_t index, std::vector<uint8_t> value) {
    entries_[index].value = std::move(value);
    entries_[index].numeric = false;
}

size_t IfdBuilder::size() const {
    size_t n = headerSize();
    for (const Entry& e : entries_)
        if (!e.numeric && e.value.size() > 4) n += Even(e.value.size());
    return n;
}

size_t IfdBuilder::dataPos(size_t index) const {
    size_t pos = headerSize();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const bool inData = !e.numeric && e.value.size() > 4;
        if (i == index) return inData ? pos : 0;
        if (inData) pos += Even(e.value.size());
    }
    return 0;
}

std::vector<uint8_t> IfdBuilder::serialize(uint32_t base, uint32_t nextOffset) const {
    std::vector<uint8_t> b(size(), 0);
    PutLe(b, 0, uint32_t(entries_.size()), 2);
    size_t data = headerSize();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const size_t p = entryPos(i);
        PutLe(b, p, e.tag, 2);
        PutLe(b, p + 2, e.type, 2);
        PutLe(b, p + 4, e.count, 4);
        if (e.numeric) {
            PutLe(b, p + 8, e.field, 4);
        } else if (e.value.size() <= 4) {
            std::memcpy(&b[p + 8], e.value.data(), e.value.size());
        } else {
            PutLe(b, p + 8, uint32_t(base + data), 4);
            std::memcpy(&b[data], e.value.data(), e.value.size());
            data += Even(e.value.size());
        }
    }
    if (hasNext_) PutLe(b, 2 + 12 * entries_.size(), nextOffset, 4);
    return b;
}

std::string CutText(const char* text, size_t fieldSize, size_t cap) {
    size_t n = 0;
    while (n < fieldSize && text[n]) ++n;
    return std::string(text, std::min(n, cap));
}

}  // namespace lumidesk
