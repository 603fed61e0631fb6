// The colour pass: camera RGB rows from the raw development core (16-bit,
// 0..32767) become gamma-encoded 15-bit RGB (0..32767) in the working colour
// space: D65 white with the output's primaries, Adobe RGB for Adobe RGB
// output and the preview, sRGB for sRGB output. Per pixel, in this order:
//   1. a three-dimensional colour table (camera RGB -> working RGB, with a
//      Bradford adaptation from the camera white to D65), tetrahedral
//      interpolation with 14-bit weights;
//   2. the white-balance gains (x 256);
//   3. one 32768-entry tone table holding the exposure curve, the camera tone
//      table and the gamma.
// All floating point is in ColourPassPrepare; the row function is integer.
//
// Usage per development (after the whole raw pass, since automatic white
// balance reads the complete gray statistics):
//   COLOUR_PASS pass;                          // tables, reusable
//   COLOUR_PARAMS params;
//   ColourPassSetDefaults(pass, params);
//   ... fill white balance, exposure, camera data (see engine/colour_params_record.h)
//   int rc = ColourPassPrepare(pass, params, grayStats);   // 0 or 40 = ok
//   for each row: ColourPassProcessRow(pass, in, width, out);
#pragma once

#include <cstdint>
#include <vector>

#include "shared/camera_data.h"
#include "pipeline/gray_stats.h"

namespace lumidesk {

// Results of ColourPassPrepare. 0 and kColourOutOfGamut count as success.
enum ColourResult : int32_t {
    kColourOk = 0,
    kColourBadKind = 1,           // white-balance kind outside 0..5
    kColourTableFailure = 3,      // camera colour table unusable (node count, positions)
    kColourWhiteBalanceFailure = 4,  // temperature or tint out of range, no tint in gamut
    kColourToneFailure = 5,       // no gain reaches 1.0, or exposure denominator 0
    kColourCameraToneFailure = 7, // no camera tone table
    kColourOutOfGamut = 40,       // illuminant outside the working gamut: unity gains
};

// White-balance kinds.
enum ColourWbKind : uint16_t {
    kWbAutomatic = 0,
    kWbPreset = 1,
    kWbTemperatureTint = 2,
    kWbChromaticity = 3,
    kWbGrayPoint = 4,
    kWbNone = 5,
};

// Tint unit: 0.000078125 in CIE 1960 uv; range -256..256.
constexpr int32_t kTintLimit = 256;
constexpr int32_t kTemperatureMin = 2000;
constexpr int32_t kTemperatureMax = 10000;

// Colour parameters of one development.
struct COLOUR_PARAMS {
    double cameraMatrix[9];          // camera RGB -> XYZ, row-major
    double incandescentMatrix[9];    // the same under incandescent light
    double workingMatrix[9];         // working RGB -> XYZ: the output's primaries
    // Working RGB -> XYZ of the table on which automatic white balance
    // estimates its temperature: Adobe RGB whatever the output, so that an
    // sRGB file gets the temperature the preview shows.
    double estimateMatrix[9];
    uint16_t wbKind;                 // ColourWbKind
    uint16_t presetIndex;            // 0..14; above 14 uses temperature and tint below
    int32_t temperature;             // kelvin; kinds 0, 1 and 4 write back what they used
    int32_t tint;                    // -256..256; kind 1 writes back the preset's tint
    double chromaX, chromaY;         // kind 3
    uint16_t grayRed, grayGreen, grayBlue;  // kind 4, camera RGB
    uint16_t exposureNumerator;      // exposure in EV = sign x numerator / denominator
    uint16_t exposureDenominator;
    uint16_t exposureSign;           // 1 = not negative
    double gamma;                    // exponent; <= 0: no gamma step
    const uint16_t* cameraToneTable; // 32768 entries
    CAM_COLOUR_TABLE normalTable;        // camera RGB -> XYZ nodes, normal light
    CAM_COLOUR_TABLE incandescentTable;  // the same under incandescent light
    uint16_t cameraTableFlag;        // 1: use the two camera colour tables
    // Strength of the automatic white balance (default 0.4), replaced by the
    // raw tuning block's value when useAutoStrength is set.
    int32_t useAutoStrength;
    double autoStrength;
};

// The working colour table: node positions and values in working RGB (both
// scaled so that the top node lands near 4501), plus the index tables.
struct COLOUR_TABLE {
    int32_t nodeCount = 0;
    int32_t nodePos[17] = {};
    // Node values, entry (a, b, c) at 867 a + 51 b + 3 c; each component is
    // kept within the signed 16-bit range.
    std::vector<int32_t> nodes;
    // For every input value v (0..32767): interval index i with
    // node[i] <= v < node[i + 1] and fraction 0..16384 within it.
    std::vector<uint8_t> interval;
    std::vector<uint16_t> fraction;
    // The same two tables packed for the row functions (PrepareLookupIndex):
    // entry v = fraction[v] | interval[v] << 16, one read per component;
    // 65536 entries, those above 32767 repeating entry 32767 (the clamp).
    std::vector<uint32_t> index;
    // Every interval is 0 (a two-node table): one cube holds every input.
    bool singleCube = true;

