// Rendering a Selection item's thumbnail with the item's parameters.
//
// The thumbnail was developed by the camera, so white balance and exposure
// cannot be redone on it. Instead the finishing stage is set up to
// approximate them: the film settings of the record (or the camera's), and
// eight colour-balance offsets o0..o7 derived from the white balance's
// temperature class, the tint and the exposure compensation. The finishing
// stage gives the offsets this meaning (film_params.h):
//   o0  brightness            o1  contrast
//   o2  red, lower knot (64)  o3  red, upper knot (192)
//   o4  green, lower knot     o5  green, upper knot
//   o6  blue, lower knot      o7  blue, upper knot
// so a warm light source (low temperature class) adds blue and takes the
// yellow cast off, a positive tint adds red and blue (magenta), a negative
// tint adds green and blue, and a positive exposure raises the brightness
// and the contrast.
#pragma once

#include <cstdint>

#include "shared/enhance_param.h"
#include "engine/qrf_reader.h"
#include "pipeline/film_params.h"

namespace lumidesk {

// Temperature class of the record's white balance: 3000 ... 8000 for the
// presets, the colour temperature rounded down to thousands for a custom
// white balance, 0 (none) for As Shot, Auto-less modes and the gray point.
int32_t ThumbnailTemperatureClass(const ENHANCE_PARAM& record);

// Film mode and values of the thumbnail render (picture settings of the raw
// file for film type As Shot).
FILM_INPUTS ThumbnailFilmInputs(const ENHANCE_PARAM& record, const PICTURE_SETTINGS& camera);

// The eight offsets for a film mode (monochromeModes: black and white,
// sepia or monotone), added into o[0..7].
void AddThumbnailOffsets(const ENHANCE_PARAM& record, bool monochromeModes, int32_t o[8]);

// The whole render (see EngRenderThumbnail). Engine status.
int RenderThumbnail(QrfReader& reader, const char* path, const int32_t size[2], const uint8_t* source,
                    uint8_t* destination, int32_t angle, const ENHANCE_PARAM& record);

}  // namespace lumidesk
