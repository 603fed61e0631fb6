// The batch engine's seven steps through the engine interface: one job at
// a time, cleanup after a failed creation, step order, reduction and
// rotation of the developed image, enlargement in the write step, the
// shooting date, and a refusing output-path callback.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "development_fixtures.h"
#include "engine/batch_engine.h"
#include "engine/engine_api.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::devfixtures;

namespace {

struct Job {
    std::unique_ptr<BATCH_JOB> job = std::make_unique<BATCH_JOB>();
    Job(const std::string& path, int32_t w, int32_t h, int32_t rotation, int32_t bits, int32_t format) {
        std::memset(job.get(), 0, sizeof *job);
        std::strncpy(job->path, path.c_str(), sizeof job->path - 1);
        ENHANCE_PARAM p = PreviewRecord();
        p.outputColourSpace = COLOUR_SPACE_SRGB;
        std::memcpy(job->param, &p, ENHANCE_PARAM_ENGINE_SIZE);
        job->outputWidth = w;
        job->outputHeight = h;
        job->rotation = rotation;
        job->bitsPerSample = bits;
        job->fileFormat = format;
        job->jpegQuality = 100;
        job->embedProfile = 0;
        job->resolution = 300;
        std::strcpy(job->software, "ORVEL Lumidesk 1.21");
    }
};

// What the output-path callback was asked and answered.
struct PathAnswer {
    std::string path;
    bool refuse = false;
    uint64_t askedSize = 0;
    int calls = 0;
};
int AnswerPath(uint64_t size, const char** path, void* thread) {
    auto* a = static_cast<PathAnswer*>(thread);
    ++a->calls;
    a->askedSize = size;
    if (a->refuse) return 1;
    *path = a->path.c_str();
    return 0;
}

BATCH_IMAGE Image() {
    BATCH_IMAGE im{};
    EXPECT_EQ(EngBatchGetImage(&im), 0);
    return im;
}

class BatchPath : public ::testing::Test {
protected:
    void TearDown() override {
        if (EngDestroyBatch() == 0) ADD_FAILURE() << "a test left its batch engine";
    }

    // The 3008 x 2000 image after the raw step of an unrotated full-size job,
    // top row first, made once.
    static const std::vector<uint16_t>& FullSizeDeveloped() {
        static std::vector<uint16_t> image;
        if (!image.empty()) return image;
        Job j(FullSizeRaw("batch.qrf"), 3008, 2000, 0, 16, 2);
        EXPECT_EQ(EngCreateBatch(j.job.get()), 0);
        EXPECT_EQ(EngBatchDevelopRaw(), 0);
        const BATCH_IMAGE im = Image();
        EXPECT_EQ(im.width, 3008);
        EXPECT_EQ(im.height, 2000);
        EXPECT_EQ(im.stride, 9024);
        const uint16_t* px = static_cast<const uint16_t*>(im.pixels);
        image.assign(px, px + size_t(9024) * 2000);
        EXPECT_EQ(EngDestroyBatch(), 0);
        return image;
    }
};

}  // namespace

TEST_F(BatchPath, StepsNeedTheBatchEngine) {
    char date[20];
    BATCH_IMAGE im;
    const struct { const char* name; int status; } cases[] = {
        {"develop", EngBatchDevelopRaw()},
        {"colour", EngBatchApplyColour()},
        {"finish", EngBatchApplyFinish()},
        {"date", EngBatchGetShootingDate(date)},
        {"write", EngBatchWriteOutput(0, AnswerPath, nullptr)},
        {"image", EngBatchGetImage(&im)},
        {"destroy", EngDestroyBatch()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.status, 258) << c.name;
    EXPECT_EQ(EngCreateBatch(nullptr), 256);
}

TEST_F(BatchPath, FailedCreationLeavesNoEngine) {
    const std::string longPath = "/" + std::string(259, 'q');
    Job tooLong(longPath, 640, 432, 0, 8, 1);
    std::memcpy(tooLong.job->path, longPath.c_str(), 260);   // 260 characters, no room for the terminator
    Job missing(fixtures::TempPath("missing.qrf"), 640, 432, 0, 8, 1);
    Job zeroSize(FullSizeRaw("batch.qrf"), 0, 432, 0, 8, 1);
    Job oddAngle(FullSizeRaw("batch.qrf"), 640, 432, 45, 8, 1);
    const struct { const char* name; BATCH_JOB* job; int status; } cases[] = {
        {"path of 260 characters", tooLong.job.get(), 1280},
        {"missing raw file", missing.job.get(), 291},
        {"size 0", zeroSize.job.get(), 256},
        {"rotation 45", oddAngle.job.get(), 256},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngCreateBatch(c.job), c.status) << c.name;
        EXPECT_EQ(EngDestroyBatch(), 258) << c.name;
    }
}

