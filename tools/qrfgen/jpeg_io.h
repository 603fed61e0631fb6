// JPEG encoding and decoding for the generator (libjpeg): the embedded
// preview of generated raw files and photos used as scenes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumidesk::qrfgen {

// An 8-bit image, rows top first, `components` samples per pixel, no padding.
struct Image8 {
    int width = 0;
    int height = 0;
    int components = 3;
    std::vector<uint8_t> pixels;
};

// Baseline JPEG of an 8-bit image (3 components RGB or 1 gray). Empty on failure.
std::vector<uint8_t> EncodeJpeg(const Image8& image, int quality = 90);

// Decodes a JPEG file to RGB. False (image untouched) when the file cannot be
// read or decoded.
bool DecodeJpegFile(const std::string& path, Image8* image);
bool DecodeJpegBytes(const uint8_t* data, size_t size, Image8* image);

}  // namespace lumidesk::qrfgen
