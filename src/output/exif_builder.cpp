/*
 * Lays out the Exif segment of a JPEG block by block, then writes it in one pass. Build makes the
 * directories whose sizes fix the offsets, patches the offsets into IFD0, checks the total length
 * and only then serializes. The blocks must be written in the same order in which their offsets
 * were added up. BuildExifSegment guards the pointers and turns a failed allocation into a status;
 * the output vector is replaced only on success.
 */
#include "output/exif_builder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>

#include "output/exif_entries.h"
#include "output/ifd0_entries.h"
#include "output/ifd1_entries.h"
#include "output/maker_note_entries.h"
#include "output/print_matching.h"
#include "shared/byte_stream.h"

namespace lumidesk {

// JpegIfd0 takes each of these three only when the raw file lacks the text; TiffIfd0 writes the
// first two regardless.
const char kFallbackDescription[] = "ORVEL DSC Picture";
const char kFallbackMake[] = "TANRI ORVEL CORP.";
const char kFallbackModel[] = "T-Q9";

namespace {

// The segment's blocks in order: IFD0, the Exif directory, the maker note,
// the interoperability directory, the print-matching block and IFD1 (all but
// IFD0 of fixed sizes, the maker note growing when its content needs more),
// then the thumbnail. Offsets count from the TIFF header.
int Build(const ExifSegmentInputs& in, std::vector<uint8_t>* out) {
    const RAW_INFO& raw = *in.raw;
    const bool adobe = in.colourSpace == 2;
    const uint32_t width = uint32_t(in.width), height = uint32_t(in.height);

    const std::string when = in.dateTime.empty() ? LocalDateTimeText() : in.dateTime;
    Ifd0Entries ifd0 = JpegIfd0(raw, uint32_t(in.resolution), in.software, when, adobe);
    const uint32_t S0 = uint32_t(ifd0.dir.size());
    // 8 is the size of the TIFF header. With S0 = 300 the Exif directory starts at 308 and the
    // maker note at 690.
    const uint32_t exifOffset = 8 + S0;
    const uint32_t makerOffset = exifOffset + uint32_t(kExifDirBlockSize);

    // Maker note first: its size decides every later offset.
    IfdBuilder mn(TagDirectory::MakerNote, false);
    if (!JpegMakerNote(raw, width, height, &mn)) return kExifBuildOverflow;
    const size_t mnContent = kMakerNoteHeadSize + mn.size();
    // Rounded up to even, with a floor: 500 bytes of content get 530, 533 bytes get 534.
    const size_t mnBlock = std::max(kMakerNoteBlockSize, (mnContent + 1) & ~size_t(1));
    const uint32_t interopOffset = makerOffset + uint32_t(mnBlock);
    const uint32_t printOffset = interopOffset + uint32_t(kInteropBlockSize);
    const uint32_t T1 = printOffset + uint32_t(kPrintMatchingBlockSize);

    IfdBuilder exif(TagDirectory::Exif);
    if (!JpegExifDirectory(raw, JpegExifLayout{adobe, width, height, makerOffset, interopOffset}, &exif))
        return kExifBuildOverflow;
    // A larger directory would make the padding in block() wrap, as it subtracts unsigned sizes.
    if (exif.size() > kExifDirBlockSize) return kExifBuildOverflow;

    ifd0.dir.setField(ifd0.exifPointer, exifOffset);
    ifd0.dir.setField(ifd0.printMatching, printOffset);
    const IfdBuilder interop = JpegInteropDirectory(adobe);
    const IfdBuilder ifd1 = JpegIfd1(T1 + uint32_t(kIfd1BlockSize), uint32_t(in.thumbnailLength));

    const size_t L = in.thumbnail ? in.thumbnailLength : 0;
    // 16 covers the length field (2), the Exif signature (6) and the TIFF header (8). The marker's
    // two bytes are not counted, hence the + 2 in the reserve.
    const size_t segLength = 16 + S0 + kExifDirBlockSize + mnBlock + kInteropBlockSize +
                             kPrintMatchingBlockSize + kIfd1BlockSize + L;
    if (segLength > 0xFFFF) return kExifBuildOverflow;

    ByteWriter s(ByteOrder::Little);
    s.buffer().reserve(segLength + 2);
    // JPEG wants the marker and length big-endian, although the TIFF part is little-endian.
    s.u16be(0xFFE1);
    s.u16be(uint16_t(segLength));
    s.bytes("Exif\0\0", 6);
    s.bytes("II", 2);
    s.u16(42);
    s.u32(8);
    auto block = [&](const std::vector<uint8_t>& b, size_t blockSize) {
        s.bytes(b.data(), b.size());
        s.zeros(blockSize - b.size());
    };
    // IFD0 sits at 8 and links to IFD1 at T1; the 0 passed for IFD1 ends that chain.
    const std::vector<uint8_t> ifd0Bytes = ifd0.dir.serialize(8, T1);
    block(ifd0Bytes, ifd0Bytes.size());
    block(exif.serialize(exifOffset, 0), kExifDirBlockSize);
    s.bytes(kMakerNoteHead, kMakerNoteHeadSize);
    // The head is already written, so the content starts that much later and its padded size
    // shrinks by the same amount.
    const std::vector<uint8_t> mnBytes = mn.serialize(makerOffset + uint32_t(kMakerNoteHeadSize));
    block(mnBytes, mnBlock - kMakerNoteHeadSize);
    block(interop.serialize(interopOffset, 0), kInteropBlockSize);
    block(BuildPrintMatchingBlock(adobe, 34), kPrintMatchingBlockSize);
    block(ifd1.serialize(T1, 0), kIfd1BlockSize);
    if (L) s.bytes(in.thumbnail, L);
    *out = std::move(s.buffer());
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
    // A four-digit year makes the text exactly 19 characters long.
    return std::string(buf, 19);
}

}  // namespace lumidesk
