/*
 * Colours the image in bands of rows, running the table lookup only when the kept values do not
 * fit the size and table, then gains and tone for every row. The pixels of the input are not
 * compared, so a changed cut needs Forget first.
 */
#include "engine/small_preview_colour.h"

#include "engine/development_run.h"
#include "pipeline/band_runner.h"

namespace lumidesk {

void SmallPreviewColour::Colour(const COLOUR_PASS& pass, const uint16_t* in, size_t inStride, uint16_t* out,
                                size_t outStride, int32_t width, int32_t height, int threads) {
    const size_t stride = 3 * size_t(width);
    const bool keep = valid_ && width == width_ && height == height_ && table_.SameAs(pass.table);
    if (!keep) {
        // Stays false until all rows are looked up, so a partly overwritten buffer is not taken
        // for valid.
        valid_ = false;
        if (!EnsureSize(values_, stride * size_t(height))) {
            // Without memory for the values the whole pass runs directly; nothing is kept, and the
            // next call tries again.
            ApplyColourRows(pass, in, inStride, out, outStride, width, height, threads);
            lookedUpPixels_ = int64_t(width) * height;
            return;
        }
    }
    int16_t* values = values_.data();
    RunBands(
        height, 0,
        [&](const Band& band) {
            for (int64_t y = band.begin; y < band.end; ++y) {
                int16_t* v = values + size_t(y) * stride;
                if (!keep) ColourPassLookupRow(pass, in + size_t(y) * inStride, width, v);
                ColourPassToneRow(pass, v, width, out + size_t(y) * outStride);
            }
        },
        threads);
    lookedUpPixels_ = keep ? 0 : int64_t(width) * height;
    if (!keep) {
        table_.Keep(pass.table);
        width_ = width;
        height_ = height;
        valid_ = true;
    }
}

}  // namespace lumidesk
