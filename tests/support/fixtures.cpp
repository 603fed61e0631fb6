/*
 * Builds test inputs in memory and writes them to one temporary folder shared by the whole
 * program. The folder is created by the first call that needs a path and removed with its contents
 * at normal program exit. The image builders use values computed from the position or a single
 * colour, so a test can work out what to expect at any pixel.
 */
#include "support/fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "qrfgen/jpeg_io.h"

namespace lumidesk::fixtures {

namespace {

struct TempFolder {
    std::string path;
    // path stays empty when the folder can't be created, and the destructor then removes nothing.
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/lumidesk-test-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated
        // copy.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        if (mkdtemp(buf.data())) path = buf.data();
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& TempDir() {
    static TempFolder folder;
    return folder.path;
}

std::string TempPath(const std::string& name) { return TempDir() + "/" + name; }

std::string WriteQrfFixture(const std::string& name, const qrfgen::QrfFile& file) {
    const std::string path = TempPath(name);
    return qrfgen::WriteQrf(path, file) ? path : std::string();
}

std::string WriteBytesFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = TempPath(name);
    return qrfgen::WriteBytes(path, bytes) ? path : std::string();
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Results stay within 0 to 4095. (0, 0) gives 5, (1, 0) gives 12 and (0, 1) gives 18.
uint16_t PatternSample(uint32_t x, uint32_t y) { return uint16_t((7 * x + 13 * y + 5) % 4096); }

qrfgen::QrfFile SmallQrf(uint32_t width, uint32_t height, bool withPreview) {
    qrfgen::QrfFile f = qrfgen::DefaultQrf(width, height);
    // Rounds the row length up to a multiple of 10: 34 becomes 40, while 40 stays 40. The loop
    // below fills the added columns with the same pattern.
    const uint32_t l = width % 10 == 0 ? width : width - width % 10 + 10;
    f.samples.resize(size_t(l) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < l; ++x) f.samples[size_t(y) * l + x] = PatternSample(x, y);
    qrfgen::Image8 pic;
    pic.width = qrfgen::kThumbPictureWidth;
    pic.height = qrfgen::kThumbPictureHeight;
    pic.pixels.resize(size_t(pic.width) * pic.height * 3);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            uint8_t* p = &pic.pixels[(size_t(y) * pic.width + x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x + y) % 256);
        }
    f.thumbnail = qrfgen::MakeThumbnailStrip(pic);
    if (withPreview) f.previewJpeg = UniformPreviewJpeg(200, 120, 40);
    return f;
}

std::vector<uint8_t> UniformPreviewJpeg(uint8_t r, uint8_t g, uint8_t b, int width, int height, int components) {
    qrfgen::Image8 img;
    img.width = width;
    img.height = height;
    img.components = components;
    img.pixels.resize(size_t(width) * height * components);
    // Steps one pixel at a time. With one component only r is used, as the grey value.
    for (size_t i = 0; i < img.pixels.size(); i += components) {
        img.pixels[i] = r;
        if (components == 3) {
            img.pixels[i + 1] = g;
            img.pixels[i + 2] = b;
        }
    }
    return qrfgen::EncodeJpeg(img, 90);
}

}  // namespace lumidesk::fixtures
