/*
 * Reads the thumbnail in two calls. A call without a buffer looks up strip offset and geometry,
 * reports the size and fills the caller's record; a call with a buffer reads the pixels row by row
 * from the place in that record. Stored rows run top-down in RGB, so they are written from the
 * last output row upwards as BGR.
 */
#include "engine/qrf_thumbnail.h"

#include <vector>

#include "engine/qrf_directory.h"

namespace lumidesk::qrf {

namespace {

int ThumbGeometry(RawSource& src, RAW_THUMB_INFO* thumb) {
    if (CheckStructure(src) != kRawOk) return kRawPathTooLong;
    ByteOrder order;
    Directory ifd0, maker;
    if (WalkToMaker(src, &order, &ifd0, &maker) != kRawOk) return kRawPathTooLong;
    const IfdEntry* strip = ifd0.find(tag::kStripOffsets);
    const IfdEntry* geo = maker.find(tag::kMakerThumbGeometry);
    if (!strip || !geo) return kRawPathTooLong;
    std::vector<uint8_t> b;
    if (!FirstNumber(src, order, *strip, &thumb->stripOffset)) return kRawPathTooLong;
    if (!ValuePrefix(src, order, *geo, 10, b)) return kRawPathTooLong;
    // Guarantees the ten bytes read below: numbers missing from a shorter value become 0, and a
    // width or height of 0 is then refused by ReadThumbnail.
    b.resize(10, 0);
    // Five big-endian 16-bit numbers, whatever the file's byte order.
    ByteReader in(b.data(), b.size(), ByteOrder::Big);
    for (uint32_t& g : thumb->geometry) g = in.u16();
    return kRawOk;
}

// One stored RGB row to a bottom-up BGR row padded with zeros to its stride.
LUMIDESK_PLAIN_LOOP void ThumbnailRowToBgr(const uint8_t* row, size_t w, uint8_t* out, size_t stride) {
    for (size_t x = 0; x < w; ++x) {
        out[3 * x] = row[3 * x + 2];
        out[3 * x + 1] = row[3 * x + 1];
        out[3 * x + 2] = row[3 * x];
    }
    for (size_t p = w * 3; p < stride; ++p) out[p] = 0;
}

}  // namespace

int ReadThumbnail(RawSource& src, int32_t* width, int32_t* height, uint8_t* buffer,
                      RAW_THUMB_INFO* thumbIo) {
    RAW_THUMB_INFO local{};
    RAW_THUMB_INFO* thumb = thumbIo ? thumbIo : &local;
    if (!buffer) {
        // Looked up into a separate record so that a failed first call leaves the caller's record
        // and size untouched.
        RAW_THUMB_INFO found{};
        if (ThumbGeometry(src, &found) != kRawOk) return kRawPathTooLong;
        if (found.geometry[3] == 0 || found.geometry[4] == 0 || found.geometry[3] > 0x7FFFFFFF ||
            found.geometry[4] > 0x7FFFFFFF)
            return kRawPathTooLong;
        *thumb = found;
        *width = int32_t(found.geometry[3]);
        *height = int32_t(found.geometry[4]);
        return kRawOk;
    }
    // Second call: the place comes from the first call's record (or is looked
    // up again when the caller kept none).
    if (!thumbIo && ThumbGeometry(src, thumb) != kRawOk) return kRawPathTooLong;
    if (*width <= 0 || *height <= 0) return kRawBadArgument;
    const uint64_t w = uint64_t(*width), h = uint64_t(*height);
    // geometry[2] counts whole rows to skip in the strip: offset 1000, 2 rows and width 160 give
    // 1000 + 2 * 480 = 1960.
    const uint64_t at = uint64_t(thumb->stripOffset) + uint64_t(thumb->geometry[2]) * w * 3;
    const uint64_t n = w * h * 3;
    // The start is tested first, so the subtraction cannot wrap below zero.
    if (at > src.size() || n > src.size() - at) return kRawPathTooLong;
    // Rows are rounded up to 4 bytes: width 161 gives 483 bytes and a stride of 484, so the buffer
    // must hold height * stride bytes.
    const size_t stride = static_cast<size_t>((w * 3 + 3) & ~uint64_t(3));
    std::vector<uint8_t> row(static_cast<size_t>(w * 3));
    for (uint64_t y = 0; y < h; ++y) {
        if (!src.readAt(at + y * w * 3, row.data(), row.size())) return kRawPathTooLong;
        ThumbnailRowToBgr(row.data(), size_t(w), buffer + (h - 1 - y) * stride, stride);
    }
    return kRawOk;
}

}  // namespace lumidesk::qrf
