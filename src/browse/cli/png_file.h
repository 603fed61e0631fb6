// Writes an 8-bit red-green-blue picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>

namespace lumidesk {

class CPngFile {
public:
    // Rows top-down, no padding. False when the file cannot be written
    // completely (what was written is then left for the caller to remove).
    static bool Write(const std::string& path, int width, int height, const uint8_t* rgb);
    // The same into an open descriptor (not closed here).
    static bool WriteTo(int fd, int width, int height, const uint8_t* rgb);
};

}  // namespace lumidesk
