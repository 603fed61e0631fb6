/*
 * Writes real JPEG files into a temporary directory, reads them back and checks their bytes by
 * position. A test opens a writer with parameters, hands it rows from top to bottom and then calls
 * finish, which asks a callback for the path. The PathRequest carries the path and the wanted
 * answer in, and brings the number of calls and the announced size back out. Segments then splits
 * the result at its markers so that tests can index tables, frame header, profile and Exif data.
 * Further tests cover refusal, failed writes, incomplete images, the free-function interface, the
 * status codes of WriteOutputFile and caller-lent stream memory.
 */
#include "output/jpeg_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "output/icc_profiles.h"
#include "output/output_fixtures.h"
#include "support/scoped_temp_dir.h"
#include "output/output_writer.h"

using namespace lumidesk;
using namespace lumidesk::test;

namespace {

struct TempDir : ScopedTempDir {
    TempDir() : ScopedTempDir("jpeg") {}
};

// Pixels are three interleaved bytes with no row padding, so row y starts at y * w * 3, which is
// how the callers find it. In the largest gradient used here, 64 x 48, the values reach 63 * 4 =
// 252 and 47 * 5 = 235, so nothing wraps around at 256.
std::vector<uint8_t> Gradient(int32_t w, int32_t h) {
    std::vector<uint8_t> img(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &img[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(128);
        }
    return img;
}

// The length field counts its own two bytes but not the marker, so the next segment starts at pos
// + 2 + length and the payload at pos + 4.
struct Segment {
    uint8_t marker;
    size_t pos;     // of the 0xFF byte
    size_t length;  // the length field
};

// The marker segments from SOI up to and including SOS.
std::vector<Segment> Segments(const std::vector<uint8_t>& f, size_t start = 0) {
    std::vector<Segment> out;
    size_t p = start + 2;
    // Four readable bytes are needed for marker and length. A position that does not hold 0xFF
    // ends the walk, so a wrong length shows up as a short marker list.
    while (p + 4 <= f.size() && f[p] == 0xFF) {
        const uint8_t m = f[p + 1];
        const size_t len = Be16(f, p + 2);
        out.push_back({m, p, len});
        // Compressed data follows the SOS header with no length of its own, so the walk cannot
        // step over it.
        if (m == 0xDA) break;
        p += 2 + len;
    }
    return out;
}

std::vector<uint8_t> Markers(const std::vector<Segment>& s) {
    std::vector<uint8_t> m;
    for (const Segment& x : s) m.push_back(x.marker);
    return m;
}

// The RAW_INFO is passed on as a pointer, so the fixture behind it has to outlive the writing.
// Fields not set here, such as the lent stream memory, keep the values that the empty braces give
// them.
JPEG_WRITE_PARAMS Params(const RAW_INFO* raw, int32_t w, int32_t h, int quality, int cs, int embed) {
    JPEG_WRITE_PARAMS p{};
    p.width = w;
    p.height = h;
    p.quality = quality;
    p.colourSpace = cs;
    p.embedProfile = embed;
    p.raw = raw;
    p.xResolution = 300;
    p.yResolution = 300;
    std::snprintf(p.software, sizeof p.software, "ORVEL Lumidesk 1.21");
    return p;
}

// Writes a whole gradient image through a writer; returns the finish status.
int WriteImage(JpegWriter& w, const JPEG_WRITE_PARAMS& p, PathRequest* req, int32_t rows = -1) {
    if (w.open(p) != kJpegOk) return -1;
    const std::vector<uint8_t> img = Gradient(p.width, p.height);
    if (rows < 0) rows = p.height;
    // Some tests write the same path several times in a loop, and the second finish would be
    // refused if the earlier file were still there.
    std::remove(req->path.c_str());  // outputs are created exclusively
    for (int32_t y = 0; y < rows; ++y) {
        int32_t remaining = -1;
        if (w.writeRow(&img[size_t(y) * p.width * 3], &remaining) != kJpegOk) return -2;
        // The writer reports the rows still missing after this one: 47 after the first of 48 rows,
        // 0 after the last.
        EXPECT_EQ(remaining, p.height - 1 - y);
    }
    return w.finish(nullptr, AskPath, req);
}

}  // namespace

TEST(JpegWriter, FileLayoutPerColourSpaceAndProfileFlag) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    // Colour space 0 goes with the sRGB profile and Exif value 1, colour space 2 with the Adobe
    // RGB profile and 65535. The Exif value must be the same whether or not the profile is
    // embedded.
    struct Case { int cs, embed; size_t profileSize; uint16_t colorSpace; };
    const Case cases[] = {
        {0, 0, 0, 1}, {2, 0, 0, 65535}, {0, 1, kSrgbProfileSize, 1}, {2, 1, kAdobeRgbProfileSize, 65535},
    };
    for (const Case& c : cases) {
        PathRequest req;
        req.path = dir.path() + "/out.jpg";
        JpegWriter w;
        ASSERT_EQ(WriteImage(w, Params(&raw->info, 64, 48, 90, c.cs, c.embed), &req), kJpegOk);
        const std::vector<uint8_t> f = ReadFile(req.path);
        EXPECT_EQ(req.calls, 1);
        EXPECT_EQ(req.size, f.size()) << "the size handed to the callback is the file's";
        ASSERT_GT(f.size(), 4u);
        EXPECT_EQ(f[0], 0xFF);
        EXPECT_EQ(f[1], 0xD8);
        EXPECT_EQ(f[f.size() - 2], 0xFF);
        EXPECT_EQ(f[f.size() - 1], 0xD9);
        const std::vector<Segment> segs = Segments(f);
        // In order: Exif, the optional ICC profile, quantisation tables, baseline frame header,
        // Huffman tables, start of scan. An embedded profile moves everything after the Exif
        // segment up by one, hence the conditional indexes below.
        const std::vector<uint8_t> expect = c.embed ? std::vector<uint8_t>{0xE1, 0xE2, 0xDB, 0xC0, 0xC4, 0xDA}
                                                    : std::vector<uint8_t>{0xE1, 0xDB, 0xC0, 0xC4, 0xDA};
        ASSERT_EQ(Markers(segs), expect) << c.cs << "/" << c.embed;
        // One DQT with both 8-bit tables, one DHT with four tables.
        const Segment& dqt = segs[c.embed ? 2 : 1];
        // A table takes one byte for precision and number plus 64 values, and the length field
        // adds 2: 65 * 2 + 2 = 132. The second table's leading byte therefore lies 65 bytes after
        // the first one's.
        EXPECT_EQ(dqt.length, 65u * 2 + 2);
        EXPECT_EQ(f[dqt.pos + 4], 0x00);
        EXPECT_EQ(f[dqt.pos + 4 + 65], 0x01);
        const Segment& sof = segs[c.embed ? 3 : 2];
        // After the precision byte at pos + 4 come height, width and component count. Components
        // take three bytes each from pos + 10, with the sampling factors in the middle one: 11, 14
        // and 17.
        EXPECT_EQ(Be16(f, sof.pos + 5), 48);
        EXPECT_EQ(Be16(f, sof.pos + 7), 64);
        EXPECT_EQ(f[sof.pos + 9], 3);
        EXPECT_EQ(f[sof.pos + 11], 0x21);  // luminance 2 x 1
        EXPECT_EQ(f[sof.pos + 14], 0x11);
        EXPECT_EQ(f[sof.pos + 17], 0x11);
        const Segment& dht = segs[c.embed ? 4 : 3];
        EXPECT_EQ(f[dht.pos + 4], 0x00);  // the DC table of the luminance comes first
        if (c.embed) {
            const Segment& app2 = segs[1];
            // The 16 extra bytes are the length field (2), the identifier with its closing zero
            // (12) and the chunk number and chunk count (2). Both chunk bytes are 1 because the
            // profile fits in one segment, and its data starts at pos + 18.
            EXPECT_EQ(app2.length, c.profileSize + 16);
            EXPECT_EQ(Text(f, app2.pos + 4, 12), std::string("ICC_PROFILE\0", 12));
            EXPECT_EQ(f[app2.pos + 16], 1);
            EXPECT_EQ(f[app2.pos + 17], 1);
            const uint8_t* prof = c.cs == 2 ? kAdobeRgbProfile : kSrgbProfile;
            EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(app2.pos) + 18, f.begin() + long(app2.pos + 18 + c.profileSize)),
                      std::vector<uint8_t>(prof, prof + c.profileSize));
        }
        // The Exif segment sits right after SOI and carries the colour space.
        const std::vector<uint8_t> tiff(f.begin() + 12, f.begin() + long(segs[0].pos + 2 + segs[0].length));
        // Offsets inside Exif data count from the TIFF header, which sits at file offset 12: SOI
        // 2, marker 2, length 2 and the six-byte Exif identifier. The first directory follows the
        // eight-byte header.
        const auto ifd0 = ReadIfd(tiff, 0, 8);
        const auto exif = ReadIfd(tiff, 0, Find(ifd0, 34665)->value);
        EXPECT_EQ(Find(exif, 0xA001)->value, c.colorSpace);
        EXPECT_EQ(Find(exif, 0xA002)->value, 64u);
        EXPECT_EQ(Find(exif, 0xA003)->value, 48u);
    }
}

