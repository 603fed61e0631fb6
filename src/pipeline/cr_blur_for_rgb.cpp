/*
 * Smooths chosen YCbCr channels of RGB rows by converting, blurring one or more times and
 * converting back. The constructor turns the settings into members and records a failure in
 * status_, which Build() and the image methods check before filtering. PushRow() builds the chain
 * on first use and feeds it one row at a time; ProcessImage() and RunBand() keep pushing until
 * enough result rows have come out. ProcessImageInPlaceBands() splits a tall image between two
 * copies of the object, each with its own chain.
 */
#include "pipeline/cr_blur_for_rgb.h"

#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

#include "pipeline/band_runner.h"
#include "pipeline/conv_16bit_to_8bit.h"
#include "pipeline/conv_rgb_to_ycbcr.h"
#include "pipeline/conv_ycbcr_to_rgb.h"
#include "pipeline/ycbcr_blur.h"

namespace lumidesk {

const char* CCrBlurForRGB::GetHelp() {
    return "CCrBlurForRGB\n\tSrcBytePerRow\n\tDstBytePerRow\n\tRadius         //3,5,7,9,11...21\n"
           "\tFilterTable    //ex. \"01 01 01 01 03 01 01 01 01\"\n\tFilterLoop     //1 - 3\n"
           "\tFilterType     //ex. NNY (Cr only)\n";
}

CCrBlurForRGB::CCrBlurForRGB(const CDataBaseItem* params, int width, int height,
                             int inPixelSize, int outPixelSize)
    : width_(width), height_(height), inPixel_(inPixelSize), outPixel_(outPixelSize),
      table_(CYCbCrBlur::kDefaultTable) {
    // A constructor has no return value, so bad arguments go into status_ and surface on the first
    // call. 3 bytes in with 6 out is refused because no stage of the chain widens pixels.
    if (width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24) ||
        (inPixelSize != 3 && inPixelSize != 6) || (outPixelSize != 3 && outPixelSize != 6) ||
        (inPixelSize == 3 && outPixelSize == 6)) {
        status_ = kImageFilterBadArgument;
        return;
    }
    srcPitch_ = static_cast<size_t>(width) * static_cast<size_t>(inPixelSize);
    dstPitch_ = static_cast<size_t>(width) * static_cast<size_t>(outPixelSize);
    if (!params) return;

    if (params->Find("Radius")) {
        const int r = params->GetInt("Radius");
        if (r < 3 || r > 21 || r % 2 == 0)
            status_ = kImageFilterBadArgument;
        else
            radius_ = r;
    }
    const std::string table = params->GetText("FilterTable");
    if (params->Find("FilterTable")) table_ = table;
    const int loop = params->GetInt("FilterLoop");
    loop_ = (loop == 1 || loop == 3) ? loop : 2;
    if (params->Find("FilterType")) {
        const std::string type = params->GetText("FilterType");
        // A FilterType that is present replaces the default completely, and missing letters count
        // as off: "Y" filters Y only and turns Cr off.
        for (size_t c = 0; c < 3; ++c) channel_[c] = c < type.size() && type[c] == 'Y';
    }
    const int src = params->GetInt("SrcBytePerRow");
    const int dst = params->GetInt("DstBytePerRow");
    if (src < 0 || dst < 0) status_ = kImageFilterBadArgument;
    if (src > 0) {
        // A pitch may add padding but not cut into the pixels: at width 100 with 6-byte pixels,
        // 608 is accepted and 599 refused.
        if (static_cast<size_t>(src) < srcPitch_) status_ = kImageFilterBadArgument;
        srcPitch_ = static_cast<size_t>(src);
    }
    if (dst > 0) {
        if (static_cast<size_t>(dst) < dstPitch_) status_ = kImageFilterBadArgument;
        dstPitch_ = static_cast<size_t>(dst);
    }
}

CCrBlurForRGB::~CCrBlurForRGB() = default;

