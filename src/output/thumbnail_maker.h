// Turns the developed 8-bit rows of an output image into the 160 x 120
// thumbnail canvas of the output files: block-average reduction by a whole
// factor while the rows arrive, then a cubic (a = -1) fit of the reduced
// picture into the canvas, centred on black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumidesk {

constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr size_t kThumbCanvasBytes = size_t(kThumbWidth) * kThumbHeight * 3;  // 57,600

struct ThumbRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The reduction factor, the reduced size and the picture rectangle for an
// image of width x height.
struct ThumbPlan {
    int32_t factor = 1;
    int32_t reducedWidth = 0, reducedHeight = 0;
    ThumbRect rect;
    bool usable() const { return reducedWidth > 0 && reducedHeight > 0 && rect.width > 0 && rect.height > 0; }
};
ThumbPlan PlanThumbnail(int32_t width, int32_t height);

class ThumbnailMaker {
public:
    // Status of create: 0, or kCannotMake when the size gives no thumbnail.
    static constexpr int kCannotMake = 1;

    int create(int32_t width, int32_t height);
    // One row of width pixels, red-green-blue, rows top first. Returns the
    // number of rows still expected.
    int32_t addRow(const uint8_t* rgb);
    // The canvas (57,600 bytes, top row first) and the picture rectangle.
    // False when no thumbnail could be made.
    bool finish(std::vector<uint8_t>* canvas, ThumbRect* rect);

    const ThumbPlan& plan() const { return plan_; }
    // The block-average reduction so far (reducedWidth x reducedHeight x 3).
    const std::vector<uint8_t>& reduced() const { return reduced_; }

private:
    int32_t width_ = 0, height_ = 0, received_ = 0;
    ThumbPlan plan_;
    // Sums of the band's rows per sample of the columns in use (at most 64
    // rows of 255: they fit 16 bits).
    std::vector<uint16_t> band_;
    int32_t bandRows_ = 0;
    std::vector<uint8_t> reduced_;   // reducedWidth x reducedHeight x 3
    int32_t reducedRows_ = 0;
};

// Resizes an 8-bit RGB image (packed rows) with the separable cubic
// convolution of parameter a = -1 in 64 phases.
void ResizeCubicA1(const uint8_t* src, int32_t sw, int32_t sh, uint8_t* dst, int32_t dw, int32_t dh);

}  // namespace lumidesk
