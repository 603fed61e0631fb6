/*
 * Builds a little-endian DNG in memory from a rendered mosaic and writes it to disk. BuildDng
 * collects the tags in a sorted map as ready-made value bytes, computes the layout from their
 * sizes, and then emits header, directory, long values and the sample strip in that order. The
 * strip offset depends on the size of everything before it, so its tag starts as a placeholder and
 * is replaced before output begins. Sizes that do not fit give an empty vector, which WriteDng
 * turns into false.
 */
#include "qrfgen/dng_writer.h"

#include <cmath>
#include <map>

#include "qrfgen/qrf_writer.h"

namespace lumidesk::qrfgen {

namespace {

constexpr uint16_t kTypeByte = 1, kTypeAscii = 2, kTypeShort = 3, kTypeLong = 4, kTypeRational = 5,
                   kTypeSRational = 10;

// One directory entry. The count is in units of the type, not bytes: three rationals have count 3
// and 24 bytes of data.
struct Entry {
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> data;   // the value's bytes, little-endian
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

Entry Shorts(std::initializer_list<uint32_t> v) {
    Entry e{kTypeShort, uint32_t(v.size()), {}};
    for (uint32_t x : v) Put16(e.data, x);
    return e;
}
Entry Long(uint32_t v) {
    Entry e{kTypeLong, 1, {}};
    Put32(e.data, v);
    return e;
}
Entry Bytes(std::vector<uint8_t> v) { return Entry{kTypeByte, uint32_t(v.size()), std::move(v)}; }
// The count includes the terminating zero, as TIFF asks for ASCII values.
Entry Text(const std::string& s) {
    Entry e{kTypeAscii, uint32_t(s.size() + 1), std::vector<uint8_t>(s.begin(), s.end())};
    e.data.push_back(0);
    return e;
}
// Rationals with a fixed denominator of 10^6.
Entry Rationals(const double* v, int n, bool isSigned) {
    Entry e{isSigned ? kTypeSRational : kTypeRational, uint32_t(n), {}};
    for (int i = 0; i < n; ++i) {
        // Rounded, not truncated; a negative value is stored as its two's complement bits, so
        // 0.95047 becomes 950470 / 1000000.
        Put32(e.data, uint32_t(int32_t(std::lround(v[i] * 1e6))));
        Put32(e.data, 1000000);
    }
    return e;
}

}  // namespace

std::vector<uint8_t> BuildDng(const std::vector<uint16_t>& samples, uint32_t rowLength,
                              const CameraModel& camera) {
    const uint32_t w = camera.width, h = camera.height;
    // rowLength may exceed the width, since rows can carry padding; the samples must cover all
    // padded rows.
    if (w == 0 || h == 0 || rowLength < w || samples.size() < size_t(rowLength) * h) return {};

    // The map keeps tags in ascending order, which TIFF requires of a directory.
    std::map<uint16_t, Entry> tags;
    tags[254] = Long(0);
    tags[256] = Long(w);
    tags[257] = Long(h);
    tags[258] = Shorts({16});
    tags[259] = Shorts({1});
    tags[262] = Shorts({32803});   // colour filter array
    tags[271] = Text("ORVEL");
    tags[272] = Text("T-Q9");
    tags[273] = Long(0);           // filled in below
    tags[274] = Shorts({1});
    tags[277] = Shorts({1});
    tags[278] = Long(h);
    tags[279] = Long(w * h * 2);
    tags[284] = Shorts({1});
    tags[33421] = Shorts({2, 2});
    // CFA colours of the 2 x 2 cell, row by row: 0 red, 1 green, 2 blue.
    std::vector<uint8_t> pattern;
    uint32_t black[4];
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) {
            const int ch = CfaChannel(camera.cfaArrangement, x, y);
            // Channels 1 and 2 are both green. Arrangement 1 (G R / B G) gives the channels 1, 0,
            // 3, 2 and so the pattern 1, 0, 2, 1.
            pattern.push_back(uint8_t(ch == 0 ? 0 : ch == 3 ? 2 : 1));
            // Camera black levels are indexed by channel, but the tag wants them by position in
            // the cell.
            black[2 * y + x] = camera.black[ch];
        }
    tags[33422] = Bytes(pattern);
    tags[50706] = Bytes({1, 4, 0, 0});
    tags[50707] = Bytes({1, 1, 0, 0});
    tags[50708] = Text("ORVEL T-Q9");
    tags[50710] = Bytes({0, 1, 2});   // CFA plane colours: red, green, blue
    tags[50713] = Shorts({2, 2});
    tags[50714] = Shorts({black[0], black[1], black[2], black[3]});
    tags[50717] = Shorts({4095});
    double matrix[9];
    XyzToRawMatrix(matrix);
    tags[50721] = Rationals(matrix, 9, true);
    // Raw values of a neutral surface in daylight, green = 1.
    const double white[3] = {0.95047, 1.0, 1.08883};   // D65
    double neutral[3];
    for (int r = 0; r < 3; ++r)
        neutral[r] = matrix[3 * r] * white[0] + matrix[3 * r + 1] * white[1] + matrix[3 * r + 2] * white[2];
    // Dividing by green removes the overall scale and leaves only the ratios.
    const double asShot[3] = {neutral[0] / neutral[1], 1.0, neutral[2] / neutral[1]};
    tags[50728] = Rationals(asShot, 3, false);
    tags[50778] = Shorts({21});   // D65

    // Layout: header, IFD, out-of-line values, strip.
    const uint32_t ifdSize = uint32_t(2 + 12 * tags.size() + 4);
    uint32_t valueEnd = 8 + ifdSize;
    // This must count the same padding as the output loop adds below, or the strip offset is
    // wrong. The 11 bytes of the model text, for example, take 12.
    for (const auto& [tag, e] : tags)
        if (e.data.size() > 4) valueEnd += uint32_t((e.data.size() + 1) & ~size_t(1));
    // Replaces the placeholder with a value of the same size, so the layout just computed stays
    // valid. Adding a tag after this point would shift it.
    tags[273] = Long(valueEnd);

    std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    std::vector<uint8_t> values;
    uint32_t valueOffset = 8 + ifdSize;
    Put16(out, uint32_t(tags.size()));
    for (const auto& [tag, e] : tags) {
        Put16(out, tag);
        Put16(out, e.type);
        Put32(out, e.count);
        // Values of up to four bytes sit in the entry itself, left-aligned and filled with zeros;
        // longer ones leave their file offset there.
        if (e.data.size() <= 4) {
            std::vector<uint8_t> v = e.data;
            v.resize(4, 0);
            out.insert(out.end(), v.begin(), v.end());
        } else {
            Put32(out, valueOffset + uint32_t(values.size()));
            values.insert(values.end(), e.data.begin(), e.data.end());
            if (values.size() & 1) values.push_back(0);
        }
    }
    // Zero marks the end of the directory chain.
    Put32(out, 0);
    out.insert(out.end(), values.begin(), values.end());
    out.reserve(out.size() + size_t(w) * h * 2);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) Put16(out, samples[size_t(y) * rowLength + x]);
    return out;
}

bool WriteDng(const std::string& path, const std::vector<uint16_t>& samples, uint32_t rowLength,
              const CameraModel& camera) {
    const std::vector<uint8_t> bytes = BuildDng(samples, rowLength, camera);
    return !bytes.empty() && WriteBytes(path, bytes);
}

}  // namespace lumidesk::qrfgen
