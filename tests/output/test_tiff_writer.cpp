/*
 * Runs TiffWriter on small generated pictures and checks the bytes on disk against offsets worked
 * out by hand. A picture and its parameters go through Write, which opens the writer, passes the
 * rows and calls finish, where a callback takes part in choosing the output path. The tests then
 * read the file back and follow its directories from IFD0 at offset 10 to the Exif data, the maker
 * note and the thumbnail. The expected offsets build on one another, so a header field that grows
 * moves the numbers after it. The failure tests look at status codes and at whether a file stays
 * behind.
 */
#include "output/tiff_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "output/icc_profiles.h"
#include "output/output_fixtures.h"
#include "support/scoped_temp_dir.h"

using namespace lumidesk;
using namespace lumidesk::test;

namespace {

struct TempDir : ScopedTempDir {
    TempDir() : ScopedTempDir("tiff") {}
};

// The braces zero the whole struct first, so a field that is not set here reaches the writer as 0.
TIFF_WRITE_PARAMS Params(int32_t w, int32_t h, int bits, int cs, int embed) {
    TIFF_WRITE_PARAMS p{};
    p.height = h;
    p.width = w;
    p.bitsPerSample = bits;
    p.colourSpace = cs;
    p.embedProfile = embed;
    p.xResolution = 300;
    p.yResolution = 300;
    // The text has 19 characters; with its terminating zero it makes the count of 20 expected for
    // tag 305.
    std::snprintf(p.software, sizeof p.software, "ORVEL Lumidesk 1.21");
    return p;
}

// 8-bit image: pixel (x, y) = (4x, 5y, 77).
std::vector<uint8_t> Image8(int32_t w, int32_t h) {
    std::vector<uint8_t> img(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &img[(size_t(y) * w + x) * 3];
            // At 64 x 48 the largest values are 4 * 63 = 252 and 5 * 47 = 235, so no byte wraps
            // and a misplaced pixel shows up as a wrong value.
            p[0] = uint8_t(4 * x);
            p[1] = uint8_t(5 * y);
            p[2] = 77;
        }
    return img;
}

// Takes one picture through the whole call order: open, every row from the top, finish. T has to
// match p.bitsPerSample, and img must hold width * height * 3 samples without padding between
// rows. The first status other than kTiffOk is returned unchanged, so a test sees which step
// failed.
template <typename T>
int Write(const RAW_INFO* raw, const TIFF_WRITE_PARAMS& p, const std::vector<T>& img, PathRequest* req,
          size_t* headerBound = nullptr) {
    TiffWriter w;
    int st = w.open(raw, &p);
    if (st != kTiffOk) return st;
    // The bound is read right after open, before any row is passed; callers compare it with the
    // size reported in the request.
    if (headerBound) *headerBound = w.headerBound();
    // A fixed date keeps the text of tag 306 the same on every run.
    w.setDateTimeForTest("2026:03:04 05:06:07");
    // The writer is told the path only in finish, so removing an old file here is early enough.
    // Tests that loop over cases with one file name rely on it.
    std::remove(req->path.c_str());  // outputs are created exclusively
    for (int32_t y = 0; y < p.height; ++y) {
        st = w.writeRow(&img[size_t(y) * p.width * 3]);
        if (st != kTiffOk) return st;
    }
    // The whole picture is passed once more here, besides the rows already given.
    return w.finish(nullptr, img.data(), AskPath, req);
}

}  // namespace

