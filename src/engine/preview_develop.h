// The preview's development run: preparing a registered file, developing it
// once at full size (row by row behind a progress dialog, or in one pass on
// the first render), and rendering any visible part of it with the current
// parameters in twelve steps:
//   1 rotation convention, 2 camera data override, 3 colour set-up,
//   4 development when still needed, 5 rotation of the working image,
//   6 nearest-neighbour view cut, 7 colour, 8 small-preview refresh and
//   histogram, 9 finishing set-up with the small preview as statistics
//   source, 10 finishing, 11 ISO noise filter, 12 hand-over (blue-green-red,
//   bottom row first) and white-balance write-back.
//
// Every function returns an engine status code; the interface operations in
// engine_api_runs.cpp check the engine, the arguments and the id first.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine_api.h"
#include "engine/preview_engine.h"

namespace lumidesk {

int PreviewPrepare(PreviewEngine& engine, PreviewFile& file, ENHANCE_PARAM* record);
int PreviewBeginDevelop(PreviewEngine& engine, PreviewFile& file, int32_t* rows);
int PreviewDevelopRow(PreviewFile& file, int32_t row);
int PreviewEndDevelop(PreviewFile& file);
// Frees the development state; 854 when the file was not prepared.
int PreviewRelease(PreviewEngine& engine, PreviewFile& file);
int PreviewRender(PreviewEngine& engine, PreviewFile& file, ENHANCE_PARAM* record, VIEW_REQUEST* request,
                  VIEW_OUTPUT* output);
int PreviewPixelAverage(const PreviewFile& file, const int32_t point[2], const int32_t half[2], uint16_t rgb[3]);

// Histogram of a finished 8-bit RGB image into the record's four tables:
// counts, the display scale on the first filling (the smaller of the highest
// count and pixels / 50), then the smoothing of bins 2..253.
void FillHistogram(const uint8_t* rgb, int32_t width, int32_t height, size_t stride, PreviewHistogram& h);
// The smoothing of one table in place with the display scale: for bins 2 to
// 253 in increasing order, e = (next + 4 cur + prev) / 6 with prev already
// smoothed; when (2 (scale / 10)) / 3 < |cur - e| < 7 (scale / 10) the bin
// becomes (prev + next) / 2. Integer divisions.
void SmoothHistogramTable(uint32_t* table, uint32_t scale);

}  // namespace lumidesk
