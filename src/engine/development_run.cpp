/*
 * Turns the parameter record and a raw file into the inputs of the development stages, and runs
 * the short steps around them. A run reads the sensor data, fills a raw set-up that points at it,
 * prepares the colour pass from the development's gray statistics, then hands film, geometry,
 * vignetting and curves to the finishing stage. The record names camera files by number, which
 * CameraSetup resolves through the path table, the shared state here, guarded by a mutex. The raw
 * set-up borrows the sensor and camera blocks, so both must outlive it.
 */
#include "engine/development_run.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "engine/engine_api.h"
#include "engine/engine_status.h"
#include "engine/colour_params_record.h"
#include "pipeline/band_runner.h"
#include "pipeline/geometry.h"
#include "pipeline/image_filter.h"
#include "pipeline/raw_channel_filter.h"

namespace lumidesk {

// --- Camera parameter file references ----------------------------------------

namespace {

// Paths live for the whole process; a reference is index + 1. The table is
// small (one path per program folder), and both threads may register.
std::mutex gCameraPathsMutex;
// Each string has its own heap block, so growing the vector moves only the pointers and the text
// stays at its address. Entries are not removed or reordered, which keeps index + 1 valid as a
// reference.
std::vector<std::unique_ptr<std::string>> gCameraPaths;

}  // namespace

int RegisterCameraFile(const char* path, uint32_t* reference) {
    if (!path || !reference) return ENG_BAD_ARGUMENT;
    // Leaves room for the terminator: 259 characters pass, 260 are refused.
    if (std::strlen(path) >= ENG_PATH_CAPACITY) return ENG_PATH_TOO_LONG;
    try {
        std::lock_guard<std::mutex> lock(gCameraPathsMutex);
        for (size_t i = 0; i < gCameraPaths.size(); ++i) {
            // Compares the exact text, so two spellings of the same location get two references.
            if (*gCameraPaths[i] == path) {
                *reference = static_cast<uint32_t>(i + 1);
                return ENG_OK;
            }
        }
        // If memory fails here the vector is unchanged and the caller's reference is not written.
        gCameraPaths.push_back(std::make_unique<std::string>(path));
        *reference = static_cast<uint32_t>(gCameraPaths.size());
        return ENG_OK;
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
}

// The returned pointer is used after the lock is released. That works because registered strings
// are neither changed nor freed while the process runs.
const char* CameraFilePath(uint32_t reference) {
    std::lock_guard<std::mutex> lock(gCameraPathsMutex);
    if (reference == 0 || reference > gCameraPaths.size()) return nullptr;
    return gCameraPaths[reference - 1]->c_str();
}

int CameraSetup::Ensure() {
    // The block is allocated once and reused, so a pointer from data() keeps its address, but a
    // later Select or TakeOverride changes what it points to.
    if (!block_) {
        block_.reset(new (std::nothrow) CAMERA_DATA);
        if (!block_) return ENG_OUT_OF_MEMORY;
    }
    return ENG_OK;
}

int CameraSetup::Select(const ENHANCE_PARAM& record) {
    if (int rc = Ensure()) return rc;
    // Reference 0 or an unknown one gives a null path here. The block is allocated even if the
    // built-in data is chosen; data() then hides it by looking at source_.
    source_ = SelectCameraData(CameraFilePath(record.cameraFileRef), &record, block_.get());
    return ENG_OK;
}

int CameraSetup::TakeOverride(const ENHANCE_PARAM& record) {
    if (!record.cameraDataOverride) return ENG_OK;
    if (int rc = Ensure()) return rc;
    *block_ = record.cameraData;
    // Switching the source makes data() return the block even when Select had chosen the built-in
    // data.
    source_ = CameraDataSource::Override;
    return ENG_OK;
}

// --- Reading -----------------------------------------------------------------

int ReadRawFile(QrfReader& reader, const char* path, const ENHANCE_PARAM& record, RAW_INFO* info,
                PageVector<uint16_t>& sensor) {
    // Has to come before readInfo, which fills the lists again.
    RawInfoFreeLists(info);
    int rc = ToEngineStatus(StatusSource::Reader, reader.readInfo(path, info));
    if (rc != ENG_OK) return rc;
    // The reader has checked the sensor data against the file's size; the
    // row length is bounded by what the development can process.
    if (info->sensorWidth == 0 || info->sensorWidth > static_cast<uint32_t>(kRawMaxWidth) ||
        info->sensorHeight == 0)
        return ENG_STRUCTURE_ERROR;
    const size_t count = QrfReader::sensorSampleCount(*info);
    // The buffer only grows, so after a larger file it holds more than count samples. Take the
    // valid extent from info, not from sensor.size().
    if (!EnsureSize(sensor, count)) return ENG_OUT_OF_MEMORY;
    rc = ToEngineStatus(StatusSource::Reader, reader.readSensorData(*info, sensor.data(), count));
    if (rc != ENG_OK) return rc;

    // The filter works on the sensor buffer itself, so later stages see filtered samples and the
    // unfiltered ones need a new read.
    if (RawChannelFilterEnabled(record.rawNoiseOn, info->exif.gainControl.present != 0,
                                info->exif.gainControl.value)) {
        RAW_CHANNEL_FILTER_PARAMS p;
        p.width = record.rawNoiseWidth;
        std::memcpy(p.table, record.rawNoiseTable, sizeof p.table);
        p.channelR = record.rawNoiseR;
        p.channelG1 = record.rawNoiseG1;
        p.channelG2 = record.rawNoiseG2;
        p.channelB = record.rawNoiseB;
        p.blend = record.rawNoiseBlend;
        rc = StatusFromNoiseFilter(RawChannelFilterApply(sensor.data(), info->sensorWidth, info->sensorHeight,
                                                         info->rowLength, p));
        if (rc != ENG_OK) return rc;
    }
    return ENG_OK;
}

CameraPictureValues PictureValuesOf(const RAW_INFO& info) {
    const RAW_MAKER_NOTE& m = info.makerNote;
    CameraPictureValues v;
    // Without picture settings in the maker note, the adjustments keep the defaults of
    // CameraPictureValues and hasPictureSettings is not set.
    if (m.hasPictureSettings) {
        v.hasPictureSettings = true;
        v.contrast = PictureCodeToAdjust(m.pictureSettings[1]);
        v.edgeEnhance = PictureCodeToAdjust(m.pictureSettings[2]);
        v.saturation = PictureCodeToAdjust(m.pictureSettings[3]);
        v.filmTint = PictureCodeToAdjust(m.pictureSettings[4]);
        v.noiseReduction = PictureCodeToNoise(m.pictureSettings[5]);
    }
    v.monochromeFilterCode = m.monoFilter.present ? m.monoFilter.value : 0;
    v.colourMode = m.colourMode.present ? int(m.colourMode.value) : int(CAMERA_MODE_COLOUR);
    return v;
}

void WriteCameraSettings(const CameraPictureValues& v, ENHANCE_PARAM* record) {
    record->saturation = v.saturation;
    record->edgeEnhance = v.edgeEnhance;
    record->filmTint = v.filmTint;
    record->contrast = v.contrast;
    record->noiseReduction = v.noiseReduction;
    // A code outside the range from green to red is stored as the standard filter, so the record
    // does not carry an unknown code from the file.
    record->monochromeFilter = v.monochromeFilterCode >= MONO_FILTER_GREEN && v.monochromeFilterCode <= MONO_FILTER_RED
                                   ? v.monochromeFilterCode
                                   : MONO_FILTER_STANDARD;
    record->cameraColourMode = v.colourMode;
}

ExifLight ExifLightOf(const RAW_INFO& info) {
    ExifLight e;
    e.hasLightSource = info.exif.lightSource.present != 0;
    e.lightSource = info.exif.lightSource.value;
    e.hasWhiteBalance = info.exif.whiteBalance.present != 0;
    e.whiteBalance = info.exif.whiteBalance.value;
    return e;
}

bool HasGainControl2(const RAW_INFO& info) {
    // The value counts only when the tag is present.
    return info.exif.gainControl.present && info.exif.gainControl.value == 2;
}

// --- Raw development -----------------------------------------------------------

bool ComputeCrop(const RAW_INFO& info, uint32_t* left, uint32_t* top) {
    int64_t l, t;
    if (info.makerNote.hasActiveArea) {
        const uint16_t* a = info.makerNote.activeArea;
        // Signed 64-bit arithmetic lets a crop that does not fit go negative and be caught below
        // instead of wrapping. An active area with left 12, top 8 and height 2012 gives left 32
        // and top 8 + 12 / 2 = 14.
        l = int64_t(a[0]) + 20;
        t = int64_t(a[1]) + (int64_t(a[3]) - int64_t(kWorkingImageHeight)) / 2;
    } else {
        // Centres on the stored row length, while the fit check below uses sensorWidth. A row
        // length of 3040 gives left 16, so the sensor must be at least 3024 wide.
        l = (int64_t(info.rowLength) - int64_t(kWorkingImageWidth)) / 2;
        t = (int64_t(info.sensorHeight) - int64_t(kWorkingImageHeight)) / 2;
    }
    // Must precede the casts, which would turn a negative offset into a huge unsigned one.
    if (l < 0 || t < 0) return false;
    if (l + kWorkingImageWidth > info.sensorWidth || t + kWorkingImageHeight > info.sensorHeight) return false;
    *left = static_cast<uint32_t>(l);
    *top = static_cast<uint32_t>(t);
    return true;
}

int MakeRawDevelopSetup(const RAW_INFO& info, const PageVector<uint16_t>& sensor,
                        const CAMERA_DATA* camera, const RawTuning& record, bool tuningBlackLevels,
                        RAW_DEVELOP_SETUP* s) {
    *s = RAW_DEVELOP_SETUP{};
    // Accepts a buffer larger than needed, since ReadRawFile does not shrink it. The separate
    // empty test catches a sample count of 0, which the size comparison lets through.
    if (sensor.size() < QrfReader::sensorSampleCount(info) || sensor.empty())
        return ToEngineStatus(StatusSource::RawCore, kCoreBadSetup);
    if (!ComputeCrop(info, &s->cropLeft, &s->cropTop)) return ToEngineStatus(StatusSource::RawCore, kCoreBadSetup);
    // Points into the caller's vector: growing or freeing it before the development ends leaves
    // this pointer dangling.
    s->samples = sensor.data();
    s->width = info.sensorWidth;
    s->height = info.sensorHeight;
    s->pitch = info.rowLength;
    s->cfaArrangement = info.rawDir.cfaPattern.value == 0x01000201u ? 1 : 0;
    // Black levels are 12-bit sample values; anything larger blacks the
    // channel out completely, which 4095 already does.
    auto black = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, 0, 4095)); };
    // The record's levels need the caller's consent, a present block and an override flag of
    // exactly 1; otherwise the maker note's levels apply, and without those the reset value stays.
    const bool tuning = tuningBlackLevels && record.present && record.block.blackOverride == 1;
    for (int c = 0; c < 4; ++c) {
        if (tuning) s->black[c] = black(record.block.blackLevels[c]);
        else if (info.makerNote.hasBlackLevels) s->black[c] = black(info.makerNote.blackLevels[c]);
    }
    s->outWidth = kWorkingImageWidth;
    s->outHeight = kWorkingImageHeight;
    s->camera = camera;
    if (record.present) {
        // The limit and the band width are copied only when their flags are set; otherwise they
        // keep the reset values.
        s->lowerLimitFlag = record.block.useLowerLimit;
        if (s->lowerLimitFlag) s->lowerLimit = record.block.lowerLimit;
        s->bandWidthFlag = record.block.useBandWidth;
        if (s->bandWidthFlag) s->bandWidth = record.block.bandWidth;
    }
    const int check = RawDevelopCheckSetup(*s);
    return check == kRawDevelopOk ? ENG_OK : StatusFromRawDevelop(check, 0);
}

