// The preview engine's lifetime, registry, queries and stateless helpers
// through the engine interface: check order (engine, arguments, id),
// registry ids, thumbnails, rotation and the raw file check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/data_base_item.h"
#include "engine/engine_api.h"
#include "qrfgen/jpeg_io.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::fixtures;

namespace {

// Each test starts and ends without a preview engine.
class EngineApi : public ::testing::Test {
protected:
    // Destroying succeeds with no engine present, as CreateTwiceAndDestroy checks, so it can run
    // unconditionally before each test. The engine is one shared instance without a handle, and an
    // engine left by an earlier test would make the create call answer 257 and keep its registered
    // ids.
    void SetUp() override { EngDestroyPreviewEngine(); }
    void TearDown() override { EngDestroyPreviewEngine(); }
};

}  // namespace

// The calls run while the cases table is being initialised, in the order written, and the loop
// below just compares the stored statuses. No create call may precede the table, or the 258
// answers would turn into argument errors.
TEST_F(EngineApi, EverythingNeedsTheEngineFirst) {
    uint8_t buf[16] = {};
    int32_t id = 0, size[2] = {1, 1}, w = 0, h = 0;
    // Null or zero arguments too: the engine check comes first.
    const struct { const char* name; int status; } cases[] = {
        {"open", EngOpenFile(nullptr, &id)},
        {"closeAll", EngCloseAllFiles()},
        {"thumbnail", EngGetThumbnail(0, nullptr)},
        {"imageSize", EngGetImageSize(0, nullptr)},
        {"readThumbnail", EngReadThumbnail(nullptr, &w, &h, nullptr, nullptr)},
        {"rotate", EngRotateImage(size, nullptr, buf, 90)},
        {"check", EngCheckRawFile(nullptr)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status, 258) << c.name;
    // Destroying is the exception: it needs no engine and answers 0.
    EXPECT_EQ(EngDestroyPreviewEngine(), 0);
}

TEST_F(EngineApi, CreateTwiceAndDestroy) {
    EXPECT_EQ(EngCreatePreviewEngine(), 0);
    // A second create is refused with 257 rather than counted, so one destroy is enough to end the
    // engine.
    EXPECT_EQ(EngCreatePreviewEngine(), 257);
    EXPECT_EQ(EngDestroyPreviewEngine(), 0);
    EXPECT_EQ(EngDestroyPreviewEngine(), 0);
    // Since destroy answers 0 either way, this call is what proves the engine is really gone.
    EXPECT_EQ(EngCloseAllFiles(), 258);
}

// The rows for id 77 show the order: with a null pointer the answer is 256, with a valid one the
// same unregistered id gives 1280. Id 0 counts as a bad argument, not as an unknown id.
TEST_F(EngineApi, ArgumentsBeforeIds) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    std::vector<uint8_t> buf(ENG_PREVIEW_ROW_BYTES * ENG_PREVIEW_HEIGHT);
    int32_t size[2] = {0, 0}, id = 0;
    const struct { const char* name; int status, expected; } cases[] = {
        {"open null path", EngOpenFile(nullptr, &id), 256},
        {"open null id", EngOpenFile("a.qrf", nullptr), 256},
        {"thumbnail id 0", EngGetThumbnail(0, buf.data()), 256},
        {"thumbnail null buffer", EngGetThumbnail(77, nullptr), 256},
        {"thumbnail unknown id", EngGetThumbnail(77, buf.data()), 1280},
        {"size id 0", EngGetImageSize(0, size), 256},
        {"size null", EngGetImageSize(77, nullptr), 256},
        {"size unknown id", EngGetImageSize(77, size), 1280},
        {"check null", EngCheckRawFile(nullptr), 256},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
}

TEST_F(EngineApi, RegistryIds) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    int32_t id = -1;
    // Ids count up from 1 and a path already registered gets its old id back, so the second a.qrf
    // is 1 again. Paths compare by case: A.qrf is a new entry and takes 3.
    const struct { const char* path; int32_t id; } opens[] = {{"a.qrf", 1}, {"b.qrf", 2}, {"a.qrf", 1}, {"A.qrf", 3}};
    for (const auto& o : opens) {
        ASSERT_EQ(EngOpenFile(o.path, &id), 0) << o.path;
        EXPECT_EQ(id, o.id) << o.path;
    }
    ASSERT_EQ(EngCloseAllFiles(), 0);
    int32_t size[2];
    EXPECT_EQ(EngGetImageSize(1, size), 1280);   // forgotten
    ASSERT_EQ(EngOpenFile("b.qrf", &id), 0);
    // Closing all files also restarts the numbering: b.qrf had id 2 before and now gets 1. An id
    // kept across EngCloseAllFiles may therefore name a different file later.
    EXPECT_EQ(id, 1);
    ASSERT_EQ(EngGetImageSize(1, size), 0);
    // The test writes no b.qrf, yet the size query for its registered path succeeds.
    EXPECT_EQ(size[0], 3008);
    EXPECT_EQ(size[1], 2000);
}

