/*
 * Builds a favourite's picture from its source images. Make first renders a thumbnail for each
 * source through the engine, then hands back the single one or passes two or three to Compose.
 * Compose paints the background and copies each thumbnail into the rectangle that SlotRect and
 * FitRect work out. Results are built in local pictures and moved to the caller at the end, so a
 * failure leaves the output untouched.
 */
#include "editing/favorite_picture.h"

#include <new>

#include "engine/engine_api.h"

namespace lumidesk {

// With three sources the slots start at 3, 9 and 15 and end at right 65, 71, 77 and bottom 38, 44,
// 50, so each is 62 x 35. With two sources each is 68 x 41.
CFavoritePicture::Rect CFavoritePicture::SlotRect(int n, int count) {
    Rect r;
    r.left = r.top = 3 + kCascade * n;
    r.right = 77 - kCascade * (count - 1 - n);
    r.bottom = 50 - kCascade * (count - 1 - n);
    return r;
}

CFavoritePicture::Rect CFavoritePicture::FitRect(const Rect& slot, int width, int height) {
    Rect r = slot;
    if (width <= 0 || height <= 0 || slot.width() <= 0 || slot.height() <= 0) return Rect{};
    int w = slot.width();
    int h = slot.height();
    // Compare the aspect ratios without division: the wider one fills the width.
    if (static_cast<int64_t>(width) * slot.height() >= static_cast<int64_t>(slot.width()) * height) {
        // The products are taken in 64 bits because two int sizes multiplied could overflow.
        h = static_cast<int>(static_cast<int64_t>(height) * slot.width() / width);
    } else {
        // A 160 x 120 picture in a 62 x 35 slot lands here: 160 x 35 / 120 gives width 46, and the
        // height stays 35.
        w = static_cast<int>(static_cast<int64_t>(width) * slot.height() / height);
    }
    // A very long, thin picture can divide down to 0; 1000 x 10 in a 62 x 35 slot would get height
    // 0 and is drawn one pixel high.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    r.left = slot.left + (slot.width() - w) / 2;
    r.top = slot.top + (slot.height() - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

bool CFavoritePicture::Compose(const std::vector<FavoritePicture>& thumbnails, FavoritePicture* out) {
    const int count = static_cast<int>(thumbnails.size());
    if (count < 2 || count > kMaxSources) return false;
    for (const FavoritePicture& t : thumbnails) {
        // At does no range check, so every thumbnail must hold all its rows before sampling
        // begins.
        if (t.width <= 0 || t.height <= 0 || t.pixels.size() < FavoritePicture::Stride(t.width) * t.height) return false;
    }
    FavoritePicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    const size_t stride = FavoritePicture::Stride(kWidth);
    try {
        picture.pixels.assign(stride * kHeight, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < kWidth * 3; ++x) row[x] = kBackground;
    }
    // The last source first, so that the first one lies on top.
    for (int n = count - 1; n >= 0; --n) {
        const FavoritePicture& t = thumbnails[static_cast<size_t>(n)];
        const Rect fit = FitRect(SlotRect(n, count), t.width, t.height);
        for (int dy = 0; dy < fit.height(); ++dy) {
            // Since dy stays below the fitted height, sy stays below the source height: with 120
            // rows fitted to 35, the last dy of 34 reads row 116.
            const int sy = static_cast<int>(static_cast<int64_t>(dy) * t.height / fit.height());
            // Rectangles count from the top but rows are stored bottom first, so top row 0 is
            // stored row 52.
            uint8_t* row = picture.pixels.data() + static_cast<size_t>(kHeight - 1 - (fit.top + dy)) * stride;
            for (int dx = 0; dx < fit.width(); ++dx) {
                const int sx = static_cast<int>(static_cast<int64_t>(dx) * t.width / fit.width());
                const uint8_t* s = t.At(sx, sy);
                uint8_t* d = row + static_cast<size_t>(fit.left + dx) * 3;
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
    *out = std::move(picture);
    return true;
}

bool CFavoritePicture::Thumbnail(const FavoriteSource& source, const ENHANCE_PARAM& record, FavoritePicture* out) {
    int32_t width = 0;
    int32_t height = 0;
    RAW_THUMB_INFO info{};
    // Called without a buffer, to learn the size from which both buffers are allocated.
    if (EngReadThumbnail(source.path.c_str(), &width, &height, nullptr, &info) != ENG_OK) return false;
    if (width <= 0 || height <= 0) return false;
    // The item rotation is the engine angle on the bottom-up picture.
    const int angle = ((source.itemRotation % 360) + 360) % 360;
    // The double modulo turns negative rotations into 0..359, so -90 becomes 270. A quarter turn
    // swaps width and height.
    const bool quarter = angle == 90 || angle == 270;
    FavoritePicture turned;
    turned.width = quarter ? height : width;
    turned.height = quarter ? width : height;
    std::vector<uint8_t> raw;
    try {
        raw.assign(FavoritePicture::Stride(width) * static_cast<size_t>(height), 0);
        turned.pixels.assign(FavoritePicture::Stride(turned.width) * static_cast<size_t>(turned.height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (EngReadThumbnail(source.path.c_str(), &width, &height, raw.data(), &info) != ENG_OK) return false;
    const int32_t size[2] = {width, height};
    if (EngRenderThumbnail(source.path.c_str(), size, raw.data(), turned.pixels.data(), angle, &record) != ENG_OK) {
        return false;
    }
    *out = std::move(turned);
    return true;
}

bool CFavoritePicture::Make(const std::vector<FavoriteSource>& sources, const ENHANCE_PARAM& record,
                            FavoritePicture* out) {
    if (sources.empty() || static_cast<int>(sources.size()) > kMaxSources) return false;
    std::vector<FavoritePicture> thumbnails(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!Thumbnail(sources[i], record, &thumbnails[i])) return false;
    }
    // Compose refuses fewer than two thumbnails, so a single one goes out directly and keeps its
    // own size.
    if (thumbnails.size() == 1) {
        *out = std::move(thumbnails[0]);
        return true;
    }
    return Compose(thumbnails, out);
}

}  // namespace lumidesk