// --- Colour ------------------------------------------------------------------------

int PrepareColourPass(COLOUR_PASS& pass, COLOUR_PARAMS& params, ENHANCE_PARAM* record,
                      const RAW_INFO& info, const CAMERA_DATA* camera, const GRAY_STATS& stats) {
    // Resolved once and used twice, to fill the parameters and to write back, so both follow the
    // same white balance choice.
    const WhiteBalanceRequest wb = ResolveWhiteBalance(*record, ExifLightOf(info));
    try {
        FillColourParams(pass, params, *record, wb, camera);
        const int32_t rc = ColourPassPrepare(pass, params, stats);
        const int status = StatusFromColour(rc);
        if (status != ENG_OK) return status;
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    const ColourPassReport report = ReportWhiteBalance(params);
    // Comes last, so a failed preparation returns without this write-back.
    WriteBackWhiteBalance(record, wb, report.temperature, report.tint25);
    return ENG_OK;
}

void ApplyColourRows(const COLOUR_PASS& pass, const uint16_t* in, size_t inPitch, uint16_t* out,
                     size_t outPitch, int32_t width, int32_t height, int threads) {
    // Rows are independent: margin 0.
    RunBands(
        height, 0,
        [&](const Band& band) {
            // Each pass touches only row y of both images, so bands can run in parallel and in may
            // equal out. The size_t products keep large offsets from overflowing 32 bits.
            for (int64_t y = band.begin; y < band.end; ++y)
                ColourPassProcessRow(pass, in + size_t(y) * inPitch, width, out + size_t(y) * outPitch);
        },
        threads);
}

// --- Finishing ---------------------------------------------------------------------

TONE_CURVE StageCurve(const ::TONE_CURVE& c) {
    // The unqualified name is the stage's own type; the parameter's :: prefix selects the record's
    // type of the same name.
    TONE_CURVE t;
    t.count = c.count;
    // Limits only the copying. A count of 12 copies ten points but still reaches the stage as 12,
    // and a negative count copies none.
    const int n = std::clamp<int32_t>(c.count, 0, 10);
    for (int i = 0; i < n; ++i) {
        t.points[i][0] = c.points[i][0];
        t.points[i][1] = c.points[i][1];
    }
    return t;
}

FinishSettings FinishSettingsFrom(const ENHANCE_PARAM& record, const CameraPictureValues& camera) {
    FinishSettings s;
    const FilmSettings f = ResolveFilm(record, camera);
    switch (f.filmType) {
    case FILM_BLACK_WHITE: s.film.filmType = kFilmBlackWhite; break;
    case FILM_SEPIA: s.film.filmType = kFilmSepia; break;
    case FILM_MONOTONE: s.film.filmType = kFilmMonotone; break;
    case FILM_VIVID: s.film.filmType = kFilmVivid; break;
    // As well as colour film, any type not listed above ends up here.
    default: s.film.filmType = kFilmColor; break;
    }
    s.film.saturation = f.saturation;
    s.film.edgeEnhance = f.edgeEnhance;
    s.film.filmTint = f.filmTint;
    s.film.contrast = f.contrast;
    s.film.noiseReduction = f.noiseReduction;
    // The filter is passed on only for black and white film; other types get 0, whatever the
    // record holds.
    s.film.monoFilter = f.filmType == FILM_BLACK_WHITE ? f.monochromeFilter : 0;
    s.film.highlightPoint = record.levelsHighlight;
    s.film.shadowPoint = record.levelsShadow;
    s.film.colourSpace = FinishColourSpaceCode(record);
    // Passed by pointer, so the record's table must stay alive while these settings are in use.
    s.film.filmTable = record.filmTablePresent ? record.filmTable : nullptr;

    const int focal = VignettingFocalLength(record.vignettingLens);
    // A lens code without a focal length leaves the vignetting settings at their defaults.
    if (focal > 0) {
        s.vignetting.onCode = kVignettingOn;
        s.vignetting.focalLength = focal;
        s.vignetting.intensity = record.vignettingIntensity;
    }
    s.curves[kCurveMaster] = StageCurve(record.masterCurve);
    s.curves[kCurveRed] = StageCurve(record.redCurve);
    s.curves[kCurveGreen] = StageCurve(record.greenCurve);
    s.curves[kCurveBlue] = StageCurve(record.blueCurve);
    return s;
}

int ConfigureFinish(FinishStage& stage, const FinishSettings& settings, const FINISH_GEOMETRY& geometry,
                    int bitsPerSample) {
    try {
        // The first failing step ends the sequence, and the stage keeps what earlier steps set.
        // After a failure, configure it again in full before running it.
        if (int32_t rc = stage.SetFilm(settings.film)) return StatusFromFinish(rc);
        if (int32_t rc = stage.SetGeometry(geometry, bitsPerSample)) return StatusFromFinish(rc);
        if (int32_t rc = stage.SetVignetting(settings.vignetting)) return StatusFromFinish(rc);
        if (int32_t rc = stage.SetToneCurves(settings.curves)) return StatusFromFinish(rc);
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    return ENG_OK;
}

FINISH_GEOMETRY WholeImageGeometry(int32_t width, int32_t height, bool bottomUp) {
    FINISH_GEOMETRY g;
    g.imageHeight = height;
    g.imageWidth = width;
    g.zoom = 100;
    g.regionWidth = width;
    g.regionHeight = height;
    g.bottomUp = bottomUp;
    return g;
}

// --- Image helpers -------------------------------------------------------------------

int ReduceWhole16(const uint16_t* src, int32_t width, int32_t height, size_t srcStride, uint16_t* dst,
                  int32_t dstWidth, int32_t dstHeight) {
    SCALE_REQUEST q;
    q.height = height;
    q.width = width;
    q.dstHeight = dstHeight;
    q.dstWidth = dstWidth;
    // The request holds 32-bit strides, so srcStride must fit in an int32_t. Both strides count
    // samples, not bytes.
    q.srcStride = static_cast<int32_t>(srcStride);
    q.dstStride = static_cast<int32_t>(Stride16(dstWidth));
    // Three samples of 16 bits per pixel.
    q.pixelBits = 48;
    return StatusFromGeometry(ReduceNearest(&q, src, dst), GeometryOp::Cut);
}

}  // namespace lumidesk