// Stages are configured on a local head, and chain_ is set only after all of them succeed. A
// failure therefore leaves chain_ null and status_ set, so later pushes return the same code.
int CCrBlurForRGB::Build() {
    if (status_ != kImageFilterOk) return status_;
    try {
        auto head = std::make_unique<CConvRGBtoYCbCr>();
        int rc = head->SetImage(width_, height_, inPixel_, inPixel_);
        for (int i = 0; i < loop_ && rc == kImageFilterOk; ++i) {
            auto blur = std::make_unique<CYCbCrBlur>();
            rc = blur->SetWindow(radius_, radius_);
            if (rc != kImageFilterOk) break;
            blur->SetTable(table_.c_str());
            for (int c = 0; c < 3; ++c) blur->SetChannel(c, channel_[c]);
            rc = blur->SetImage(width_, height_, inPixel_, inPixel_);
            head->Append(std::move(blur));
        }
        if (rc == kImageFilterOk) {
            auto back = std::make_unique<CConvYCbCrtoRGB>();
            rc = back->SetImage(width_, height_, inPixel_, inPixel_);
            head->Append(std::move(back));
        }
        // Narrowing comes last so that the blur and both colour conversions work on 16-bit
        // samples.
        if (rc == kImageFilterOk && inPixel_ != outPixel_) {
            auto to8 = std::make_unique<CConv16BitTo8Bit>();
            rc = to8->SetImage(width_, height_, inPixel_, outPixel_);
            head->Append(std::move(to8));
        }
        if (rc != kImageFilterOk) {
            status_ = rc;
            return rc;
        }
        chain_ = std::move(head);
    } catch (const std::bad_alloc&) {
        status_ = kImageFilterOutOfMemory;
        return status_;
    }
    return kImageFilterOk;
}

int CCrBlurForRGB::PushRow(const uint8_t* in, uint8_t* out) {
    if (!chain_) {
        const int rc = Build();
        if (rc != kImageFilterOk) return rc;
    }
    return chain_->PushRow(in, out);
}

int CCrBlurForRGB::ProcessImage(const uint8_t* src, uint8_t* dst) {
    if (!src || !dst) return kImageFilterBadArgument;
    if (status_ != kImageFilterOk) return status_;
    // In place, an output row must never land on an input row not yet read.
    if (src == dst && dstPitch_ > srcPitch_) return kImageFilterBadArgument;
    // Drops rows held from an earlier or aborted run; a chain not yet built has none.
    if (chain_) chain_->Rewind();
    std::vector<uint8_t> last;
    try {
        // Only the pixel bytes are copied, so padding after the last row is not read here.
        last.assign(src + static_cast<size_t>(height_ - 1) * srcPitch_,
                    src + static_cast<size_t>(height_ - 1) * srcPitch_ +
                        static_cast<size_t>(width_) * static_cast<size_t>(inPixel_));
    } catch (const std::bad_alloc&) {
        return kImageFilterOutOfMemory;
    }
    int done = 0;
    for (int y = 0; done < height_; ++y) {
        // Past the last row the copy of the last row is pushed (the bottom
        // edge), so an in-place run never reads a row it has overwritten.
        const uint8_t* in = y < height_ - 1 ? src + static_cast<size_t>(y) * srcPitch_ : last.data();
        // The target advances only when a row comes out. If the chain holds back 2 rows, a 10-row
        // image takes 12 pushes, and the first three are all offered output row 0.
        const int rc = PushRow(in, dst + static_cast<size_t>(done) * dstPitch_);
        if (rc < 0) return rc;
        done += rc;
        if (y > height_ + 64) return kImageFilterBadArgument;  // cannot happen: chain delay <= 31
    }
    return kImageFilterOk;
}

