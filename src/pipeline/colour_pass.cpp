/*
 * Prepares the colour pass for one development and runs it over rows of pixels. ColourPassPrepare
 * chooses the normal or incandescent camera set, builds the working table from it, derives the
 * white-balance gains and folds gains, exposure and tone into one table. The order is fixed,
 * because the automatic and gray-point balances look colours up in the finished working table and
 * the tone table needs the final gains. The row functions then only read the prepared pass, either
 * in one go or split into a lookup half and a tone half, with an AVX2 or a plain form picked once
 * at start-up.
 */
#include "pipeline/colour_pass.h"

#include <algorithm>
#include <cstring>

#include "pipeline/colour_matrix.h"
#include "pipeline/colour_pass_forms.h"
#include "pipeline/colour_table.h"
#include "pipeline/tone_table.h"
#include "pipeline/white_balance.h"

namespace lumidesk {

namespace {

constexpr double kDefaultCameraMatrix[9] = {0.719242, 0.224019, 0.047765,  0.310262, 0.856555,
                                            -0.166817, 0.019649, -0.093262, 1.037313};
constexpr double kDefaultIncandescentMatrix[9] = {0.743893273, 0.089348, 0.171943334,
                                                  0.256484761, 0.771604, -0.067909867,
                                                  0.000466983, -0.021382, 1.518139961};
constexpr double kDefaultAutoStrength = 0.4;
// Below this many gray candidates the estimate is skipped and the default temperature stands.
constexpr int32_t kAutoMinCandidates = 200000;
constexpr int32_t kAutoDefaultTemperature = 5200;
constexpr int32_t kAutoIncandescentTemperature = 4200;

// More than 20 % of the gray candidates in class 0 (the incandescent band)
// means the scene is lit by incandescent light.
bool IncandescentScene(const GRAY_STATS& stats) {
    const uint64_t total = static_cast<uint64_t>(stats.count[0]) + stats.count[1];
    if (total == 0) return false;
    // The comparison is strict: 30 of 150 candidates is exactly 0.2 and stays normal light, while
    // 31 of 150 is about 0.207 and switches to incandescent.
    return static_cast<double>(stats.count[0]) / static_cast<double>(total) > 0.2;
}

// The working colour of the automatic estimate: the candidate colour through
// the working table, or through a table of the same camera data built in the
// estimate's own working space when that differs from the output's.
// Returns false when that table cannot be built.
bool EstimateColour(const COLOUR_PASS& pass, const COLOUR_PARAMS& params, const CAM_COLOUR_TABLE& camera,
                    const int32_t rgb[3], int32_t working[3]) {
    // Exact comparison of doubles works here because ColourPassSetOutputSpace copies both matrices
    // from the same constants: they match for Adobe RGB output, and differ for sRGB.
    if (std::equal(params.estimateMatrix, params.estimateMatrix + 9, params.workingMatrix)) {
        pass.table.Lookup(rgb[0], rgb[1], rgb[2], working);
        return true;
    }
    // Local adaptation and table, so that the pass keeps those of the output space, which the
    // gains and the pixel rows still need.
    double adapt[9], adaptInverse[9];
    if (!ComputeAdaptation(params.estimateMatrix, adapt, adaptInverse)) return false;
    COLOUR_TABLE table;
    if (BuildWorkingTable(table, params.cameraTableFlag != 0, camera, pass.chosenMatrix, adapt) != 0) return false;
    table.Lookup(rgb[0], rgb[1], rgb[2], working);
    return true;
}

// Automatic white balance (kind 0) outside incandescent light: the
// temperature is estimated in the estimate's working space, the gains for it
// are made in the output's.
int32_t AutomaticGains(const COLOUR_PASS& pass, COLOUR_PARAMS& params, const CAM_COLOUR_TABLE& camera,
                       const GRAY_STATS& stats, uint16_t gains[3]) {
    // Both candidate classes are pooled. Only the ratio of the three sums matters below, so they
    // need not be divided by the number of candidates.
    const uint64_t e = stats.sumRed[0] + stats.sumRed[1];
    const uint64_t d = stats.sumGreen[0] + stats.sumGreen[1];
    const uint64_t b = stats.sumBlue[0] + stats.sumBlue[1];
    const uint64_t f = std::max({e, d, b});
    const uint64_t candidates = static_cast<uint64_t>(stats.count[0]) + stats.count[1];
    int32_t temperature = kAutoDefaultTemperature;
    // Too few candidates, or a black frame whose sums are all 0: the default.
    if (candidates >= static_cast<uint64_t>(kAutoMinCandidates) && f > 0) {
        // Scales the largest sum to 4096 and keeps the ratios: sums of 300, 400 and 200 give 3072,
        // 4096 and 2048. The f > 0 test above prevents a division by zero.
        const double fd = static_cast<double>(f);
        const int32_t rgb[3] = {
            static_cast<int32_t>(RoundHalfUpTrunc(4096.0 * static_cast<double>(e) / fd)),
            static_cast<int32_t>(RoundHalfUpTrunc(4096.0 * static_cast<double>(d) / fd)),
            static_cast<int32_t>(RoundHalfUpTrunc(4096.0 * static_cast<double>(b) / fd))};
        int32_t working[3];
        if (!EstimateColour(pass, params, camera, rgb, working)) return kColourTableFailure;
        // A strongly coloured scene can estimate outside the locus range;
        // clamp so that the gains can still be made.
        temperature = ClampEstimatedTemperature(EstimateTemperature(pass.chosenMatrix, working, nullptr));
    }
    // Written before the gains are made, so the caller sees the temperature even when the gains
    // then fail or fall outside the gamut.
    params.temperature = temperature;
    // The tint steps at 5100 K: the default of 5200 K gets 50, an estimate of 5099 K gets 0. It is
    // used for the gains only and is not written to params.tint.
    const int32_t tint = temperature >= 5100 ? 50 : 0;
    // Full-strength gains go into a local array; the caller's gains change only after success,
    // once they have been weakened.
    uint16_t g[3] = {256, 256, 256};
    const int32_t rc = GainsFromTemperatureTint(pass.adapt, pass.adaptInverse, temperature, tint, g, nullptr);
    if (rc == 40) return 40;
    if (rc != 0) return 4;
    const double s = params.useAutoStrength ? params.autoStrength : kDefaultAutoStrength;
    for (int c = 0; c < 3; ++c) gains[c] = WeakenGain(g[c], s);
    return 0;
}

// Turns the white-balance kind into gains. The caller passes gains preset to 256, so a path that
// returns 0 without writing them means unity. Needs pass.table, the adaptation matrices and
// chosenMatrix to be ready.
int32_t WhiteBalance(const COLOUR_PASS& pass, COLOUR_PARAMS& params, const CAM_COLOUR_TABLE& camera,
                     const GRAY_STATS& stats, uint16_t gains[3]) {
    switch (params.wbKind) {
    case kWbAutomatic:
        // The correction for incandescent light then rests on the chosen table set alone, and no
        // temperature is estimated.
        if (pass.incandescent) {
            params.temperature = kAutoIncandescentTemperature;
            return 0;  // unity gains
        }
        return AutomaticGains(pass, params, camera, stats, gains);
    case kWbPreset: {
        // A preset overwrites the temperature and tint in params; a higher index leaves the values
        // already there, and they are used instead.
        if (params.presetIndex < kWbPresetCount) {
            params.temperature = kWbPresets[params.presetIndex].temperature;
            params.tint = kWbPresets[params.presetIndex].tint;
        }
        const int32_t rc = GainsFromTemperatureTint(pass.adapt, pass.adaptInverse, params.temperature,
                                                    params.tint, gains, nullptr);
        return rc;  // 0, 4 (out of range) or 40 (outside the gamut: unity gains)
    }
    case kWbTemperatureTint: {
        const int32_t rc = GainsFromTemperatureTint(pass.adapt, pass.adaptInverse, params.temperature,
                                                    params.tint, gains, nullptr);
        // A temperature and tint given explicitly must be reachable, so out of gamut becomes
        // failure 4 here, whereas a preset passes 40 on and continues with unity gains.
        return rc == 40 ? 4 : rc;
    }
    case kWbChromaticity:
        return GainsFromChromaticity(pass.adapt, pass.adaptInverse, params.chromaX, params.chromaY, gains);
    case kWbGrayPoint: {
        int32_t working[3];
        // The picked camera colour goes through the working table first, because gains apply to
        // working RGB, not to camera RGB.
        pass.table.Lookup(params.grayRed, params.grayGreen, params.grayBlue, working);
        const double t = EstimateTemperature(pass.chosenMatrix, working, gains);
        // The clamp affects only the reported temperature; the gains were already handed to the
        // estimate above and are not recomputed from the clamped value.
        params.temperature = ClampEstimatedTemperature(t);
        return 0;
    }
    case kWbNone:
        return 0;
    default:
        return kColourBadKind;
    }
}

}  // namespace

// Rows give X, Y and Z. The Y row adds up to 1, so RGB (1, 1, 1) has luminance 1, and the row
// sums, about (0.9514, 1, 1.0881), are the XYZ of white.
const double kAdobeRgbToXyz[9] = {0.57792386,  0.185387209, 0.188056712,
                                  0.29799199,  0.626785325, 0.075222685,
                                  0.027090181, 0.070623699, 0.990432017};
// Here the row sums give white as (0.9505, 1, 1.0890).
const double kSrgbToXyz[9] = {0.4124, 0.3576, 0.1805,
                              0.2126, 0.7152, 0.0722,
                              0.0193, 0.1192, 0.9505};

COLOUR_PASS::COLOUR_PASS() : toneTable(kToneTableSize, 0), identityTone(kToneTableSize, 0) {
    for (int32_t i = 0; i < kToneTableSize; ++i) identityTone[i] = static_cast<uint16_t>(i);
}

// Two nodes per axis make one cube, so filling its eight corners defines the whole table. With the
// built-in camera matrix the pure red corner holds (2946, 1270, 80).
void BuildDefaultCameraTable(const double matrix[9], CAM_COLOUR_TABLE& table) {
    std::memset(&table, 0, sizeof table);
    table.nodeCount = 2;
    table.nodePos[0] = 0;
    table.nodePos[1] = 4096;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) {
                const double p[3] = {a * 4096.0, b * 4096.0, c * 4096.0};
                double xyz[3];
                MatVec3(matrix, p, xyz);
                // The strides must match those used by the code that reads the table; a, b and c
                // are node indices here, not sample values.
                const int at = a * kNodeStrideR + b * kNodeStrideG + c * kNodeStrideB;
                // Truncated toward zero; negative components keep their sign
                // in the 16-bit two's complement form.
                for (int k = 0; k < 3; ++k)
                    table.nodes[at + k] = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int32_t>(xyz[k])));
            }
}

