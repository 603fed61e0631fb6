/*
 * Encodes packed RGB rows with libpng through a stdio stream laid over a file descriptor. Write
 * opens the path and hands its descriptor to WriteTo, which does the encoding on a duplicate.
 * Success is reported only if encoding, flushing and closing all succeed.
 */
#include "browse/cli/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>

namespace lumidesk {

namespace {

// Runs the libpng calls; a libpng error jumps back here and gives false.
bool WritePng(FILE* file, int width, int height, const uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Set before the first call that may fail while writing. Both pointers keep their values after
    // this point, so they are still valid for the cleanup after a jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Small pictures: speed over the last few bytes.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Software");
    text.text = const_cast<char*>("ORVEL Lumidesk");
    // Must come before png_write_info, which writes the text out with the header.
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are packed: at width 100, row 2 starts at byte 600.
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * size_t(width) * 3));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool CPngFile::WriteTo(int fd, int width, int height, const uint8_t* rgb) {
    if (width <= 0 || height <= 0 || !rgb) return false;
    // fclose also closes the descriptor under the stream, so the stream gets a duplicate and the
    // caller's fd stays open.
    const int copy = ::dup(fd);
    if (copy < 0) return false;
    FILE* file = ::fdopen(copy, "wb");
    if (!file) {
        ::close(copy);
        return false;
    }
    const bool written = WritePng(file, width, height, rgb);
    // Buffered data may fail to reach the disk only here or at fclose, for example when it is
    // full.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

bool CPngFile::Write(const std::string& path, int width, int height, const uint8_t* rgb) {
    // An existing file is emptied here, before the picture's dimensions are checked.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = WriteTo(fd, width, height, rgb);
    // close comes first in the expression so that it runs even when writing failed.
    return (::close(fd) == 0) && ok;
}

}  // namespace lumidesk