TEST(JpegWriter, IccSegmentLengths) {
    for (bool adobe : {false, true}) {
        const std::vector<uint8_t> seg = BuildIccSegment(adobe);
        const size_t n = adobe ? kAdobeRgbProfileSize : kSrgbProfileSize;
        // The whole segment is two bytes longer than its length field says, because the marker is
        // not counted.
        EXPECT_EQ(seg.size(), n + 18);
        EXPECT_EQ(Be16(seg, 2), n + 16);
    }
}

TEST(JpegWriter, QualityTablesOfImageAndThumbnail) {
    // Standard tables scaled by the quality: 50 keeps them (luminance 16,
    // chrominance 17 first), 100 gives all ones, the thumbnail's 95 gives
    // (16 * 10 + 50) / 100 = 2 and (17 * 10 + 50) / 100 = 2.
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    struct Case { int quality; uint8_t lum, chroma; };
    // At quality 100 the scale is 0, so (16 * 0 + 50) / 100 gives 0, which is raised to 1 because
    // a quantiser may not be zero.
    for (Case c : {Case{50, 16, 17}, Case{100, 1, 1}, Case{95, 2, 2}}) {
        PathRequest req;
        req.path = dir.path() + "/q.jpg";
        JpegWriter w;
        ASSERT_EQ(WriteImage(w, Params(&raw->info, 32, 16, c.quality, 0, 0), &req), kJpegOk);
        const std::vector<uint8_t> f = ReadFile(req.path);
        const std::vector<Segment> segs = Segments(f);
        ASSERT_EQ(segs[1].marker, 0xDB);
        // The first table value follows marker, length and the table's leading byte, so it is at
        // pos + 5; the chrominance one is 65 further on.
        EXPECT_EQ(f[segs[1].pos + 5], c.lum) << c.quality;
        EXPECT_EQ(f[segs[1].pos + 5 + 65], c.chroma) << c.quality;
        if (c.quality == 100) {
            for (int i = 0; i < 64; ++i) ASSERT_EQ(f[segs[1].pos + 5 + i], 1);
        }
        // The thumbnail inside the Exif segment is a 160 x 120 JPEG at quality 95.
        const std::vector<uint8_t> tiff(f.begin() + 12, f.begin() + long(segs[0].pos + 2 + segs[0].length));
        uint32_t next = 0;
        // The first directory is read just for its link to the next one, which describes the
        // thumbnail.
        ReadIfd(tiff, 0, 8, &next);
        const auto ifd1 = ReadIfd(tiff, 0, next);
        const uint32_t off = Find(ifd1, 0x0201)->value, len = Find(ifd1, 0x0202)->value;
        // The thumbnail has to be the last thing in the Exif data; the slice below relies on that
        // when it runs to the end.
        ASSERT_EQ(off + len, tiff.size());
        const std::vector<uint8_t> thumb(tiff.begin() + off, tiff.end());
        EXPECT_EQ(thumb[0], 0xFF);
        EXPECT_EQ(thumb[1], 0xD8);
        EXPECT_EQ(thumb[len - 1], 0xD9);
        const std::vector<Segment> ts = Segments(thumb);
        // The thumbnail has no application segments, so its tables come first and its frame header
        // has index 1.
        ASSERT_EQ(Markers(ts), (std::vector<uint8_t>{0xDB, 0xC0, 0xC4, 0xDA}));
        EXPECT_EQ(thumb[ts[0].pos + 5], 2);
        EXPECT_EQ(Be16(thumb, ts[1].pos + 5), 120);
        EXPECT_EQ(Be16(thumb, ts[1].pos + 7), 160);
    }
}

