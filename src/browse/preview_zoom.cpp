/*
 * Converts between image and zoomed pixels and derives sizes, placement and scroll origins from
 * that. PlaceView supplies the zoomed and display sizes that CentredOrigin and ClampZoomedOrigin
 * take, so one percent must be used for the whole chain. Origins are clamped in zoomed pixels and
 * converted back to image pixels last.
 */
#include "browse/preview_zoom.h"

#include <algorithm>

namespace lumidesk {

namespace {
// Must stay ascending: both index searches stop at the first match.
constexpr int kTable[kZoomFitIndex] = {25, 50, 75, 100, 150, 200, 250, 300, 350, 400};
}

int ZoomTablePercent(int index) {
    return index >= 0 && index < kZoomFitIndex ? kTable[index] : 0;
}

int ZoomInIndex(int percent) {
    for (int i = 0; i < kZoomFitIndex; ++i) {
        // The comparison is strict, so a table rate moves on to its neighbour, and a Fit rate
        // between entries works too: 130 zooms in to 150 and out to 100.
        if (kTable[i] > percent) return i;
    }
    return -1;
}

int ZoomOutIndex(int percent) {
    for (int i = kZoomFitIndex - 1; i >= 0; --i) {
        if (kTable[i] < percent) return i;
    }
    return -1;
}

int ImageToZoomed(int i, int p) {
    if (i < 0) i = 0;
    if (p <= 0) return 0;
    const long long ll = i;
    long long d;
    // At 50 percent pixel 3 gives 199 / 100 = 1; at 150 percent pixel 1 gives 200 / 100 = 2. The
    // product is 64-bit so that large positions do not overflow.
    if (p == 100) d = ll;
    else if (p < 100) d = (p + p * ll - 1) / 100;
    else d = (p % 100 + p * ll) / 100;
    return static_cast<int>(std::max(0LL, d));
}

int ZoomedToImage(int d, int p) {
    if (d < 0) d = 0;
    if (p <= 0) return 0;
    return static_cast<int>(static_cast<long long>(d) * 100 / p);
}

int ZoomedSize(int size, int p) {
    // Built from the last pixel's position so that size and conversion agree: 4 pixels at 50
    // percent end at 1, giving size 2.
    return size > 0 ? ImageToZoomed(size - 1, p) + 1 : 0;
}

int FitPercent(int windowWidth, int windowHeight, int width, int height) {
    if (width <= 0 || height <= 0) return 100;
    const long long byWidth = static_cast<long long>(std::max(0, windowWidth)) * 100 / width;
    const long long byHeight = static_cast<long long>(std::max(0, windowHeight)) * 100 / height;
    // The smaller rate lets both sides fit: 6000 x 4000 in 800 x 600 gives 13 and 15, so 13.
    const long long p = std::min(byWidth, byHeight);
    return static_cast<int>(std::clamp<long long>(p, 1, kZoomMaxPercent));
}

ViewPlacement PlaceView(int windowWidth, int windowHeight, int imageWidth, int imageHeight, int percent) {
    ViewPlacement v;
    windowWidth = std::max(0, windowWidth);
    windowHeight = std::max(0, windowHeight);
    v.zoomedWidth = ZoomedSize(imageWidth, percent);
    v.zoomedHeight = ZoomedSize(imageHeight, percent);
    v.displayWidth = std::min(v.zoomedWidth, windowWidth);
    v.displayHeight = std::min(v.zoomedHeight, windowHeight);
    v.displayX = (windowWidth - v.displayWidth) / 2;
    v.displayY = (windowHeight - v.displayHeight) / 2;
    return v;
}

int ClampZoomedOrigin(int origin, int zoomedSize, int displaySize) {
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
    return std::clamp(origin, 0, std::max(0, zoomedSize - displaySize));
}

int CentredOrigin(int point, int percent, int zoomedSize, int displaySize) {
    // Point 1000 at 50 percent is zoomed pixel 500; with a display of 400 the origin is 300, or
    // image pixel 600 if the clamp leaves it.
    const int zoomed = ImageToZoomed(point, percent) - displaySize / 2;
    return ZoomedToImage(ClampZoomedOrigin(zoomed, zoomedSize, displaySize), percent);
}

}  // namespace lumidesk