TEST_F(BatchPath, OneJobAtATimeAndStepOrder) {
    Job j(FullSizeRaw("batch.qrf"), 640, 432, 0, 8, 1);
    ASSERT_EQ(EngCreateBatch(j.job.get()), 0);
    EXPECT_EQ(EngCreateBatch(j.job.get()), 257);
    char date[20];
    EXPECT_EQ(EngBatchGetShootingDate(nullptr), 256);
    ASSERT_EQ(EngBatchGetShootingDate(date), 0);
    EXPECT_STREQ(date, "2026:05:01 10:20:30");
    // Out of order: colour, finish and write before the raw step.
    EXPECT_EQ(EngBatchApplyColour(), 256);
    EXPECT_EQ(EngBatchApplyFinish(), 256);
    EXPECT_EQ(EngBatchWriteOutput(0, AnswerPath, nullptr), 256);
    EXPECT_EQ(EngDestroyBatch(), 0);
    EXPECT_EQ(EngDestroyBatch(), 258);
}

// Output 1504 x 1000 for an item rotated by 90: the image is reduced to
// every second row and column of the full development (row 0, column 0
// first), then turned; the file is 1000 x 1504. The item's 90 is the engine's
// 270 on a top-first image: turned (i, j) = reduced (j, 1503 - i).
TEST_F(BatchPath, RotatedItemWithHalfSizeOutput) {
    const std::vector<uint16_t>& full = FullSizeDeveloped();
    Job j(FullSizeRaw("batch.qrf"), 1504, 1000, 90, 8, 1);
    ASSERT_EQ(EngCreateBatch(j.job.get()), 0);
    ASSERT_EQ(EngBatchDevelopRaw(), 0);
    BATCH_IMAGE im = Image();
    ASSERT_EQ(im.width, 1000);
    ASSERT_EQ(im.height, 1504);
    ASSERT_EQ(im.bitsPerSample, 16);
    const uint16_t* px = static_cast<const uint16_t*>(im.pixels);
    for (int32_t i = 0; i < 1504; i += 7) {
        for (int32_t jx = 0; jx < 1000; jx += 5) {
            const uint16_t* got = px + size_t(i) * size_t(im.stride) + 3 * size_t(jx);
            const int32_t r = jx, s = 1503 - i;   // reduced row and column
            const uint16_t* want = full.data() + size_t(2 * r) * 9024 + 3 * size_t(2 * s);
            ASSERT_EQ(std::memcmp(got, want, 6), 0) << i << "," << jx;
        }
    }
    ASSERT_EQ(EngBatchApplyColour(), 0);
    ASSERT_EQ(EngBatchApplyFinish(), 0);
    im = Image();
    EXPECT_EQ(im.width, 1000);
    EXPECT_EQ(im.height, 1504);

    // A refusing callback: 292, asked once, and no file appears.
    const std::string folder = fixtures::TempPath("refused");
    std::filesystem::create_directories(folder);
    PathAnswer answer{folder + "/out.jpg", true};
    EXPECT_EQ(EngBatchWriteOutput(0, AnswerPath, &answer), 292);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_GT(answer.askedSize, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The write step runs once; a second attempt is refused, not repeated.
    answer.refuse = false;
    EXPECT_EQ(EngBatchWriteOutput(0, AnswerPath, &answer), 256);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(EngDestroyBatch(), 0);
}

// The 4512 x 3000 output is coloured and finished at 3008 x 2000 and
// enlarged in the write step; the file written has the size the callback
// was told.
TEST_F(BatchPath, LargestOutputIsEnlargedLast) {
    Job j(FullSizeRaw("batch.qrf"), 4512, 3000, 0, 8, 1);
    ASSERT_EQ(EngCreateBatch(j.job.get()), 0);
    ASSERT_EQ(EngBatchDevelopRaw(), 0);
    EXPECT_EQ(Image().width, 3008);
    ASSERT_EQ(EngBatchApplyColour(), 0);
    ASSERT_EQ(EngBatchApplyFinish(), 0);
    BATCH_IMAGE im = Image();
    EXPECT_EQ(im.width, 3008);
    EXPECT_EQ(im.height, 2000);
    char date[20];
    ASSERT_EQ(EngBatchGetShootingDate(date), 0);
    PathAnswer answer{fixtures::TempPath("large.jpg")};
    ASSERT_EQ(EngBatchWriteOutput(0, AnswerPath, &answer), 0);
    im = Image();
    EXPECT_EQ(im.width, 4512);
    EXPECT_EQ(im.height, 3000);
    EXPECT_EQ(im.bitsPerSample, 8);
    EXPECT_EQ(std::filesystem::file_size(answer.path), answer.askedSize);
    EXPECT_EQ(EngDestroyBatch(), 0);
}

// 16-bit TIFF at the development size: no reduction, no enlargement, the
// finished 16-bit image goes to the writer unchanged.
TEST_F(BatchPath, SixteenBitTiffAtDevelopmentSize) {
    const std::vector<uint16_t>& full = FullSizeDeveloped();
    Job j(FullSizeRaw("batch.qrf"), 3008, 2000, 180, 16, 2);
    ASSERT_EQ(EngCreateBatch(j.job.get()), 0);
    ASSERT_EQ(EngBatchDevelopRaw(), 0);
    // 180 degrees: (i, j) = full (1999 - i, 3007 - j).
    BATCH_IMAGE im = Image();
    ASSERT_EQ(im.width, 3008);
    ASSERT_EQ(im.height, 2000);
    const uint16_t* px = static_cast<const uint16_t*>(im.pixels);
    const struct { int32_t i, j; } probes[] = {{0, 0}, {1999, 3007}, {10, 2000}, {1500, 7}};
    for (auto q : probes)
        EXPECT_EQ(std::memcmp(px + size_t(q.i) * 9024 + 3 * size_t(q.j),
                              full.data() + size_t(1999 - q.i) * 9024 + 3 * size_t(3007 - q.j), 6), 0)
            << q.i << "," << q.j;
    ASSERT_EQ(EngBatchApplyColour(), 0);
    ASSERT_EQ(EngBatchApplyFinish(), 0);
    const BATCH_IMAGE finished = Image();
    std::vector<uint16_t> copy(static_cast<const uint16_t*>(finished.pixels),
                               static_cast<const uint16_t*>(finished.pixels) + 9024 * 3);
    PathAnswer answer{fixtures::TempPath("full.tif")};
    ASSERT_EQ(EngBatchWriteOutput(0, AnswerPath, &answer), 0);
    const BATCH_IMAGE written = Image();
    EXPECT_EQ(written.bitsPerSample, 16);
    EXPECT_EQ(std::memcmp(written.pixels, copy.data(), copy.size() * 2), 0);
    // The TIFF writer tells the callback an estimate (header bound plus the
    // image and thumbnail allowances), not the exact size; the image data
    // alone is 3008 x 2000 x 6 bytes.
    EXPECT_EQ(answer.calls, 1);
    EXPECT_GT(std::filesystem::file_size(answer.path), uint64_t(3008) * 2000 * 6);
    EXPECT_GE(answer.askedSize, (uint64_t(3008) * 2000 + 3200) * 6);
    EXPECT_EQ(EngDestroyBatch(), 0);
}

// The image buffers of one file are kept for the next one, which reduces,
// turns or enlarges into them without clearing them first. Jobs of every
// kind of geometry give the same written image and the same file (apart
// from its Exif segment, which holds the time of writing) when each one
// starts from fresh memory and when they follow one another in another
// order, each on buffers the one before left with its own pictures.
TEST_F(BatchPath, ReusedBuffersGiveTheBytesOfFreshOnes) {
    struct Kind {
        int32_t w, h, rotation, bits, format;
        const char* ext;
    };
    const Kind kinds[] = {
        {4512, 3000, 0, 8, 1, "jpg"},      // enlarged in the write step
        {1504, 1000, 90, 8, 1, "jpg"},     // reduced, then turned
        {3008, 2000, 180, 16, 2, "tif"},   // turned at the development size
    };
    struct Written {
        std::vector<uint8_t> image;   // the image handed to the writer
        std::vector<uint8_t> tail;    // a JPEG file from its first table segment on
        uint64_t size = 0;
    };
    const std::string raw = FullSizeRaw("batch.qrf");
    auto run = [&](const Kind& k, const std::string& name) {
        Written out;
        Job j(raw, k.w, k.h, k.rotation, k.bits, k.format);
        EXPECT_EQ(EngCreateBatch(j.job.get()), 0);
        EXPECT_EQ(EngBatchDevelopRaw(), 0);
        EXPECT_EQ(EngBatchApplyColour(), 0);
        EXPECT_EQ(EngBatchApplyFinish(), 0);
        PathAnswer answer{fixtures::TempPath(name + "." + k.ext)};
        std::filesystem::remove(answer.path);
        EXPECT_EQ(EngBatchWriteOutput(0, AnswerPath, &answer), 0);
        const BATCH_IMAGE im = Image();
        const size_t bytes = size_t(im.stride) * size_t(im.height) * size_t(im.bitsPerSample / 8);
        const uint8_t* px = static_cast<const uint8_t*>(im.pixels);
        out.image.assign(px, px + bytes);
        EXPECT_EQ(EngDestroyBatch(), 0);
        const std::vector<uint8_t> file = fixtures::ReadFileBytes(answer.path);
        out.size = file.size();
        size_t from = file.size();
        if (k.format == 1)
            for (size_t i = 2; i + 1 < file.size(); ++i)
                if (file[i] == 0xFF && file[i + 1] == 0xDB) {
                    from = i;
                    break;
                }
        out.tail.assign(file.begin() + std::ptrdiff_t(from), file.end());
        return out;
    };
    std::vector<Written> fresh;
    for (size_t i = 0; i < 3; ++i) {
        FreeKeptBatchBuffers();
        fresh.push_back(run(kinds[i], "fresh" + std::to_string(i)));
    }
    for (size_t i : {2u, 0u, 1u}) {
        const Written again = run(kinds[i], "reused" + std::to_string(i));
        EXPECT_EQ(again.size, fresh[i].size) << i;
        EXPECT_TRUE(again.image == fresh[i].image) << i;
        EXPECT_TRUE(again.tail == fresh[i].tail) << i;
    }
}
