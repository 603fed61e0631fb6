/*
 * Converts between strings and length-prefixed texts in a byte stream. Writing picks one of three
 * length forms by size; reading tests for the wide marker, takes a length, checks it against the
 * bytes left and only then copies or converts. Failures are recorded in the reader, so a caller
 * can test its ok flag after several texts.
 */
#include "shared/archive_text.h"

#include "shared/byte_stream.h"

namespace lumidesk {

void WriteArchiveText(ByteWriter& out, const std::string& text) {
    size_t n = text.size();
    if (n < 0xFF) {
        out.u8(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        // The 16-bit form stops at 0xFFFD: 0xFFFE would give FF FE FF, which the reader takes for
        // the wide marker, and 0xFFFF announces the 32-bit length. A 300-byte text starts FF 2C
        // 01.
        out.u8(0xFF);
        out.u16le(static_cast<uint16_t>(n));
    } else {
        out.u8(0xFF);
        out.u16le(0xFFFF);
        out.u32le(static_cast<uint32_t>(n));
    }
    out.bytes(text.data(), n);
}

namespace {

// Reads the length after the optional wide marker has been taken.
bool ReadLength(ByteReader& in, uint32_t* n) {
    uint8_t b = in.u8();
    if (!in.ok()) return false;
    if (b < 0xFF) { *n = b; return true; }
    uint16_t w = in.u16le();
    if (!in.ok()) return false;
    if (w < 0xFFFF) { *n = w; return true; }
    *n = in.u32le();
    return in.ok();
}

void AppendUtf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool ReadArchiveText(ByteReader& in, std::string* text) {
    text->clear();
    size_t start = in.pos();
    bool wide = false;
    // The wide form starts 0xFF 0xFE 0xFF (a 16-bit length of 0xFFFE).
    if (in.has(start, 3) && in.data()[start] == 0xFF && in.data()[start + 1] == 0xFE &&
        in.data()[start + 2] == 0xFF) {
        in.skip(3);
        wide = true;
    }
    uint32_t n = 0;
    if (!ReadLength(in, &n)) return false;
    if (!wide) {
        // The count is checked against the data before anything is allocated.
        if (!in.has(in.pos(), n)) { in.fail(); return false; }
        text->assign(reinterpret_cast<const char*>(in.data() + in.pos()), n);
        in.skip(n);
        return true;
    }
    // Here n counts 16-bit units, so 2 n bytes must be left.
    if (!in.has(in.pos(), n, 2)) { in.fail(); return false; }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t c = in.u16le();
        // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. Testing i + 1 keeps a high surrogate at the end from reading beyond the
        // counted units.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
            uint32_t low = in.u16le();
            ++i;
            if (low >= 0xDC00 && low < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            else c = '?';
        } else if (c >= 0xD800 && c < 0xE000) {
            c = '?';
        }
        AppendUtf8(*text, c);
    }
    return in.ok();
}

}  // namespace lumidesk