// Checks the complete layout of one file. In order it holds IFD0 at 10, the Exif directory at 374,
// the maker note at 702, the profile at 1136, the print-matching block, the thumbnail directory,
// the pixels and the thumbnail pixels.
TEST(TiffWriter, ExifTiffWithSrgbProfile) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    PathRequest req;
    req.path = dir.path() + "/a.tif";
    const std::vector<uint8_t> img = Image8(64, 48);
    size_t H = 0;
    ASSERT_EQ(Write(&raw->info, Params(64, 48, 8, kTiffSrgb, 1), img, &req, &H), kTiffOk);
    // H = 404 + (12 * 21 + 8 + 8 + 20 + 20 + 8 + 1200) + (12 * 13 + 8 + 187) + 1502 + profile.
    EXPECT_EQ(H, 404u + 1516 + 351 + 1502 + kSrgbProfileSize);
    // The last term does not depend on the sample size: the 16-bit test has the same amount as
    // 3200 * 6 = 19200.
    EXPECT_EQ(req.size, H + 64 * 48 * 3 + 19200);
    const std::vector<uint8_t> f = ReadFile(req.path);
    ASSERT_GT(f.size(), 4u);
    EXPECT_EQ(Text(f, 0, 2), "II");
    EXPECT_EQ(Le16(f, 2), 42);
    EXPECT_EQ(Le32(f, 4), 10u);

    uint32_t next = 0;
    const auto ifd0 = ReadIfd(f, 0, 10, &next);
    EXPECT_EQ(Tags(ifd0), (std::vector<uint16_t>{256, 257, 258, 259, 262, 270, 271, 272, 273, 274, 277, 278, 279,
                                                 282, 283, 296, 305, 306, 34665, 34675, 50341}));
    // Offsets worked out from the layout: IFD0 data at 16 + 12 * 21 = 268.
    const size_t icc = 1136, pm = icc + kSrgbProfileSize + 2, ifd1 = pm + 108, D = ifd1 + 174;
    const size_t thumb = D + 64 * 48 * 3 + 2;
    struct Case { uint16_t tag, type; uint32_t count, value; };
    const Case cases[] = {
        {256, 4, 1, 64},     {257, 4, 1, 48},     {258, 3, 3, 268},    {259, 3, 1, 1},
        {262, 3, 1, 2},      {270, 2, 18, 274},   {271, 2, 18, 292},   {272, 2, 5, 310},
        {273, 4, 1, uint32_t(D)}, {274, 3, 1, 1}, {277, 3, 1, 3},      {278, 4, 1, 48},
        {279, 4, 1, 9216},   {282, 5, 1, 316},    {283, 5, 1, 324},    {296, 3, 1, 2},
        {305, 2, 20, 332},   {306, 2, 20, 352},   {34665, 4, 1, 374},
        {34675, 7, uint32_t(kSrgbProfileSize), uint32_t(icc)}, {50341, 7, 106, uint32_t(pm)},
    };
    // A value of at most 4 bytes stands in the entry itself; a longer one is replaced by its file
    // offset. The three bit depths take 6 bytes at 268, so the next text starts at 274. The model
    // takes 5 bytes at 310 and one of padding, so the resolution starts at 316.
    for (const Case& c : cases) {
        const ParsedEntry* e = Find(ifd0, c.tag);
        ASSERT_TRUE(e) << c.tag;
        EXPECT_EQ(e->type, c.type) << c.tag;
        EXPECT_EQ(e->count, c.count) << c.tag;
        EXPECT_EQ(e->value, c.value) << c.tag;
    }
    EXPECT_EQ(next, ifd1);
    EXPECT_EQ(Le16(f, 268), 8);
    EXPECT_EQ(Le16(f, 272), 8);
    // The explicit length keeps the terminating zero in the expected string; without it the
    // comparison would stop at 17 characters and fail.
    EXPECT_EQ(Text(f, 274, 18), std::string("ORVEL DSC Picture\0", 18));
    EXPECT_EQ(Text(f, 310, 5), std::string("T-Q9\0", 5));
    EXPECT_EQ(Text(f, 352, 19), "2026:03:04 05:06:07");

    // Exif directory at 374: 18 copied entries and 4 generated ones in ascending order.
    const auto exif = ReadIfd(f, 0, 374, &next);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(Tags(exif), (std::vector<uint16_t>{0x829A, 0x8822, 0x8827, 0x9000, 0x9003, 0x9004, 0x9204, 0x9207,
                                                 0x9208, 0x9209, 0x927C, 0xA000, 0xA001, 0xA002, 0xA003, 0xA300,
                                                 0xA301, 0xA401, 0xA402, 0xA403, 0xA406, 0xA407}));
    const Case exifCases[] = {
        {0x829A, 5, 1, 644}, {0x9000, 7, 4, 0x31323230}, {0x9003, 2, 20, 652}, {0x9204, 10, 1, 692},
        {0x927C, 7, 420, 702}, {0xA001, 3, 1, 1}, {0xA002, 4, 1, 64}, {0xA003, 4, 1, 48},
        {0xA401, 3, 1, 0}, {0xA407, 3, 1, 2},
    };
    // The data area starts at 374 + 2 + 22 * 12 + 4 = 644. Tag 0x9000 has just 4 bytes, so they
    // stay in the entry: the characters 0221 read as a little-endian number give 0x31323230.
    for (const Case& c : exifCases) {
        const ParsedEntry* e = Find(exif, c.tag);
        ASSERT_TRUE(e) << std::hex << c.tag;
        EXPECT_EQ(e->type, c.type) << std::hex << c.tag;
        EXPECT_EQ(e->count, c.count) << std::hex << c.tag;
        EXPECT_EQ(e->value, c.value) << std::hex << c.tag;
    }
    EXPECT_EQ(Le32(f, 644), 1u);
    EXPECT_EQ(Le32(f, 648), 125u);

    // Maker note at 702; entries at 712, data at 860; geometry at 1016, its
    // print-matching block at 1028.
    EXPECT_EQ(Text(f, 702, 8), std::string("ORVEL\0\x01\0", 8));
    // The directory follows the 8-byte maker note header. Its 12 entries end at 712 + 144 = 856,
    // and the 4-byte link brings the data to 860. Ordinary offsets in it count from the start of
    // the file, not from the maker note.
    const auto mn = ReadIfd(f, 0, 710, &next);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(Tags(mn), (std::vector<uint16_t>{0x0201, 0x0203, 0x0206, 0x0209, 0x020A, 0x020B, 0x020C, 0x020D,
                                               0x0480, 0x0D00, 0x0E00, 0x0E80}));
    EXPECT_EQ(Find(mn, 0x0209)->value, 860u);
    EXPECT_EQ(Find(mn, 0x0E80)->value, 950u);
    EXPECT_EQ(Find(mn, 0x020B)->value, 64u);
    const ParsedEntry* geom = Find(mn, 0x0D00);
    EXPECT_EQ(geom->count, 10u);
    EXPECT_EQ(geom->value, 1016u);
    // 64 x 48 fits unchanged, centred at (48, 36).
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 1016, f.begin() + 1026),
              (std::vector<uint8_t>{0, 0, 0, 48, 0, 36, 0, 64, 0, 48}));
    const ParsedEntry* pmEntry = Find(mn, 0x0E00);
    // This is the eleventh entry, at 712 + 10 * 12 = 832. Unlike its neighbours it stores a
    // distance from its own position, 1028 - 832 = 196, so a reader that takes it as a file offset
    // lands in the wrong place.
    EXPECT_EQ(pmEntry->pos, 832u);
    EXPECT_EQ(pmEntry->count, 106u);
    EXPECT_EQ(pmEntry->value, 1028u - 832);
    EXPECT_EQ(Text(f, 1028, 8), std::string("Vixmark\0", 8));
    // The block also holds an offset to its own byte 34, counted from the same base as the entry:
    // 196 + 34 = 230 here, but plain 34 in the copy that IFD0 points to. The two copies therefore
    // differ in these bytes.
    EXPECT_EQ(Le32(f, 1028 + 30), 1028u - 832 + 34);
    EXPECT_EQ(Le32(f, pm + 30), 34u);

    EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(icc), f.begin() + long(icc + kSrgbProfileSize)),
              std::vector<uint8_t>(kSrgbProfile, kSrgbProfile + kSrgbProfileSize));

    const auto t1 = ReadIfd(f, 0, ifd1, &next);
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(Tags(t1), (std::vector<uint16_t>{256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296}));
    EXPECT_EQ(Find(t1, 256)->value, 160u);
    EXPECT_EQ(Find(t1, 257)->value, 120u);
    EXPECT_EQ(Find(t1, 258)->value, ifd1 + 150);
    EXPECT_EQ(Find(t1, 273)->value, thumb);
    EXPECT_EQ(Find(t1, 279)->value, 57600u);

    ASSERT_EQ(f.size(), thumb + 57600);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(D), f.begin() + long(D + img.size())), img);
    // Two zero bytes separate the picture from the thumbnail, which is why thumb is D + 9216 + 2.
    EXPECT_EQ(f[D + img.size()], 0);
    EXPECT_EQ(f[D + img.size() + 1], 0);
    // The thumbnail holds the picture unscaled at (48, 36).
    for (int y = 0; y < 48; y += 5)
        for (int x = 0; x < 64; x += 7)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(f[thumb + (size_t(36 + y) * 160 + 48 + x) * 3 + c], img[(size_t(y) * 64 + x) * 3 + c]);
    // The corner lies outside the centred picture, so it shows the black border.
    EXPECT_EQ(f[thumb], 0);
}

