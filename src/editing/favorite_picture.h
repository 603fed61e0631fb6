// The picture of a favourite: the thumbnail of the one image it was
// registered from, or, for two or three images, an 80 x 53 picture on a gray
// background with the thumbnails cascaded by 6 pixels, the first image on
// top.
//
// Pictures are 24-bit blue-green-red, rows padded to a multiple of 4 bytes,
// bottom row first (the layout of the favourites file). Rectangles are in
// picture coordinates counted from the top-left corner; right and bottom are
// exclusive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/enhance_param.h"

namespace lumidesk {

struct FavoritePicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;   // height x stride, bottom row first

    static size_t Stride(int32_t width) { return width > 0 ? (static_cast<size_t>(width) * 3 + 3) / 4 * 4 : 0; }
    // Blue, green, red of the pixel at (x, y from the top); no range check.
    const uint8_t* At(int x, int y) const {
        return pixels.data() + static_cast<size_t>(height - 1 - y) * Stride(width) + static_cast<size_t>(x) * 3;
    }
};

// One image a favourite is registered from: its path and its rotation in
// the item convention ((360 - clockwise degrees) mod 360).
struct FavoriteSource {
    std::string path;
    int itemRotation = 0;
};

class CFavoritePicture {
public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 53;
    static constexpr int kMaxSources = 3;
    static constexpr uint8_t kBackground = 133;   // RGB(133, 133, 133)
    static constexpr int kCascade = 6;

    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
        bool operator==(const Rect&) const = default;
    };

    // The place of source n (0 = first) of count (2 or 3): from left and top
    // 3 + 6 n to right 77 - 6 (count - 1 - n) and bottom 50 - 6 (count - 1 - n).
    static Rect SlotRect(int n, int count);

    // A picture of width x height fitted into slot with its aspect ratio kept
    // and centred: the limiting side fills the slot, the other is scaled by
    // integer division; the leftover is split with the odd pixel after.
    static Rect FitRect(const Rect& slot, int width, int height);

    // The 80 x 53 picture of 2 or 3 thumbnails: gray background, then the
    // thumbnails from the last to the first, each fitted into its slot and
    // sampled at the nearest source pixel (source x = dx x width / fitted
    // width, the same for y). False for another count or an empty thumbnail.
    static bool Compose(const std::vector<FavoritePicture>& thumbnails, FavoritePicture* out);

    // The thumbnail of one image as the favourite shows it: the raw file's
    // thumbnail, turned to the rotation and finished with the record's film
    // and tone settings by the engine. Needs the preview engine.
    static bool Thumbnail(const FavoriteSource& source, const ENHANCE_PARAM& record, FavoritePicture* out);

    // The picture of 1 to 3 sources: the one thumbnail as it is, or the
    // composite. False when any thumbnail cannot be made (the Register
    // button is then unavailable).
    static bool Make(const std::vector<FavoriteSource>& sources, const ENHANCE_PARAM& record, FavoritePicture* out);
};

}  // namespace lumidesk