// Clearing everything first gives the fields not set below, such as the gray point and the
// chromaticity, a defined value of 0. The matrices must be copied before the two tables are built
// from them.
void ColourPassSetDefaults(COLOUR_PASS& pass, COLOUR_PARAMS& params) {
    std::memset(&params, 0, sizeof params);
    std::copy(kDefaultCameraMatrix, kDefaultCameraMatrix + 9, params.cameraMatrix);
    std::copy(kDefaultIncandescentMatrix, kDefaultIncandescentMatrix + 9, params.incandescentMatrix);
    std::copy(kAdobeRgbToXyz, kAdobeRgbToXyz + 9, params.workingMatrix);
    std::copy(kAdobeRgbToXyz, kAdobeRgbToXyz + 9, params.estimateMatrix);
    BuildDefaultCameraTable(params.cameraMatrix, params.normalTable);
    BuildDefaultCameraTable(params.incandescentMatrix, params.incandescentTable);
    params.wbKind = kWbAutomatic;
    params.presetIndex = 0;
    params.temperature = 0;
    params.tint = 0;
    params.gamma = 0.45;
    params.exposureNumerator = 0;
    params.exposureDenominator = 1;
    params.exposureSign = 1;
    // A pointer into this pass, not a copy: the pass must outlive the use of params unless another
    // tone table replaces it.
    params.cameraToneTable = pass.identityTone.data();
    params.cameraTableFlag = 0;
    params.useAutoStrength = 0;
    params.autoStrength = kDefaultAutoStrength;
    pass.gains[0] = pass.gains[1] = pass.gains[2] = 256;
}