TEST(TiffWriter, Ifd0EntryCounts) {
    TempDir dir;
    struct Case { bool exif; int embed; int32_t cs; size_t entries; };
    // Nineteen entries are always there; the Exif pointer 34665 and the profile 34675 add one
    // each. The four cases cover each combination of the two, with both colour spaces.
    const Case cases[] = {
        {true, 1, kTiffAdobeRgb, 21}, {true, 0, kTiffSrgb, 20}, {false, 1, kTiffSrgb, 20}, {false, 0, kTiffAdobeRgb, 19},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
        if (!c.exif) raw->clearExif();
        PathRequest req;
        req.path = dir.path() + "/c.tif";
        const std::vector<uint8_t> img = Image8(8, 4);
        ASSERT_EQ(Write(&raw->info, Params(8, 4, 8, c.cs, c.embed), img, &req), kTiffOk);
        const std::vector<uint8_t> f = ReadFile(req.path);
        const auto ifd0 = ReadIfd(f, 0, 10);
        EXPECT_EQ(ifd0.size(), c.entries);
        EXPECT_EQ(Find(ifd0, 34665) != nullptr, c.exif);
        const ParsedEntry* icc = Find(ifd0, 34675);
        ASSERT_EQ(icc != nullptr, c.embed != 0);
        if (icc) {
            const IccProfileBytes p = ProfileForColourSpace(c.cs == kTiffAdobeRgb);
            EXPECT_EQ(icc->count, p.size);
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + icc->value, f.begin() + icc->value + p.size),
                      std::vector<uint8_t>(p.data, p.data + p.size));
        }
        if (!c.exif) {
            // No Exif directory or maker note: the profile (if any) follows IFD0 at 10 + 2 + 12 n + 4 + data + 2.
            const uint32_t pm = Find(ifd0, 50341)->value;
            EXPECT_EQ(Text(f, pm, 8), std::string("Vixmark\0", 8));
            // Byte 34 is where the block's inner offset leads. The value there has to follow the
            // colour space even when no profile is embedded.
            const uint32_t matrix0 = Le32(f, pm + 34);
            EXPECT_EQ(matrix0, c.cs == kTiffAdobeRgb ? 6098u : 4361u);
        }
        if (c.exif) {
            // Tag 0xA001 is 1 for sRGB and 65535, the Exif value for uncalibrated, for Adobe RGB.
            EXPECT_EQ(Find(ReadIfd(f, 0, Find(ifd0, 34665)->value), 0xA001)->value,
                      c.cs == kTiffAdobeRgb ? 65535u : 1u);
        }
    }
}

