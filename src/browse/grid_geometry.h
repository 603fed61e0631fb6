// Geometry of the scrolling grid of image cells shared by the folder list,
// the multi-select browser and the Selection: cell and thumbnail-box sizes,
// the flow of cells into columns, the content height and the scroll unit.
// All values in pixels; rectangles are left, top, right, bottom with right
// and bottom exclusive.
#pragma once

#include <cstdint>

namespace lumidesk {

struct GridRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const GridRect&) const = default;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Contains(const GridRect& r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool Intersects(const GridRect& r) const {
        return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
    }
};

enum class CellSize : int32_t { Small = 0, Large = 1 };

namespace grid {

constexpr int kGap = 6;                    // between cells and at the edges
constexpr int kScrollLimit = 32000;        // the scroll range stays below this
constexpr int kUnitThreshold = 31994;      // content heights from here scroll in units
constexpr int kRotateButtonSize = 16;
constexpr int kRotateButtonFromRight = 19; // left edge of the button from the cell's right edge
constexpr int kRotateButtonFromBottom = 3; // bottom of the button above the cell's bottom
constexpr int kNameBandFromBottom = 6;     // the name band ends this far above the cell's bottom
constexpr int kPlaceholderSize = 32;

// Cell width and height: small 92 x 104, large 166 x 184.
int CellWidth(CellSize size);
int CellHeight(CellSize size);

// The thumbnail box inside a cell for an item rotation (0, 90, 180, 270):
// landscape for 0 and 180, portrait for 90 and 270.
GridRect ThumbnailBox(CellSize size, int rotation);

// The rotate button inside a cell.
GridRect RotateButton(CellSize size);

// The band for the file name: from the thumbnail box's bottom to 6 pixels
// above the cell's bottom, kept clear of the rotate button when there is one.
GridRect NameBand(CellSize size, int rotation, bool hasRotateButton);

// columns = (client width - 6) / (cell width + 6), at least 1.
int Columns(int clientWidth, int cellWidth);

// Top-left corner of cell n (from 0) in content coordinates.
int CellX(int n, int columns, int cellWidth);
int CellY(int n, int columns, int cellHeight);

// rows x (cell height + 6) + 6 for count cells.
int64_t ContentHeight(int count, int columns, int cellHeight);

// Pixels per scroll position: content height / 32000 + 1 when the content is
// 31994 pixels or more, else 1.
int ScrollUnit(int64_t contentHeight);

// Line up or down: (cell height + 6) / unit + 10 units.
int LineStepUnits(int cellHeight, int unit);

// Largest scroll position (in units) that still shows content: the content
// height beyond the client height, rounded up to whole units; 0 when all fits.
int MaxScrollUnits(int64_t contentHeight, int clientHeight, int unit);

// The item rotation after a quarter turn clockwise: 0 -> 270 -> 180 -> 90 -> 0.
int QuarterTurnClockwise(int itemRotation);

// The thumbnail's displayed size inside a box: scaled by the smaller of the
// two ratios box / image (truncated), centred in the box.
GridRect FitInBox(const GridRect& box, int imageWidth, int imageHeight);

}  // namespace grid
}  // namespace lumidesk
