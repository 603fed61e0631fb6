// The ISO noise filter as the development runs apply it: the chroma filter
// (CCrBlurForRGB) configured from the parameter record's noise fields and run
// in place over a finished 8-bit or 16-bit RGB image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/data_base_item.h"
#include "shared/enhance_param.h"

namespace lumidesk {

// The filter runs only when the record switches it on and the raw file's
// Exif GainControl is present with value 2.
bool IsoNoiseFilterApplies(const ENHANCE_PARAM& param, bool gainControlPresent,
                           int gainControl);

// Fills `items` with the chroma filter's named parameters from the record:
// "FilterTable" (width x width weights, each printed as "%3d " with the last
// blank dropped), "Radius", "FilterType" ('Y' for a channel flag of 1, 'N'
// otherwise, in the order Y, Cb, Cr) and "FilterLoop".  A width outside
// 1..21 gives no table text (the filter then refuses the radius).
void MakeIsoNoiseParams(const ENHANCE_PARAM& param, CDataBaseItem& items);

// Filters `height` rows of `width` RGB pixels in place (bitsPerSample 8 or
// 16, pitchBytes >= width x 3 x bytes per sample).  Returns 0, or
// kImageFilterBadArgument / kImageFilterOutOfMemory (image_filter.h).
int ApplyIsoNoiseFilter(const ENHANCE_PARAM& param, void* image, int width, int height,
                        size_t pitchBytes, int bitsPerSample);

}  // namespace lumidesk