TEST(TiffWriter, SixteenBitFileAndItsThumbnail) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    PathRequest req;
    req.path = dir.path() + "/b.tif";
    const int32_t w = 64, h = 48;
    const std::vector<uint8_t> img8 = Image8(w, h);
    std::vector<uint16_t> img(img8.size());
    // The high byte is the 8-bit sample and the low byte a constant, so 77 becomes 0x4D5A. A byte
    // swap or a lost low byte would show, and the thumbnail can be compared with img8 directly.
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint16_t(img8[i] << 8 | 0x5A);
    size_t H = 0;
    ASSERT_EQ(Write(&raw->info, Params(w, h, 16, kTiffSrgb, 0), img, &req, &H), kTiffOk);
    // In numbers, (3072 + 3200) * 6 = 37632: 18432 bytes of picture and the same 19200 as in the
    // 8-bit test.
    EXPECT_EQ(req.size, H + (uint64_t(w) * h + 3200) * 6);
    const std::vector<uint8_t> f = ReadFile(req.path);
    const auto ifd0 = ReadIfd(f, 0, 10);
    const uint32_t bps = Find(ifd0, 258)->value;
    EXPECT_EQ(Le16(f, bps), 16);
    EXPECT_EQ(Le16(f, bps + 2), 16);
    EXPECT_EQ(Le16(f, bps + 4), 16);
    EXPECT_EQ(Find(ifd0, 279)->value, uint32_t(w * h * 6));
    const uint32_t D = Find(ifd0, 273)->value;
    // Little-endian samples straight from the buffer.
    EXPECT_EQ(Le16(f, D), img[0]);
    EXPECT_EQ(Le16(f, D + 2 * (3 * 10 + 1)), img[3 * 10 + 1]);
    EXPECT_EQ(Le16(f, D + 2 * (img.size() - 1)), img.back());
    uint32_t next = 0;
    ReadIfd(f, 0, 10, &next);
    const uint32_t thumb = Find(ReadIfd(f, 0, next), 273)->value;
    // The picture takes 6 bytes a pixel here, but the thumbnail stays at one byte a sample, as the
    // index in the loop below shows.
    EXPECT_EQ(thumb, D + w * h * 6 + 2);
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 5)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(f[thumb + (size_t(36 + y) * 160 + 48 + x) * 3 + c], img8[(size_t(y) * w + x) * 3 + c]);
}