    COLOUR_TABLE();
    // Tetrahedral lookup of one camera RGB triple (each component clamped to
    // 0..32767); the result components are signed 16-bit values.
    void Lookup(int32_t r, int32_t g, int32_t b, int32_t out[3]) const;
};

// The colour pass's prepared state (lives with the engine; reused between
// developments).
struct COLOUR_PASS {
    COLOUR_TABLE table;
    uint16_t gains[3] = {256, 256, 256};   // red, green, blue, x 256
    std::vector<uint16_t> toneTable;       // 32768 entries
    std::vector<uint16_t> identityTone;    // entry i = i, the default camera tone table
    double adapt[9] = {};                  // T: adapted XYZ -> working RGB
    double adaptInverse[9] = {};           // T^-1
    double chosenMatrix[9] = {};           // camera matrix of the chosen table set
    bool incandescent = false;             // the incandescent set was chosen

    COLOUR_PASS();
};

// Working RGB -> XYZ (D65) of the two output colour spaces: Adobe RGB (the
// default working space) and sRGB with the four-decimal values of its
// standard.
extern const double kAdobeRgbToXyz[9];
extern const double kSrgbToXyz[9];

// Defaults: the built-in matrices and camera colour tables (Adobe RGB
// working space), kind 0, gains 1.0, gamma 0.45, exposure 0/1 with sign 1,
// the identity camera tone table, camera-table flag 0, automatic strength
// 0.4 (not overridden).
void ColourPassSetDefaults(COLOUR_PASS& pass, COLOUR_PARAMS& params);

// The working space of the output: Adobe RGB keeps the default working-space
// matrix; any other output works in sRGB primaries, so that its file holds
// sRGB numbers. The table of the automatic temperature estimate stays Adobe
// RGB either way.
void ColourPassSetOutputSpace(COLOUR_PARAMS& params, bool adobeRgb);

// Builds the default camera colour table from a matrix: 2 nodes at 0 and
// 4096, node value = matrix x node position, each component truncated.
void BuildDefaultCameraTable(const double matrix[9], CAM_COLOUR_TABLE& table);

// Builds the working colour table, the gains and the tone table. Returns a
// ColourResult; 0 and 40 are success. Kinds 0, 1 and 4 write the temperature
// they used into params.temperature, kind 1 also the preset's tint.
int32_t ColourPassPrepare(COLOUR_PASS& pass, COLOUR_PARAMS& params, const GRAY_STATS& stats);

// Converts width pixels of three 16-bit samples (red, green, blue). in and
// out may be the same buffer. Needs a successful ColourPassPrepare.
void ColourPassProcessRow(const COLOUR_PASS& pass, const uint16_t* in, int32_t width,
                          uint16_t* out);

// The same conversion in two halves, for a caller that keeps the first
// half's result while only the gains or the tone table change:
// ColourPassLookupRow is step 1 (it depends on pass.table only) and gives
// three signed 16-bit working values per pixel; ColourPassToneRow is steps 2
// and 3. ColourPassToneRow of ColourPassLookupRow's values equals
// ColourPassProcessRow of the same pixels.
void ColourPassLookupRow(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, int16_t* working);
void ColourPassToneRow(const COLOUR_PASS& pass, const int16_t* working, int32_t width, uint16_t* out);

}  // namespace lumidesk