// Row numbers here are those of the whole image, while the chain only sees a band of last - first
// rows. Margin rows outside lo .. hi - 1 still count towards done, but go to scratch because the
// other band writes them.
template <typename In>
int CCrBlurForRGB::RunBand(uint8_t* image, int first, int last, int lo, int hi, In rowIn,
                           uint8_t* scratch) {
    if (chain_) chain_->Rewind();
    const int n = last - first;
    int done = 0;
    for (int k = 0; done < n; ++k) {
        // Past the band's last row that row is pushed again (the bottom edge).
        const uint8_t* in = rowIn(first + std::min(k, n - 1));
        const int r = first + done;
        uint8_t* out = r >= lo && r < hi ? image + static_cast<size_t>(r) * dstPitch_ : scratch;
        const int rc = PushRow(in, out);
        if (rc < 0) return rc;
        done += rc;
        if (k > n + 64) return kImageFilterBadArgument;  // cannot happen: chain delay <= 31
    }
    return kImageFilterOk;
}

int CCrBlurForRGB::ProcessImageInPlaceBands(uint8_t* image) {
    if (!image) return kImageFilterBadArgument;
    if (status_ != kImageFilterOk) return status_;
    if (inPixel_ != outPixel_ || srcPitch_ != dstPitch_) return kImageFilterBadArgument;
    const int margin = RowMargin();
    // Too few rows for two bands: the single-threaded path gives the same bytes.
    if (PlannedBands(height_, margin) < 2) return ProcessImage(image, image);

    const int cut = height_ / 2;
    // With height 1000, radius 5 and 2 loops the margin is 4 and the cut 500: the upper band reads
    // rows 0..503 and keeps 0..499, the lower reads 496..999 and keeps 500..999. The repeated edge
    // row 503 can only alter rows 500 and up, which the upper band discards.
    const int firstB = cut - margin, lastA = cut + margin;
    const size_t rowBytes = static_cast<size_t>(width_) * static_cast<size_t>(inPixel_);
    // Each band's chain: same settings, its own height.
    CCrBlurForRGB upper(*this, lastA);
    CCrBlurForRGB lower(*this, height_ - firstB);
    std::vector<uint8_t> seam, lastRow, scratch;
    try {
        lastRow.assign(image + static_cast<size_t>(height_ - 1) * srcPitch_,
                       image + static_cast<size_t>(height_ - 1) * srcPitch_ + rowBytes);
        // One scratch row per band, so the two threads do not write to the same memory.
        scratch.resize(2 * rowBytes);
    } catch (const std::bad_alloc&) {
        return kImageFilterOutOfMemory;
    }
    // Each band stores its result in its own element; if both fail, the upper band's code is
    // returned.
    int rc[2] = {kImageFilterOk, kImageFilterOk};
    const bool ran = RunBandsInPlace(image, srcPitch_, rowBytes, height_, margin, seam, [&](const Band& band) {
        // The last image row comes from its copy, as in ProcessImage().
        auto source = [&](int r) -> const uint8_t* {
            if (r == height_ - 1) return lastRow.data();
            return band.Row(static_cast<const uint8_t*>(image), srcPitch_, r);
        };
        uint8_t* bandScratch = scratch.data() + static_cast<size_t>(band.index) * rowBytes;
        if (band.index == 0)
            rc[0] = upper.RunBand(image, 0, lastA, 0, cut, source, bandScratch);
        else
            rc[1] = lower.RunBand(image, firstB, height_, cut, height_, source, bandScratch);
    });
    if (!ran) return kImageFilterOutOfMemory;
    return rc[0] != kImageFilterOk ? rc[0] : rc[1];
}

// chain_ stays null, so each copy builds its own chain for its own height on its first push and
// shares no row state with the source object. A new setting must be copied here too, or the bands
// would run with its default.
CCrBlurForRGB::CCrBlurForRGB(const CCrBlurForRGB& settings, int height)
    : width_(settings.width_), height_(height), inPixel_(settings.inPixel_),
      outPixel_(settings.outPixel_), radius_(settings.radius_), loop_(settings.loop_),
      table_(settings.table_), srcPitch_(settings.srcPitch_), dstPitch_(settings.dstPitch_),
      status_(settings.status_) {
    for (int c = 0; c < 3; ++c) channel_[c] = settings.channel_[c];
}

}  // namespace lumidesk
