// TIFF writer: uncompressed single-strip little-endian RGB files, 8 bits per
// sample (Exif TIFF) or 16 bits per sample, with the raw file's Exif data and
// maker note, the print-matching block, an optional ICC profile and an
// uncompressed 160 x 120 thumbnail in the second directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shared/raw_info.h"
#include "output/output_path.h"

namespace lumidesk {

struct TIFF_WRITE_PARAMS {
    int32_t height;
    int32_t width;
    int32_t bitsPerSample;   // 8 or 16
    int32_t colourSpace;     // 100 Adobe RGB, 101 sRGB
    int32_t embedProfile;    // nonzero = embed the ICC profile
    int32_t xResolution;     // dots per inch
    int32_t yResolution;
    char software[32];
};
static_assert(sizeof(TIFF_WRITE_PARAMS) == 60, "stored layout");

constexpr int32_t kTiffAdobeRgb = 100;
constexpr int32_t kTiffSrgb = 101;

enum TiffWriterStatus : int {
    kTiffOk = 0,
    kTiffBadArgument = -1000,
    kTiffNoMemory = -1201,
    kTiffHeaderFailed = -1203,
    kTiffDataFailed = -1204,
    kTiffCreateFailed = -1205,
    kTiffRefused = -1206,
    kTiffSeekFailed = -1299,
};

class TiffWriter {
public:
    TiffWriter();
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    // The raw record's entry lists are used, not copied: it must outlive the writer.
    int open(const RAW_INFO* raw, const TIFF_WRITE_PARAMS* params);
    // One row for the thumbnail: 8-bit RGB bytes, or 16-bit samples of which
    // the high bytes are kept. A failure destroys the writer.
    int writeRow(const void* row);
    // Writes the file: header block, the image straight from the caller's
    // buffer (rows of width x 3 samples, rowStride samples apart; 0 = packed),
    // then the thumbnail. Always destroys the writer.
    int finish(const char* defaultPath, const void* image, OutputPathFn callback, void* context,
               size_t rowStride = 0);

    bool isOpen() const { return impl_ != nullptr; }
    // Header block bound H of the opened writer (0 when none is open).
    size_t headerBound() const;
    // For tests: the date written into IFD0 (empty = now).
    void setDateTimeForTest(const char* text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one process-wide writer of the batch.
int TiffWriterOpen(const RAW_INFO* raw, const TIFF_WRITE_PARAMS* params);
int TiffWriterWriteRow(const void* row);
int TiffWriterFinish(const char* defaultPath, const void* image, OutputPathFn callback, void* context);

}  // namespace lumidesk
