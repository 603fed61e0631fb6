// Filling the colour pass from the development parameter record.
#include <gtest/gtest.h>

#include <memory>

#include "pipeline/colour_params_record.h"

namespace lumidesk {
namespace {

// Checks the path from an ENHANCE_PARAM record to the COLOUR_PARAMS that the colour pass reads.
// Each test sets defaults on a fresh record, overwrites a few fields, resolves the white balance
// and hands both to FillColourParams, then compares the resulting params. Defaults must come
// first, since they would overwrite the fields under test. The last test goes on through
// preparation and reporting and follows the values back into the record. Nothing is shared between
// tests.
struct Case {
    const char* name;
    int32_t mode, preset, temperature, tint;
    // The index counts only for preset and automatic rows; for custom and gray point the 0 is a
    // filler that is not compared.
    uint16_t kind, index;
    int32_t paramsTemperature, paramsTint;
};

TEST(ColourParamsRecord, WhiteBalanceKinds) {
    // Automatic is requested through preset mode, with WB_PRESET_AUTO as the preset, yet must come
    // out as its own kind with index 15. Fine Weather has index 0, so a zero index is a valid
    // preset and not a sign of a missing one.
    const Case cases[] = {
        {"custom", WB_MODE_CUSTOM, 0, 6500, 2, kWbTemperatureTint, 0, 6500, 50},   // tint x 25
        {"custom negative tint", WB_MODE_CUSTOM, 0, 3000, -10, kWbTemperatureTint, 0, 3000, -250},
        {"preset incandescent", WB_MODE_PRESET, WB_PRESET_INCANDESCENT, 2000, 0, kWbPreset, 13, 2000, 0},
        {"preset fine weather", WB_MODE_PRESET, WB_PRESET_FINE_WEATHER, 2000, 0, kWbPreset, 0, 2000, 0},
        {"auto", WB_MODE_PRESET, WB_PRESET_AUTO, 2000, 0, kWbAutomatic, 15, 2000, 0},
        {"gray point", WB_MODE_GRAY_POINT, 0, 2000, 0, kWbGrayPoint, 0, 2000, 0},
    };
    for (const Case& c : cases) {
        auto rec = std::make_unique<ENHANCE_PARAM>();
        SetEnhanceParamDefaults(rec.get());
        rec->whiteBalanceMode = c.mode;
        rec->whiteBalancePreset = c.preset;
        rec->colourTemperature = c.temperature;
        rec->tint = c.tint;
        rec->grayRed = 100;
        rec->grayGreen = 200;
        rec->grayBlue = 300;
        // An identical empty ExifLight goes into each row, so differences between results come
        // from the record alone.
        const WhiteBalanceRequest wb = ResolveWhiteBalance(*rec, ExifLight{});
        COLOUR_PASS pass;
        COLOUR_PARAMS params;
        FillColourParams(pass, params, *rec, wb, nullptr);
        EXPECT_EQ(params.wbKind, c.kind) << c.name;
        if (c.kind == kWbPreset || c.kind == kWbAutomatic) { EXPECT_EQ(params.presetIndex, c.index) << c.name; }
        EXPECT_EQ(params.temperature, c.paramsTemperature) << c.name;
        EXPECT_EQ(params.tint, c.paramsTint) << c.name;
        EXPECT_EQ(params.grayRed, 100);
        EXPECT_EQ(params.grayBlue, 300);
        // ColourPassSetDefaults leaves this flag at 0, so the 1 shows that filling turns the
        // camera tables on even when the camera data pointer is null.
        EXPECT_EQ(params.cameraTableFlag, 1) << c.name;
        EXPECT_EQ(params.gamma, 0.45) << c.name;  // built-in camera data keeps the gamma
    }
}

TEST(ColourParamsRecord, Exposure) {
    struct ExposureCase { int32_t tenths; uint16_t num, sign; };
    // The record holds signed tenths of an EV, the params a magnitude over 10 with a separate
    // sign: -15 becomes 15 / 10 with sign 0, meaning 1.5 EV down. Zero takes sign 1.
    const ExposureCase cases[] = {{0, 0, 1}, {15, 15, 1}, {-15, 15, 0}, {-20, 20, 0}};
    for (const ExposureCase& c : cases) {
        auto rec = std::make_unique<ENHANCE_PARAM>();
        SetEnhanceParamDefaults(rec.get());
        rec->exposure = c.tenths;
        COLOUR_PASS pass;
        COLOUR_PARAMS params;
        FillColourParams(pass, params, *rec, ResolveWhiteBalance(*rec, ExifLight{}), nullptr);
        EXPECT_EQ(params.exposureNumerator, c.num) << c.tenths;
        EXPECT_EQ(params.exposureDenominator, 10) << c.tenths;
        EXPECT_EQ(params.exposureSign, c.sign) << c.tenths;
    }
}

// Camera data replaces the matrices, both colour tables and the tone table,
// and switches the gamma step off; the tuning block's strength is taken.
TEST(ColourParamsRecord, CameraDataAndTuning) {
    auto rec = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(rec.get());
    rec->rawTuningPresent = 1;
    rec->rawTuning.useDaylightStrength = 1;
    rec->rawTuning.daylightStrength = 0.7;
    auto cam = std::make_unique<CAMERA_DATA>();
    // The two matrices get ranges that don't overlap, 1 to 9 and 20 to 28, so a swapped or shifted
    // copy shows: element 4 of the second must be 24.
    for (int i = 0; i < 9; ++i) {
        cam->matrix1[i] = 1.0 + i;
        cam->matrix2[i] = 20.0 + i;
    }
    cam->table1.nodeCount = 3;
    cam->table2.nodeCount = 5;
    COLOUR_PASS pass;
    COLOUR_PARAMS params;
    FillColourParams(pass, params, *rec, ResolveWhiteBalance(*rec, ExifLight{}), cam.get());
    EXPECT_EQ(params.cameraMatrix[0], 1.0);
    EXPECT_EQ(params.cameraMatrix[8], 9.0);
    EXPECT_EQ(params.incandescentMatrix[4], 24.0);
    EXPECT_EQ(params.normalTable.nodeCount, 3);
    EXPECT_EQ(params.incandescentTable.nodeCount, 5);
    // This compares addresses, not contents: params points at the camera's own tone table, so the
    // camera data must outlive any use of params.
    EXPECT_EQ(params.cameraToneTable, cam->toneTable);
    // A gamma of -1 tells the tone table builder to skip the gamma step.
    EXPECT_EQ(params.gamma, -1.0);
    EXPECT_EQ(params.useAutoStrength, 1);
    EXPECT_EQ(params.autoStrength, 0.7);
}

// The output colour space chooses the working-space matrix: 2 (Adobe RGB,
// and every preview) keeps the Adobe RGB matrix, every other value works in
// sRGB primaries (the sRGB-to-XYZ D65 matrix, four decimals). Automatic white
// balance estimates on the Adobe RGB table either way.
TEST(ColourParamsRecord, OutputColourSpaceChoosesTheWorkingSpace) {
    const double adobe[9] = {0.57792386, 0.185387209, 0.188056712, 0.29799199, 0.626785325,
                             0.075222685, 0.027090181, 0.070623699, 0.990432017};
    const double srgb[9] = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
    // The bare numbers, a negative one included, pin the fallback: an unknown colour space gives
    // sRGB and not an error.
    const struct { int32_t space; const double* matrix; } cases[] = {
        {COLOUR_SPACE_ADOBE_RGB, adobe}, {COLOUR_SPACE_SRGB, srgb}, {0, srgb}, {3, srgb}, {-1, srgb},
    };
    for (const auto& c : cases) {
        auto rec = std::make_unique<ENHANCE_PARAM>();
        SetEnhanceParamDefaults(rec.get());
        rec->outputColourSpace = c.space;
        COLOUR_PASS pass;
        COLOUR_PARAMS params;
        FillColourParams(pass, params, *rec, ResolveWhiteBalance(*rec, ExifLight{}), nullptr);
        for (int k = 0; k < 9; ++k) {
            // Exact equality of doubles holds only while the matrices are plain copies of these
            // literals; computing or rescaling them could break it.
            EXPECT_EQ(params.workingMatrix[k], c.matrix[k]) << c.space << " " << k;
            EXPECT_EQ(params.estimateMatrix[k], adobe[k]) << c.space << " " << k;
        }
    }
}

// A preset reports its temperature and tint back to the record (tint / 25):
// Fluorescent: Cool White is 4200 K with tint 100 -> record tint 4.
TEST(ColourParamsRecord, WriteBackThroughRecord) {
    auto rec = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(rec.get());
    rec->whiteBalanceMode = WB_MODE_PRESET;
    rec->whiteBalancePreset = WB_PRESET_FLUORESCENT_COOL_WHITE;
    const WhiteBalanceRequest wb = ResolveWhiteBalance(*rec, ExifLight{});
    COLOUR_PASS pass;
    COLOUR_PARAMS params;
    GRAY_STATS stats;
    FillColourParams(pass, params, *rec, wb, nullptr);
    // A failed preparation ends the test here, since the report below would mean nothing.
    ASSERT_EQ(ColourPassPrepare(pass, params, stats), kColourOk);
    const ColourPassReport report = ReportWhiteBalance(params);
    // Filling alone leaves a preset's temperature as the record had it (2000 in
    // WhiteBalanceKinds), so 4200 has to enter in a later step.
    EXPECT_EQ(report.temperature, 4200);
    EXPECT_EQ(report.tint25, 100);
    // Takes the same request that filled the params, and undoes the scaling by 25 applied on the
    // way in: 100 / 25 = 4.
    WriteBackWhiteBalance(rec.get(), wb, report.temperature, report.tint25);
    EXPECT_EQ(rec->colourTemperature, 4200);
    EXPECT_EQ(rec->tint, 4);
}

}  // namespace
}  // namespace lumidesk
