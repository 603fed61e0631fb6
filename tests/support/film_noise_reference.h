// The film noise reduction written pixel by pixel, straight from its
// definition: every sum read from the Y, u and v planes (edge rows and
// columns repeated), medians by sorting, the edge sector by the arc-tangent
// form.  Slow; the tests compare the row-streaming stage with it.
#pragma once

#include <cstdint>
#include <vector>

namespace lumidesk {

// Interleaved RGB, width x height pixels, no row padding; level 1..5.
std::vector<uint8_t> FilmNoiseReference(const std::vector<uint8_t>& src, int width, int height, int level);
std::vector<uint16_t> FilmNoiseReference(const std::vector<uint16_t>& src, int width, int height, int level);

}  // namespace lumidesk
