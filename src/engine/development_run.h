// The pieces both development runs (the preview and the batch) string
// together: reading a raw file with its sensor data, choosing the camera
// data, the raw development set-up with its crop, the colour pass from the
// parameter record, the finishing-stage settings, and the translation of the
// stages' own result codes into engine status codes.
//
// Result convention: every function here that can fail returns an engine
// status code (engine_api.h); the stages' internal codes are translated in
// this file and in engine_status.cpp only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/camera_params.h"
#include "engine/engine_status.h"
#include "shared/enhance_param.h"
#include "engine/qrf_reader.h"
#include "shared/raw_info.h"
#include "pipeline/colour_pass.h"
#include "pipeline/finish_stage.h"
#include "pipeline/raw_develop.h"
#include "shared/page_allocator.h"

namespace lumidesk {

// --- Camera parameter file references -----------------------------------------

// Registers a path and returns its reference (1, 2, ...; the same path keeps
// its reference). 0, 256, 1024 or 272.
int RegisterCameraFile(const char* path, uint32_t* reference);
// The path of a reference, or nullptr for 0 or an unknown reference.
const char* CameraFilePath(uint32_t reference);

// The camera data of one development.
class CameraSetup {
public:
    // Chooses the record's override block, the camera parameter file the
    // record refers to, or the built-in data. 0 or 272.
    int Select(const ENHANCE_PARAM& record);
    // Takes the record's override block when its flag is set (a render may
    // switch to it); otherwise keeps what Select chose. 0 or 272.
    int TakeOverride(const ENHANCE_PARAM& record);
    // Camera data for the core and the colour pass; nullptr for built-in.
    const CAMERA_DATA* data() const { return source_ == CameraDataSource::BuiltIn ? nullptr : block_.get(); }
    CameraDataSource source() const { return source_; }

private:
    int Ensure();
    std::unique_ptr<CAMERA_DATA> block_;
    CameraDataSource source_ = CameraDataSource::BuiltIn;
};

// --- Reading --------------------------------------------------------------------

// Reads the directories and the sensor data (L x H samples) of a raw file
// and applies the raw channel noise filter when the record switches it on
// and the file's GainControl is 2. The info's entry lists are freed before
// they are read again. Engine status.
int ReadRawFile(QrfReader& reader, const char* path, const ENHANCE_PARAM& record, RAW_INFO* info,
                PageVector<uint16_t>& sensor);

// The camera's picture settings as the maker note records them.
CameraPictureValues PictureValuesOf(const RAW_INFO& info);
// Writes them into the record's saturation, edge enhance, film tint,
// contrast, noise reduction, monochrome filter and colour mode.
void WriteCameraSettings(const CameraPictureValues& values, ENHANCE_PARAM* record);
// Exif LightSource and WhiteBalance of the file.
ExifLight ExifLightOf(const RAW_INFO& info);
// Exif GainControl present with value 2 (the noise filters need it).
bool HasGainControl2(const RAW_INFO& info);

// --- Raw development --------------------------------------------------------------

// The development's crop: with maker-note tag 0x0400 the active area's left
// + 20 and top + (active height - 2000) / 2; otherwise centred on the row
// length L and the sensor height. False when the crop does not fit.
bool ComputeCrop(const RAW_INFO& info, uint32_t* left, uint32_t* top);

// Fills the set-up of a whole-sensor development into 3008 x 2000: crop,
// black levels of tag 0x0401 (the raw tuning block's when
// tuningBlackLevels is true and the block's override flag is 1), the CFA
// arrangement, the camera data and the raw tuning values. Engine status
// (848 when the sensor cannot give a 3008 x 2000 crop).
// The raw tuning block of the parameter record, kept by a development.
struct RawTuning {
    int32_t present = 0;
    RAW_TUNING_BLOCK block{};
    static RawTuning Of(const ENHANCE_PARAM& record) { return {record.rawTuningPresent, record.rawTuning}; }
};
int MakeRawDevelopSetup(const RAW_INFO& info, const PageVector<uint16_t>& sensor,
                        const CAMERA_DATA* camera, const RawTuning& tuning, bool tuningBlackLevels,
                        RAW_DEVELOP_SETUP* setup);

// --- Colour -------------------------------------------------------------------------

// Prepares the colour pass from the record, the file's Exif light values,
// the camera data and the gray statistics of the development, and writes the
// colour temperature and tint the white balance used back into the record.
// Engine status.
int PrepareColourPass(COLOUR_PASS& pass, COLOUR_PARAMS& params, ENHANCE_PARAM* record,
                      const RAW_INFO& info, const CAMERA_DATA* camera, const GRAY_STATS& stats);

// Runs the colour pass over `height` rows of `width` pixels (pitches in
// samples; in may equal out). Rows are independent, so `threads` (1 or 2)
// workers share them; the bytes do not depend on the count.
void ApplyColourRows(const COLOUR_PASS& pass, const uint16_t* in, size_t inPitch, uint16_t* out,
                     size_t outPitch, int32_t width, int32_t height, int threads);

// --- Finishing ------------------------------------------------------------------------

// The finishing-stage settings of one development, from the record and the
// camera's picture settings.
struct FinishSettings {
    FILM_INPUTS film;
    FINISH_VIGNETTING vignetting;
    std::array<TONE_CURVE, 4> curves;   // master, red, green, blue
};

// Film type resolution (As Shot takes the camera's values), levels, colour
// space, vignetting by lens code, the record's film table when present and
// the four curves (count and first 10 points).
FinishSettings FinishSettingsFrom(const ENHANCE_PARAM& record, const CameraPictureValues& camera);

// The record's curve as the finishing stage keeps it.
TONE_CURVE StageCurve(const ::TONE_CURVE& recordCurve);

// Hands settings and geometry to a stage. Engine status.
int ConfigureFinish(FinishStage& stage, const FinishSettings& settings, const FINISH_GEOMETRY& geometry,
                    int bitsPerSample);

// Geometry of a finishing run over a whole width x height image at 100 %.
FINISH_GEOMETRY WholeImageGeometry(int32_t width, int32_t height, bool bottomUp);

// --- Image helpers ----------------------------------------------------------------------

// Nearest-neighbour reduction of a whole 16-bit image (rows of srcStride
// samples) to dstWidth x dstHeight (rows of Stride16(dstWidth)). Engine status.
int ReduceWhole16(const uint16_t* src, int32_t width, int32_t height, size_t srcStride, uint16_t* dst,
                  int32_t dstWidth, int32_t dstHeight);

// Samples per row of a 16-bit image / bytes per row of an 8-bit image.
inline size_t Stride16(int32_t width) { return Rgb16RowSamples(static_cast<uint32_t>(width)); }
inline size_t Stride8(int32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3); }

// Grows a buffer to at least n elements without shrinking it (so repeated
// renders and batch files reuse memory). False when memory fails.
template <typename T, typename A>
bool EnsureSize(std::vector<T, A>& v, size_t n) {
    if (v.size() >= n) return true;
    try {
        v.resize(n);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace lumidesk