TEST(JpegWriter, RefusedOrUncreatableFilesWriteNothing) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    struct Case { const char* what; std::string path; int answer; };
    const Case cases[] = {
        {"callback refuses", dir.path() + "/refused.jpg", 1},
        {"folder missing", dir.path() + "/no/such/folder/out.jpg", 0},
    };
    for (const Case& c : cases) {
        PathRequest req;
        req.path = c.path;
        req.answer = c.answer;
        JpegWriter w;
        EXPECT_EQ(WriteImage(w, Params(&raw->info, 16, 8, 80, 0, 0), &req), kJpegRefused) << c.what;
        // The path is requested once even when the folder is missing, so the callback's consent
        // alone does not mean that a file exists.
        EXPECT_EQ(req.calls, 1);
        EXPECT_FALSE(Exists(c.path)) << c.what;
    }
}

TEST(JpegWriter, AnExistingFileIsNeverReplaced) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    PathRequest req;
    req.path = dir.path() + "/taken.jpg";
    JpegWriter w;
    // WriteImage would delete the target first, so the steps are spelled out here and the file is
    // put in place between the last row and finish.
    ASSERT_EQ(w.open(Params(&raw->info, 16, 8, 80, 0, 0)), kJpegOk);
    const std::vector<uint8_t> img = Gradient(16, 8);
    for (int32_t y = 0; y < 8; ++y) {
        int32_t remaining = -1;
        ASSERT_EQ(w.writeRow(&img[size_t(y) * 16 * 3], &remaining), kJpegOk);
    }
    FILE* f = std::fopen(req.path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("keep me", f);
    std::fclose(f);
    EXPECT_EQ(w.finish(nullptr, AskPath, &req), kJpegRefused);
    f = std::fopen(req.path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 7u);
    std::fclose(f);
    EXPECT_STREQ(text, "keep me");
}

