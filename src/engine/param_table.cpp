/*
 * Keeps the user parameters in one constant table and copies, compares or resets a record by
 * walking it with a mask of group bits. Compile-time checks tie the table's order to ParamId, so a
 * lookup by id is a plain index. The gray point and the tone curves have no rows, so the copy,
 * compare and reset functions each handle them in separate branches after the walk. Those three
 * have to cover the same fields, or a copied record could compare as different from its source.
 * Nothing here changes the table, and values are copied without a range check.
 */
#include "engine/param_table.h"

#include <cstring>

namespace lumidesk {

namespace {

// List position is not the code: FILM_VIVID is the upper limit in the film row but stands third
// here. Look entries up by word or code, not by index.
constexpr ParamChoice kFilmChoices[] = {{"as-shot", FILM_AS_SHOT}, {"color", FILM_COLOR},
                                        {"vivid", FILM_VIVID},     {"bw", FILM_BLACK_WHITE},
                                        {"sepia", FILM_SEPIA},     {"monotone", FILM_MONOTONE}};
constexpr ParamChoice kFilterChoices[] = {{"standard", MONO_FILTER_STANDARD},
                                          {"green", MONO_FILTER_GREEN},
                                          {"yellow", MONO_FILTER_YELLOW},
                                          {"orange", MONO_FILTER_ORANGE},
                                          {"red", MONO_FILTER_RED}};
// The word is not the stored value: "35" stores 6, and "none" stores 0.
constexpr ParamChoice kLensChoices[] = {{"none", 0}, {"12", 1}, {"15", 2}, {"21", 3}, {"25", 4},
                                        {"28", 5},   {"35", 6}, {"50", 7}, {"75", 8}, {"90", 9}};

// Two bits, 4 | 8 = 12, so a mask of either group selects these rows. The film type row carries
// only kGroupFilm, so a mask of kGroupFilmSettings leaves the film type alone.
constexpr unsigned kFilmSetting = kGroupFilm | kGroupFilmSettings;

using P = ENHANCE_PARAM;
using K = ChangeKind;

// In ParamId order.
constexpr ParamDef kTable[] = {
    {ParamId::WhiteBalanceMode, "white balance mode", &P::whiteBalanceMode, WB_MODE_PRESET, WB_MODE_CUSTOM,
     WB_MODE_PRESET, K::WhiteBalancePreset, kGroupWhiteBalance, nullptr, nullptr, nullptr, {}},
    {ParamId::WhiteBalancePreset, "white balance preset", &P::whiteBalancePreset, WB_PRESET_AS_SHOT,
     WB_PRESET_AUTO, WB_PRESET_AS_SHOT, K::WhiteBalancePreset, kGroupWhiteBalance, nullptr, nullptr, nullptr, {}},
    {ParamId::Temperature, "colour temperature", &P::colourTemperature, WB_TEMPERATURE_MIN, WB_TEMPERATURE_MAX,
     WB_TEMPERATURE_MIN, K::CustomWhiteBalance, kGroupWhiteBalance, nullptr, nullptr, nullptr, {}},
    {ParamId::Tint, "tint", &P::tint, WB_TINT_MIN, WB_TINT_MAX, 0, K::CustomWhiteBalance, kGroupWhiteBalance,
     nullptr, nullptr, nullptr, {}},
    {ParamId::Exposure, "exposure", &P::exposure, EXPOSURE_MIN, EXPOSURE_MAX, 0, K::Exposure, kGroupExposure,
     "--exposure", "TENTHS", "{range} (tenths of an EV)", {}},
    {ParamId::FilmType, "film type", &P::filmType, FILM_AS_SHOT, FILM_VIVID, FILM_AS_SHOT, K::FilmType, kGroupFilm,
     "--film", nullptr, "", kFilmChoices},
    {ParamId::Saturation, "saturation", &P::saturation, FILM_ADJUST_MIN, FILM_ADJUST_MAX, 0, K::Saturation,
     kFilmSetting, "--saturation", "N", "{range}", {}},
    {ParamId::EdgeEnhance, "edge enhance", &P::edgeEnhance, FILM_ADJUST_MIN, FILM_ADJUST_MAX, 0, K::EdgeEnhance,
     kFilmSetting, "--edge", "N", "{range}", {}},
    {ParamId::FilmTint, "film tint", &P::filmTint, FILM_ADJUST_MIN, FILM_ADJUST_MAX, 0, K::FilmTint, kFilmSetting,
     "--film-tint", "N", "{range}", {}},
    {ParamId::Contrast, "contrast", &P::contrast, FILM_ADJUST_MIN, FILM_ADJUST_MAX, 0, K::Contrast, kFilmSetting,
     "--contrast", "N", "{range}", {}},
    {ParamId::NoiseReduction, "noise reduction", &P::noiseReduction, NOISE_REDUCTION_MIN, NOISE_REDUCTION_MAX, 0,
     K::NoiseReduction, kFilmSetting, "--noise", "N", "{range}", {}},
    {ParamId::MonochromeFilter, "monochrome filter", &P::monochromeFilter, MONO_FILTER_STANDARD, MONO_FILTER_RED,
     MONO_FILTER_STANDARD, K::MonochromeFilter, kFilmSetting, "--filter", nullptr, "", kFilterChoices},
    {ParamId::VignettingLens, "lens", &P::vignettingLens, VIGNETTING_LENS_OFF, VIGNETTING_LENS_COUNT,
     VIGNETTING_LENS_OFF, K::FocalLength, kGroupVignetting, "--lens", nullptr, "", kLensChoices},
    {ParamId::VignettingIntensity, "vignetting intensity", &P::vignettingIntensity, VIGNETTING_INTENSITY_MIN,
     VIGNETTING_INTENSITY_MAX, 0, K::VignettingIntensity, kGroupVignetting, "--intensity", "N",
     "vignetting intensity {range}", {}},
    {ParamId::Highlight, "highlight", &P::levelsHighlight, LEVELS_MIN, LEVELS_MAX, 0, K::Highlight, kGroupLevels,
     "--highlight", "N", "{range}", {}},
    {ParamId::Shadow, "shadow", &P::levelsShadow, LEVELS_MIN, LEVELS_MAX, 0, K::Shadow, kGroupLevels, "--shadow",
     "N", "{range}", {}},
};
// Adding a ParamId without its row, or a row without its id, stops the build here. The order check
// below relies on this count, as it visits exactly kParamCount rows.
static_assert(std::size(kTable) == kParamCount, "one entry per parameter");

constexpr bool InIdOrder() {
    for (int i = 0; i < kParamCount; ++i)
        if (static_cast<int>(kTable[i].id) != i) return false;
    return true;
}
// Param() indexes by id without searching, so a swapped pair of rows would silently give the wrong
// field and range.
static_assert(InIdOrder(), "entries in ParamId order");

// Index 0 is the master curve, then red, green and blue; i must be 0 to 3, as it is not checked.
// The pointer leads into the record itself, so writes through it change p.
TONE_CURVE* Curves(ENHANCE_PARAM& p, int i) {
    TONE_CURVE* all[4] = {&p.masterCurve, &p.redCurve, &p.greenCurve, &p.blueCurve};
    return all[i];
}
const TONE_CURVE* Curves(const ENHANCE_PARAM& p, int i) {
    const TONE_CURVE* all[4] = {&p.masterCurve, &p.redCurve, &p.greenCurve, &p.blueCurve};
    return all[i];
}

}  // namespace

std::span<const ParamDef> ParamTable() { return kTable; }

// The id must be a real parameter; ParamId::Count would read past the end of the table.
const ParamDef& Param(ParamId id) { return kTable[static_cast<int>(id)]; }

// Compound kinds are turned away before the search because some do have rows: WhiteBalancePreset
// would otherwise return the mode row, the first of two with that kind, and hide its partners.
const ParamDef* SingleParamOfKind(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::WhiteBalancePreset:
    case ChangeKind::GrayPoint:
    case ChangeKind::CustomWhiteBalance:
    case ChangeKind::FilmType:
    case ChangeKind::Vignetting:
    case ChangeKind::FocalLength:
    case ChangeKind::ToneCurves:
    case ChangeKind::WholeSet:
        return nullptr;
    default:
        break;
    }
    for (const ParamDef& def : kTable)
        if (def.kind == kind) return &def;
    // Reached by a value that is no known kind, so callers must be ready for null here too.
    return nullptr;
}

