/*
 * Finds the JPEG that the maker note points to and decodes it with libjpeg into a bottom-up
 * blue-green-red buffer. DecodePreview takes the offset from LocatePreview, then DecodeJpegAt lets
 * libjpeg pull the compressed bytes through a custom source manager, one buffer at a time. The
 * callbacks reach their state by casting the pointers in cinfo back to JpegSource and JpegError.
 * Fatal errors and warnings leave through longjmp and come back as kRawPreviewFailed, possibly
 * with some rows already written.
 */
#include "engine/qrf_preview_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "engine/qrf_directory.h"

namespace lumidesk::qrf {

int LocatePreview(RawSource& src, uint32_t* offset, uint32_t* length) {
    *offset = 0;
    *length = 0;
    ByteOrder order;
    Directory ifd0, maker;
    const int rc = WalkToMaker(src, &order, &ifd0, &maker);
    if (rc != kRawOk) return rc;
    // A missing entry still returns kRawOk with offset 0, so a caller has to test the offset as
    // well as the status.
    if (const IfdEntry* p = maker.find(tag::kMakerPreview)) {
        *offset = p->fieldNumber(order);
        *length = p->count;
    }
    return kRawOk;
}

namespace {

struct JpegSource {
    // Has to stay the first member: libjpeg is handed &source.pub, and the callbacks cast that
    // pointer back to JpegSource. The same holds for pub in JpegError.
    jpeg_source_mgr pub;
    RawSource* src;
    uint64_t pos;
    uint8_t buffer[4096];
};

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}

boolean JpegFill(j_decompress_ptr cinfo) {
    auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
    const uint64_t size = s->src->size();
    size_t n = 0;
    if (s->pos < size) {
        const uint64_t left = size - s->pos;
        // With 5000 bytes left in the source, one call delivers 4096 and the next 904.
        n = left < sizeof s->buffer ? size_t(left) : sizeof s->buffer;
        if (!s->src->readAt(s->pos, s->buffer, n)) n = 0;
    }
    if (n == 0) {
        // The data ended before the end-of-image marker: a broken preview.
        JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    s->pos += n;
    s->pub.next_input_byte = s->buffer;
    s->pub.bytes_in_buffer = n;
    return TRUE;
}

// Drops whole buffers until the rest of the skip lies inside the current one. With 1000 bytes
// buffered and a count of 5000, the refill brings 4096 bytes, 4000 are passed over and 96 remain.
// A skip beyond the end of the source ends in JpegFill's error exit.
void JpegSkip(j_decompress_ptr cinfo, long count) {
    auto* s = reinterpret_cast<JpegSource*>(cinfo->src);
    if (count <= 0) return;
    size_t left = size_t(count);
    while (left > s->pub.bytes_in_buffer) {
        left -= s->pub.bytes_in_buffer;
        s->pub.bytes_in_buffer = 0;
        JpegFill(cinfo);
    }
    s->pub.next_input_byte += left;
    s->pub.bytes_in_buffer -= left;
}

void JpegTerm(j_decompress_ptr) {}

// Warnings (corrupt data, premature end) make the preview unusable too.
void JpegEmit(j_common_ptr cinfo, int level) {
    // libjpeg uses level -1 for warnings and 0 or more for trace messages, which are ignored here.
    if (level < 0) JpegErrorExit(cinfo);
}

void JpegSilent(j_common_ptr) {}

// RGB to BGR in place.
LUMIDESK_PLAIN_LOOP void SwapRedAndBlue(uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 3 <= bytes; i += 3) {
        const uint8_t r = p[i];
        p[i] = p[i + 2];
        p[i + 2] = r;
    }
}

// Plain C-style frame: no objects with destructors live across setjmp.
int DecodeJpegAt(RawSource* src, uint64_t offset, uint8_t* dst) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource source;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.emit_message = JpegEmit;
    err.pub.output_message = JpegSilent;
    // Armed before jpeg_create_decompress because that call can already fail through error_exit;
    // the zeroed cinfo lets the destroy call cope with a decompressor that was never set up.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return kRawPreviewFailed;
    }
    jpeg_create_decompress(&cinfo);
    source.pub.init_source = JpegInitSource;
    source.pub.fill_input_buffer = JpegFill;
    source.pub.skip_input_data = JpegSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = JpegTerm;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.src = src;
    source.pos = offset;
    cinfo.src = &source.pub;
    jpeg_read_header(&cinfo, TRUE);
    // Checked before any row is written, since dst has room for exactly this size at three bytes a
    // pixel.
    if (cinfo.image_width != kPreviewWidth || cinfo.image_height != kPreviewHeight || cinfo.num_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return kRawPreviewFailed;
    }
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != kPreviewWidth || cinfo.output_height != kPreviewHeight ||
        cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return kRawPreviewFailed;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Scanline 0 goes to row 423, byte 423 * 1920 = 812160, and the last scanline to byte 0.
        JSAMPROW row = dst + size_t(kPreviewHeight - 1 - cinfo.output_scanline) * kPreviewRowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Rows have no padding, so the whole picture can be swapped as one run of three-byte pixels.
    SwapRedAndBlue(dst, kPreviewRowBytes * kPreviewHeight);
    return kRawOk;
}

}  // namespace

int DecodePreview(RawSource& src, uint8_t* dst) {
    uint32_t offset = 0, length = 0;
    if (LocatePreview(src, &offset, &length) != kRawOk || offset == 0 || offset >= src.size())
        return kRawPreviewFailed;
    return DecodeJpegAt(&src, offset, dst);
}

}  // namespace lumidesk::qrf