TEST(JpegWriter, AFullDiskLeavesNoPartialFile) {
    // A file-size limit makes the writes fail the way a full disk does.
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    PathRequest req;
    req.path = dir.path() + "/full.jpg";
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Lowering just the soft limit leaves the hard one alone, so the old value can be set again
    // without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    JpegWriter w;
    const int st = WriteImage(w, Params(&raw->info, 64, 48, 90, 0, 0), &req);
    // Restored before the checks, so that the limit does not hit anything the test program itself
    // writes.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(st, kJpegWriteFailed);
    EXPECT_EQ(req.calls, 1);
    EXPECT_FALSE(Exists(req.path));
}

TEST(JpegWriter, FinishingBeforeAllRowsWritesNothing) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    PathRequest req;
    req.path = dir.path() + "/partial.jpg";
    JpegWriter w;
    // Five of eight rows are written. Finish then counts as a successful discard: it returns
    // kJpegOk without asking for a path.
    EXPECT_EQ(WriteImage(w, Params(&raw->info, 16, 8, 80, 0, 0), &req, 5), kJpegOk);
    EXPECT_EQ(req.calls, 0);
    EXPECT_FALSE(Exists(req.path));
    // The writer is gone afterwards.
    EXPECT_EQ(w.finish(nullptr, AskPath, &req), kJpegFailed);
}

