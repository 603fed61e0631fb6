#include "output/exif_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "output/ifd_builder.h"
#include "output/print_matching.h"

namespace lumidesk {

const char kFallbackDescription[] = "ORVEL DSC Picture";
const char kFallbackMake[] = "TANRI ORVEL CORP.";
const char kFallbackModel[] = "T-Q9";

namespace {

bool IsAdobe(int32_t code) { return code == 2; }

std::vector<uint8_t> Bytes(const char* s, size_t n) { return std::vector<uint8_t>(s, s + n); }

// The output size written into a raw entry of the given type and count.
std::vector<uint8_t> NumberAsType(uint16_t type, uint32_t count, uint32_t v) {
    std::vector<uint8_t> b(TiffValueSize(type, count), 0);
    const size_t n = std::min<size_t>(b.size(), TiffTypeUnitSize(type) == 2 ? 2 : 4);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(v >> (8 * i));
    return b;
}

bool CopiedExifTag(uint16_t t) {
    static const uint16_t kTags[] = {0x829A, 0x8822, 0x8827, 0x9000, 0x9003, 0x9004,
                                     0x9204, 0x9207, 0x9208, 0x9209, 0x927C, 0xA001,
                                     0xA300, 0xA301, 0xA401, 0xA402, 0xA403, 0xA406};
    return std::find(std::begin(kTags), std::end(kTags), t) != std::end(kTags);
}

std::vector<uint8_t> Concat(const std::vector<uint8_t>& head, const std::vector<uint8_t>& dir) {
    std::vector<uint8_t> b(head);
    b.insert(b.end(), dir.begin(), dir.end());
    return b;
}

int Build(const ExifSegmentInputs& in, std::vector<uint8_t>* out) {
    const RAW_INFO& raw = *in.raw;
    const bool adobe = IsAdobe(in.colourSpace);
    const uint32_t width = uint32_t(in.width), height = uint32_t(in.height);

    // IFD0. Entries that point at later blocks are filled once all sizes are known.
    IfdBuilder ifd0;
    ifd0.addAscii(270, raw.ifd0.hasImageDescription
                           ? CutText(raw.ifd0.imageDescription, sizeof raw.ifd0.imageDescription, 31)
                           : kFallbackDescription);
    ifd0.addAscii(271, raw.ifd0.hasMake ? CutText(raw.ifd0.make, sizeof raw.ifd0.make, 23) : kFallbackMake);
    ifd0.addAscii(272, raw.ifd0.hasModel ? CutText(raw.ifd0.model, sizeof raw.ifd0.model, 31) : kFallbackModel);
    ifd0.addShort(274, 1);
    ifd0.addRational(282, uint32_t(in.resolution), 1);
    ifd0.addRational(283, uint32_t(in.resolution), 1);
    ifd0.addShort(296, 2);
    ifd0.addAscii(305, CutText(in.software.c_str(), in.software.size(), 31));
    const std::string when = in.dateTime.empty() ? LocalDateTimeText() : in.dateTime;
    ifd0.add(306, 2, 20, [&] {
        std::vector<uint8_t> b(20, 0);
        std::memcpy(b.data(), when.data(), std::min<size_t>(when.size(), 19));
        return b;
    }());
    if (adobe) {
        ifd0.addRationals(318, {313, 1000, 329, 1000});
        ifd0.addRationals(319, {64, 100, 33, 100, 21, 100, 71, 100, 15, 100, 6, 100});
        ifd0.addRationals(529, {299, 1000, 587, 1000, 114, 1000});
    }
    ifd0.addShort(531, 1);
    const size_t exifPtr = ifd0.addLong(34665, 0);
    const size_t vixmark = ifd0.addField(50341, 7, 128, 0);
    const uint32_t S0 = uint32_t(ifd0.size());
    const uint32_t exifOffset = 8 + S0;
    const uint32_t makerOffset = exifOffset + uint32_t(kExifDirBlockSize);

    // Maker note first: its size decides every later offset.
    // No value of a copied entry can exceed the segment's 64 KiB; a larger
    // count is refused before anything is allocated for it.
    constexpr uint32_t kMaxValue = 0xFFFF;
    IfdBuilder mn(false);
    for (uint32_t i = 0; i < raw.makerList.count; ++i) {
        const RAW_ENTRY& e = raw.makerList.entries[i];
        static const uint16_t kCopied[] = {0x0201, 0x0203, 0x0206, 0x0209, 0x020A, 0x020B,
                                           0x020C, 0x020D, 0x0480, 0x0D00, 0x0E80};
        if (std::find(std::begin(kCopied), std::end(kCopied), e.tag) != std::end(kCopied) &&
            TiffValueSize(e.type, e.count) > kMaxValue)
            return kExifBuildOverflow;
        switch (e.tag) {
            case 0x0201: case 0x0203: case 0x0206:
            case 0x0209: case 0x020A: case 0x020D: case 0x0480: case 0x0E80:
                mn.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, RawDirectory::MakerNote));
                break;
            case 0x020B:
                mn.add(e.tag, e.type, e.count, NumberAsType(e.type, e.count, width));
                break;
            case 0x020C:
                mn.add(e.tag, e.type, e.count, NumberAsType(e.type, e.count, height));
                break;
            case 0x0D00: {
                // The thumbnail geometry of the camera's own layout: five
                // big-endian 16-bit numbers 0, 0, 7, 160, 106.
                std::vector<uint8_t> b(TiffValueSize(e.type, e.count), 0);
                static const uint8_t kGeom[10] = {0, 0, 0, 0, 0, 7, 0, 160, 0, 106};
                std::memcpy(b.data(), kGeom, std::min<size_t>(b.size(), 10));
                mn.add(e.tag, e.type, e.count, std::move(b));
                break;
            }
            default:
                break;
        }
    }
    const size_t mnContent = 8 + mn.size();
    const size_t mnBlock = std::max(kMakerNoteBlockSize, (mnContent + 1) & ~size_t(1));
    const uint32_t interopOffset = makerOffset + uint32_t(mnBlock);
    const uint32_t printOffset = interopOffset + uint32_t(kInteropBlockSize);
    const uint32_t T1 = printOffset + uint32_t(kPrintMatchingBlockSize);

