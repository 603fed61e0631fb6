// Length-prefixed texts as the configuration and favourites files store them:
// the length, then the bytes, no terminator. A length below 255 is one byte;
// up to 65533 the byte 0xFF and a 16-bit length; larger 0xFF, 0xFFFF and a
// 32-bit length (all little-endian). A reader also takes the 16-bit-character
// form (0xFF, 0xFFFE, then a length in the same coding and that many 16-bit
// characters), converted to UTF-8, the narrow text encoding of this system.
#pragma once

#include <string>

namespace lumidesk {

class ByteReader;
class ByteWriter;

void WriteArchiveText(ByteWriter& out, const std::string& text);
// False (text emptied, reader failed) when the data ends early or a length
// runs past the data.
bool ReadArchiveText(ByteReader& in, std::string* text);

}  // namespace lumidesk
