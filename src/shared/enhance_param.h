// The development parameter record ENHANCE_PARAM: every development setting
// carried from the user interface into the engine, copied by value.
//
// The record is stored whole in the configuration file and the favourites
// file, so its byte layout is a file format: 159776 bytes, little-endian,
// every field at the offset given beside it, no hidden padding. The struct
// below has that layout on the supported platforms (checked by the asserts at
// the end), but it is stored and loaded field by field with
// StoreEnhanceParam / LoadEnhanceParam, never by copying memory.
//
// The engine reads only the first 159520 bytes; the last 256 bytes belong to
// the tone-curve editor.
//
// This header can be included from C; the helper functions at the end are C++.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "shared/camera_data.h"

#ifdef __cplusplus
extern "C" {
#endif

// --- Named values ------------------------------------------------------------

enum {
    ENHANCE_PARAM_SIZE = 159776,        // stored size of the whole record
    ENHANCE_PARAM_ENGINE_SIZE = 159520  // the part the engine reads (and batch jobs copy)
};

// White balance mode (field whiteBalanceMode).
enum {
    WB_MODE_PRESET = 1,       // preset in whiteBalancePreset
    WB_MODE_GRAY_POINT = 2,   // picked gray point in grayRed/grayGreen/grayBlue
    WB_MODE_CUSTOM = 255      // colourTemperature and tint
};

// White balance presets (field whiteBalancePreset).
enum {
    WB_PRESET_AS_SHOT = 0,
    WB_PRESET_FINE_WEATHER = 1,
    WB_PRESET_CLOUDY = 2,
    WB_PRESET_SHADE = 3,
    WB_PRESET_FLUORESCENT_COOL_WHITE = 4,
    WB_PRESET_FLUORESCENT_BULB = 5,
    WB_PRESET_FLUORESCENT_WHITE = 6,
    WB_PRESET_FLUORESCENT_NEUTRAL_WHITE = 7,
    WB_PRESET_FLUORESCENT_DAYLIGHT = 8,
    WB_PRESET_HCR_FLUORESCENT_COOL_WHITE = 9,
    WB_PRESET_HCR_FLUORESCENT_BULB = 10,
    WB_PRESET_HCR_FLUORESCENT_WHITE = 11,
    WB_PRESET_HCR_FLUORESCENT_NEUTRAL_WHITE = 12,
    WB_PRESET_HCR_FLUORESCENT_DAYLIGHT = 13,
    WB_PRESET_INCANDESCENT = 14,
    WB_PRESET_FLASH = 15,
    WB_PRESET_AUTO = 16
};

// Ranges of the user-facing fields.
enum {
    WB_TEMPERATURE_MIN = 2000, WB_TEMPERATURE_MAX = 10000,
    WB_TINT_MIN = -10, WB_TINT_MAX = 10,
    EXPOSURE_MIN = -20, EXPOSURE_MAX = 20,            // tenths of an EV
    LEVELS_MIN = -25, LEVELS_MAX = 25,
    FILM_ADJUST_MIN = -5, FILM_ADJUST_MAX = 5,        // saturation, edge, film tint, contrast
    NOISE_REDUCTION_MIN = 0, NOISE_REDUCTION_MAX = 5,
    VIGNETTING_INTENSITY_MIN = -20, VIGNETTING_INTENSITY_MAX = 20
};

// Film type (field filmType).
enum {
    FILM_AS_SHOT = 0,
    FILM_COLOR = 1,
    FILM_BLACK_WHITE = 2,
    FILM_SEPIA = 3,
    FILM_MONOTONE = 4,
    FILM_VIVID = 5
};

// Monochrome filter (field monochromeFilter).
enum {
    MONO_FILTER_STANDARD = 0,   // no filter
    MONO_FILTER_GREEN = 1,
    MONO_FILTER_YELLOW = 2,
    MONO_FILTER_ORANGE = 3,
    MONO_FILTER_RED = 4
};

// Vignetting lens (field vignettingLens): 0 off, 1..9 the focal lengths
// 12, 15, 21, 25, 28, 35, 50, 75, 90 mm.
enum { VIGNETTING_LENS_OFF = 0, VIGNETTING_LENS_COUNT = 9 };

// Output colour space (field outputColourSpace); anything but 2 means sRGB.
enum { COLOUR_SPACE_SRGB = 1, COLOUR_SPACE_ADOBE_RGB = 2 };

// Colour space codes handed to the finishing stage.
enum { FINISH_SPACE_ADOBE_RGB = 100, FINISH_SPACE_SRGB = 101 };

// Camera colour mode (field cameraColourMode).
enum { CAMERA_MODE_COLOUR = 0, CAMERA_MODE_MONOCHROME = 1 };

// Tone curves: stored room for 16 points; the engine reads at most 10.
enum { TONE_CURVE_ROOM = 16, TONE_CURVE_MIN_POINTS = 2, TONE_CURVE_MAX_POINTS = 10 };

// Film table: 5 film bases (Color, Monochrome, Sepia, Monotone, Vivid) of 24
// items each; entry 24 * base + item. Entries 120..127 are unused.
enum { FILM_TABLE_SIZE = 128, FILM_BASE_COUNT = 5, FILM_ITEM_COUNT = 24 };

// Noise filter tables: one unsigned byte per weight, row after row.
enum { NOISE_TABLE_SIZE = 512 };

// --- Records -------------------------------------------------------------------

// A tone curve, 36 bytes: point count, then (input, output) byte pairs in
// increasing input order; unused points are zero. Identity: 2 points,
// (0, 0) and (255, 255).
typedef struct TONE_CURVE {
    int32_t count;                          // 0
    uint8_t points[TONE_CURVE_ROOM][2];     // 4: [i][0] input, [i][1] output
} TONE_CURVE;

// Raw-stage tuning values from the tool parameters, 80 bytes. Each value is
// guarded by a flag (1 = use the value, 0 = the raw stage's default).
typedef struct RAW_TUNING_BLOCK {
    int32_t useLowerLimit;          // 0
    int32_t unused4;                // 4
    double lowerLimit;              // 8   FilmParamItem_DIP_TH_DEF_HIDARI
    int32_t blackOverride;          // 16  1 = use blackLevels (never set from the tool parameters)
    int32_t blackLevels[4];         // 20
    int32_t useBandWidth;           // 36
    double bandWidth;               // 40  FilmParamItem_DIP_TH_DEF_SEPPEN_UE
    int32_t useDaylightThreshold;   // 48
    int32_t unused52;               // 52
    double daylightThreshold;       // 56  FilmParamItem_DIP_DAYLIGHT_TH_M
    int32_t useDaylightStrength;    // 64
    int32_t unused68;               // 68
    double daylightStrength;        // 72  FilmParamItem_DIP_LOWER_DAYLIGHT_KEISU
} RAW_TUNING_BLOCK;

// The development parameter record, 159776 bytes.
typedef struct ENHANCE_PARAM {
    int32_t redoSmallPreview;       // 0   1 = changed since the last render
    int32_t redoColour;             // 4   1 = white balance or exposure changed
    // Reference to the zero-terminated path of the camera parameter file, set
    // by the caller just before the engine prepares a file or creates a batch.
    // 32 bits wide so that the record keeps its stored layout; the engine
    // interface defines how the reference is resolved (0 = none). Stored as 0
    // and ignored when loaded.
    uint32_t cameraFileRef;         // 8
    int32_t whiteBalanceMode;       // 12  WB_MODE_*
    int32_t whiteBalancePreset;     // 16  WB_PRESET_*
    int32_t colourTemperature;      // 20  kelvin 2000..10000
    int32_t tint;                   // 24  -10..10
    uint16_t grayRed;               // 28  picked gray point, 16-bit samples
    uint16_t grayGreen;             // 30
    uint16_t grayBlue;              // 32
    uint16_t gap34;                 // 34  zero
    int32_t exposure;               // 36  tenths of an EV, -20..20
    int32_t filmType;               // 40  FILM_*
    int32_t levelsHighlight;        // 44  -25..25
    int32_t levelsShadow;           // 48  -25..25
    int32_t saturation;             // 52  -5..5
    int32_t edgeEnhance;            // 56  -5..5
    int32_t filmTint;               // 60  -5..5
    int32_t contrast;               // 64  -5..5
    int32_t noiseReduction;         // 68  0..5
    int32_t monochromeFilter;       // 72  MONO_FILTER_*
    int32_t vignettingLens;         // 76  0 off, 1..9
    int32_t vignettingIntensity;    // 80  -20..20
    int32_t outputColourSpace;      // 84  COLOUR_SPACE_*
    int32_t cameraColourMode;       // 88  CAMERA_MODE_*
    TONE_CURVE masterCurve;         // 92
    TONE_CURVE redCurve;            // 128
    TONE_CURVE greenCurve;          // 164
    TONE_CURVE blueCurve;           // 200
    int32_t cameraDataOverride;     // 236 nonzero: use cameraData instead of the camera file
    CAMERA_DATA cameraData;         // 240
    // Tool parameters (from the tool-parameter file), 157832..159519.
    int32_t filmTablePresent;       // 157832
    int32_t filmTable[FILM_TABLE_SIZE];   // 157836
    int32_t rawTuningPresent;       // 158348
    RAW_TUNING_BLOCK rawTuning;     // 158352
    int32_t clarixPresent;          // 158432
    int32_t clarixW1;               // 158436
    int32_t clarixW2;               // 158440
    int32_t isoNoiseOn;             // 158444
    int32_t isoNoiseWidth;          // 158448 odd kernel width
    uint8_t isoNoiseTable[NOISE_TABLE_SIZE];  // 158452
    int32_t isoNoiseY;              // 158964
    int32_t isoNoiseCb;             // 158968
    int32_t isoNoiseCr;             // 158972
    int32_t isoNoiseLoop;           // 158976
    int32_t rawNoiseOn;             // 158980
    int32_t rawNoiseWidth;          // 158984 odd kernel width
    uint8_t rawNoiseTable[NOISE_TABLE_SIZE];  // 158988
    int32_t rawNoiseR;              // 159500
    int32_t rawNoiseG1;             // 159504
    int32_t rawNoiseG2;             // 159508
    int32_t rawNoiseB;              // 159512
    int32_t rawNoiseBlend;          // 159516
    // Tone-curve editor data, not read by the engine: 16 point-selection
    // flags per curve in the order red, green, blue, master.
    int32_t curveEditorFlags[4][16];  // 159520
} ENHANCE_PARAM;

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(TONE_CURVE) == 36, "tone curve size");
static_assert(sizeof(RAW_TUNING_BLOCK) == 80, "raw tuning block size");
static_assert(offsetof(RAW_TUNING_BLOCK, lowerLimit) == 8, "raw tuning offset");
static_assert(offsetof(RAW_TUNING_BLOCK, blackLevels) == 20, "raw tuning offset");
static_assert(offsetof(RAW_TUNING_BLOCK, bandWidth) == 40, "raw tuning offset");
static_assert(offsetof(RAW_TUNING_BLOCK, daylightThreshold) == 56, "raw tuning offset");
static_assert(offsetof(RAW_TUNING_BLOCK, daylightStrength) == 72, "raw tuning offset");
static_assert(offsetof(ENHANCE_PARAM, cameraFileRef) == 8, "record offset");
static_assert(offsetof(ENHANCE_PARAM, grayRed) == 28, "record offset");
static_assert(offsetof(ENHANCE_PARAM, exposure) == 36, "record offset");
static_assert(offsetof(ENHANCE_PARAM, outputColourSpace) == 84, "record offset");
static_assert(offsetof(ENHANCE_PARAM, masterCurve) == 92, "record offset");
static_assert(offsetof(ENHANCE_PARAM, blueCurve) == 200, "record offset");
static_assert(offsetof(ENHANCE_PARAM, cameraDataOverride) == 236, "record offset");
static_assert(offsetof(ENHANCE_PARAM, cameraData) == 240, "record offset");
static_assert(offsetof(ENHANCE_PARAM, filmTablePresent) == 157832, "record offset");
static_assert(offsetof(ENHANCE_PARAM, filmTable) == 157836, "record offset");
static_assert(offsetof(ENHANCE_PARAM, rawTuningPresent) == 158348, "record offset");
static_assert(offsetof(ENHANCE_PARAM, rawTuning) == 158352, "record offset");
static_assert(offsetof(ENHANCE_PARAM, clarixPresent) == 158432, "record offset");
static_assert(offsetof(ENHANCE_PARAM, isoNoiseOn) == 158444, "record offset");
static_assert(offsetof(ENHANCE_PARAM, isoNoiseTable) == 158452, "record offset");
static_assert(offsetof(ENHANCE_PARAM, isoNoiseY) == 158964, "record offset");
static_assert(offsetof(ENHANCE_PARAM, isoNoiseLoop) == 158976, "record offset");
static_assert(offsetof(ENHANCE_PARAM, rawNoiseOn) == 158980, "record offset");
static_assert(offsetof(ENHANCE_PARAM, rawNoiseTable) == 158988, "record offset");
static_assert(offsetof(ENHANCE_PARAM, rawNoiseR) == 159500, "record offset");
static_assert(offsetof(ENHANCE_PARAM, rawNoiseBlend) == 159516, "record offset");
static_assert(offsetof(ENHANCE_PARAM, curveEditorFlags) == ENHANCE_PARAM_ENGINE_SIZE, "record offset");
static_assert(sizeof(ENHANCE_PARAM) == ENHANCE_PARAM_SIZE, "record size");

