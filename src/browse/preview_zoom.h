// Zoom arithmetic of the preview: the rate table, the conversion between
// image pixels and zoomed (screen) pixels, the Fit rate and the placement of
// the visible part in the window. Integer arithmetic throughout; negative
// positions become 0.
#pragma once

#include <cstdint>

namespace lumidesk {

constexpr int kZoomRateCount = 11;     // indices 0..10
constexpr int kZoomFitIndex = 10;      // Fit: the percent is computed
constexpr int kZoom100Index = 3;
constexpr int kZoomMinPercent = 25;
constexpr int kZoomMaxPercent = 400;

// Percent of rate index 0..9 (25, 50, 75, 100, 150, 200, 250, 300, 350,
// 400); 0 for Fit and any other index.
int ZoomTablePercent(int index);
// Index of the first table rate above percent (zoom in) or of the last one
// below it (zoom out); -1 when there is none.
int ZoomInIndex(int percent);
int ZoomOutIndex(int percent);

// Image pixel i to zoomed pixel at percent p (0 < p <= 400): i at 100 %,
// (p + p i - 1) / 100 below, (p mod 100 + p i) / 100 above.
int ImageToZoomed(int i, int p);
// Zoomed pixel d to image pixel: d x 100 / p.
int ZoomedToImage(int d, int p);
// Zoomed size of an image side: ImageToZoomed(size - 1) + 1 (0 for an empty side).
int ZoomedSize(int size, int p);
// The smaller of windowWidth x 100 / width and windowHeight x 100 / height,
// kept within 1..400 so that a tiny window or a huge one still gives a rate
// the engine accepts.
int FitPercent(int windowWidth, int windowHeight, int width, int height);

// Where the visible part of the zoomed image lies in the window.
struct ViewPlacement {
    int zoomedWidth = 0;    // whole zoomed image
    int zoomedHeight = 0;
    int displayX = 0;       // display rectangle in window pixels: centred
    int displayY = 0;       // when the zoomed image is smaller than the window
    int displayWidth = 0;
    int displayHeight = 0;
};
ViewPlacement PlaceView(int windowWidth, int windowHeight, int imageWidth, int imageHeight, int percent);

// A zoomed origin clamped to 0 .. zoomedSize - displaySize.
int ClampZoomedOrigin(int origin, int zoomedSize, int displaySize);

// The image origin (one axis) that puts image point `point` at the centre of
// a display of displaySize zoomed pixels, clamped to the image.
int CentredOrigin(int point, int percent, int zoomedSize, int displaySize);

}  // namespace lumidesk