TEST_F(EngineApi, PathLengthLimit) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    int32_t id = 0;
    // The longest accepted path has 259 characters, which with the terminating zero makes 260
    // bytes. The file need not exist, because opening just registers the path.
    EXPECT_EQ(EngOpenFile(std::string(259, 'p').c_str(), &id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(EngOpenFile(std::string(260, 'p').c_str(), &id), 1280);
    EXPECT_EQ(EngOpenFile("next.qrf", &id), 0);
    EXPECT_EQ(id, 2);   // the refused path took no id
}

TEST_F(EngineApi, GetThumbnailDecodesThePreview) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    qrfgen::QrfFile f = SmallQrf(34, 6, true);
    const std::string path = WriteQrfFixture("api-preview.qrf", f);
    qrfgen::Image8 ref;
    // The reference is decoded from the same JPEG bytes that were embedded in the file, so the
    // comparison below can be exact instead of allowing for compression loss.
    ASSERT_TRUE(qrfgen::DecodeJpegBytes(f.previewJpeg.data(), f.previewJpeg.size(), &ref));
    int32_t id = 0;
    ASSERT_EQ(EngOpenFile(path.c_str(), &id), 0);
    std::vector<uint8_t> buf(ENG_PREVIEW_ROW_BYTES * ENG_PREVIEW_HEIGHT);
    ASSERT_EQ(EngGetThumbnail(id, buf.data()), 0);
    // Top-left picture pixel sits at the start of the last row, blue first.
    const uint8_t* got = &buf[size_t(423) * ENG_PREVIEW_ROW_BYTES];
    // The reference stores red, green, blue from the top row down; the engine's buffer is
    // bottom-up with blue first. Byte 0 is therefore compared with sample 2, and byte 2 with
    // sample 0.
    EXPECT_EQ(got[0], ref.pixels[2]);
    EXPECT_EQ(got[1], ref.pixels[1]);
    EXPECT_EQ(got[2], ref.pixels[0]);
}

TEST_F(EngineApi, GetThumbnailFailuresAre1280) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    qrfgen::QrfFile small = SmallQrf();
    small.previewJpeg = UniformPreviewJpeg(1, 2, 3, 320, 212);
    // Three different causes share one status: a preview of 320 x 212 pixels, a file made without
    // setting a preview, and a path with no file. A caller can't tell them apart by the code.
    const std::string paths[] = {WriteQrfFixture("api-small-preview.qrf", small),
                                 WriteQrfFixture("api-no-preview.qrf", SmallQrf()),
                                 TempPath("api-missing.qrf")};
    std::vector<uint8_t> buf(ENG_PREVIEW_ROW_BYTES * ENG_PREVIEW_HEIGHT);
    for (const std::string& p : paths) {
        int32_t id = 0;
        ASSERT_EQ(EngOpenFile(p.c_str(), &id), 0);   // registering reads nothing
        EXPECT_EQ(EngGetThumbnail(id, buf.data()), 1280) << p;
    }
}

