/*
 * Turns the noise fields of the parameter record into named items and runs the chroma filter over
 * an image in place. ApplyIsoNoiseFilter checks the image sizes, has MakeIsoNoiseParams fill the
 * items and adds the row pitches before it builds the filter. It does not consult
 * IsoNoiseFilterApplies, so that decision stays with the caller.
 */
#include "pipeline/iso_noise_filter.h"

#include <cstdio>
#include <string>

#include "pipeline/cr_blur_for_rgb.h"
#include "pipeline/image_filter.h"

namespace lumidesk {

bool IsoNoiseFilterApplies(const ENHANCE_PARAM& param, bool gainControlPresent,
                           int gainControl) {
    return param.isoNoiseOn != 0 && gainControlPresent && gainControl == 2;
}

void MakeIsoNoiseParams(const ENHANCE_PARAM& param, CDataBaseItem& items) {
    const int w = param.isoNoiseWidth;
    std::string table;
    if (w >= 1 && w <= 21) {
        const int n = w * w;  // <= 441, inside the 512-byte table
        char buf[8];
        for (int i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%3d ", param.isoNoiseTable[i]);
            table += buf;
        }
        // The text is never empty here because w is at least 1. A width of 3 with weights below
        // 1000 gives 9 x 4 - 1 = 35 characters.
        table.pop_back();  // the last blank becomes the end of the text
    }
    items.SetText("FilterTable", table.c_str());
    items.SetInt("Radius", w);
    const char type[4] = {param.isoNoiseY == 1 ? 'Y' : 'N', param.isoNoiseCb == 1 ? 'Y' : 'N',
                          param.isoNoiseCr == 1 ? 'Y' : 'N', '\0'};
    items.SetText("FilterType", type);
    items.SetInt("FilterLoop", param.isoNoiseLoop);
}

int ApplyIsoNoiseFilter(const ENHANCE_PARAM& param, void* image, int width, int height,
                        size_t pitchBytes, int bitsPerSample) {
    if (!image || width < 1 || height < 1 || (bitsPerSample != 8 && bitsPerSample != 16))
        return kImageFilterBadArgument;
    const int pixel = bitsPerSample == 8 ? 3 : 6;
    // The upper limit keeps the pitch within the int that SetInt is given below.
    if (pitchBytes < static_cast<size_t>(width) * static_cast<size_t>(pixel) ||
        pitchBytes > 0x7FFFFFFF)
        return kImageFilterBadArgument;
    CDataBaseItem items("CCrBlurForRGB");
    MakeIsoNoiseParams(param, items);
    items.SetInt("SrcBytePerRow", static_cast<int>(pitchBytes));
    items.SetInt("DstBytePerRow", static_cast<int>(pitchBytes));
    CCrBlurForRGB filter(&items, width, height, pixel, pixel);
    return filter.ProcessImageInPlaceBands(static_cast<uint8_t*>(image));
}

}  // namespace lumidesk
