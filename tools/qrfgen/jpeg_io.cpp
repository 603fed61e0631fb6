/*
 * Compresses Image8 pixels to JPEG in memory and decodes JPEG data to 8-bit RGB with libjpeg. The
 * library reports fatal errors through a callback that must not return, so EncodeInto and
 * DecodeInto set a jump point first and OnError jumps back to it. Those two handle plain pointers
 * and malloc buffers, and the functions around them copy the results into vectors. Failure shows
 * as an empty vector or false.
 */
#include "qrfgen/jpeg_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace lumidesk::qrfgen {

namespace {

// `pub` must stay the first member: libjpeg knows only its address, and OnError casts that back to
// the whole struct.
struct ErrorJump {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Replaces the library's default handler, which would end the process.
[[noreturn]] void OnError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
// Keeps the library from printing its messages to stderr.
void Silent(j_common_ptr) {}

// C-style frames: nothing with a destructor lives across setjmp.
bool EncodeInto(const Image8* image, int quality, unsigned char** out, unsigned long* outSize) {
    jpeg_compress_struct cinfo;
    ErrorJump err;
    // Zeroed so that the destroy call in the error branch also works when creation itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = Silent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(image->width);
    cinfo.image_height = JDIMENSION(image->height);
    cinfo.input_components = image->components;
    cinfo.in_color_space = image->components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; they also reset the
    // quality, so that is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(image->width) * size_t(image->components);
    // jpeg_write_scanlines advances next_scanline, which drives the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image->pixels.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// On success the caller owns *pixels and releases it with free().
bool DecodeInto(const uint8_t* data, size_t size, int* w, int* h, uint8_t** pixels) {
    jpeg_decompress_struct cinfo;
    ErrorJump err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = Silent;
    *pixels = nullptr;
    // The buffer pointer lives in the caller's frame, not in a local here, so its value is still
    // valid after the jump. Freeing null does nothing.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Has to come between reading the header, which picks a default, and starting decompression.
    // Greyscale files thus also yield three bytes per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 3;
    *pixels = static_cast<uint8_t*>(std::malloc(stride * cinfo.output_height));
    if (!*pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = *pixels + size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    *w = int(cinfo.output_width);
    *h = int(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// Accepts one or three components. A pixel buffer larger than needed is allowed and its tail
// ignored.
std::vector<uint8_t> EncodeJpeg(const Image8& image, int quality) {
    if (image.width <= 0 || image.height <= 0 || (image.components != 1 && image.components != 3) ||
        image.pixels.size() < size_t(image.width) * size_t(image.height) * size_t(image.components))
        return {};
    // Null and zero make jpeg_mem_dest allocate the buffer itself.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    std::vector<uint8_t> bytes;
    if (EncodeInto(&image, quality, &out, &outSize)) bytes.assign(out, out + outSize);
    std::free(out);
    return bytes;
}

bool DecodeJpegBytes(const uint8_t* data, size_t size, Image8* image) {
    int w = 0, h = 0;
    uint8_t* pixels = nullptr;
    // On failure the image is left untouched.
    if (!DecodeInto(data, size, &w, &h, &pixels)) return false;
    image->width = w;
    image->height = h;
    image->components = 3;
    image->pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 3);
    std::free(pixels);
    return true;
}

bool DecodeJpegFile(const std::string& path, Image8* image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file counts as a failure without reaching the decoder.
    return !bytes.empty() && DecodeJpegBytes(bytes.data(), bytes.size(), image);
}

}  // namespace lumidesk::qrfgen