TEST_F(EngineApi, ReadThumbnailTwoCalls) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    const std::string path = WriteQrfFixture("api-thumb.qrf", SmallQrf());
    int32_t w = 0, h = 0;
    RAW_THUMB_INFO info{};
    // The first call passes no buffer and gets the width, the height and the place record; the
    // caller then sizes the buffer and calls again with the same variables.
    ASSERT_EQ(EngReadThumbnail(path.c_str(), &w, &h, nullptr, &info), 0);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 106);
    // A row is 160 x 3 = 480 bytes, already a multiple of four, so no padding enters the offsets
    // below.
    std::vector<uint8_t> buf(size_t(480) * 106);
    ASSERT_EQ(EngReadThumbnail(path.c_str(), &w, &h, buf.data(), &info), 0);
    // Picture pixel (10, 20) is RGB (10, 20, 30): bottom-up, blue first.
    const uint8_t* px = &buf[size_t(105 - 20) * 480 + 30];
    // Picture row 20 counted from the top is buffer row 105 - 20 = 85, and column 10 starts at
    // byte 10 x 3 = 30 of that row.
    EXPECT_EQ(px[0], 30);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);

    // Without the first call's record the place is looked up again.
    std::vector<uint8_t> again(buf.size(), 0);
    ASSERT_EQ(EngReadThumbnail(path.c_str(), &w, &h, again.data(), nullptr), 0);
    EXPECT_EQ(again, buf);

    EXPECT_EQ(EngReadThumbnail(path.c_str(), nullptr, &h, nullptr, nullptr), 256);
    int32_t zero = 0;
    // On the second call width and height are inputs too, so a zero width is a bad argument even
    // though the pointer is valid.
    EXPECT_EQ(EngReadThumbnail(path.c_str(), &zero, &h, buf.data(), &info), 256);
    // An overlong path answers 1024 here, the same as a missing file, whereas EngOpenFile answers
    // 1280 for it.
    EXPECT_EQ(EngReadThumbnail(std::string(260, 'x').c_str(), &w, &h, nullptr, nullptr), 1024);
    EXPECT_EQ(EngReadThumbnail(TempPath("api-none.qrf").c_str(), &w, &h, nullptr, nullptr), 1024);

    qrfgen::QrfFile broken = SmallQrf();
    broken.faults.offsetPastEnd = qrfgen::PastEndTarget::Thumbnail;
    const std::string bp = WriteQrfFixture("api-thumb-past.qrf", broken);
    // The size query still succeeds when the thumbnail's offset lies past the end of the file; the
    // error appears when the pixels are asked for.
    ASSERT_EQ(EngReadThumbnail(bp.c_str(), &w, &h, nullptr, &info), 0);
    EXPECT_EQ(EngReadThumbnail(bp.c_str(), &w, &h, buf.data(), &info), 1024);
    qrfgen::QrfFile noGeometry = SmallQrf();
    // With the geometry tag removed even the size query fails, unlike the bad offset above.
    noGeometry.maker.remove(qrfgen::tag::kThumbGeometry);
    EXPECT_EQ(EngReadThumbnail(WriteQrfFixture("api-thumb-nogeo.qrf", noGeometry).c_str(), &w, &h, nullptr,
                               nullptr), 1024);
}

