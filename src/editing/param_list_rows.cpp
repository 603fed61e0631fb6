/*
 * Turns a parameter set into the name and value texts of a list, taking captions from the text
 * manager passed in. Build walks the record in a fixed order, exposure first and tone curves last,
 * and skips rows the chosen modes make meaningless. AllNames answers from a fixed key table
 * without a record, so names can be measured before there is a set to show. Nothing is kept
 * between calls.
 */
#include "editing/param_list_rows.h"

#include <cstdio>

namespace lumidesk {

namespace {

// Two lookups: the key gives a position, and the position gives the text.
std::string Caption(const CAppLocalizeMgr& texts, const char* key) {
    return texts.Caption(texts.CaptionPosition(key));
}

std::string Number(int value) { return std::to_string(value); }

// A code outside its table (a damaged or foreign favourite) shows its number.
std::string CodeName(const std::string& name, int code) { return name.empty() ? Number(code) : name; }

// Holds the 19 keys Build can use as row names, in its row order. A row added to Build needs its
// key here too, or AllNames leaves its name out.
const char* const kNameKeys[] = {
    "CAP_MAIN_022", "CAP_BASIC_002", "CAP_BASIC_003", "CAP_BASIC_004", "CAP_FILM_002", "CAP_FILM_004",
    "CAP_FILM_006", "CAP_FILM_008", "CAP_FILM_005", "CAP_FILM_007", "CAP_FILM_009", "CAP_SPECIAL_003",
    "CAP_SPECIAL_004", "CAP_SPECIAL_008", "CAP_SPECIAL_009", "CAP_FAVORITE_018", "CAP_FAVORITE_019",
    "CAP_FAVORITE_020", "CAP_FAVORITE_021"};

}  // namespace

std::vector<std::string> CParamListRows::AllNames(const CAppLocalizeMgr& texts) {
    std::vector<std::string> names;
    for (const char* key : kNameKeys) names.push_back(Caption(texts, key));
    return names;
}

bool CParamListRows::CurveUnchanged(const TONE_CURVE& curve) {
    return curve.count == 2 && curve.points[0][0] == 0 && curve.points[1][0] == 255;
}

std::vector<ParamListRow> CParamListRows::Build(const ENHANCE_PARAM& r, const CAppLocalizeMgr& texts) {
    std::vector<ParamListRow> rows;
    // Appends straight to the result, so the order of the calls below is the order of the rows.
    const auto add = [&](const char* key, std::string value) { rows.push_back({Caption(texts, key), std::move(value)}); };

    char exposure[32];
    // Exposure is held in tenths: 15 gives "1.5" and -5 gives "-0.5". Dividing by 10.0 rather than
    // 10 keeps the fraction.
    std::snprintf(exposure, sizeof exposure, "%.1f", r.exposure / 10.0);
    add("CAP_MAIN_022", exposure);

    std::string balance;
    if (r.whiteBalanceMode == WB_MODE_PRESET) {
        balance = CodeName(texts.WhiteBalancePresetCaption(r.whiteBalancePreset), r.whiteBalancePreset);
    } else if (r.whiteBalanceMode == WB_MODE_CUSTOM) {
        balance = Caption(texts, "CAP_BASIC_WB_18");
    } else {
        // Any mode other than preset and custom lands here, the gray point included, and gets no
        // temperature or tint row.
        balance = Caption(texts, "CAP_BASIC_007");
    }
    add("CAP_BASIC_002", balance);
    const bool presetWithTemperature = r.whiteBalanceMode == WB_MODE_PRESET &&
                                       r.whiteBalancePreset != WB_PRESET_AS_SHOT &&
                                       r.whiteBalancePreset != WB_PRESET_AUTO;
    if (r.whiteBalanceMode == WB_MODE_CUSTOM || presetWithTemperature) {
        add("CAP_BASIC_003", Number(r.colourTemperature));
        add("CAP_BASIC_004", Number(r.tint));
    }

    add("CAP_FILM_002", CodeName(texts.FilmTypeCaption(r.filmType), r.filmType));
    if (r.filmType != FILM_AS_SHOT) {
        // Black and white trades saturation and tint for the filter row. The two sides never
        // appear together, so the longest list has 18 rows although there are 19 names.
        const bool blackWhite = r.filmType == FILM_BLACK_WHITE;
        if (!blackWhite) {
            add("CAP_FILM_004", Number(r.saturation));
            add("CAP_FILM_006", Number(r.filmTint));
        }
        add("CAP_FILM_008", Number(r.noiseReduction));
        add("CAP_FILM_005", Number(r.edgeEnhance));
        add("CAP_FILM_007", Number(r.contrast));
        if (blackWhite) {
            add("CAP_FILM_009", CodeName(texts.MonochromeFilterCaption(r.monochromeFilter), r.monochromeFilter));
        }
    }

    add("CAP_SPECIAL_003", CodeName(texts.VignettingLensCaption(r.vignettingLens), r.vignettingLens));
    if (r.vignettingLens != VIGNETTING_LENS_OFF) add("CAP_SPECIAL_004", Number(r.vignettingIntensity));
    add("CAP_SPECIAL_008", Number(r.levelsHighlight));
    add("CAP_SPECIAL_009", Number(r.levelsShadow));

    const std::string unchanged = Caption(texts, "CAP_FAVORITE_022");
    const std::string changed = Caption(texts, "CAP_FAVORITE_023");
    // Points into the caller's record, so no curve is copied; the table is used only within this
    // call.
    const struct { const char* key; const TONE_CURVE* curve; } curves[] = {
        {"CAP_FAVORITE_018", &r.masterCurve},
        {"CAP_FAVORITE_019", &r.redCurve},
        {"CAP_FAVORITE_020", &r.greenCurve},
        {"CAP_FAVORITE_021", &r.blueCurve},
    };
    for (const auto& c : curves) add(c.key, CurveUnchanged(*c.curve) ? unchanged : changed);
    return rows;
}

}  // namespace lumidesk
