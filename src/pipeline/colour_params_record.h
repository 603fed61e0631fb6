// Filling the colour pass's parameters for one development from the
// development parameter record, and reading back what the white balance used.
#pragma once

#include <cstdint>

#include "engine/camera_data.h"
#include "engine/enhance_param.h"
#include "pipeline/colour_pass.h"

namespace lumidesk {

// Sets the defaults (ColourPassSetDefaults), then:
// - white balance from the resolved request: Automatic -> kind 0 (index 15),
//   Preset -> kind 1 with the request's index, Custom -> kind 2 with the
//   request's temperature and tint x 25, GrayPoint -> kind 4 with the gray
//   point;
// - exposure: numerator |exposure| (tenths of an EV), denominator 10, sign;
// - with camera data (not null): its matrix 1 and table 1 for normal light,
//   matrix 2 and table 2 for incandescent light, its tone table, and no
//   gamma step (the camera tone table carries the tone response);
// - the automatic strength of the record's raw tuning block when present
//   and flagged;
// - the camera-table flag 1, as every development uses it;
// - the working space of the output colour space: Adobe RGB for 2, sRGB for
//   every other value (ColourPassSetOutputSpace).
// camera must stay valid while the colour pass is prepared.
void FillColourParams(COLOUR_PASS& pass, COLOUR_PARAMS& params, const ENHANCE_PARAM& record,
                      const WhiteBalanceRequest& wb, const CAMERA_DATA* camera);

// What the colour pass reports after ColourPassPrepare, in the form
// WriteBackWhiteBalance takes: temperature in kelvin and tint x 25.
struct ColourPassReport {
    int temperature;
    int tint25;
};
ColourPassReport ReportWhiteBalance(const COLOUR_PARAMS& params);

}  // namespace lumidesk