// One shared bit is enough to select a row. Fields outside the groups keep their value in the
// target, and a mask of 0 changes nothing.
void CopyParamGroups(unsigned groups, const ENHANCE_PARAM& from, ENHANCE_PARAM* to) {
    for (const ParamDef& def : kTable)
        if (def.groups & groups) to->*def.field = from.*def.field;
    if (groups & kGroupWhiteBalance) {
        to->grayRed = from.grayRed;
        to->grayGreen = from.grayGreen;
        to->grayBlue = from.grayBlue;
        // Copied because SameParamGroups compares it as well; left out, a fresh copy could count
        // as changed.
        to->gap34 = from.gap34;
    }
    if (groups & kGroupCurves) {
        for (int i = 0; i < 4; ++i) *Curves(*to, i) = *Curves(from, i);
        std::memcpy(to->curveEditorFlags, from.curveEditorFlags, sizeof to->curveEditorFlags);
    }
}

// Stops at the first difference; a mask of 0 compares nothing and gives true.
bool SameParamGroups(unsigned groups, const ENHANCE_PARAM& a, const ENHANCE_PARAM& b) {
    for (const ParamDef& def : kTable)
        if ((def.groups & groups) && a.*def.field != b.*def.field) return false;
    if ((groups & kGroupWhiteBalance) &&
        (a.grayRed != b.grayRed || a.grayGreen != b.grayGreen || a.grayBlue != b.grayBlue || a.gap34 != b.gap34))
        return false;
    if (groups & kGroupCurves) {
        // Compares whole structures byte by byte, so any differing byte counts, even if both
        // curves would have the same effect.
        for (int i = 0; i < 4; ++i)
            if (std::memcmp(Curves(a, i), Curves(b, i), sizeof(TONE_CURVE)) != 0) return false;
        if (std::memcmp(a.curveEditorFlags, b.curveEditorFlags, sizeof a.curveEditorFlags) != 0) return false;
    }
    return true;
}

void ResetParamGroups(unsigned groups, ENHANCE_PARAM* p) {
    for (const ParamDef& def : kTable)
        if (def.groups & groups) p->*def.field = def.defaultValue;
    if (groups & kGroupWhiteBalance) {
        p->grayRed = p->grayGreen = p->grayBlue = 0;
        p->gap34 = 0;
    }
    if (groups & kGroupCurves) {
        for (int i = 0; i < 4; ++i) {
            // Cleared before the identity is set, so that no byte of the old curve can remain and
            // upset the byte comparison in SameParamGroups.
            std::memset(Curves(*p, i), 0, sizeof(TONE_CURVE));
            SetIdentityCurve(Curves(*p, i));
        }
        std::memset(p->curveEditorFlags, 0, sizeof p->curveEditorFlags);
    }
}

}  // namespace lumidesk
