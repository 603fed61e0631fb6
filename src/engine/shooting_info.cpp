/*
 * Copies the recorded items of a raw file one by one into the caller's block, each guarded by its
 * own presence flag in the record. No flag is ever cleared here, so a block reused for another
 * file must be emptied first or it mixes the values of both.
 */
#include "engine/shooting_info.h"

#include <cstring>

namespace lumidesk {

void FillShootingInfo(const RAW_INFO& raw, SHOOTING_INFO* out) {
    const RAW_EXIF_DIR& x = raw.exif;
    const RAW_MAKER_NOTE& m = raw.makerNote;
    if (x.exposureTime.present) {
        out->hasExposureTime = 1;
        // Fractions are handed on as numerator and denominator without dividing, so a denominator
        // of 0 reaches whoever uses the block.
        out->exposureTime[0] = x.exposureTime.num;
        out->exposureTime[1] = x.exposureTime.den;
    }
    if (x.exposureProgram.present) { out->hasExposureProgram = 1; out->exposureProgram = x.exposureProgram.value; }
    if (x.exposureMode.present) { out->hasExposureMode = 1; out->exposureMode = x.exposureMode.value; }
    if (x.exposureBias.present) {
        out->hasExposureBias = 1;
        out->exposureBias[0] = x.exposureBias.num;
        out->exposureBias[1] = x.exposureBias.den;
    }
    if (x.meteringMode.present) { out->hasMeteringMode = 1; out->meteringMode = x.meteringMode.value; }
    if (x.isoSpeedRatings.present) { out->hasIso = 1; out->iso = x.isoSpeedRatings.value; }
    if (x.hasDateTimeOriginal) {
        out->hasDateTime = 1;
        std::memcpy(out->dateTime, x.dateTimeOriginal, sizeof out->dateTime);
        // The copy takes the full field length, so the last byte is forced to 0 to end the text
        // even when the source fills the field.
        out->dateTime[sizeof out->dateTime - 1] = 0;
        // Each separator is tested on its own: YYYY:MM:DD becomes YYYY/MM/DD, while the colons of
        // the time and any other character at these positions stay.
        if (out->dateTime[4] == ':') out->dateTime[4] = '/';
        if (out->dateTime[7] == ':') out->dateTime[7] = '/';
    }
    if (x.lightSource.present) { out->hasLightSource = 1; out->lightSource = x.lightSource.value; }
    if (x.flash.present) { out->hasFlash = 1; out->flash = x.flash.value; }
    if (x.colorSpace.present) { out->hasColorSpace = 1; out->colorSpace = x.colorSpace.value; }
    if (m.imageWidth.present) { out->hasImageWidth = 1; out->imageWidth = int32_t(m.imageWidth.value); }
    if (m.imageHeight.present) { out->hasImageHeight = 1; out->imageHeight = int32_t(m.imageHeight.value); }
    if (x.whiteBalance.present) { out->hasWhiteBalance = 1; out->whiteBalance = x.whiteBalance.value; }
    if (m.colourMode.present) { out->hasColourMode = 1; out->colourMode = m.colourMode.value; }
    if (m.hasCameraName) {
        out->hasCameraName = 1;
        std::memcpy(out->cameraName, m.cameraName, sizeof out->cameraName);
        out->cameraName[sizeof out->cameraName - 1] = 0;
    }
    if (raw.ifd0.hasModel) {
        out->hasModel = 1;
        // Clearing first removes the tail of a longer earlier model. The length stops at the
        // terminator or one byte short of the field, so the last byte stays 0.
        std::memset(out->model, 0, sizeof out->model);
        const size_t n = strnlen(raw.ifd0.model, sizeof out->model - 1);
        std::memcpy(out->model, raw.ifd0.model, n);
    }
}

}  // namespace lumidesk
