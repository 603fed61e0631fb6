// Row-window machinery shared by the neighbourhood filter objects.

#include "pipeline/image_filter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lumidesk {

// Slides a window of padded rows down an image and hands each full window to the derived class's
// FilterRow, whose result goes to the caller or into the next filter of the chain. SetImage and
// SetWindow clear ready_, so the following PushRow allocates buffers for the current sizes. The
// counters pushed_ and produced_ hold the position in the image, and Rewind zeroes them down the
// chain. Weights arrive as text parsed here or as a byte vector, and setting them also sets the
// divisor.
std::vector<uint8_t> ParseFilterTable(const char* text, size_t count) {
    std::vector<uint8_t> w(count, 0);
    if (!text) return w;
    size_t n = 0;
    const char* p = text;
    while (*p && n < count) {
        if (*p >= '0' && *p <= '9') {
            // Accumulate modulo 256: the stored byte is the number mod 256,
            // and a long run of digits cannot overflow.
            unsigned v = 0;
            while (*p >= '0' && *p <= '9') {
                v = (v * 10u + static_cast<unsigned>(*p - '0')) & 0xFFu;
                ++p;
            }
            w[n++] = static_cast<uint8_t>(v);
        } else {
            // Signs and points only separate numbers: "-5" reads as 5, and "1.5" as the two
            // weights 1 and 5.
            ++p;
        }
    }
    return w;
}

CImageFilter::CImageFilter(int windowWidth, int windowHeight)
    : winW_(windowWidth), winH_(windowHeight),
      table_(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight), 0) {}

CImageFilter::~CImageFilter() = default;

// Configures this filter alone; later filters of the chain need their own call, although Rewind
// restarts their counters too.
int CImageFilter::SetImage(int width, int height, int inPixelSize, int outPixelSize) {
    if (width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24) || inPixelSize < 1 ||
        inPixelSize > 8 || outPixelSize < 1 || outPixelSize > 8)
        return kImageFilterBadArgument;
    width_ = width;
    height_ = height;
    inPixel_ = inPixelSize;
    outPixel_ = outPixelSize;
    ready_ = false;
    Rewind();
    return kImageFilterOk;
}

// Call this before SetTable, since it clears the weights and the divisor. The row counters stay as
// they are, so a change in mid-image also needs Rewind.
int CImageFilter::SetWindow(int width, int height) {
    if (width < 1 || height < 1 || width > 21 || height > 21 || width % 2 == 0 || height % 2 == 0)
        return kImageFilterBadArgument;
    winW_ = width;
    winH_ = height;
    table_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    divisor_ = 0;
    ready_ = false;
    return kImageFilterOk;
}

void CImageFilter::SetTable(const char* text) { SetTable(ParseFilterTable(text, table_.size())); }

// Surplus weights are dropped and absent ones count as 0. Eight weights of 14 around a 64 give the
// divisor 176. A divisor of the caller's own must be set afterwards, or this sum replaces it.
void CImageFilter::SetTable(const std::vector<uint8_t>& weights) {
    std::fill(table_.begin(), table_.end(), 0);
    std::copy_n(weights.begin(), std::min(weights.size(), table_.size()), table_.begin());
    divisor_ = 0;
    for (uint8_t w : table_) divisor_ += w;
}

void CImageFilter::SetChannel(int channel, bool on) {
    if (channel >= 0 && channel < 4) enable_[channel] = on;
}

void CImageFilter::Append(std::unique_ptr<CImageFilter> next) {
    CImageFilter* f = this;
    while (f->next_) f = f->next_.get();
    f->next_ = std::move(next);
}

void CImageFilter::Rewind() {
    pushed_ = 0;
    produced_ = 0;
    if (next_) next_->Rewind();
}

int CImageFilter::Allocate() {
    if (width_ < 1) return kImageFilterBadArgument;
    try {
        // The side is odd, so winW_ - 1 is both pads together: width 100, window 5 and 6-byte
        // pixels take 104 x 6 = 624 bytes.
        const size_t padded = static_cast<size_t>(width_) + static_cast<size_t>(winW_ - 1);
        ringStore_.assign(static_cast<size_t>(winH_),
                          std::vector<uint8_t>(padded * static_cast<size_t>(inPixel_)));
        ring_.resize(static_cast<size_t>(winH_));
        // The window moves by reordering these pointers, so no pixel rows are shifted. They hold
        // until ringStore_ is assigned again.
        for (size_t i = 0; i < ring_.size(); ++i) ring_[i] = ringStore_[i].data();
        lastOut_.assign(static_cast<size_t>(width_) * static_cast<size_t>(outPixel_), 0);
    } catch (const std::bad_alloc&) {
        ringStore_.clear();
        ring_.clear();
        return kImageFilterOutOfMemory;
    }
    ready_ = true;
    return kImageFilterOk;
}

// Copies an input row into a padded window row, repeating the edge pixels.
void CImageFilter::Store(const uint8_t* in, uint8_t* dst) const {
    const size_t ps = static_cast<size_t>(inPixel_);
    const size_t pad = static_cast<size_t>(winW_ / 2);
    const size_t w = static_cast<size_t>(width_);
    std::memcpy(dst + pad * ps, in, w * ps);
    for (size_t k = 0; k < pad; ++k) {
        std::memcpy(dst + k * ps, in, ps);
        std::memcpy(dst + (pad + w + k) * ps, in + (w - 1) * ps, ps);
    }
}

int CImageFilter::PushRow(const uint8_t* in, uint8_t* out) {
    if (!in || !out) return kImageFilterBadArgument;
    if (!ready_) {
        const int rc = Allocate();
        if (rc != kImageFilterOk) return rc;
    }
    if (produced_ >= height_) {
        // This filter is done: flush the rest of the chain with our last
        // output row (bottom edge of the next filter's input).
        return next_ ? next_->PushRow(lastOut_.data(), out) : 0;
    }
    if (pushed_ == 0) {
        Store(in, ring_[0]);
        for (size_t i = 1; i < ring_.size(); ++i)
            std::memcpy(ring_[i], ring_[0], ringStore_[0].size());
    } else {
        // The oldest row's buffer moves to the back, where the new row overwrites it.
        std::rotate(ring_.begin(), ring_.begin() + 1, ring_.end());
        Store(in, ring_.back());
    }
    ++pushed_;
    // With a height of 5, pushes 1 and 2 give nothing; push 3 leaves rows 0 0 0 1 2 in the window,
    // centred on row 0.
    if (pushed_ <= winH_ / 2) return 0;

    ++produced_;
    if (!next_) {
        FilterRow(ring_.data(), out);
        return 1;
    }
    // Kept in a member because the last row is sent again once this filter is done. Delays add up
    // along the chain: two 5-high windows give their first row on push 5.
    FilterRow(ring_.data(), lastOut_.data());
    return next_->PushRow(lastOut_.data(), out);
}

}  // namespace lumidesk
