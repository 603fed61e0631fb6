// CImageFilter: a neighbourhood filter object fed one image row at a time.
//
// A filter holds a window of `WindowHeight()` input rows.  The first pushed
// row fills the centre row and every row above and below it (the top edge
// repeats the first row); each later push moves the window down by one row.
// Once more than WindowHeight() / 2 rows have been pushed, every push
// completes the output row at the window centre.  When the input is
// exhausted the caller keeps pushing its last row (the bottom edge repeats
// the last row) until all `height` rows are out.  Columns beyond the left and
// right edges repeat the first and last pixel.
//
// Filters chain: a completed row is pushed into the next filter, and the last
// filter writes into the caller's output position.  A filter that has
// completed all its `height` rows passes its last output row on again, so
// every filter of a chain sees its own input with the last row repeated.
//
// PushRow returns the number of rows written at `out` by this push (0 or 1);
// the caller advances its output position by that many rows.  Below 0:
// failure (kImageFilterOutOfMemory or kImageFilterBadArgument).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumidesk {

enum ImageFilterResult : int {
    kImageFilterOk = 0,
    kImageFilterBadArgument = -1,
    kImageFilterOutOfMemory = -2,
};

// Reads a weight table text such as "14 14 14|14 64 14|14 14 14": every
// maximal run of decimal digits is one weight, stored as an unsigned byte (so
// 300 becomes 44); any other character ends a number.  Reading stops after
// `count` weights; missing weights are 0.
std::vector<uint8_t> ParseFilterTable(const char* text, size_t count);

class CImageFilter {
public:
    virtual ~CImageFilter();
    CImageFilter(const CImageFilter&) = delete;
    CImageFilter& operator=(const CImageFilter&) = delete;

    // The kind's name, e.g. "ConvRGBtoYCbCr".
    virtual const char* GetName() const = 0;

    // Image geometry and pixel sizes in bytes (3 or 6 for RGB).  Returns
    // kImageFilterBadArgument for sizes the filter cannot handle.
    int SetImage(int width, int height, int inPixelSize, int outPixelSize);

    // Window sides (odd, 1..21); a neighbourhood filter keeps 3 x 3 unless
    // set.  Resets the table to all zero weights.
    int SetWindow(int width, int height);
    // Weights from a table text (see ParseFilterTable); the divisor becomes
    // their sum.
    void SetTable(const char* text);
    void SetTable(const std::vector<uint8_t>& weights);
    void SetDivisor(int64_t divisor) { divisor_ = divisor; }
    // Per-channel enable flags (channel 0..3).
    void SetChannel(int channel, bool on);

    int WindowWidth() const { return winW_; }
    int WindowHeight() const { return winH_; }
    const std::vector<uint8_t>& Table() const { return table_; }
    int64_t Divisor() const { return divisor_; }
    bool Channel(int channel) const { return channel >= 0 && channel < 4 && enable_[channel]; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int InPixelSize() const { return inPixel_; }
    int OutPixelSize() const { return outPixel_; }

    // Appends `next` after the last filter of this chain.
    void Append(std::unique_ptr<CImageFilter> next);
    CImageFilter* Next() const { return next_.get(); }

    // Feeds one input row (width x InPixelSize bytes); see above.
    int PushRow(const uint8_t* in, uint8_t* out);

    // Starts the image again (the window empties).
    void Rewind();

protected:
    CImageFilter(int windowWidth, int windowHeight);

    // Computes one output row (width x OutPixelSize bytes).  rows[0 ..
    // WindowHeight() - 1] are the window rows, each padded by
    // WindowWidth() / 2 repeated pixels on both sides: pixel x of the image
    // starts at byte (x + WindowWidth() / 2) x InPixelSize.
    virtual void FilterRow(const uint8_t* const* rows, uint8_t* out) = 0;

private:
    int Allocate();
    void Store(const uint8_t* in, uint8_t* dst) const;

    int winW_, winH_;
    std::vector<uint8_t> table_;
    int64_t divisor_ = 0;
    bool enable_[4] = {true, true, true, true};
    int width_ = 0, height_ = 0, inPixel_ = 3, outPixel_ = 3;

    std::vector<std::vector<uint8_t>> ringStore_;
    std::vector<uint8_t*> ring_;        // window order, top first
    std::vector<uint8_t> lastOut_;      // this filter's latest output row
    int pushed_ = 0;
    int produced_ = 0;
    bool ready_ = false;
    std::unique_ptr<CImageFilter> next_;
};

}  // namespace lumidesk