    // Exif directory: copied raw entries with the generated ones at their
    // places in ascending tag order.
    IfdBuilder exif;
    struct Generated { uint16_t tag; bool done; };
    Generated gen[5] = {{0x9101, false}, {0xA000, false}, {0xA002, false}, {0xA003, false}, {0xA005, false}};
    auto writeGenerated = [&](Generated& g) {
        switch (g.tag) {
            case 0x9101: exif.add(0x9101, 7, 4, {1, 2, 3, 0}); break;
            case 0xA000: exif.add(0xA000, 7, 4, Bytes("0100", 4)); break;
            case 0xA002: exif.addLong(0xA002, width); break;
            case 0xA003: exif.addLong(0xA003, height); break;
            case 0xA005: exif.addLong(0xA005, interopOffset); break;
        }
        g.done = true;
    };
    for (uint32_t i = 0; i < raw.exifList.count; ++i) {
        const RAW_ENTRY& e = raw.exifList.entries[i];
        for (Generated& g : gen)
            if (!g.done && g.tag <= e.tag) writeGenerated(g);
        if (std::any_of(std::begin(gen), std::end(gen), [&](const Generated& g) { return g.tag == e.tag; }))
            continue;  // generated instead
        if (!CopiedExifTag(e.tag)) continue;
        if (e.tag != 0x927C && TiffValueSize(e.type, e.count) > kMaxValue) return kExifBuildOverflow;
        switch (e.tag) {
            case 0x9000: {
                char v[5];
                std::snprintf(v, sizeof v, "%04u", raw.exif.exifVersionNumber % 10000);
                exif.add(e.tag, e.type, 4, Bytes(v, 4));
                break;
            }
            case 0x927C:
                exif.addField(e.tag, e.type, e.count, makerOffset);
                break;
            case 0xA001:
                exif.addShort(0xA001, adobe ? 65535 : 1);
                break;
            case 0xA401:
                exif.add(e.tag, e.type, e.count, NumberAsType(e.type, e.count, 0));
                break;
            default:
                exif.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, RawDirectory::Exif));
                break;
        }
    }
    for (Generated& g : gen)
        if (!g.done) writeGenerated(g);
    exif.addRational(0xA500, 22, 10);
    if (exif.size() > kExifDirBlockSize) return kExifBuildOverflow;

    ifd0.setField(exifPtr, exifOffset);
    ifd0.setField(vixmark, printOffset);

    IfdBuilder interop;
    interop.add(0x0001, 2, 4, adobe ? Bytes("R03", 4) : Bytes("R98", 4));
    interop.add(0x0002, 7, 4, Bytes("0100", 4));

    IfdBuilder ifd1;
    ifd1.addShort(0x0103, 6);
    ifd1.addRational(0x011A, 72, 1);
    ifd1.addRational(0x011B, 72, 1);
    ifd1.addShort(0x0128, 2);
    ifd1.addLong(0x0201, T1 + uint32_t(kIfd1BlockSize));
    ifd1.addLong(0x0202, uint32_t(in.thumbnailLength));

    const size_t L = in.thumbnail ? in.thumbnailLength : 0;
    const size_t segLength = 16 + S0 + kExifDirBlockSize + mnBlock + kInteropBlockSize +
                             kPrintMatchingBlockSize + kIfd1BlockSize + L;
    if (segLength > 0xFFFF) return kExifBuildOverflow;

    std::vector<uint8_t>& s = *out;
    s.clear();
    s.reserve(segLength + 2);
    const uint8_t head[18] = {0xFF, 0xE1, uint8_t(segLength >> 8), uint8_t(segLength), 'E', 'x', 'i', 'f', 0, 0,
                              'I', 'I', 42, 0, 8, 0, 0, 0};
    s.insert(s.end(), head, head + 18);
    auto append = [&](const std::vector<uint8_t>& b, size_t blockSize) {
        s.insert(s.end(), b.begin(), b.end());
        s.insert(s.end(), blockSize - b.size(), 0);
    };
    const std::vector<uint8_t> ifd0Bytes = ifd0.serialize(8, T1);
    s.insert(s.end(), ifd0Bytes.begin(), ifd0Bytes.end());
    append(exif.serialize(exifOffset, 0), kExifDirBlockSize);
    static const uint8_t kMakerHead[8] = {'O', 'R', 'V', 'E', 'L', 0, 1, 0};
    append(Concat(std::vector<uint8_t>(kMakerHead, kMakerHead + 8), mn.serialize(makerOffset + 8)), mnBlock);
    append(interop.serialize(interopOffset, 0), kInteropBlockSize);
    append(BuildPrintMatchingBlock(adobe, 34), kPrintMatchingBlockSize);
    append(ifd1.serialize(T1, 0), kIfd1BlockSize);
    if (L) s.insert(s.end(), in.thumbnail, in.thumbnail + L);
    return kExifBuildOk;
}

}  // namespace

int BuildExifSegment(const ExifSegmentInputs& in, std::vector<uint8_t>* out) {
    if (!in.raw || !out) return kExifBuildOverflow;
    try {
        return Build(in, out);
    } catch (const std::bad_alloc&) {
        return kExifBuildNoMemory;
    }
}

std::string LocalDateTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d:%02d:%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(buf, 19);
}

}  // namespace lumidesk
