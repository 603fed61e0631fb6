// The forms of the colour pass's row functions. ColourPassProcessRow,
// ColourPassLookupRow and ColourPassToneRow (colour_pass.h) run the fastest
// form the processor has; every form gives the same values for every input.
//   Plain:  one pixel at a time, TetrahedralLookup as written; the reference,
//           and the form run where the processor has no AVX2.
//   Avx2:   eight pixels at a time with gathers; only where
//           ColourPassAvx2Available() says so.
#pragma once

#include <cstdint>

#include "pipeline/colour_pass.h"

namespace lumidesk {

void ColourPassProcessRowPlain(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, uint16_t* out);
void ColourPassLookupRowPlain(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, int16_t* working);
void ColourPassToneRowPlain(const COLOUR_PASS& pass, const int16_t* working, int32_t width, uint16_t* out);

// True when this processor (and system) runs AVX2 code.
bool ColourPassAvx2Available();
void ColourPassProcessRowAvx2(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, uint16_t* out);
void ColourPassLookupRowAvx2(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, int16_t* working);
void ColourPassToneRowAvx2(const COLOUR_PASS& pass, const int16_t* working, int32_t width, uint16_t* out);

}  // namespace lumidesk