// The make in the file is a fixed text: a different make in the raw data must not come through.
// The second case supplies neither make nor model and still expects both tags.
TEST(TiffWriter, FixedTextsAndModel) {
    TempDir dir;
    struct Case { bool rawModel; bool rawMake; std::string model; };
    for (Case c : {Case{true, true, "T-Q9"}, Case{false, false, "T-Q9"}}) {
        auto* fx = new RawInfoFixture();
        std::unique_ptr<RawInfoFixture> raw(fx);
        if (c.rawModel) raw->addIfd0Text(272, "T-Q9");
        if (c.rawMake) {
            raw->info.ifd0.hasMake = 1;
            std::strcpy(raw->info.ifd0.make, "OTHER MAKER");
        }
        PathRequest req;
        req.path = dir.path() + "/m.tif";
        ASSERT_EQ(Write(&raw->info, Params(8, 4, 8, kTiffSrgb, 0), Image8(8, 4), &req), kTiffOk);
        const std::vector<uint8_t> f = ReadFile(req.path);
        const auto ifd0 = ReadIfd(f, 0, 10);
        EXPECT_EQ(Text(f, Find(ifd0, 271)->value, 18), std::string("TANRI ORVEL CORP.\0", 18));
        EXPECT_EQ(Find(ifd0, 272)->count, 5u);
        EXPECT_EQ(Text(f, Find(ifd0, 272)->value, 5), std::string("T-Q9\0", 5));
    }
}

