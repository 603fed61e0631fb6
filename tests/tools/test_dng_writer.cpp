// The DNG copy of a mosaic: the tags a general raw converter needs and the
// sensor samples without the row padding, read back with a small TIFF parser.
#include <gtest/gtest.h>

#include <map>

#include "qrfgen/dng_writer.h"

using namespace lumidesk::qrfgen;

namespace {

struct Tag {
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t at = 0;   // offset of the value (in the entry when it fits 4 bytes)
};

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

std::map<uint16_t, Tag> ReadIfd(const std::vector<uint8_t>& b) {
    std::map<uint16_t, Tag> tags;
    const uint32_t ifd = U32(b, 4);
    const uint32_t n = U16(b, ifd);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        Tag t{uint16_t(U16(b, e + 2)), U32(b, e + 4), uint32_t(e + 8)};
        const uint32_t size = t.count * (t.type == 3 ? 2 : t.type == 4 ? 4 : t.type >= 5 ? 8 : 1);
        if (size > 4) t.at = U32(b, e + 8);
        tags[uint16_t(U16(b, e))] = t;
    }
    return tags;
}

}  // namespace

TEST(DngWriter, TagsAndSamples) {
    // Sensor 3 x 2 in rows of 10 samples (the padding is not written), G R / B G
    // with black levels R 10, G(R row) 20, G(B row) 30, B 40.
    CameraModel cam;
    cam.width = 3;
    cam.height = 2;
    cam.cfaArrangement = 1;
    cam.black[0] = 10; cam.black[1] = 20; cam.black[2] = 30; cam.black[3] = 40;
    std::vector<uint16_t> samples(20, 999);
    const uint16_t picked[6] = {100, 4095, 0, 1234, 7, 300};
    for (int i = 0; i < 3; ++i) {
        samples[i] = picked[i];
        samples[10 + i] = picked[3 + i];
    }
    const std::vector<uint8_t> b = BuildDng(samples, 10, cam);
    ASSERT_GT(b.size(), 8u);
    EXPECT_EQ(b[0], 'I');
    EXPECT_EQ(b[1], 'I');
    EXPECT_EQ(U16(b, 2), 42u);
    auto tags = ReadIfd(b);
    EXPECT_EQ(U32(b, tags[256].at), 3u);
    EXPECT_EQ(U32(b, tags[257].at), 2u);
    EXPECT_EQ(U16(b, tags[258].at), 16u);
    EXPECT_EQ(U16(b, tags[259].at), 1u);
    EXPECT_EQ(U16(b, tags[262].at), 32803u);
    // CFA pattern G R / B G: 1 0 2 1; black levels of the same four sites.
    const uint8_t* p = &b[tags[33422].at];
    EXPECT_EQ((std::vector<uint8_t>(p, p + 4)), (std::vector<uint8_t>{1, 0, 2, 1}));
    const uint32_t blacks[4] = {20, 10, 40, 30};
    ASSERT_EQ(tags[50714].count, 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(U16(b, tags[50714].at + 2 * i), blacks[i]);
    EXPECT_EQ(U16(b, tags[50717].at), 4095u);
    // As-shot neutral: the daylight balance, red 0.5, green 1, blue 0.7.
    const double neutral[3] = {0.5, 1.0, 0.7};
    ASSERT_EQ(tags[50728].count, 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(double(U32(b, tags[50728].at + 8 * i)) / U32(b, tags[50728].at + 8 * i + 4), neutral[i], 1e-5);
    EXPECT_EQ(tags[50721].count, 9u);
    // One strip of 3 x 2 little-endian samples.
    EXPECT_EQ(U32(b, tags[279].at), 12u);
    const uint32_t strip = U32(b, tags[273].at);
    ASSERT_EQ(b.size(), strip + 12u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(U16(b, strip + 2 * i), picked[i]) << i;
}

TEST(DngWriter, RefusesSizesThatDoNotFit) {
    CameraModel cam;
    cam.width = 12;
    cam.height = 2;
    EXPECT_TRUE(BuildDng(std::vector<uint16_t>(20, 0), 10, cam).empty());   // rows shorter than W
    cam.width = 10;
    EXPECT_TRUE(BuildDng(std::vector<uint16_t>(19, 0), 10, cam).empty());   // too few samples
}
