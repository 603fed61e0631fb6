// The lines of the Shooting Info page and their placement in columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browse/shooting_info_lines.h"
#include "shared/localize_mgr.h"

using namespace lumidesk;

namespace {

// Zeroing the whole structure clears each has flag, which marks an item as absent, and leaves the
// text fields as empty strings.
SHOOTING_INFO Empty() {
    SHOOTING_INFO s;
    std::memset(&s, 0, sizeof s);
    return s;
}

// Builds on Empty, so a test can start from a complete record and change single values. Each value
// needs its has flag set as well, or its line shows the caption alone.
SHOOTING_INFO Full() {
    SHOOTING_INFO s = Empty();
    s.hasCameraName = 1;
    std::strcpy(s.cameraName, "ORVEL T-Q9");
    s.hasModel = 1;
    std::strcpy(s.model, "T-Q9");
    s.hasDateTime = 1;
    std::strcpy(s.dateTime, "2026/12/15 10:20:30");
    s.hasImageWidth = 1;
    s.imageWidth = 3008;
    s.hasImageHeight = 1;
    s.imageHeight = 2000;
    s.hasColourMode = 1;
    s.colourMode = 1;
    s.hasExposureTime = 1;
    s.exposureTime[0] = 1;
    s.exposureTime[1] = 250;
    s.hasMeteringMode = 1;
    s.meteringMode = 255;
    s.hasIso = 1;
    s.iso = 400;
    s.hasExposureMode = 1;
    s.exposureMode = 1;
    s.hasExposureProgram = 1;
    s.exposureProgram = 3;
    s.hasExposureBias = 1;
    // The bias is a signed fraction, numerator first; -1 and 3 appear as -1/3.
    s.exposureBias[0] = -1;
    s.exposureBias[1] = 3;
    s.hasWhiteBalance = 1;
    s.whiteBalance = 0;
    s.hasLightSource = 1;
    s.lightSource = 255;
    s.hasFlash = 1;
    s.flash = 16;
    s.hasColorSpace = 1;
    s.colorSpace = 0xFFFF;
    return s;
}

}  // namespace

TEST(ShootingInfoLines, EveryItemPresent) {
    const CAppLocalizeMgr texts;
    const SHOOTING_INFO s = Full();
    const std::vector<std::string> expected = {
        "IMG_0001.qrf",
        "Camera Name : ORVEL T-Q9",
        "Camera Type : T-Q9",
        "Date & Time : 2026/12/15 10:20:30",
        "Image Size : 3008 x 2000",
        "Color Mode : Monochrome",
        "Exposure Time : 1/250",
        "Metering Mode : Other",
        "ISO Speed : 400",
        "Exposure Mode : Manual",
        "Exposure Program : Aperture Priority",
        "Exposure Bias Value : -1/3",
        "White Balance : Auto",
        "Light Source : Other",
        "Flash : Not Found",
        "Color Space : Uncalibrated",
    };
    EXPECT_EQ(ShootingInfoLines(&s, "/photos/day one/IMG_0001.qrf", texts), expected);
}

// An absent item keeps its line but loses the " : " part, so the indexes of later lines don't
// shift. The path here uses backslashes, which must count as separators too.
TEST(ShootingInfoLines, MissingItemsShowTheCaptionAlone) {
    const CAppLocalizeMgr texts;
    SHOOTING_INFO s = Empty();
    s.hasImageWidth = 1;   // the size needs both sides
    s.imageWidth = 3008;
    const std::vector<std::string> expected = {
        "b.qrf",         "Camera Name",     "Camera Type",   "Date & Time",         "Image Size",
        "Color Mode",    "Exposure Time",   "Metering Mode", "ISO Speed",           "Exposure Mode",
        "Exposure Program", "Exposure Bias Value", "White Balance", "Light Source", "Flash",
        "Color Space",
    };
    EXPECT_EQ(ShootingInfoLines(&s, "C:\\a\\b.qrf", texts), expected);
}

