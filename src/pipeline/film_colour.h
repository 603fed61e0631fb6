// The per-pixel film colour step: monochrome mix, channel tables, hue-group
// corrections and saturation, for 8-bit and 16-bit rows.
#pragma once

#include <cstdint>

#include "pipeline/channel_tables.h"
#include "pipeline/film_params.h"

namespace lumidesk {

// Processes width pixels of three samples (red, green, blue); in and out may
// be the same row. The tables must have been built for the row's bit depth.
void FilmColourRow8(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint8_t* in,
                    uint8_t* out, int width);
void FilmColourRow16(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint16_t* in,
                     uint16_t* out, int width);

// The reference forms the rows above must equal byte for byte: every step
// over a chunk of pixels before the next, every table read for every pixel.
void FilmColourRow8Reference(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint8_t* in,
                             uint8_t* out, int width);
void FilmColourRow16Reference(const FILM_PARAMS& params, const CHANNEL_TABLES& tables, const uint16_t* in,
                              uint16_t* out, int width);

}  // namespace lumidesk
