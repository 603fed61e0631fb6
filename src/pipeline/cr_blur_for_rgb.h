// CCrBlurForRGB: the ISO noise (chroma) filter on finished RGB rows.
//
// Chain: "ConvRGBtoYCbCr" -> blur step x FilterLoop -> "ConvYCbCrtoRGB"
// [-> "Conv16BitTo8Bit" when the input and output pixel sizes differ].
// Settings come from a CDataBaseItem holding the named items:
//   "Radius"        window side 3, 5, ... 21 (3 when absent)
//   "FilterTable"   weights as text, e.g. "01 01 01 01 03 01 01 01 01"
//   "FilterLoop"    1 gives one pass, 3 gives three, anything else two
//   "FilterType"    one letter per channel Y, Cb, Cr; only an upper-case 'Y'
//                   filters the channel ("NNY": Cr only; default "NNY")
//   "SrcBytePerRow" input row pitch in bytes (0: width x pixel size)
//   "DstBytePerRow" output row pitch in bytes (0: width x pixel size)
// The chain is built on the first push; PushRow follows CImageFilter's
// protocol (rows written at `out`, negative on failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shared/data_base_item.h"
#include "pipeline/image_filter.h"

namespace lumidesk {

class CCrBlurForRGB {
public:
    // params may be null (all defaults).  Pixel sizes 3 (8-bit RGB) or 6
    // (16-bit RGB).
    CCrBlurForRGB(const CDataBaseItem* params, int width, int height, int inPixelSize,
                  int outPixelSize);
    ~CCrBlurForRGB();

    const char* GetName() const { return "CCrBlurForRGB"; }
    static const char* GetHelp();

    int PushRow(const uint8_t* in, uint8_t* out);

    // Filters a whole image: `height` rows from `src` into `dst` using the
    // row pitches (0: width x pixel size).  dst may equal src (in place).
    int ProcessImage(const uint8_t* src, uint8_t* dst);

    // Filters a whole image in place (equal pixel sizes, height as
    // constructed), on two threads when it is tall enough: the upper and
    // lower bands each run their own chain over their rows plus RowMargin()
    // rows across the cut (read from copies taken before either starts), so
    // every result row sees exactly the rows it sees in ProcessImage() and
    // the bytes are the same.
    int ProcessImageInPlaceBands(uint8_t* image);
    // Rows above and below an output row that it depends on: the blur passes
    // each reach Radius() / 2 rows; the conversions are per pixel.
    int RowMargin() const { return loop_ * (radius_ / 2); }

    // Settings as read (valid after construction).
    int Radius() const { return radius_; }
    int Loop() const { return loop_; }
    bool ChannelOn(int c) const { return c >= 0 && c < 3 && channel_[c]; }
    size_t SrcPitch() const { return srcPitch_; }
    size_t DstPitch() const { return dstPitch_; }
    // The chain, once built (null before the first push).
    const CImageFilter* Chain() const { return chain_.get(); }

private:
    // The settings of `settings` for an image of `height` rows.
    CCrBlurForRGB(const CCrBlurForRGB& settings, int height);
    int Build();
    // Pushes input rows first .. last - 1 (pointer per row from rowIn) through
    // this object's chain (built for last - first rows); result rows inside
    // lo .. hi - 1 go to the image, the others to a scratch row.
    template <typename In>
    int RunBand(uint8_t* image, int first, int last, int lo, int hi, In rowIn, uint8_t* scratch);

    int width_, height_, inPixel_, outPixel_;
    int radius_ = 3;
    int loop_ = 2;
    bool channel_[3] = {false, false, true};
    std::string table_;
    size_t srcPitch_ = 0, dstPitch_ = 0;
    int status_ = kImageFilterOk;
    std::unique_ptr<CImageFilter> chain_;
};

}  // namespace lumidesk
