#include "engine/qrf_entry_lists.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/qrf_directory.h"
#include "engine/qrf_tag_tables.h"

namespace lumidesk::qrf {

namespace {

// Shared state of one full read: the source, its byte order and the bytes
// still allowed for value copies. All copies together never exceed the file
// size, so overlapping value ranges in a hostile file cannot multiply memory.
struct FullRead {
    RawSource& src;
    ByteOrder order;
    uint64_t copyBudget;
};

void FreeList(RAW_ENTRY_LIST& list) {
    if (list.entries) {
        for (uint32_t i = 0; i < list.count; ++i) std::free(list.entries[i].data);
        std::free(list.entries);
    }
    list.entries = nullptr;
    list.count = 0;
}

// Converts the units of a copied value to machine order.
LUMIDESK_PLAIN_LOOP void ToMachineOrder(uint8_t* data, size_t size, uint16_t type, ByteOrder order) {
    const uint32_t unit = UnitSize(type);
    if (unit == 1) return;
    const bool fileIsBig = order == ByteOrder::Big;
    if (fileIsBig == (std::endian::native == std::endian::big)) return;   // already in machine order
    if (unit == 2) {
        for (size_t i = 0; i + 2 <= size; i += 2) {
            uint16_t v;
            std::memcpy(&v, data + i, 2);
            if (v == 0) continue;   // a zero stays zero (and its page untouched)
            v = __builtin_bswap16(v);
            std::memcpy(data + i, &v, 2);
        }
    } else {   // rationals are two 32-bit numbers
        for (size_t i = 0; i + 4 <= size; i += 4) {
            uint32_t v;
            std::memcpy(&v, data + i, 4);
            if (v == 0) continue;
            v = __builtin_bswap32(v);
            std::memcpy(data + i, &v, 4);
        }
    }
}

template <class Keep>
int ReadDirectoryFull(FullRead& fr, uint64_t offset, RAW_ENTRY_LIST& list, uint16_t* entryCount, Keep keep) {
    Directory dir;
    if (!ReadDirectory(fr.src, fr.order, offset, dir)) return kRawReadFailed;
    *entryCount = uint16_t(dir.entries.size());
    FreeList(list);
    if (!dir.entries.empty()) {
        list.entries = static_cast<RAW_ENTRY*>(std::calloc(dir.entries.size(), sizeof(RAW_ENTRY)));
        if (!list.entries) return kRawNoMemory;
    }
    for (const IfdEntry& e : dir.entries) {
        const uint64_t n = e.byteLength();
        size_t written = 0;
        RAW_ENTRY& r = list.entries[list.count];
        std::span<const uint8_t> value(e.field, static_cast<size_t>(n <= 4 ? n : 0));
        if (n > 4) {
            const uint64_t at = e.fieldNumber(fr.order);
            if (at > fr.src.size() || n > fr.src.size() - at) { FreeList(list); return kRawReadFailed; }
            if (n > fr.copyBudget) { FreeList(list); return kRawStructure; }
            fr.copyBudget -= n;
            // The value is read once, straight into the list's own copy. Zeroed
            // memory lets a source skip what it knows to be zero (large fresh
            // blocks come zeroed from the system without being touched).
            r.data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n), 1));
            written = 0;
            if (!r.data) { FreeList(list); return kRawNoMemory; }
            if (!fr.src.readAtZeroed(at, r.data, static_cast<size_t>(n), &written)) {
                std::free(r.data);
                r.data = nullptr;
                FreeList(list);
                return kRawReadFailed;
            }
            value = std::span<const uint8_t>(r.data, static_cast<size_t>(n));
        }
        const bool listed = keep(EntryValue{e, value, fr.order});
        r.tag = e.tag;
        r.type = e.type;
        r.count = e.count;
        if (n > 4) {
            r.value = e.fieldNumber(fr.order);
            r.valueSize = uint32_t(n);
            // Zero bytes stay zero in any byte order: only the part the
            // source wrote (rounded up to whole 32-bit numbers) is turned.
            const size_t turned = std::min(static_cast<size_t>(n), (written + 3) & ~size_t(3));
            ToMachineOrder(r.data, turned, e.type, fr.order);
        } else if (listed && e.count == 1 && (e.type == RAW_TYPE_SHORT || e.type == RAW_TYPE_LONG ||
                                              e.type == RAW_TYPE_SLONG || n == 1)) {
            r.value = NumberOf(value, e.type, fr.order);
        } else {
            r.value = e.fieldNumber(fr.order);
        }
        ++list.count;
    }
    if (dir.next != 0) { FreeList(list); return kRawStructure; }
    return kRawOk;
}

}  // namespace

int ReadInfo(RawSource& src, RAW_INFO* info) {
    const int check = CheckStructure(src);
    if (check != kRawOk) return check;

    FullRead fr{src, ByteOrder::Big, src.size()};
    if (!ReadByteOrder(src, &fr.order, info->byteOrder)) return kRawStructure;
    uint16_t version = 0;
    uint32_t ifd0Offset = 0;
    if (!ReadHeader(src, fr.order, &version, &ifd0Offset)) return kRawReadFailed;
    info->version = version;
    info->ifd0Offset = ifd0Offset;

    int rc = ReadDirectoryFull(fr, info->ifd0Offset, info->ifd0List, &info->ifd0.entryCount,
                               [&](const EntryValue& v) { return KeepIfd0(info->ifd0, v); });
    if (rc != kRawOk) return rc;
    if (!info->ifd0.subIfds.present || !info->ifd0.exifIfdPointer.present) return kRawStructure;

    rc = ReadDirectoryFull(fr, info->ifd0.exifIfdPointer.value, info->exifList, &info->exif.entryCount,
                           [&](const EntryValue& v) { return KeepExif(info->exif, v); });
    if (rc != kRawOk) return rc;
    if (!info->exif.makerNote.present) return kRawStructure;

    const uint64_t maker = info->exif.makerNote.value;
    uint8_t makerHead[kMakerHeaderSize];
    if (!src.readAt(maker, makerHead, sizeof makerHead)) return kRawReadFailed;
    std::memcpy(info->makerNote.signature, makerHead, 6);
    std::memcpy(info->makerNote.signatureTail, makerHead + 6, 2);
    if (!SignatureMatches(makerHead)) return kRawForeignMaker;
    rc = ReadDirectoryFull(fr, maker + kMakerHeaderSize, info->makerList, &info->makerNote.entryCount,
                           [&](const EntryValue& v) { return KeepMaker(info->makerNote, v); });
    if (rc != kRawOk) return rc;

    if (info->ifd0.subIfds.value == 0) return kRawStructure;
    rc = ReadDirectoryFull(fr, info->ifd0.subIfds.value, info->rawList, &info->rawDir.entryCount,
                           [&](const EntryValue& v) { return KeepRawDir(info->rawDir, v); });
    if (rc != kRawOk) return rc;

    // Sensor geometry. The packed data must lie inside the file, so that the
    // L x H buffer a caller allocates is backed by real bytes.
    const uint64_t w = info->rawDir.imageWidth.value;
    const uint64_t h = info->rawDir.imageLength.value;
    const uint64_t l = RawRowLength(w);
    const uint64_t packed = h * (l / 10) * 16;
    const uint64_t at = info->rawDir.stripOffsets.value;
    if (l > 0xFFFFFFFFu || at > src.size() || packed > src.size() - at) return kRawReadFailed;
    info->sensorWidth = uint32_t(w);
    info->rowLength = uint32_t(l);
    info->sensorHeight = uint32_t(h);
    info->sensorOffset = uint32_t(at);
    return kRawOk;
}

}  // namespace lumidesk::qrf