// An item that is present with a number its table lacks keeps the separator and shows an empty
// value, unlike an absent item. Flash 0 and colour space 1 do have texts and are checked
// alongside.
TEST(ShootingInfoLines, ValuesOutsideTheirTables) {
    const CAppLocalizeMgr texts;
    SHOOTING_INFO s = Full();
    s.meteringMode = 7;
    s.lightSource = 26;
    s.exposureProgram = 9;
    s.exposureMode = 3;
    s.colourMode = 2;
    s.whiteBalance = 2;
    s.colorSpace = 1;
    s.flash = 0;
    const struct { size_t line; const char* text; } cases[] = {
        {5, "Color Mode : "},     {7, "Metering Mode : "}, {9, "Exposure Mode : "}, {10, "Exposure Program : "},
        {12, "White Balance : "}, {13, "Light Source : "}, {14, "Flash : Not Found"}, {15, "Color Space : sRGB"},
    };
    const std::vector<std::string> lines = ShootingInfoLines(&s, "x.qrf", texts);
    for (const auto& c : cases) EXPECT_EQ(lines.at(c.line), c.text);
}

// One record is reused and only the tested number changes on each pass. Light source covers both
// ends of its table, 0 and 25, and the gaps between; 255 gives the same text as 25.
TEST(ShootingInfoLines, TableValuesByNumber) {
    const CAppLocalizeMgr texts;
    SHOOTING_INFO s = Full();
    const struct { uint16_t light; const char* text; } lights[] = {
        {0, "Light Source : Unknown"}, {6, "Light Source : NotUse"}, {13, "Light Source : Neutral White Fluorescent"},
        {24, "Light Source : ISO Studio Tungsten"}, {25, "Light Source : Other"},
    };
    for (const auto& c : lights) {
        s.lightSource = c.light;
        EXPECT_EQ(ShootingInfoLines(&s, "x.qrf", texts).at(13), c.text);
    }
    const struct { uint16_t metering; const char* text; } meterings[] = {
        {0, "Metering Mode : Unknown"}, {2, "Metering Mode : Center-Weighted Average"}, {6, "Metering Mode : Partial"},
    };
    for (const auto& c : meterings) {
        s.meteringMode = c.metering;
        EXPECT_EQ(ShootingInfoLines(&s, "x.qrf", texts).at(7), c.text);
    }
}

// The fields are filled to the last byte, so no zero ends the text. Reading on to the next zero
// would pull in neighbouring fields; the lines must stop after 32 and 15 characters.
TEST(ShootingInfoLines, TextFieldsWithoutTerminatorStayInTheirField) {
    const CAppLocalizeMgr texts;
    SHOOTING_INFO s = Full();
    std::memset(s.cameraName, 'N', sizeof s.cameraName);
    std::memset(s.model, 'M', sizeof s.model);
    const std::vector<std::string> lines = ShootingInfoLines(&s, "x.qrf", texts);
    EXPECT_EQ(lines.at(1), "Camera Name : " + std::string(32, 'N'));
    EXPECT_EQ(lines.at(2), "Camera Type : " + std::string(15, 'M'));
}

// The first line stands alone at the top, and each column starts again at y 25 below it. The
// fourth line starts at 49 and ends at 59, inside the limit of 63, so the fifth is the first to
// move to a new column.
TEST(ShootingInfoPlacement, ColumnsBreakAtTheBottom) {
    // Line height 10, area from (3, 3), 60 pixels high: the column starts at
    // 3 + 2 x 10 + 2 = 25, lines 12 apart; a line starting at 61 would end
    // at 71, below 63.
    const std::vector<int> widths = {50, 10, 20, 30, 40, 15};
    int total = 0;
    const std::vector<LinePlacement> placed = PlaceShootingInfoLines(widths, 10, 3, 3, 60, &total);
    const struct { int x, y; } expected[] = {{3, 3}, {3, 25}, {3, 37}, {3, 49}, {58, 25}, {58, 37}};
    ASSERT_EQ(placed.size(), 6u);
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].x, expected[i].x) << i;
        EXPECT_EQ(placed[i].y, expected[i].y) << i;
    }
    // The total width runs from the area's left edge, 3, to the right end of the widest line in
    // the last column, 58 + 40 = 98.
    EXPECT_EQ(total, 95);   // 58 + 40 - 3
}
