// The user parameters of ENHANCE_PARAM, each declared once: its field, range,
// default, the change kind that edits it, the groups it belongs to, and the
// command-line option of the headless program with its help text. The
// parameter set's merge rules, the parameter pages' slider binding, the
// parameter files and the batch program's option parsing, range checks and
// --help all read this table instead of naming the fields again.
//
// The groups are views of the record that are copied and compared as one
// (white balance, film, vignetting, levels, tone curves).
#pragma once

#include <cstdint>
#include <span>

#include "engine/enhance_param.h"

namespace lumidesk {

// What a change touches; the numbers are the ones the pages send.
enum class ChangeKind : int {
    WhiteBalancePreset = 1,     // mode := 1, preset, temperature, tint
    GrayPoint = 2,              // mode := 2, gray R, G, B, temperature, tint
    CustomWhiteBalance = 3,     // mode := 255, temperature, tint
    Exposure = 4,
    FilmType = 5,               // film type and its six settings
    Saturation = 6,
    EdgeEnhance = 7,
    FilmTint = 8,
    Contrast = 9,
    NoiseReduction = 10,
    MonochromeFilter = 11,
    Vignetting = 12,            // focal length and intensity (parameter file)
    FocalLength = 13,           // focal length and intensity (the caller sends intensity 0)
    VignettingIntensity = 14,
    Highlight = 15,
    Shadow = 16,
    ToneCurves = 17,            // the four curves and the editor's selection blocks
    WholeSet = 55,              // every user field (undo, redo, Load All, favourites)
};

enum class ParamId : int {
    WhiteBalanceMode,
    WhiteBalancePreset,
    Temperature,
    Tint,
    Exposure,
    FilmType,
    Saturation,
    EdgeEnhance,
    FilmTint,
    Contrast,
    NoiseReduction,
    MonochromeFilter,
    VignettingLens,
    VignettingIntensity,
    Highlight,
    Shadow,
    Count
};
constexpr int kParamCount = static_cast<int>(ParamId::Count);

// Groups of the record, as bits. A parameter may belong to several.
enum ParamGroup : unsigned {
    kGroupWhiteBalance = 1u << 0,   // mode, preset, temperature, tint and the gray point
    kGroupExposure = 1u << 1,
    kGroupFilm = 1u << 2,           // film type and the six film settings
    kGroupFilmSettings = 1u << 3,   // the six settings the camera records
    kGroupVignetting = 1u << 4,
    kGroupLevels = 1u << 5,
    kGroupCurves = 1u << 6,         // the four curves and the editor's selection blocks
    kGroupWholeSet = (1u << 7) - 1
};

// One value of a parameter chosen by a word on the command line, in the
// order the lists of the pages show them.
struct ParamChoice {
    const char* word;
    int32_t code;
};

struct ParamDef {
    ParamId id;
    const char* name;                 // as messages name it ("film tint")
    int32_t ENHANCE_PARAM::*field;
    int32_t minimum;
    int32_t maximum;
    int32_t defaultValue;             // of a reset record
    ChangeKind kind;                  // the kind that changes this field alone (or with its partners)
    unsigned groups;
    // The headless program's option; null when the value comes through a
    // compound option (--wb). argument names the value in the help; a null
    // argument with choices lists the words. help is the text after the
    // option, "{range}" standing for "minimum..maximum".
    const char* option;
    const char* argument;
    const char* help;
    std::span<const ParamChoice> choices;
};

std::span<const ParamDef> ParamTable();
const ParamDef& Param(ParamId id);
// The parameter changed alone by a kind (exposure, the film settings,
// intensity, highlight, shadow); null for the compound kinds.
const ParamDef* SingleParamOfKind(ChangeKind kind);

inline int32_t& ParamValue(ENHANCE_PARAM& p, const ParamDef& def) { return p.*def.field; }
inline int32_t ParamValue(const ENHANCE_PARAM& p, const ParamDef& def) { return p.*def.field; }
inline bool ParamInRange(const ParamDef& def, int64_t value) {
    return value >= def.minimum && value <= def.maximum;
}

// Copies or compares every field of the groups (a bit set of ParamGroup).
// The gray point is compared as red, green and the 32-bit word of blue and
// the gap after it; the curves with the editor's selection blocks.
void CopyParamGroups(unsigned groups, const ENHANCE_PARAM& from, ENHANCE_PARAM* to);
bool SameParamGroups(unsigned groups, const ENHANCE_PARAM& a, const ENHANCE_PARAM& b);

// Every field of the groups at its default (the curves the identity, the
// gray point zero).
void ResetParamGroups(unsigned groups, ENHANCE_PARAM* p);

}  // namespace lumidesk
