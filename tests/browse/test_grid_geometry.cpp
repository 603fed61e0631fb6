// Grid geometry and folder listing rules of the image grids.
#include <gtest/gtest.h>

#include <fstream>

#include "batch/folder_listing.h"
#include "browse/grid_geometry.h"

namespace lumidesk {
namespace {

TEST(GridGeometry, CellAndBoxSizes) {
    struct Case { CellSize size; int rotation; int cellW, cellH; GridRect box; };
    const Case cases[] = {
        {CellSize::Small, 0, 92, 104, {6, 19, 86, 72}},
        {CellSize::Small, 180, 92, 104, {6, 19, 86, 72}},
        {CellSize::Small, 90, 92, 104, {19, 6, 72, 86}},
        {CellSize::Small, 270, 92, 104, {19, 6, 72, 86}},
        {CellSize::Large, 0, 166, 184, {3, 33, 163, 139}},
        {CellSize::Large, 270, 166, 184, {30, 6, 136, 166}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid::CellWidth(c.size), c.cellW);
        EXPECT_EQ(grid::CellHeight(c.size), c.cellH);
        EXPECT_EQ(grid::ThumbnailBox(c.size, c.rotation), c.box) << c.rotation;
    }
    // 80 x 53 and 160 x 106 boxes.
    EXPECT_EQ(grid::ThumbnailBox(CellSize::Small, 0).width(), 80);
    EXPECT_EQ(grid::ThumbnailBox(CellSize::Small, 0).height(), 53);
    EXPECT_EQ(grid::ThumbnailBox(CellSize::Large, 90).height(), 160);
}

TEST(GridGeometry, RotateButtonAndNameBand) {
    // Small cell 92 x 104: button left = 92 - 19 = 73, bottom = 104 - 3 = 101.
    EXPECT_EQ(grid::RotateButton(CellSize::Small), (GridRect{73, 85, 89, 101}));
    // Large cell 166 x 184: left 147, bottom 181.
    EXPECT_EQ(grid::RotateButton(CellSize::Large), (GridRect{147, 165, 163, 181}));
    // Band from the box bottom (72) to 104 - 6 = 98.
    const GridRect plain = grid::NameBand(CellSize::Small, 0, false);
    EXPECT_EQ(plain.top, 72);
    EXPECT_EQ(plain.bottom, 98);
    const GridRect withButton = grid::NameBand(CellSize::Small, 0, true);
    EXPECT_LE(withButton.right, grid::RotateButton(CellSize::Small).left);
}

TEST(GridGeometry, ColumnsAndPositions) {
    struct Case { int clientWidth; int cellWidth; int columns; };
    const Case cases[] = {
        {0, 92, 1},     // at least one column
        {103, 92, 1},   // (103 - 6) / 98 = 0 -> 1
        {202, 92, 2},   // (202 - 6) / 98 = 2
        {299, 92, 2},
        {300, 92, 3},
        {524, 166, 3},  // (524 - 6) / 172 = 3
    };
    for (const Case& c : cases) EXPECT_EQ(grid::Columns(c.clientWidth, c.cellWidth), c.columns) << c.clientWidth;
    // Cell 5 of 2 columns, small: column 1, row 2 -> x = 98 + 6 = 104, y = 2 x 110 + 6 = 226.
    EXPECT_EQ(grid::CellX(5, 2, 92), 104);
    EXPECT_EQ(grid::CellY(5, 2, 104), 226);
}

TEST(GridGeometry, ContentHeightAndScrollUnit) {
    struct Case { int count; int columns; int cellHeight; int64_t content; int unit; };
    const Case cases[] = {
        // 1000 small cells in 2 columns: 500 rows of 110 pixels + 6 = 55006,
        // 55006 / 32000 + 1 = 2 pixels per scroll position.
        {1000, 2, 104, 55006, 2},
        {0, 2, 104, 6, 1},
        {1, 3, 104, 116, 1},
        // 290 rows of 110 + 6 = 31906: below 31994, plain pixels.
        {580, 2, 104, 31906, 1},
        // 291 rows: 32016 -> 32016 / 32000 + 1 = 2.
        {582, 2, 104, 32016, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid::ContentHeight(c.count, c.columns, c.cellHeight), c.content) << c.count;
        EXPECT_EQ(grid::ScrollUnit(c.content), c.unit) << c.count;
    }
    EXPECT_EQ(grid::ScrollUnit(31993), 1);
    EXPECT_EQ(grid::ScrollUnit(31994), 1);   // 31994 / 32000 + 1
    EXPECT_EQ(grid::ScrollUnit(64000), 3);
    // Line step: (104 + 6) / 2 + 10 = 65 units.
    EXPECT_EQ(grid::LineStepUnits(104, 2), 65);
    EXPECT_EQ(grid::LineStepUnits(184, 1), 200);
    // 55006 - 500 = 54506 pixels beyond the client, 27253 units of 2.
    EXPECT_EQ(grid::MaxScrollUnits(55006, 500, 2), 27253);
    EXPECT_EQ(grid::MaxScrollUnits(100, 500, 1), 0);
}

TEST(GridGeometry, QuarterTurnAndFit) {
    EXPECT_EQ(grid::QuarterTurnClockwise(0), 270);
    EXPECT_EQ(grid::QuarterTurnClockwise(270), 180);
    EXPECT_EQ(grid::QuarterTurnClockwise(180), 90);
    EXPECT_EQ(grid::QuarterTurnClockwise(90), 0);
    // 160 x 120 thumbnail into the small 80 x 53 box: the height ratio 53/120
    // is the smaller, so 53 high and 160 x 53 / 120 = 70 wide, centred:
    // left 6 + (80 - 70) / 2 = 11.
    EXPECT_EQ(grid::FitInBox({6, 19, 86, 72}, 160, 120), (GridRect{11, 19, 81, 72}));
    // A portrait 120 x 160 into the portrait small box 53 x 80: height ratio
    // 0.5, width ratio 0.44 -> 53 wide, 160 x 53 / 120 = 70 high, top 6 + 5.
    EXPECT_EQ(grid::FitInBox({19, 6, 72, 86}, 120, 160), (GridRect{19, 11, 72, 81}));
}

TEST(FolderListing, ArgumentFolderAndSeparators) {
    struct Case { const char* argument; const char* folder; };
    const Case cases[] = {
        {"/home/u/raw/a.qrf", "/home/u/raw"},
        {"\"/home/u/raw/a.qrf\"", "/home/u/raw"},
        {"/home/u/raw/", "/home/u/raw"},
        {"/a.qrf", "/"},
        {"a.qrf", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderFromArgument(c.argument), c.folder) << c.argument;
    EXPECT_EQ(TrimTrailingSeparator("/x/y//"), "/x/y");
    EXPECT_EQ(TrimTrailingSeparator("/"), "/");
}

TEST(FolderListing, CaseInsensitiveOrder) {
    EXPECT_TRUE(NameLessNoCase("A.qrf", "b.qrf"));
    EXPECT_TRUE(NameLessNoCase("b.qrf", "C.qrf"));
    EXPECT_FALSE(NameLessNoCase("c.qrf", "B.qrf"));
}

}  // namespace
}  // namespace lumidesk