TEST_F(EngineApi, RotateImage) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    // 3 x 2 image in memory order; pixel k has samples (k, 10 + k, 20 + k).
    // Rows: 9 bytes of pixels and 3 padding bytes.
    //   row 0: p0 p1 p2
    //   row 1: p3 p4 p5
    std::vector<uint8_t> src(24, 0xEE);
    for (int k = 0; k < 6; ++k) {
        // Pixel k lies in row k / 3 and column k % 3. Pixel 4, for example, starts at 1 x 12 + 3 x
        // 1 = 15.
        uint8_t* p = &src[size_t(k / 3) * 12 + 3 * (k % 3)];
        p[0] = uint8_t(k);
        p[1] = uint8_t(10 + k);
        p[2] = uint8_t(20 + k);
    }
    const int32_t size[2] = {3, 2};
    const struct { int32_t angle; int rows, stride; std::vector<int> order; } cases[] = {
        // 90: output (i, j) = source (H-1-j, i): rows [p3 p0] [p4 p1] [p5 p2]
        {90, 3, 8, {3, 0, 4, 1, 5, 2}},
        // 180: output (i, j) = source (H-1-i, W-1-j): [p5 p4 p3] [p2 p1 p0]
        {180, 2, 12, {5, 4, 3, 2, 1, 0}},
        // 270: output (i, j) = source (j, W-1-i): [p2 p5] [p1 p4] [p0 p3]
        {270, 3, 8, {2, 5, 1, 4, 0, 3}},
    };
    for (const auto& c : cases) {
        // The turned image has rows of two pixels at 90 and 270 degrees: 6 bytes, padded to a
        // stride of 8. Both shapes need 24 bytes, 3 x 8 or 2 x 12.
        std::vector<uint8_t> dst(size_t(c.rows) * c.stride, 0);
        ASSERT_EQ(EngRotateImage(size, src.data(), dst.data(), c.angle), 0) << c.angle;
        const int perRow = c.stride == 8 ? 2 : 3;
        for (size_t n = 0; n < c.order.size(); ++n) {
            // For n = 3 with two pixels per row this is row 1, column 1, so byte 8 + 3 = 11.
            const uint8_t* p = &dst[(n / perRow) * c.stride + 3 * (n % perRow)];
            EXPECT_EQ(p[0], c.order[n]) << c.angle << " #" << n;
            // Checking the first and third samples shows that rotation moves whole pixels and
            // keeps their channel order.
            EXPECT_EQ(p[2], 20 + c.order[n]) << c.angle << " #" << n;
        }
    }
    std::vector<uint8_t> dst(24);
    // With valid pointers and sizes, an angle outside 90, 180 and 270 answers 1280, not 256; angle
    // 0 is refused as well rather than treated as a plain copy.
    EXPECT_EQ(EngRotateImage(size, src.data(), dst.data(), 0), 1280);
    EXPECT_EQ(EngRotateImage(size, src.data(), dst.data(), 45), 1280);
    EXPECT_EQ(EngRotateImage(nullptr, src.data(), dst.data(), 90), 256);
    EXPECT_EQ(EngRotateImage(size, nullptr, dst.data(), 90), 256);
    const int32_t empty[2] = {0, 2};
    EXPECT_EQ(EngRotateImage(empty, src.data(), dst.data(), 90), 256);
}

TEST_F(EngineApi, CheckRawFile) {
    ASSERT_EQ(EngCreatePreviewEngine(), 0);
    qrfgen::QrfFile foreign = SmallQrf();
    foreign.faults.foreignMakerNote = true;
    qrfgen::QrfFile mark = SmallQrf();
    mark.faults.wrongByteOrderMark = true;
    qrfgen::QrfFile little = SmallQrf();
    little.order = ByteOrder::Little;
    // Both byte orders pass the check. A foreign maker note (513), a wrong byte order mark (512)
    // and an absent file (288) each keep their own code, unlike the thumbnail calls, which merge
    // such causes.
    const struct { std::string path; int status; } cases[] = {
        {WriteQrfFixture("api-good.qrf", SmallQrf()), 0},
        {WriteQrfFixture("api-little.qrf", little), 0},
        {WriteQrfFixture("api-foreign.qrf", foreign), 513},
        {WriteQrfFixture("api-mark.qrf", mark), 512},
        {TempPath("api-absent.qrf"), 288},
    };
    for (const auto& c : cases) EXPECT_EQ(EngCheckRawFile(c.path.c_str()), c.status) << c.path;
}

TEST_F(EngineApi, LoadToolParametersFillsTheRecord) {
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    // Set to a value other than the expected 0, so the last check proves the call clears it.
    p.cameraDataOverride = 1;
    CDataBaseItem root("KestreliaV120.ToolParameters");
    auto* noise = new CDataBaseItem("ISONoise");
    root.AddChild(noise);
    auto* use = new CDataBaseItem("ISONoiseParamItem_Use");
    use->SetData("Use 1", 0);
    noise->AddChild(use);
    // No preview engine is created in this test: loading tool parameters works on the record and
    // the tree alone. The item sits two levels below the root, and its text "Use 1" is what
    // switches isoNoiseOn.
    EngLoadToolParameters(&p, 0, &root);
    EXPECT_EQ(p.isoNoiseOn, 1);
    EXPECT_EQ(p.rawNoiseOn, 0);            // reset to off before the items apply
    EXPECT_EQ(p.cameraDataOverride, 0);
}