#include <vector>

namespace lumidesk {

class ByteReader;
class ByteWriter;

// Byte ranges of the two tool-parameter groups (copied as wholes).
constexpr size_t kToolFilmIsoBegin = 157832;   // film table, raw tuning, Clarix, ISO noise
constexpr size_t kToolFilmIsoEnd = 158980;     // exclusive
constexpr size_t kToolRawNoiseBegin = 158980;  // raw channel noise filter
constexpr size_t kToolRawNoiseEnd = 159520;    // exclusive

// Default noise-filter tables in the text syntax of the tool-parameter file.
extern const char* const kIsoNoiseDefaultTableText;   // 7 x 7 of 24, 64 in the centre
extern const char* const kRawNoiseDefaultTableText;   // 3 x 3 of 14, 64 in the centre

// The identity tone curve: (0, 0), (255, 255).
void SetIdentityCurve(TONE_CURVE* curve);

// Zero-fills the record and sets the defaults of every field, with the
// configuration's tool-parameter defaults (both noise filters on). Output
// colour space 0, redo flags 0 (the preview sets its own initial values).
void SetEnhanceParamDefaults(ENHANCE_PARAM* p);

// Resets the tool-parameter fields (157832..159519) to the configuration
// defaults: film table and raw tuning absent, Clarix 112 / 8 not present, ISO
// noise filter on (7 x 7, Y 0, Cb 0, Cr 1, loop 2), raw channel filter on
// (3 x 3, R 1, G1 0, G2 0, B 1, blend 400). noiseFiltersOn = false gives the
// same values with both filters off (the state before tool parameters apply).
void ResetToolParameters(ENHANCE_PARAM* p, bool noiseFiltersOn = true);

// The two tool-parameter copy operations.
// Film table, raw tuning, Clarix and ISO noise fields (157832..158979).
void CopyFilmAndIsoNoiseParams(ENHANCE_PARAM* dst, const ENHANCE_PARAM* src);
// Raw channel noise filter fields (158980..159519).
void CopyRawNoiseParams(ENHANCE_PARAM* dst, const ENHANCE_PARAM* src);

// Stored form: exactly ENHANCE_PARAM_SIZE bytes, little-endian, field by
// field. Bytes 8..11 (the camera file reference) are written as 0.
void WriteEnhanceParam(ByteWriter& out, const ENHANCE_PARAM& p);
std::vector<uint8_t> StoreEnhanceParam(const ENHANCE_PARAM& p);
// Reads ENHANCE_PARAM_SIZE bytes from the reader's position. The camera file
// reference is set to 0. Returns false (record zero-filled, reader marked
// failed) when fewer bytes remain.
bool ReadEnhanceParam(ByteReader& in, ENHANCE_PARAM* p);
bool LoadEnhanceParam(const uint8_t* data, size_t size, ENHANCE_PARAM* p);

// The 157592-byte camera data block in the record's little-endian stored form
// (also used where a camera block is stored by itself).
void WriteCameraDataLE(ByteWriter& out, const CAMERA_DATA& c);
bool ReadCameraDataLE(ByteReader& in, CAMERA_DATA* c);

// --- White balance resolution ---------------------------------------------------

// What the raw file says about the light (Exif LightSource and WhiteBalance).
struct ExifLight {
    bool hasLightSource = false;
    int lightSource = 0;
    bool hasWhiteBalance = false;
    int whiteBalance = 0;   // 0 auto, 1 manual
};

// White balance kinds of the colour pass.
enum class WbKind : int { Automatic = 0, Preset = 1, Custom = 2, GrayPoint = 4 };

struct WhiteBalanceRequest {
    WbKind kind = WbKind::Automatic;
    int index = 15;             // core preset index: preset - 1 for 1..15, 15 for Auto
    int temperature = 0;        // kelvin (custom)
    int tint25 = 0;             // record tint x 25 (custom)
    uint16_t gray[3] = {0, 0, 0};  // gray point (gray-point kind)
};

// The preset that "As Shot" resolves to for the file's Exif light values.
int ResolveAsShotPreset(const ExifLight& exif);

// The record's white balance as the colour pass takes it. An unknown mode or
// a preset outside 0..16 is treated as Auto.
WhiteBalanceRequest ResolveWhiteBalance(const ENHANCE_PARAM& p, const ExifLight& exif);

// Writes back what the colour pass reports after preparing: coreTemperature
// in kelvin and coreTint25 its tint x 25 (divided by 25, truncating toward
// zero). Kinds that do not compute a temperature or tint report the values
// they were given, so the record keeps its own. A preset-mode Auto that
// reports temperature 0 writes 4000 K and tint 4.
void WriteBackWhiteBalance(ENHANCE_PARAM* p, const WhiteBalanceRequest& used,
                           int coreTemperature, int coreTint25);

// --- Film type resolution --------------------------------------------------------

// The camera's picture settings from the raw file, in the record's units.
struct CameraPictureValues {
    bool hasPictureSettings = false;   // the file carries the picture-settings tag
    int saturation = 0;
    int edgeEnhance = 0;
    int filmTint = 0;
    int contrast = 0;
    int noiseReduction = 0;
    int monochromeFilterCode = 0;   // maker-note value: 1..4 a filter, anything else none
    int colourMode = CAMERA_MODE_COLOUR;
};

// The film settings the finishing stage uses.
struct FilmSettings {
    int filmType = FILM_COLOR;      // 1..5, never As Shot
    int saturation = 0;
    int edgeEnhance = 0;
    int filmTint = 0;
    int contrast = 0;
    int noiseReduction = 0;
    int monochromeFilter = MONO_FILTER_STANDARD;  // applied only for Black & White
};

// As Shot takes the camera's five values when the file has its picture
// settings (else the record's); a monochrome camera mode gives Black & White
// with the camera's filter and zero saturation and film tint, a colour mode
// gives Color. Film types 1..5 take the record's values, the filter
// only for Black & White. An unknown film type is treated as Color.
FilmSettings ResolveFilm(const ENHANCE_PARAM& p, const CameraPictureValues& camera);

// Vignetting focal length in mm for lens index 1..9, 0 for off or unknown.
int VignettingFocalLength(int lens);

// Colour space code for the finishing stage: 100 Adobe RGB, 101 otherwise.
int FinishColourSpaceCode(const ENHANCE_PARAM& p);

}  // namespace lumidesk
#endif