// With Adobe RGB both matrices end up equal, which lets EstimateColour reuse the working table;
// with sRGB it has to build a second one.
void ColourPassSetOutputSpace(COLOUR_PARAMS& params, bool adobeRgb) {
    const double* m = adobeRgb ? kAdobeRgbToXyz : kSrgbToXyz;
    std::copy(m, m + 9, params.workingMatrix);
    std::copy(kAdobeRgbToXyz, kAdobeRgbToXyz + 9, params.estimateMatrix);
}

// Each step uses the results of the one before, and the first failure ends the preparation,
// leaving the later parts of the pass as they were.
int32_t ColourPassPrepare(COLOUR_PASS& pass, COLOUR_PARAMS& params, const GRAY_STATS& stats) {
    if (params.wbKind > kWbNone) return kColourBadKind;
    // Reset up front so that a failed or out-of-gamut white balance leaves unity gains, not those
    // of the previous development.
    pass.gains[0] = pass.gains[1] = pass.gains[2] = 256;

    // 1. Table set: incandescent when automatic white balance finds the
    // scene lit by incandescent light.
    pass.incandescent = params.wbKind == kWbAutomatic && IncandescentScene(stats);
    const double* matrix = pass.incandescent ? params.incandescentMatrix : params.cameraMatrix;
    const CAM_COLOUR_TABLE& camera = pass.incandescent ? params.incandescentTable : params.normalTable;
    // Kept in the pass because the temperature estimates need the matrix that belongs to the table
    // in use.
    std::copy(matrix, matrix + 9, pass.chosenMatrix);

    // 2. Working colour table.
    if (!ComputeAdaptation(params.workingMatrix, pass.adapt, pass.adaptInverse)) return kColourTableFailure;
    // Has to precede the white balance, whose automatic and gray-point kinds look colours up in
    // this table.
    if (BuildWorkingTable(pass.table, params.cameraTableFlag != 0, camera, matrix, pass.adapt) != 0)
        return kColourTableFailure;

    // 3. White balance; gains are kept only on success.
    uint16_t gains[3] = {256, 256, 256};
    const int32_t wb = WhiteBalance(pass, params, camera, stats, gains);
    // Out of gamut is no reason to stop: the tone table is still built, with unity gains, and 40
    // is returned at the end to tell the caller.
    if (wb != kColourOk && wb != kColourOutOfGamut) return wb;
    if (wb == kColourOk) std::copy(gains, gains + 3, pass.gains);

    // 6. Tone table.
    const int32_t tone = BuildToneTable(pass.gains, params.exposureNumerator, params.exposureDenominator,
                                        params.exposureSign, params.cameraToneTable, params.gamma,
                                        pass.toneTable.data());
    if (tone != 0) return tone;
    return wb;
}

