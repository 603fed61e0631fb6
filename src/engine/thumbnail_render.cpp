/*
 * Renders a camera-made thumbnail by turning it, widening its 8-bit samples, running the finishing
 * stage and converting the result back to 8-bit blue-green-red. White balance, tint and exposure
 * enter only as the eight offsets that ThumbnailFilmInputs collects along with the film values.
 * All steps work on local buffers, and the destination is written last, so a failure leaves the
 * caller's picture as it was.
 */
#include "engine/thumbnail_render.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/development_run.h"
#include "engine/engine_api.h"
#include "engine/engine_status.h"
#include "pipeline/finish_stage.h"
#include "pipeline/geometry.h"

namespace lumidesk {

namespace {

// Colour-balance offsets (o0..o7) per temperature class, for the colour
// film modes and for black and white, sepia and monotone.
struct ClassOffsets {
    int32_t temperature;
    int32_t colour[8];
    int32_t mono[8];
};
// Rows are matched by exact class. A class without a row, such as 0, 1000 or 11000, adds nothing,
// the same as the neutral 5000 row.
constexpr ClassOffsets kClassOffsets[] = {
    {2000, {0, 0, -30, -10, 20, 0, 80, 127}, {-40, -10, 0, 0, 0, 0, 0, 0}},
    {3000, {0, -20, 0, -10, 20, 0, 90, 10}, {-30, -10, 0, 0, 0, 0, 0, 0}},
    {4000, {0, -20, 0, -5, 10, 0, 40, 0}, {-20, 0, 0, 0, 0, 0, 0, 0}},
    {5000, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {6000, {5, 5, 5, 5, 10, 0, 0, 0}, {10, 0, 0, 0, 0, 0, 0, 0}},
    {7000, {10, 10, 15, 5, 10, 0, -10, 0}, {15, 0, 0, 0, 0, 0, 0, 0}},
    {8000, {5, 5, 5, 3, 5, 0, -2, 0}, {20, 0, 0, 0, 0, 0, 0, 0}},
    {9000, {5, 5, 5, 3, 5, 0, -5, 0}, {25, 0, 0, 0, 0, 0, 0, 0}},
    {10000, {10, 10, 3, 3, 3, 3, -5, -5}, {30, 0, 0, 0, 0, 0, 0, 0}},
};

// Statistics size of the thumbnail's whole-image analysis.
constexpr int32_t kStatsWidth = 80;
constexpr int32_t kStatsHeight = 53;

}  // namespace

int32_t ThumbnailTemperatureClass(const ENHANCE_PARAM& p) {
    // Integer division rounds down: 5650 gives class 5000.
    if (p.whiteBalanceMode == WB_MODE_CUSTOM) return (p.colourTemperature / 1000) * 1000;
    if (p.whiteBalanceMode != WB_MODE_PRESET) return 0;
    switch (p.whiteBalancePreset) {
    case 1: case 7: case 12: case 15: case 16: return 5000;
    case 2: return 6000;
    case 3: return 8000;
    case 4: case 9: return 4000;
    case 8: case 13: return 7000;
    case 5: case 6: case 10: case 11: case 14: return 3000;
    default: return 0;
    }
}

// Adds to what o already holds, without clamping. Example in colour: custom 3200 K, tint 2 and
// exposure 1 on zeroed offsets. Class 3000 gives {0, -20, 0, -10, 20, 0, 90, 10}, the tint makes
// it {-1, -21, 2, -8, 20, 0, 96, 16}, and the exposure ends at {4, 9, 2, -8, 20, 0, 96, 16}.
void AddThumbnailOffsets(const ENHANCE_PARAM& p, bool monochromeModes, int32_t o[8]) {
    const int32_t t = ThumbnailTemperatureClass(p);
    for (const ClassOffsets& c : kClassOffsets) {
        if (c.temperature != t) continue;
        const int32_t* add = monochromeModes ? c.mono : c.colour;
        for (int i = 0; i < 8; ++i) o[i] += add[i];
    }
    const int32_t tint = p.tint;
    // A tint of 0 also takes this branch, so o0 and o1 each drop by 1 even then.
    if (tint >= 0) {
        o[2] += tint;
        o[3] += tint;
        o[6] += 3 * tint;
        o[7] += 3 * tint;
        o[1] -= 1;
        o[0] -= 1;
    } else {
        // The sign is turned round, so a tint of -3 adds 3 to both knots of green and of blue.
        for (int i = 4; i < 8; ++i) o[i] += -tint;
    }
    const int32_t k = p.exposure;
    // The contrast step is fixed while brightness grows with the exposure: -2 gives o1 - 20 and o0
    // - 8, +2 gives o1 + 30 and o0 + 10.
    if (k < 0) {
        o[1] -= 20;
        o[0] += 4 * k;
    } else if (k > 0) {
        o[1] += 30;
        o[0] += 5 * k;
    }
}

FILM_INPUTS ThumbnailFilmInputs(const ENHANCE_PARAM& p, const PICTURE_SETTINGS& camera) {
    FILM_INPUTS in;
    in.saturation = p.saturation;
    in.edgeEnhance = p.edgeEnhance;
    in.filmTint = p.filmTint;
    in.contrast = p.contrast;
    in.noiseReduction = p.noiseReduction;
    in.highlightPoint = p.levelsHighlight;
    in.shadowPoint = p.levelsShadow;
    // The camera's values replace five of the record's; highlight and shadow points still come
    // from the record. A file without picture settings leaves all of the record's values in force.
    if (p.filmType == FILM_AS_SHOT && camera.hasSettings) {
        in.saturation = camera.saturation;
        in.edgeEnhance = camera.edgeEnhance;
        in.filmTint = camera.tint;
        in.contrast = camera.contrast;
        in.noiseReduction = camera.noiseReduction;
    }
    // Vivid is built from the record's own values, each one step up, since the camera's are taken
    // for As Shot only.
    if (p.filmType == FILM_VIVID) {
        in.saturation += 1;
        in.filmTint += 1;
        in.contrast += 1;
        in.highlightPoint += 1;
    }
    switch (p.filmType) {
    case FILM_AS_SHOT:
        in.filmType = camera.hasColourMode && camera.colourMode == CAMERA_MODE_MONOCHROME ? kFilmBlackWhite
                                                                                            : kFilmColor;
        break;
    case FILM_BLACK_WHITE: in.filmType = kFilmBlackWhite; break;
    case FILM_SEPIA: in.filmType = kFilmSepia; break;
    case FILM_MONOTONE: in.filmType = kFilmMonotone; break;
    default: in.filmType = kFilmColor; break;   // Color and Vivid
    }
    // Runs after the film type is settled, so an As Shot picture taken in monochrome is included.
    // The filter is the record's even then, and a value out of range falls back to the standard
    // one.
    if (in.filmType == kFilmBlackWhite)
        in.monoFilter = p.monochromeFilter >= MONO_FILTER_GREEN && p.monochromeFilter <= MONO_FILTER_RED
                            ? p.monochromeFilter
                            : MONO_FILTER_STANDARD;
    in.colourSpace = kColourSpaceSrgb;
    // Only a pointer is handed on, so the table must outlive the returned inputs.
    in.filmTable = p.filmTablePresent ? p.filmTable : nullptr;
    // Must follow the choice of film type, which picks the colour or mono column. Black and white,
    // sepia and monotone all take the mono one.
    AddThumbnailOffsets(p, in.filmType != kFilmColor, in.thumbnailOffsets);
    return in;
}

int RenderThumbnail(QrfReader& reader, const char* path, const int32_t size[2], const uint8_t* source,
                    uint8_t* destination, int32_t angle, const ENHANCE_PARAM& record) {
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return ENG_FILE_ERROR;
    PICTURE_SETTINGS camera{};
    // Read for every film type, not just As Shot, so an unreadable file fails the render before
    // any pixel work.
    const int read = reader.readPictureSettings(path, &camera);
    if (read != kRawOk) return StatusFromReaderQuery(read);

    const bool swap = angle == 90 || angle == 270;
    // size describes the source before the turn; w and h are the turned size, which all later
    // buffers and the destination use.
    const int32_t w = swap ? size[1] : size[0];
    const int32_t h = swap ? size[0] : size[1];
    try {
        // 1. Rotation (bottom-up, blue-green-red as handed in).
        std::vector<uint8_t> turned(Stride8(w) * size_t(h));
        if (angle == 0) {
            std::memcpy(turned.data(), source, turned.size());
        } else {
            ROTATE_REQUEST r;
            r.height = size[1];
            r.width = size[0];
            r.srcStride = static_cast<int32_t>(Stride8(size[0]));
            r.dstStride = static_cast<int32_t>(Stride8(w));
            r.pixelBits = 24;
            r.angle = angle;
            r.src = source;
            r.dst = turned.data();
            if (int rc = StatusFromGeometry(RotateImage(&r), GeometryOp::Rotate)) return rc;
        }
        // 2. To the finishing stage's 15-bit red-green-blue input: v << 7,
        // which its 8-bit entry conversion (v >> 7) gives back exactly.
        const size_t s16 = Stride16(w);
        std::vector<uint16_t> in(s16 * size_t(h));
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = turned.data() + size_t(y) * Stride8(w);
            uint16_t* q = in.data() + size_t(y) * s16;
            for (int32_t x = 0; x < w; ++x, p += 3, q += 3) {
                // Swaps blue and red while widening; the largest sample, 255, becomes 32640.
                q[0] = static_cast<uint16_t>(p[2] << 7);
                q[1] = static_cast<uint16_t>(p[1] << 7);
                q[2] = static_cast<uint16_t>(p[0] << 7);
            }
        }
        // 3. Whole-image statistics from an 80 x 53 reduction.
        std::vector<uint16_t> stats;
        // The view only points at its pixels, so stats is declared outside the block below to stay
        // alive until FinishRows is done.
        FINISH_IMAGE_VIEW view{in.data(), w, h, s16, true};
        // Both sides must be larger, so a 90 x 50 picture is analysed at full size. The reduced
        // size is the same for upright pictures, whose proportions are therefore not kept in the
        // statistics.
        if (w > kStatsWidth && h > kStatsHeight) {
            stats.resize(Stride16(kStatsWidth) * kStatsHeight);
            if (int rc = ReduceWhole16(in.data(), w, h, s16, stats.data(), kStatsWidth, kStatsHeight)) return rc;
            view = FINISH_IMAGE_VIEW{stats.data(), kStatsWidth, kStatsHeight, Stride16(kStatsWidth), true};
        }
        // 4. The finishing stage: sRGB, no vignetting, the record's curves.
        FinishSettings settings;
        settings.film = ThumbnailFilmInputs(record, camera);
        settings.curves[kCurveMaster] = StageCurve(record.masterCurve);
        settings.curves[kCurveRed] = StageCurve(record.redCurve);
        settings.curves[kCurveGreen] = StageCurve(record.greenCurve);
        settings.curves[kCurveBlue] = StageCurve(record.blueCurve);
        FinishStage stage;
        if (int rc = ConfigureFinish(stage, settings, WholeImageGeometry(w, h, true), 8)) return rc;
        // Set between configuring and finishing, so that the rows are finished with statistics of
        // the whole picture.
        stage.SetStatisticsImage(view, true);
        std::vector<uint8_t> out(Stride8(w) * size_t(h));
        if (int32_t rc = stage.FinishRows(in.data(), s16, out.data(), Stride8(w))) return StatusFromFinish(rc);
        // 5. Blue-green-red into the caller's buffer.
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = out.data() + size_t(y) * Stride8(w);
            // The destination needs Stride8(w) * h bytes for the turned size. Only the pixels are
            // written; padding at the row ends keeps its old content.
            uint8_t* q = destination + size_t(y) * Stride8(w);
            for (int32_t x = 0; x < w; ++x, p += 3, q += 3) {
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
            }
        }
    } catch (const std::bad_alloc&) {
        // Turns a failed allocation in any step above into a status, so this exception does not
        // reach the caller.
        return ENG_OUT_OF_MEMORY;
    }
    return ENG_OK;
}

}  // namespace lumidesk
