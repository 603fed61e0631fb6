// The desktop thumbnailer: the stored preview reduced to the requested size,
// the small thumbnail when there is no preview, and hostile inputs refused
// with a clear status and no output file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browse/cli/qrf_thumbnailer.h"
#include "browse/cli/thumbnailer_command.h"
#include "support/fixtures.h"
#include "support/scoped_temp_dir.h"

namespace lumidesk {
namespace {

namespace fs = std::filesystem;
using fixtures::SmallQrf;
using fixtures::WriteQrfFixture;

TEST(QrfThumbnailer, FitIntoKeepsProportionsAndNeverEnlarges) {
    struct Case { int w, h, size, ew, eh; };
    const Case cases[] = {
        {640, 424, 256, 256, 170},    // 424 * 256 / 640 = 169.6
        {640, 424, 128, 128, 85},     // 84.8
        {640, 424, 640, 640, 424},
        {640, 424, 1024, 640, 424},   // not enlarged
        {424, 640, 256, 170, 256},    // upright
        {160, 106, 100, 100, 66},     // 66.25
        {1000, 1, 10, 10, 1},         // 0.01 rounds to 0, kept at 1
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        CQrfThumbnailer::FitInto(c.w, c.h, c.size, &w, &h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " in " << c.size;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " in " << c.size;
    }
}

TEST(QrfThumbnailer, ReduceAveragesBlocksAndTurnsRowsTopDown) {
    // 4 x 2, bottom-up BGR, rows padded to 12 bytes (already a multiple of 4).
    // Bottom row: blue 10, 20, 30, 40; top row: blue 50, 60, 70, 80; red and
    // green 0 and 100 everywhere.
    std::vector<uint8_t> src(12 * 2);
    const int blue[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 4; ++x) {
            src[r * 12 + x * 3 + 0] = uint8_t(blue[r][x]);
            src[r * 12 + x * 3 + 1] = 100;
            src[r * 12 + x * 3 + 2] = 0;
        }
    }
    // To 2 x 1: left block (10+20+50+60)/4 = 35, right (30+40+70+80)/4 = 55.
    std::vector<uint8_t> out(2 * 3);
    CQrfThumbnailer::Reduce(src.data(), 4, 2, 12, 2, 1, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 100, 35, 0, 100, 55}));
    // To 4 x 2: the same pixels, top row first, red-green-blue.
    std::vector<uint8_t> same(4 * 2 * 3);
    CQrfThumbnailer::Reduce(src.data(), 4, 2, 12, 4, 2, same.data());
    EXPECT_EQ(same[2], 50);
    EXPECT_EQ(same[4 * 3 + 2], 10);
}

TEST(QrfThumbnailer, StoredPreviewIsReducedToTheSize) {
    const std::string path = WriteQrfFixture("with_preview.qrf", SmallQrf(34, 6, true));
    CQrfThumbnailer thumbnailer;
    ThumbnailPicture picture;
    ASSERT_EQ(thumbnailer.Render(path, 256, &picture), CQrfThumbnailer::kOk);
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 170);
    ASSERT_EQ(picture.rgb.size(), size_t(256 * 170 * 3));
    // The fixture's preview is a uniform (200, 120, 40); JPEG keeps it within a few levels.
    for (size_t i : {size_t(0), picture.rgb.size() / 2 / 3 * 3, picture.rgb.size() - 3}) {
        EXPECT_NEAR(picture.rgb[i + 0], 200, 4);
        EXPECT_NEAR(picture.rgb[i + 1], 120, 4);
        EXPECT_NEAR(picture.rgb[i + 2], 40, 4);
    }
}

TEST(QrfThumbnailer, WithoutPreviewTheSmallThumbnailIsUsed) {
    const std::string path = WriteQrfFixture("no_preview.qrf", SmallQrf(34, 6, false));
    CQrfThumbnailer thumbnailer;
    ThumbnailPicture picture;
    ASSERT_EQ(thumbnailer.Render(path, 256, &picture), CQrfThumbnailer::kOk);
    // The 160 x 106 picture fits inside 256 and is kept; pixel (x, y) from the
    // top is (x, y, x + y).
    ASSERT_EQ(picture.width, qrfgen::kThumbPictureWidth);
    ASSERT_EQ(picture.height, qrfgen::kThumbPictureHeight);
    const uint8_t* p = &picture.rgb[(size_t(20) * qrfgen::kThumbPictureWidth + 10) * 3];
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
}

TEST(QrfThumbnailer, HostileInputsAreRefused) {
    test::ScopedTempDir dir("thumbnailer");
    const std::vector<uint8_t> good = qrfgen::BuildQrf(SmallQrf(34, 6, true));
    const std::string truncated = fixtures::WriteBytesFixture(
        "truncated.qrf", std::vector<uint8_t>(good.begin(), good.begin() + 300));
    const std::string text = fixtures::WriteBytesFixture("text.qrf", {'n', 'o', 't', ' ', 'r', 'a', 'w'});
    const std::string fifo = dir.path() + "/pipe.qrf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CQrfThumbnailer thumbnailer;
    for (const std::string& path : {truncated, text, fifo, dir.path(), dir.path() + "/missing.qrf"}) {
        ThumbnailPicture picture;
        EXPECT_EQ(thumbnailer.Render(path, 128, &picture), CQrfThumbnailer::kNotRawFile) << path;
        EXPECT_TRUE(picture.rgb.empty());
    }
}

// Reads a PNG file's size with libpng; false when it is not a PNG file.
bool PngSize(const std::string& path, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    *width = int(image.width);
    *height = int(image.height);
    png_image_free(&image);
    return true;
}

TEST(ThumbnailerCommand, WritesThePngAndOnlyOnSuccess) {
    test::ScopedTempDir dir("thumbnailer");
    const std::string good = WriteQrfFixture("command.qrf", SmallQrf(34, 6, true));
    const std::vector<uint8_t> bytes = qrfgen::BuildQrf(SmallQrf(34, 6, true));
    const std::string bad =
        fixtures::WriteBytesFixture("command_bad.qrf", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    const std::string out = dir.path() + "/thumb.png";

    EXPECT_EQ(CThumbnailerCommand::Run({"-s", "128", good, out}), CThumbnailerCommand::kWritten);
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(out, &w, &h));
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 85);

    const std::string refused = dir.path() + "/refused.png";
    EXPECT_EQ(CThumbnailerCommand::Run({"-s", "128", bad, refused}), CThumbnailerCommand::kBadInput);
    EXPECT_EQ(CThumbnailerCommand::Run({"-s", "0", good, refused}), CThumbnailerCommand::kUsage);
    EXPECT_EQ(CThumbnailerCommand::Run({"-s", "12x", good, refused}), CThumbnailerCommand::kUsage);
    EXPECT_EQ(CThumbnailerCommand::Run({good}), CThumbnailerCommand::kUsage);
    EXPECT_EQ(CThumbnailerCommand::Run({"-s", "64", good, dir.path() + "/no/such/folder/t.png"}),
              CThumbnailerCommand::kCannotWrite);
    // Nothing but the one good thumbnail was left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"thumb.png"});
}

}  // namespace
}  // namespace lumidesk