TEST(JpegWriter, OneWriterAtATimeAndArguments) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    JPEG_WRITE_PARAMS p = Params(&raw->info, 16, 8, 80, 0, 0);
    int32_t remaining = 0;
    uint8_t row[48] = {};
    // The free functions share one writer, so a row or a finish without a preceding open has
    // nothing to act on and fails.
    EXPECT_EQ(JpegWriterWriteRow(row, &remaining), kJpegFailed);
    EXPECT_EQ(JpegWriterFinish(nullptr, nullptr, nullptr), kJpegFailed);
    ASSERT_EQ(JpegWriterOpen(&p), kJpegOk);
    EXPECT_EQ(JpegWriterOpen(&p), kJpegExists);
    EXPECT_EQ(JpegWriterFinish(nullptr, nullptr, nullptr), kJpegOk);  // discarded, nothing written
    JPEG_WRITE_PARAMS noRaw = p;
    noRaw.raw = nullptr;
    // The finish above released the shared writer; otherwise this open would report kJpegExists
    // instead of the missing raw data.
    EXPECT_EQ(JpegWriterOpen(&noRaw), kJpegNoRawInfo);
}

TEST(OutputWriter, StatusMapping) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    const std::vector<uint8_t> img8 = Gradient(16, 8);
    const std::vector<uint16_t> img16(16 * 8 * 3, 0x8000);
    // A missing folder gives different codes: kOutputRefused for JPEG, but kOutputTiffFailed for
    // TIFF. JPEG takes 8-bit samples and rejects 16-bit ones as a bad argument.
    struct Case { const char* what; int32_t format; int32_t bits; std::string path; int answer; int status; };
    const Case cases[] = {
        {"jpeg written", 1, 8, dir.path() + "/a.jpg", 0, kOutputOk},
        {"jpeg refused", 1, 8, dir.path() + "/b.jpg", 1, kOutputRefused},
        {"jpeg folder missing", 1, 8, dir.path() + "/x/c.jpg", 0, kOutputRefused},
        {"jpeg from 16 bits", 1, 16, dir.path() + "/d.jpg", 0, kOutputBadArgument},
        {"tiff written", 2, 8, dir.path() + "/e.tif", 0, kOutputOk},
        {"tiff16 written", 3, 16, dir.path() + "/f.tif", 0, kOutputOk},
        {"tiff refused", 2, 8, dir.path() + "/g.tif", 1, kOutputRefused},
        {"tiff folder missing", 2, 16, dir.path() + "/x/h.tif", 0, kOutputTiffFailed},
    };
    for (const Case& c : cases) {
        OutputImage image;
        image.width = 16;
        image.height = 8;
        image.bitsPerSample = c.bits;
        image.pixels = c.bits == 8 ? static_cast<const void*>(img8.data()) : img16.data();
        OutputSettings s;
        s.format = c.format;
        s.quality = 90;
        PathRequest req;
        req.path = c.path;
        req.answer = c.answer;
        EXPECT_EQ(WriteOutputFile(image, &raw->info, s, AskPath, &req), c.status) << c.what;
        // The cases use different paths in a fresh directory, so a file found here was made by
        // this very call.
        EXPECT_EQ(Exists(c.path), c.status == kOutputOk) << c.what;
        if (c.status == kOutputOk && c.format == 1) {
            EXPECT_EQ(ReadFile(c.path).size(), req.size);
        }
    }
}

