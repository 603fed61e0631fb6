// Shooting information from a raw file's directories.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/qrf_reader.h"
#include "engine/shooting_info.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::fixtures;

namespace {
// The record is packed: its fields are read by value, never bound to references.
template <class T>
T Copy(T v) { return v; }
}  // namespace

TEST(ShootingInfo, FromAGeneratedFile) {
    // Starts from the small generated file and changes only ISO, exposure bias, model and colour
    // mode. The exposure time 1/125, the date and the image size checked below come from the
    // unchanged fixture.
    qrfgen::QrfFile f = SmallQrf();
    f.exif.setShort(34855, {400});
    f.exif.setSRational(37380, -7, 10);
    f.ifd0.setText(272, "T-Q9 with a long model name");
    qrfgen::SetColourMode(f, 1);
    QrfReader reader;
    RawInfoHolder h;
    ASSERT_EQ(reader.readInfo(WriteQrfFixture("shooting.qrf", f).c_str(), &h.info), 0);
    SHOOTING_INFO s{};
    FillShootingInfo(h.info, &s);
    EXPECT_EQ(Copy(s.hasIso), 1);
    EXPECT_EQ(Copy(s.iso), 400);
    EXPECT_EQ(Copy(s.exposureTime[0]), 1u);
    EXPECT_EQ(Copy(s.exposureTime[1]), 125u);
    // The bias stays a signed fraction, -7 over 10, and is not turned into a decimal.
    EXPECT_EQ(Copy(s.exposureBias[0]), -7);
    EXPECT_EQ(Copy(s.exposureBias[1]), 10);
    EXPECT_STREQ(s.dateTime, "2026/05/01 10:20:30");
    EXPECT_STREQ(s.model, "T-Q9 with a lo");   // first 14 characters
    EXPECT_STREQ(s.cameraName, "ORVEL T-Q9");
    EXPECT_EQ(Copy(s.colourMode), 1);
    EXPECT_EQ(Copy(s.imageWidth), 3008);
    EXPECT_EQ(Copy(s.imageHeight), 2000);
}

TEST(ShootingInfo, MissingItemsKeepTheirContents) {
    RAW_INFO raw{};
    // Only the ISO is present, given as the pair {1, 100}. The flash values put into the record
    // beforehand must survive, as an absent item neither clears its field nor its presence byte.
    raw.exif.isoSpeedRatings = {1, 100};
    SHOOTING_INFO s{};
    s.hasFlash = 1;
    s.flash = 9;
    FillShootingInfo(raw, &s);
    EXPECT_EQ(Copy(s.iso), 100);
    EXPECT_EQ(Copy(s.hasFlash), 1);
    EXPECT_EQ(Copy(s.flash), 9);
    EXPECT_EQ(Copy(s.hasDateTime), 0);
}

TEST(ShootingInfo, RecordLayout) {
    // One presence byte before each value, no padding.
    EXPECT_EQ(offsetof(SHOOTING_INFO, exposureTime), 1u);
    // The exposure time fills bytes 1 to 8, so the next presence byte is at 9.
    EXPECT_EQ(offsetof(SHOOTING_INFO, hasExposureProgram), 9u);
    EXPECT_EQ(offsetof(SHOOTING_INFO, dateTime), 31u);
    EXPECT_EQ(offsetof(SHOOTING_INFO, imageWidth), 61u);
    EXPECT_EQ(offsetof(SHOOTING_INFO, cameraName), 77u);
    EXPECT_EQ(offsetof(SHOOTING_INFO, model), 110u);
    // The model starts at 110 and has 15 bytes: 14 characters and the terminator.
    EXPECT_EQ(sizeof(SHOOTING_INFO), 125u);
}
