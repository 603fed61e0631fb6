// The write step of a batch job: hands a developed image to the JPEG or TIFF
// writer and turns the writers' statuses into the engine's status codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/raw_info.h"
#include "output/output_path.h"

namespace lumidesk {

// Engine status codes of the write step.
constexpr int kOutputOk = 0;
constexpr int kOutputBadArgument = 256;
constexpr int kOutputRefused = 292;
constexpr int kOutputJpegFailed = 1792;
constexpr int kOutputTiffFailed = 2048;

constexpr int32_t kOutputFormatJpeg = 1;  // any other format is TIFF

struct OutputImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerSample = 8;   // 8 (bytes) or 16 (machine-order 16-bit samples)
    int32_t stride = 0;          // samples between row starts; 0 = 3 x width
    const void* pixels = nullptr;  // red, green, blue, top row first
    // Memory the writer may use while it writes (the JPEG writer builds its
    // stream there while it fits); must not overlap the pixels. May be null.
    void* scratch = nullptr;
    size_t scratchBytes = 0;
};

struct OutputSettings {
    int32_t format = kOutputFormatJpeg;  // 1 Exif JPEG, anything else TIFF
    int32_t quality = 100;               // JPEG quality 1..100
    int32_t embedProfile = 0;            // 1 = embed the colour space's ICC profile
    int32_t resolution = 72;             // dots per inch, both axes
    int32_t colourSpace = 0;             // output colour space code: 2 Adobe RGB, else sRGB
    char software[32] = "ORVEL Lumidesk 1.21";
};

// Encodes the image, asks the callback for the path with the file's size,
// writes the file. JPEG needs 8-bit samples; TIFF is written with the image's
// own bit depth. Returns 0; 292 when the callback refuses (or, for JPEG, the
// file cannot be created); 1792 for another JPEG failure; 2048 for another
// TIFF failure; 256 for an unusable image. A failed write leaves no file.
int WriteOutputFile(const OutputImage& image, const RAW_INFO* raw, const OutputSettings& settings,
                    OutputPathFn callback, void* context);

}  // namespace lumidesk