// A stream built in memory lent by the caller gives the same file as one
// built in the writer's own memory, whether it fits in the lent memory or
// outgrows it; the writer stays within the lent capacity.
TEST(JpegWriter, LentStreamMemoryGivesTheSameFile) {
    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
    TempDir dir;
    const int32_t w = 400, h = 300;
    // Noise compresses badly: a stream of several times the smallest lent size.
    std::vector<uint8_t> img(size_t(w) * h * 3);
    uint32_t seed = 12345;
    for (uint8_t& v : img) {
        // The fixed seed makes the noise the same on each run. The top byte is taken because the
        // low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    auto write = [&](uint8_t* lent, size_t capacity, const std::string& name) {
        JPEG_WRITE_PARAMS p = Params(&raw->info, w, h, 100, 0, 0);
        p.streamMemory = lent;
        p.streamCapacity = capacity;
        PathRequest req;
        req.path = dir.path() + "/" + name;
        JpegWriter writer;
        EXPECT_EQ(writer.open(p), kJpegOk);
        // The file carries its writing time, so without a fixed one two runs in different seconds
        // would not compare equal.
        writer.setDateTimeForTest("2024:01:02 03:04:05");
        for (int32_t y = 0; y < h; ++y) EXPECT_EQ(writer.writeRow(&img[size_t(y) * w * 3], nullptr), kJpegOk);
        EXPECT_EQ(writer.finish(nullptr, AskPath, &req), kJpegOk);
        return ReadFile(req.path);
    };
    const std::vector<uint8_t> own = write(nullptr, 0, "own.jpg");
    // More than 256 KiB ensures that 64 KiB is outgrown. It also makes half the file too small for
    // the stream, since the Exif segment, at most 64 KiB or so, is all the file adds to it.
    ASSERT_GT(own.size(), size_t(4) * (64u << 10));
    constexpr size_t kGuard = 4096;
    struct Case { size_t capacity; bool fits; };
    const Case cases[] = {
        {64u << 10, false},             // the smallest lent size: outgrown at once
        {own.size() / 2, false},        // outgrown half-way
        {own.size() + (1u << 20), true} // the whole stream fits
    };
    for (const Case& c : cases) {
        // The extra bytes behind the stated capacity hold a known pattern, and a changed one
        // reveals a write past the end.
        std::vector<uint8_t> lent(c.capacity + kGuard, 0xA5);
        const std::vector<uint8_t> file = write(lent.data(), c.capacity, "lent" + std::to_string(c.capacity) + ".jpg");
        EXPECT_EQ(file, own) << c.capacity;
        // The stream began in the lent memory (the library's SOI and DQT).
        EXPECT_EQ(lent[0], 0xFF);
        // In memory the tables follow SOI directly, whereas the finished file has its Exif segment
        // there, so that segment is added when the file is written.
        EXPECT_EQ(lent[1], 0xD8);
        EXPECT_EQ(lent[2], 0xFF);
        EXPECT_EQ(lent[3], 0xDB);
        // The whole scan's end is there only when it fitted.
        const auto tail = own.end() - 64;
        // The search stops at the stated capacity, and getting that end position back means the
        // last 64 bytes of the file were not found.
        const bool endThere = std::search(lent.begin(), lent.begin() + std::ptrdiff_t(c.capacity), tail,
                                          own.end()) != lent.begin() + std::ptrdiff_t(c.capacity);
        EXPECT_EQ(endThere, c.fits) << c.capacity;
        for (size_t i = c.capacity; i < lent.size(); ++i) ASSERT_EQ(lent[i], 0xA5) << "written past the lent memory";
    }
    // Lent memory below the smallest size is not used.
    std::vector<uint8_t> small(1000, 0xA5);
    EXPECT_EQ(write(small.data(), small.size(), "small.jpg"), own);
    EXPECT_EQ(small, std::vector<uint8_t>(1000, 0xA5));
}
