// The favourite's composite picture: the cascaded slots, the fitted
// rectangles and the pixels of two and three tiny thumbnails, worked out by
// hand from the slot and fitting rules.
#include <gtest/gtest.h>

#include <vector>

#include "editing/favorite_picture.h"

using namespace lumidesk;
using Rect = CFavoritePicture::Rect;

namespace {

// A thumbnail of w x h whose pixel (x, y from the top) is blue n*100 + x*10 + y,
// green 50 + n, red 7 (stored bottom-up, rows padded).
FavoritePicture Thumb(int n, int w, int h) {
    FavoritePicture t;
    t.width = w;
    t.height = h;
    t.pixels.assign(FavoritePicture::Stride(w) * static_cast<size_t>(h), 0xEE);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = t.pixels.data() + static_cast<size_t>(h - 1 - y) * FavoritePicture::Stride(w) + x * 3;
            p[0] = static_cast<uint8_t>(n * 100 + x * 10 + y);
            p[1] = static_cast<uint8_t>(50 + n);
            p[2] = 7;
        }
    }
    return t;
}

struct Pixel { int x, y; int blue, green, red; };
constexpr int kGray = 133;

void ExpectPixels(const FavoritePicture& p, const std::vector<Pixel>& pixels) {
    for (const Pixel& e : pixels) {
        const uint8_t* s = p.At(e.x, e.y);
        EXPECT_EQ(s[0], e.blue) << e.x << "," << e.y;
        EXPECT_EQ(s[1], e.green) << e.x << "," << e.y;
        EXPECT_EQ(s[2], e.red) << e.x << "," << e.y;
    }
}

}  // namespace

TEST(FavoritePicture, SlotsCascadeBySixPixels) {
    struct Case { int n, count; Rect r; };
    const Case cases[] = {
        {0, 2, {3, 3, 71, 44}}, {1, 2, {9, 9, 77, 50}},
        {0, 3, {3, 3, 65, 38}}, {1, 3, {9, 9, 71, 44}}, {2, 3, {15, 15, 77, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(CFavoritePicture::SlotRect(c.n, c.count), c.r) << c.n << "/" << c.count;
}

TEST(FavoritePicture, FitKeepsAspectAndCentres) {
    const Rect slot{3, 3, 71, 44};   // 68 x 41
    struct Case { int w, h; Rect r; };
    const Case cases[] = {
        // 160 x 41 < 68 x 120: the height fills; w = 160 x 41 / 120 = 54, left 3 + 14 / 2.
        {160, 120, {10, 3, 64, 44}},
        // Portrait: w = 120 x 41 / 160 = 30, left 3 + 38 / 2.
        {120, 160, {22, 3, 52, 44}},
        // 4 x 41 >= 68 x 2: the width fills; h = 2 x 68 / 4 = 34, top 3 + 7 / 2.
        {4, 2, {3, 6, 71, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(CFavoritePicture::FitRect(slot, c.w, c.h), c.r) << c.w << "x" << c.h;
}

TEST(FavoritePicture, TwoThumbnailsFirstOnTop) {
    FavoritePicture p;
    ASSERT_TRUE(CFavoritePicture::Compose({Thumb(0, 4, 2), Thumb(1, 4, 2)}, &p));
    ASSERT_EQ(p.width, 80);
    ASSERT_EQ(p.height, 53);
    ASSERT_EQ(p.pixels.size(), 12720u);
    // First at (3,6)-(71,40), second at (9,12)-(77,46); source x = dx x 4 / 68, y = dy x 2 / 34.
    ExpectPixels(p, {
        {0, 0, kGray, kGray, kGray},
        {79, 52, kGray, kGray, kGray},
        {3, 6, 0, 50, 7},        // first (0,0)
        {19, 6, 0, 50, 7},       // dx 16: 64 / 68 = 0
        {20, 6, 10, 50, 7},      // dx 17: 68 / 68 = 1
        {3, 22, 0, 50, 7},       // dy 16: 32 / 34 = 0
        {3, 23, 1, 50, 7},       // dy 17: 1
        {70, 39, 31, 50, 7},     // first (3,1), over the second
        {9, 12, 0, 50, 7},       // first over the second's corner
        {71, 40, 131, 51, 7},    // second: dx 62 -> 3, dy 28 -> 1
        {76, 45, 131, 51, 7},    // second (3,1)
        {8, 41, kGray, kGray, kGray},
        {5, 45, kGray, kGray, kGray},
        {76, 46, kGray, kGray, kGray},
    });
    // Bottom row first: picture row 6 is stored row 46.
    EXPECT_EQ(p.pixels[46 * 240 + 3 * 3 + 1], 50);
}

TEST(FavoritePicture, ThreeThumbnails) {
    FavoritePicture p;
    ASSERT_TRUE(CFavoritePicture::Compose({Thumb(0, 2, 2), Thumb(1, 2, 2), Thumb(2, 2, 2)}, &p));
    // Square thumbnails fill the 35-pixel height: (16,3)-(51,38), (22,9)-(57,44),
    // (28,15)-(63,50); source = d x 2 / 35.
    ExpectPixels(p, {
        {16, 3, 0, 50, 7},
        {50, 37, 11, 50, 7},      // first (1,1)
        {52, 10, 110, 51, 7},     // second: dx 30 -> 1, dy 1 -> 0
        {56, 43, 111, 51, 7},     // second (1,1)
        {60, 45, 211, 52, 7},     // third: dx 32 -> 1, dy 30 -> 1
        {28, 49, 201, 52, 7},     // third: dx 0, dy 34 -> 1
        {20, 45, kGray, kGray, kGray},
        {64, 20, kGray, kGray, kGray},
    });
}

TEST(FavoritePicture, RefusesOtherCountsAndEmptyThumbnails) {
    FavoritePicture p;
    EXPECT_FALSE(CFavoritePicture::Compose({Thumb(0, 4, 2)}, &p));
    EXPECT_FALSE(CFavoritePicture::Compose({Thumb(0, 4, 2), Thumb(1, 4, 2), Thumb(2, 4, 2), Thumb(3, 4, 2)}, &p));
    EXPECT_FALSE(CFavoritePicture::Compose({Thumb(0, 4, 2), FavoritePicture{}}, &p));
    FavoritePicture shortPixels = Thumb(1, 4, 2);
    shortPixels.pixels.resize(10);
    EXPECT_FALSE(CFavoritePicture::Compose({Thumb(0, 4, 2), shortPixels}, &p));
    EXPECT_EQ(p.width, 0);
}
