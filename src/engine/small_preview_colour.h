// The colour pass of the small preview, keeping the table lookup's values.
//
// The small preview's 16-bit cut changes only with a development, while
// exposure and white balance change only the colour pass's gains and tone
// table. So the values of the pass's table lookup (ColourPassLookupRow,
// three signed 16-bit values a pixel) are kept with a copy of the table that
// made them; as long as the table stays equal, a new colouring runs only the
// gains and the tone (ColourPassToneRow).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/kept_colour_table.h"
#include "pipeline/colour_pass.h"
#include "shared/page_allocator.h"

namespace lumidesk {

class SmallPreviewColour {
public:
    // The cut changed (a development): the kept values are forgotten.
    void Forget() { valid_ = false; }

    // Colours width x height pixels of `in` (rows of inStride samples) into
    // `out` (rows of outStride samples) with `pass`, as ApplyColourRows does
    // with `threads`. `in` must be the cut the kept values were made from
    // unless Forget was called since.
    void Colour(const COLOUR_PASS& pass, const uint16_t* in, size_t inStride, uint16_t* out, size_t outStride,
                int32_t width, int32_t height, int threads);

    // Pixels whose table lookup ran in the last Colour call.
    int64_t lookedUpPixels() const { return lookedUpPixels_; }

private:
    bool valid_ = false;
    int32_t width_ = 0, height_ = 0;
    PageVector<int16_t> values_;   // rows of 3 x width values
    KeptColourTable table_;   // the table that made the values
    int64_t lookedUpPixels_ = 0;
};

}  // namespace lumidesk
