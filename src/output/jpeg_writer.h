// Exif JPEG writer: baseline compression with 2 x 1 luminance sampling, no
// JFIF marker, exactly one DQT and one DHT segment, the whole file assembled
// in memory before the output-path callback is asked for the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/raw_info.h"
#include "output/output_path.h"

namespace lumidesk {

struct JPEG_WRITE_PARAMS {
    int32_t width;
    int32_t height;
    int32_t quality;        // 1..100
    int32_t colourSpace;    // 2 Adobe RGB, anything else sRGB
    int32_t embedProfile;   // 1 = write the ICC profile segment
    const RAW_INFO* raw;
    int32_t xResolution;    // dots per inch (written for both axes)
    int32_t yResolution;
    char software[32];
    // Memory the caller lends for the compressed stream while the writer is
    // open (may be null): the stream is built there as long as it fits and
    // moves into memory of the writer's own when it outgrows it. It must not
    // overlap the rows handed to writeRow.
    uint8_t* streamMemory;
    size_t streamCapacity;
};

enum JpegWriterStatus : int {
    kJpegOk = 0,
    kJpegNoMemory = 3,
    kJpegFailed = 4,        // no writer, or compressor / thumbnail set-up or a row failed
    kJpegExists = 6,
    kJpegNoRawInfo = 7,
    kJpegWriteFailed = 8,   // finishing, a segment or a write failed
    kJpegRefused = 11,      // the callback refused, or the file could not be created
    kJpegLibraryError = 512,
};

// Compresses an 8-bit RGB image (rows of width x 3 bytes, stride bytes apart)
// into a complete JPEG stream with the file layout's table segments.
// Returns 0, kJpegLibraryError or kJpegNoMemory.
int CompressJpeg(const uint8_t* rgb, int32_t width, int32_t height, size_t stride, int quality,
                 std::vector<uint8_t>* out);

class JpegWriter {
public:
    JpegWriter();
    ~JpegWriter();
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    int open(const JPEG_WRITE_PARAMS& params);
    int writeRow(const uint8_t* rgb, int32_t* rowsRemaining);
    // Writes the file when every row was received (otherwise writes nothing
    // and returns 0). The writer is empty afterwards.
    int finish(const char* defaultPath, OutputPathFn callback, void* context);

    // For tests: the date written into the Exif segment (empty = now).
    void setDateTimeForTest(const char* text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one process-wide writer of the batch.
int JpegWriterOpen(const JPEG_WRITE_PARAMS* params);
int JpegWriterWriteRow(const uint8_t* rgb, int32_t* rowsRemaining);
int JpegWriterFinish(const char* defaultPath, OutputPathFn callback, void* context);

}  // namespace lumidesk
