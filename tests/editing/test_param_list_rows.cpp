// The rows of the favourites' parameter list: order, formats and the rows
// left out, with the compiled English texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "editing/param_list_rows.h"

using namespace lumidesk;

namespace {

// Returns a zeroed record with four straight curves. Zeroing already puts the first point at 0, 0,
// so setting the count and the second point to 255, 255 completes each curve.
std::unique_ptr<ENHANCE_PARAM> Record() {
    auto r = std::make_unique<ENHANCE_PARAM>();
    std::memset(r.get(), 0, sizeof(ENHANCE_PARAM));
    for (TONE_CURVE* c : {&r->masterCurve, &r->redCurve, &r->greenCurve, &r->blueCurve}) {
        c->count = 2;
        c->points[1][0] = 255;
        c->points[1][1] = 255;
    }
    return r;
}

// The curve rows close the list, so tests that leave the curves alone can share them as a tail.
const std::vector<ParamListRow> kCurvesUnchanged = {
    {"Tone Curve: Master", "Unchanged"}, {"Tone Curve: R", "Unchanged"},
    {"Tone Curve: G", "Unchanged"}, {"Tone Curve: B", "Unchanged"}};

// Takes the leading rows by value and appends the tail to that copy; the shared constant is not
// changed.
std::vector<ParamListRow> With(std::vector<ParamListRow> rows, const std::vector<ParamListRow>& tail) {
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

}  // namespace

TEST(ParamListRows, BlackAndWhiteListsTheFilterButNotSaturationOrTint) {
    const CAppLocalizeMgr texts;
    auto r = Record();
    // Exposure is held in tenths: -3 is shown as -0.3, so the sign must survive although the whole
    // part is zero.
    r->exposure = -3;
    r->whiteBalanceMode = WB_MODE_PRESET;
    r->whiteBalancePreset = WB_PRESET_FLUORESCENT_BULB;
    r->colourTemperature = 3000;
    r->tint = 4;
    r->filmType = FILM_BLACK_WHITE;
    // Saturation and film tint are given nonzero values on purpose: their rows must be missing
    // because of the film type, not because there is nothing to show.
    r->saturation = 3;
    r->filmTint = 2;
    r->noiseReduction = 1;
    r->edgeEnhance = -2;
    r->contrast = 4;
    r->monochromeFilter = MONO_FILTER_ORANGE;
    r->levelsHighlight = 5;
    r->levelsShadow = -7;
    // Red: three points; green: two points from 0 to 255 with other outputs
    // (still unchanged); blue: two points ending at input 200.
    r->redCurve.count = 3;
    // A third point is enough for Changed.
    r->redCurve.points[1][0] = 128;
    r->redCurve.points[1][1] = 140;
    r->redCurve.points[2][0] = 255;
    r->redCurve.points[2][1] = 255;
    // With two points the outputs are not looked at, so 10 and 200 here still count as unchanged.
    r->greenCurve.points[0][1] = 10;
    r->greenCurve.points[1][1] = 200;
    // The last input is 200 instead of 255, and that alone makes a two-point curve Changed.
    r->blueCurve.points[1][0] = 200;
    // The single Tint row shows 4, the white-balance tint, and not the film tint 2. Lens 0 gives
    // "No Change" and no Intensity row.
    const std::vector<ParamListRow> expected = {
        {"Exposure Compensation", "-0.3"},
        {"White Balance", "Fluorescent: Bulb"},
        {"Color Temperature", "3000"},
        {"Tint", "4"},
        {"Film Type", "Black & White"},
        {"Noise Reduction", "1"},
        {"EdgeEnhance", "-2"},
        {"Contrast", "4"},
        {"Monochrome Filter", "Orange"},
        {"Focal Length", "No Change"},
        {"Highlight Point", "5"},
        {"Shadow Point", "-7"},
        {"Tone Curve: Master", "Unchanged"},
        {"Tone Curve: R", "Changed"},
        {"Tone Curve: G", "Unchanged"},
        {"Tone Curve: B", "Changed"},
    };
    // Comparing the whole lists checks order and texts, and also that no extra row slips in.
    EXPECT_EQ(CParamListRows::Build(*r, texts), expected);
}

TEST(ParamListRows, CustomBalanceColourFilmAndLens) {
    const CAppLocalizeMgr texts;
    auto r = Record();
    r->exposure = 15;
    r->whiteBalanceMode = WB_MODE_CUSTOM;
    r->colourTemperature = 6500;
    r->tint = -2;
    r->filmType = FILM_VIVID;
    r->saturation = 2;
    // The film tint gets a second row, also named Tint, after Saturation. A reader of the rows
    // must tell the two apart by position, not by name.
    r->filmTint = -1;
    r->edgeEnhance = 1;
    r->contrast = -3;
    r->monochromeFilter = MONO_FILTER_RED;   // not listed for Vivid
    // A lens other than 0 is shown by its focal length and adds the Intensity row below it.
    r->vignettingLens = 7;
    r->vignettingIntensity = -12;
    const std::vector<ParamListRow> expected = With(
        {
            {"Exposure Compensation", "1.5"},
            {"White Balance", "Custom"},
            {"Color Temperature", "6500"},
            {"Tint", "-2"},
            {"Film Type", "Vivid"},
            {"Saturation", "2"},
            {"Tint", "-1"},
            {"Noise Reduction", "0"},
            {"EdgeEnhance", "1"},
            {"Contrast", "-3"},
            {"Focal Length", "50 mm"},
            {"Intensity", "-12"},
            {"Highlight Point", "0"},
            {"Shadow Point", "0"},
        },
        kCurvesUnchanged);
    EXPECT_EQ(CParamListRows::Build(*r, texts), expected);
    // No set gives more rows than this one.
    EXPECT_EQ(expected.size(), size_t(CParamListRows::kMaxRows));
}

TEST(ParamListRows, BalancesWithoutTemperatureAndFilmAsShot) {
    const CAppLocalizeMgr texts;
    struct Case { int mode, preset, exposure; const char* balance; const char* exposureText; };
    // These balances list neither temperature nor tint, although the record holds 4800. In
    // gray-point mode the preset number 3 is ignored. The exposures also cover zero and whole
    // steps, which keep their decimal: 0.0 and -2.0.
    const Case cases[] = {
        {WB_MODE_PRESET, WB_PRESET_AS_SHOT, 0, "As Shot", "0.0"},
        {WB_MODE_PRESET, WB_PRESET_AUTO, -20, "Auto", "-2.0"},
        {WB_MODE_GRAY_POINT, 3, 20, "Gray Point", "2.0"},
    };
    for (const Case& c : cases) {
        auto r = Record();
        r->whiteBalanceMode = c.mode;
        r->whiteBalancePreset = c.preset;
        r->colourTemperature = 4800;
        r->exposure = c.exposure;
        r->filmType = FILM_AS_SHOT;
        r->saturation = 4;   // film "As Shot": only its name is listed
        const std::vector<ParamListRow> expected = With(
            {
                {"Exposure Compensation", c.exposureText},
                {"White Balance", c.balance},
                {"Film Type", "As Shot"},
                {"Focal Length", "No Change"},
                {"Highlight Point", "0"},
                {"Shadow Point", "0"},
            },
            kCurvesUnchanged);
        // The row texts are tied to the enum values through the compiled English texts, so
        // changing either one shows up here.
        EXPECT_EQ(CParamListRows::Build(*r, texts), expected) << c.balance;
    }
}
