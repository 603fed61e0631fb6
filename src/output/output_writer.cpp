/*
 * Checks a developed image, then writes it as JPEG or TIFF by driving a writer object through
 * open, one writeRow per image row, and finish. The path callback is handed on to finish, so no
 * path is asked for until the rows have been delivered. The writers' own statuses are folded into
 * the engine's codes here.
 */
#include "output/output_writer.h"

#include <cstring>

#include "output/jpeg_writer.h"
#include "output/tiff_writer.h"

namespace lumidesk {

namespace {

int WriteJpeg(const OutputImage& img, const RAW_INFO* raw, const OutputSettings& s, OutputPathFn cb, void* ctx) {
    // Samples are taken as bytes from here on, so a 16-bit image is turned away before a writer
    // exists. It also lets the stride, which counts samples, serve as a byte distance below.
    if (img.bitsPerSample != 8) return kOutputBadArgument;
    JPEG_WRITE_PARAMS p{};
    p.width = img.width;
    p.height = img.height;
    p.quality = s.quality;
    p.colourSpace = s.colourSpace;
    p.embedProfile = s.embedProfile;
    p.raw = raw;
    p.xResolution = s.resolution;
    p.yResolution = s.resolution;
    std::memcpy(p.software, s.software, sizeof p.software);
    p.software[31] = 0;
    p.streamMemory = static_cast<uint8_t*>(img.scratch);
    p.streamCapacity = img.scratch ? img.scratchBytes : 0;
    JpegWriter writer;
    if (writer.open(p) != kJpegOk) return kOutputJpegFailed;
    const size_t stride = img.stride ? size_t(img.stride) : size_t(img.width) * 3;
    const uint8_t* px = static_cast<const uint8_t*>(img.pixels);
    for (int32_t y = 0; y < img.height; ++y) {
        int32_t remaining = 0;
        if (writer.writeRow(px + size_t(y) * stride, &remaining) != kJpegOk) {
            // Ends the writer with no path and no callback; its result is dropped because the
            // failed row already decides the status.
            writer.finish(nullptr, nullptr, nullptr);
            return kOutputJpegFailed;
        }
    }
    const int st = writer.finish(nullptr, cb, ctx);
    if (st == kJpegOk) return kOutputOk;
    return st == kJpegRefused ? kOutputRefused : kOutputJpegFailed;
}

int WriteTiff(const OutputImage& img, const RAW_INFO* raw, const OutputSettings& s, OutputPathFn cb, void* ctx) {
    TIFF_WRITE_PARAMS p{};
    p.height = img.height;
    p.width = img.width;
    p.bitsPerSample = img.bitsPerSample;
    p.colourSpace = s.colourSpace == 2 ? kTiffAdobeRgb : kTiffSrgb;
    p.embedProfile = s.embedProfile;
    p.xResolution = s.resolution;
    p.yResolution = s.resolution;
    std::memcpy(p.software, s.software, sizeof p.software);
    p.software[31] = 0;
    TiffWriter writer;
    if (writer.open(raw, &p) != kTiffOk) return kOutputTiffFailed;
    // The stride counts samples, so a row's address needs the sample size too: at 16 bits with
    // stride 320, row 2 starts 2 x 320 x 2 = 1280 bytes in.
    const size_t sampleBytes = img.bitsPerSample == 16 ? 2 : 1;
    const size_t stride = img.stride ? size_t(img.stride) : size_t(img.width) * 3;
    const uint8_t* px = static_cast<const uint8_t*>(img.pixels);
    for (int32_t y = 0; y < img.height; ++y)
        if (writer.writeRow(px + size_t(y) * stride * sampleBytes) != kTiffOk) break;
    // writeRow only feeds the thumbnail; finish reads the picture itself from img.pixels, so it
    // needs the pixels and the stride again. After a failed row the writer has dropped its state,
    // and finish returns a status that becomes kOutputTiffFailed.
    const int st = writer.finish(nullptr, img.pixels, cb, ctx, stride);
    if (st == kTiffOk) return kOutputOk;
    return st == kTiffRefused ? kOutputRefused : kOutputTiffFailed;
}

}  // namespace

int WriteOutputFile(const OutputImage& image, const RAW_INFO* raw, const OutputSettings& settings,
                    OutputPathFn callback, void* context) {
    if (!raw || !image.pixels || image.width <= 0 || image.height <= 0 ||
        (image.bitsPerSample != 8 && image.bitsPerSample != 16) ||
        (image.stride != 0 && image.stride < 3 * image.width))
        return kOutputBadArgument;
    if (settings.format == kOutputFormatJpeg) return WriteJpeg(image, raw, settings, callback, context);
    return WriteTiff(image, raw, settings, callback, context);
}

}  // namespace lumidesk
