// The print-matching block carried by every output file: a small directory
// of three entries and the output colour space's RGB-to-XYZ matrix as nine
// rationals n / 10000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumidesk {

constexpr size_t kPrintMatchingSize = 106;

// The 106-byte block. matrixOffset is the value of the third entry: 34 (the
// matrix position from the block start) except inside the TIFF maker note.
std::vector<uint8_t> BuildPrintMatchingBlock(bool adobeRgb, uint32_t matrixOffset = 34);

}  // namespace lumidesk
