/*
 * Translates one development's record, resolved white-balance request and optional camera data
 * into the parameters that ColourPassPrepare reads. The defaults go in first and each later step
 * overwrites part of them, so without camera data the built-in matrices, tables and gamma stay in
 * force. ReportWhiteBalance reads the same parameters back, and shows what was used only once
 * ColourPassPrepare has run.
 */
#include "pipeline/colour_params_record.h"

#include <algorithm>

namespace lumidesk {

void FillColourParams(COLOUR_PASS& pass, COLOUR_PARAMS& params, const ENHANCE_PARAM& record,
                      const WhiteBalanceRequest& wb, const CAMERA_DATA* camera) {
    // Must come first: it clears the whole structure, so a value set earlier would be lost.
    ColourPassSetDefaults(pass, params);

    params.temperature = wb.temperature;
    params.tint = wb.tint25;
    params.grayRed = wb.gray[0];
    params.grayGreen = wb.gray[1];
    params.grayBlue = wb.gray[2];
    switch (wb.kind) {
    case WbKind::Preset:
        params.wbKind = kWbPreset;
        // The clamp keeps the 16-bit cast in range: -3 becomes 0 and 20 becomes 15.
        params.presetIndex = static_cast<uint16_t>(std::clamp(wb.index, 0, 15));
        break;
    case WbKind::Custom:
        params.wbKind = kWbTemperatureTint;
        break;
    case WbKind::GrayPoint:
        params.wbKind = kWbGrayPoint;
        break;
    case WbKind::Automatic:
    default:
        params.wbKind = kWbAutomatic;
        params.presetIndex = 15;
        break;
    }

    const int32_t ev10 = record.exposure;
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart. An exposure of -7 becomes 7 / 10 with sign 0.
    params.exposureNumerator = static_cast<uint16_t>(std::min(ev10 < 0 ? -static_cast<int64_t>(ev10) : ev10,
                                                              static_cast<int64_t>(65535)));
    params.exposureDenominator = 10;
    params.exposureSign = ev10 >= 0 ? 1 : 0;

    if (camera) {
        std::copy(camera->matrix1, camera->matrix1 + 9, params.cameraMatrix);
        std::copy(camera->matrix2, camera->matrix2 + 9, params.incandescentMatrix);
        params.normalTable = camera->table1;
        params.incandescentTable = camera->table2;
        params.cameraToneTable = camera->toneTable;
        params.gamma = -1.0;
    }
    if (record.rawTuningPresent && record.rawTuning.useDaylightStrength) {
        params.useAutoStrength = 1;
        params.autoStrength = record.rawTuning.daylightStrength;
    }
    params.cameraTableFlag = 1;
    // Adobe RGB output (and the preview, which always asks for it) keeps the
    // Adobe RGB working space; every other value is an sRGB file.
    ColourPassSetOutputSpace(params, record.outputColourSpace == COLOUR_SPACE_ADOBE_RGB);
}

ColourPassReport ReportWhiteBalance(const COLOUR_PARAMS& params) {
    return {params.temperature, params.tint};
}

}  // namespace lumidesk
