/*
 * Stateless layout arithmetic for a scrolling grid. The client width gives the column count, which
 * then places each cell by its index and gives the content height; that height picks the scroll
 * unit used for line steps and the scroll range. A second group works inside one cell: the
 * thumbnail box, the button, the name band and the fitted picture. Since nothing is stored, pass
 * the same columns, cell size and unit through one layout pass, or positions and scroll range
 * disagree.
 */
#include "browse/grid_geometry.h"

#include <algorithm>

namespace lumidesk::grid {

int CellWidth(CellSize size) { return size == CellSize::Small ? 92 : 166; }
int CellHeight(CellSize size) { return size == CellSize::Small ? 104 : 184; }

GridRect ThumbnailBox(CellSize size, int rotation) {
    const bool portrait = rotation == 90 || rotation == 270;
    // Portrait and landscape boxes have swapped sides (53 x 80 and 80 x 53 here, 106 x 160 and 160
    // x 106 for large), so a quarter turn keeps the picture's scale.
    if (size == CellSize::Small) return portrait ? GridRect{19, 6, 72, 86} : GridRect{6, 19, 86, 72};
    return portrait ? GridRect{30, 6, 136, 166} : GridRect{3, 33, 163, 139};
}

GridRect RotateButton(CellSize size) {
    const int w = CellWidth(size);
    const int h = CellHeight(size);
    // In a large cell the button is {147, 165, 163, 181}.
    const int left = w - kRotateButtonFromRight;
    const int bottom = h - kRotateButtonFromBottom;
    return {left, bottom - kRotateButtonSize, left + kRotateButtonSize, bottom};
}

GridRect NameBand(CellSize size, int rotation, bool hasRotateButton) {
    const GridRect box = ThumbnailBox(size, rotation);
    const int w = CellWidth(size);
    // Centred on the cell: with a rotate button the band loses the button's
    // width on both sides so that the name stays centred and clear of it.
    const int margin = hasRotateButton ? kRotateButtonFromRight : 0;
    // Small landscape cell with a button: {19, 72, 73, 98}. The exclusive right edge 73 is the
    // button's left edge, so they touch without overlapping.
    return {margin, box.bottom, w - margin, CellHeight(size) - kNameBandFromBottom};
}

int Columns(int clientWidth, int cellWidth) {
    // One gap comes off first because n cells need n + 1 gaps: 400 pixels with small cells give
    // 394 / 98 = 4. The minimum of 1 also protects the divisions by columns below.
    return std::max(1, (clientWidth - kGap) / (cellWidth + kGap));
}

int CellX(int n, int columns, int cellWidth) { return (n % columns) * (cellWidth + kGap) + kGap; }

int CellY(int n, int columns, int cellHeight) { return (n / columns) * (cellHeight + kGap) + kGap; }

int64_t ContentHeight(int count, int columns, int cellHeight) {
    // Rounds a part-filled row up: 10 cells in 4 columns make 13 / 4 = 3 rows. With no cells the
    // height is a single gap.
    const int64_t rows = (static_cast<int64_t>(count) + columns - 1) / columns;
    return rows * (cellHeight + kGap) + kGap;
}

int ScrollUnit(int64_t contentHeight) {
    // Adding 1 keeps height / unit below kScrollLimit: 64000 pixels give unit 3 and about 21333
    // positions.
    if (contentHeight >= kUnitThreshold) return static_cast<int>(contentHeight / kScrollLimit + 1);
    return 1;
}

int LineStepUnits(int cellHeight, int unit) { return (cellHeight + kGap) / unit + 10; }

int MaxScrollUnits(int64_t contentHeight, int clientHeight, int unit) {
    const int64_t beyond = contentHeight - clientHeight;
    if (beyond <= 0) return 0;
    // Rounded up so the last pixels can be reached: 100 pixels beyond at unit 3 need 34 positions.
    return static_cast<int>((beyond + unit - 1) / unit);
}

int QuarterTurnClockwise(int itemRotation) { return ((itemRotation % 360) + 270) % 360; }

GridRect FitInBox(const GridRect& box, int imageWidth, int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) return {box.left, box.top, box.left, box.top};
    // Scale by the smaller ratio, in integers: the limiting side fills the
    // box and the other is truncated.
    int w = 0;
    int h = 0;
    // Compares the two ratios by cross-multiplying, in 64 bits against overflow. An 80 x 53 box
    // with a 160 x 120 image has 9600 > 8480, so height limits: 70 x 53, set 5 pixels in from the
    // left.
    if (static_cast<int64_t>(box.width()) * imageHeight <= static_cast<int64_t>(box.height()) * imageWidth) {
        w = box.width();
        h = static_cast<int>(static_cast<int64_t>(imageHeight) * box.width() / imageWidth);
    } else {
        h = box.height();
        w = static_cast<int>(static_cast<int64_t>(imageWidth) * box.height() / imageHeight);
    }
    const int left = box.left + (box.width() - w) / 2;
    const int top = box.top + (box.height() - h) / 2;
    return {left, top, left + w, top + h};
}

}  // namespace lumidesk::grid
