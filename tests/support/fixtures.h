// Fixture helpers shared by the test programs: a private temporary folder
// per test program and generated raw files written into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qrfgen/qrf_writer.h"

namespace lumidesk::fixtures {

// A folder private to this test program, removed when the program ends.
const std::string& TempDir();
// A path inside TempDir().
std::string TempPath(const std::string& name);

// Writes the generated file into TempDir() and returns its path
// (empty on failure).
std::string WriteQrfFixture(const std::string& name, const qrfgen::QrfFile& file);
std::string WriteBytesFixture(const std::string& name, const std::vector<uint8_t>& bytes);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The sample value the small fixtures put at sensor position (x, y):
// (7 x + 13 y + 5) mod 4096, so every row and column differ.
uint16_t PatternSample(uint32_t x, uint32_t y);

// A small raw file (sensor width x height, padded to a camera file's size)
// whose mosaic holds PatternSample and whose thumbnail picture pixel (x, y)
// is (x, y, (x + y) mod 256). No JPEG preview unless withPreview.
qrfgen::QrfFile SmallQrf(uint32_t width = 34, uint32_t height = 6, bool withPreview = false);

// A uniform RGB picture encoded as the 640 x 424 (or given size) preview.
std::vector<uint8_t> UniformPreviewJpeg(uint8_t r, uint8_t g, uint8_t b, int width = 640, int height = 424,
                                        int components = 3);

}  // namespace lumidesk::fixtures