namespace {

// Gains x 256; a product of 0x800000 or more is full scale, a negative
// (out-of-gamut) value takes the first tone entry.
inline uint16_t GainAndTone(const uint16_t* tone, int32_t v, int32_t gain) {
    // Fits 32 bits for a signed 16-bit value and any 16-bit gain: 32767 x 65535 is 2147385345,
    // just below the limit.
    const int32_t p = v * gain;
    // With a gain of 384 (1.5), 1000 becomes 384000 >> 8 = 1500, while 30000 gives 11520000 and is
    // capped. Without the cap, 0x800000 >> 8 = 32768 would read one entry past the table.
    const int32_t q = p < 0x800000 ? p >> 8 : 32767;
    return tone[q < 0 ? 0 : q];
}

}  // namespace

void ColourPassProcessRowPlain(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, uint16_t* out) {
    const COLOUR_TABLE& t = pass.table;
    const uint16_t* tone = pass.toneTable.data();
    const int32_t g0 = pass.gains[0], g1 = pass.gains[1], g2 = pass.gains[2];
    for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
        // Inputs are 16-bit but the table covers 0 to 32767, so larger samples are clamped. All
        // three are read before out is written, which is what allows in and out to be the same
        // buffer.
        const int32_t r = std::min<int32_t>(in[0], 32767);
        const int32_t g = std::min<int32_t>(in[1], 32767);
        const int32_t b = std::min<int32_t>(in[2], 32767);
        int32_t v[3];
        TetrahedralLookup(t, r, g, b, v);
        out[0] = GainAndTone(tone, v[0], g0);
        out[1] = GainAndTone(tone, v[1], g1);
        out[2] = GainAndTone(tone, v[2], g2);
    }
}

// Stops before the gains and keeps negative, out-of-gamut values, so that the tone half can treat
// them just as the full row does.
void ColourPassLookupRowPlain(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, int16_t* working) {
    const COLOUR_TABLE& t = pass.table;
    for (int32_t x = 0; x < width; ++x, in += 3, working += 3) {
        int32_t v[3];
        TetrahedralLookup(t, std::min<int32_t>(in[0], 32767), std::min<int32_t>(in[1], 32767),
                          std::min<int32_t>(in[2], 32767), v);
        // The nodes lie within the signed 16-bit range and the lookup is a
        // rounded weighted mean of them, so each value fits.
        for (int k = 0; k < 3; ++k) working[k] = static_cast<int16_t>(v[k]);
    }
}

void ColourPassToneRowPlain(const COLOUR_PASS& pass, const int16_t* working, int32_t width, uint16_t* out) {
    const uint16_t* tone = pass.toneTable.data();
    const int32_t g0 = pass.gains[0], g1 = pass.gains[1], g2 = pass.gains[2];
    for (int32_t x = 0; x < width; ++x, working += 3, out += 3) {
        out[0] = GainAndTone(tone, working[0], g0);
        out[1] = GainAndTone(tone, working[1], g1);
        out[2] = GainAndTone(tone, working[2], g2);
    }
}

namespace {

// Set during static initialisation; a row function called from another static initialiser before
// that would see false and take the plain form.
const bool kUseAvx2 = ColourPassAvx2Available();

}  // namespace

void ColourPassProcessRow(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, uint16_t* out) {
    if (kUseAvx2)
        ColourPassProcessRowAvx2(pass, in, width, out);
    else
        ColourPassProcessRowPlain(pass, in, width, out);
}

void ColourPassLookupRow(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, int16_t* working) {
    if (kUseAvx2)
        ColourPassLookupRowAvx2(pass, in, width, working);
    else
        ColourPassLookupRowPlain(pass, in, width, working);
}

void ColourPassToneRow(const COLOUR_PASS& pass, const int16_t* working, int32_t width, uint16_t* out) {
    if (kUseAvx2)
        ColourPassToneRowAvx2(pass, working, width, out);
    else
        ColourPassToneRowPlain(pass, working, width, out);
}

}  // namespace lumidesk