TEST(TiffWriter, RefusalsAndFailuresLeaveNoFile) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    struct Case { const char* what; std::string path; int answer; int status; };
    const Case cases[] = {
        {"callback refuses", dir.path() + "/r.tif", 1, kTiffRefused},
        {"folder missing", dir.path() + "/no/folder/r.tif", 0, kTiffCreateFailed},
    };
    for (const Case& c : cases) {
        PathRequest req;
        req.path = c.path;
        // A nonzero answer makes the callback turn the request down; the second case answers 0 and
        // fails because its folder does not exist.
        req.answer = c.answer;
        EXPECT_EQ(Write(&raw->info, Params(8, 4, 8, kTiffSrgb, 1), Image8(8, 4), &req), c.status) << c.what;
        EXPECT_FALSE(Exists(c.path)) << c.what;
    }
}

TEST(TiffWriter, AFullDiskLeavesNoPartialFile) {
    // A file-size limit makes the writes fail the way a full disk does: once
    // in the header block, once in the image data. Which call notices first
    // depends on the stream buffer (a write, or the flush of a seek), so any
    // write failure counts; what matters is that no file stays behind.
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct Case { rlim_t limit; };
    // Without the profile the header takes about 1400 bytes and the picture 9216. So 1000 falls in
    // the header, 9000 in the picture and 12000 in the thumbnail.
    for (Case c : {Case{1000}, Case{9000}, Case{12000}}) {
        PathRequest req;
        req.path = dir.path() + "/full.tif";
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        // Only the soft limit is lowered. An unprivileged process could not raise a lowered hard
        // limit again, and the old value has to come back.
        small.rlim_cur = c.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int st = Write(&raw->info, Params(64, 48, 8, kTiffSrgb, 0), Image8(64, 48), &req);
        // The limit holds for the whole process, so it is lifted before the checks, which may
        // print or write a report.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_TRUE(st == kTiffHeaderFailed || st == kTiffDataFailed || st == kTiffSeekFailed)
            << c.limit << ": " << st;
        EXPECT_FALSE(Exists(req.path)) << c.limit;
    }
}

TEST(TiffWriter, LongValueWithoutItsBytesFailsTheHeader) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    // Type 5 takes 8 bytes a value, far more than the 4 that fit in an entry, so the writer needs
    // the missing bytes.
    raw->addExif(0xA215, 5, 100000, 0);  // 800000 bytes claimed, none held
    TempDir dir;
    PathRequest req;
    req.path = dir.path() + "/h.tif";
    EXPECT_EQ(Write(&raw->info, Params(8, 4, 8, kTiffSrgb, 0), Image8(8, 4), &req), kTiffHeaderFailed);
    EXPECT_FALSE(Exists(req.path));
}

TEST(TiffWriter, BadArguments) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TiffWriter w;
    TIFF_WRITE_PARAMS p = Params(8, 4, 12, kTiffSrgb, 0);
    EXPECT_EQ(w.open(&raw->info, &p), kTiffBadArgument);
    p.bitsPerSample = 8;
    EXPECT_EQ(w.open(nullptr, &p), kTiffBadArgument);
    // Neither open succeeded, so finish meets a writer that is not open. The same object can still
    // be opened afterwards, as the next line shows.
    EXPECT_EQ(w.finish(nullptr, nullptr, nullptr, nullptr), kTiffBadArgument);
    ASSERT_EQ(w.open(&raw->info, &p), kTiffOk);
    EXPECT_EQ(w.writeRow(nullptr), kTiffBadArgument);
    EXPECT_FALSE(w.isOpen());  // a failed row destroys the writer
    uint8_t img[96] = {};
    EXPECT_EQ(w.finish(nullptr, img, nullptr, nullptr), kTiffBadArgument);
}
