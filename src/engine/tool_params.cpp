/*
 * Looks items up by fixed names in a loaded tree and writes their values over defaults in an
 * ENHANCE_PARAM. Control runs from the root to a group to an item, and a missing node makes the
 * lookups below it come back null. Two helpers store integers and 512-byte weight tables and
 * report presence, from which ApplyToolParameters raises its section flags. Defaults must be
 * written before the lookups, because an absent item leaves its field alone.
 */
#include "engine/tool_params.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "shared/data_base_item.h"

namespace lumidesk {

const char* const kToolParamRoot = "KestreliaV120.ToolParameters";
const char* const kFilmParametersGroup = "filmParameters";
const char* const kFilmBaseNames[FILM_BASE_COUNT] = {
    "FilmParamBase_Color", "FilmParamBase_Monochrome", "FilmParamBase_Sepia",
    "FilmParamBase_Monotone", "FilmParamBase_Vivid"};
// A name's position here is its column in filmTable, and its base's position in kFilmBaseNames is
// the row, so reordering either list moves values to other slots.
const char* const kFilmItemNames[FILM_ITEM_COUNT] = {
    "FilmParamItem_Saturation_R_Plus",   "FilmParamItem_Saturation_G_Plus",
    "FilmParamItem_Saturation_B_Plus",   "FilmParamItem_Saturation_R_Minus",
    "FilmParamItem_Saturation_G_Minus",  "FilmParamItem_Saturation_B_Minus",
    "FilmParamItem_Colorbalance_R_Plus", "FilmParamItem_Colorbalance_G_Plus",
    "FilmParamItem_Colorbalance_B_Plus", "FilmParamItem_Colorbalance_R_Minus",
    "FilmParamItem_Colorbalance_G_Minus", "FilmParamItem_Colorbalance_B_Minus",
    "FilmParamItem_Sharpness_Plus",      "FilmParamItem_Sharpness_Minus",
    "FilmParamItem_Contrust_Plus",       "FilmParamItem_Contrust_Minus",
    "FilmParamItem_Saturation_R_Zero",   "FilmParamItem_Saturation_G_Zero",
    "FilmParamItem_Saturation_B_Zero",   "FilmParamItem_Colorbalance_R_Zero",
    "FilmParamItem_Colorbalance_G_Zero", "FilmParamItem_Colorbalance_B_Zero",
    "FilmParamItem_Sharpness_Zero",      "FilmParamItem_Contrust_Zero"};
const char* const kDipOtherGroup = "DIPOther";
// Index k pairs with flags[k] and values[k] in ApplyToolParameters; the three lists must keep one
// order.
const char* const kDipItemNames[4] = {
    "FilmParamItem_DIP_TH_DEF_HIDARI", "FilmParamItem_DIP_TH_DEF_SEPPEN_UE",
    "FilmParamItem_DIP_DAYLIGHT_TH_M", "FilmParamItem_DIP_LOWER_DAYLIGHT_KEISU"};
const char* const kClarixGroup = "Clarix";
const char* const kIsoNoiseGroup = "ISONoise";

namespace {

// The number text of a numeric item: what follows the first blank.
const char* NumberText(const CDataBaseItem* item) {
    // The result points into the text Data() returned, not into a copy. "Loop 2" gives "2"; text
    // without a blank gives null, which both number parsers turn into 0.
    if (!item || !item->Data()) return nullptr;
    const char* blank = std::strchr(item->Data(), ' ');
    return blank ? blank + 1 : nullptr;
}

const CDataBaseItem* Child(const CDataBaseItem* group, const char* name) {
    return group ? group->Find(name) : nullptr;
}

// Integer item into a field; returns true when the item was present.
bool TakeInt(const CDataBaseItem* group, const char* name, int32_t* field) {
    const CDataBaseItem* item = Child(group, name);
    // False leaves the field at its default. A present item without a number still returns true
    // and stores 0.
    if (!item) return false;
    *field = NumericItemInt(item);
    return true;
}

// Filter-table item into a 512-byte table (cleared first, so a smaller
// kernel leaves no stale weights behind).
bool TakeTable(const CDataBaseItem* group, const char* name, uint8_t* table) {
    const CDataBaseItem* item = Child(group, name);
    if (!item) return false;
    // Cleared only once the item is known to exist, so an absent item keeps the default weights,
    // while a present one without digits leaves an all-zero table.
    std::memset(table, 0, NOISE_TABLE_SIZE);
    ParseFilterTableText(item->Data(), table, NOISE_TABLE_SIZE);
    return true;
}

}  // namespace

int NumericItemInt(const CDataBaseItem* item) {
    const char* s = NumberText(item);
    if (!s) return 0;
    long v = std::strtol(s, nullptr, 10);
    // strtol saturates at the range of long, which may be wider than int, so these clamps finish
    // the job: with a 64-bit long, 3000000000 becomes 2147483647.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

double NumericItemDouble(const CDataBaseItem* item) {
    const char* s = NumberText(item);
    if (!s) return 0.0;
    // The file always uses a decimal point, whatever the process locale says.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // The locale object is made on the first call and reused. Without it, strtod follows the
    // process locale, and a decimal comma there would end "0.5" at 0.
    return cLocale ? strtod_l(s, nullptr, cLocale) : std::strtod(s, nullptr);
}

size_t ParseFilterTableText(const char* text, uint8_t* out, size_t capacity) {
    if (!text || !out) return 0;
    size_t n = 0;
    const char* p = text;
    while (*p && n < capacity) {
        // Non-digits only separate, a minus sign included: "1,-2;300" yields 1, 2 and 44.
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        unsigned value = 0;
        // Masking at each digit gives the same result as reducing the finished number, and value
        // cannot overflow on a long run: 300 goes 3, 30, 300 & 255 = 44.
        for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + unsigned(*p - '0')) & 0xFFu;
        out[n++] = static_cast<uint8_t>(value);
    }
    return n;
}

int LoadToolParameterFile(const char* path, CDataBaseItem* tree) {
    return tree ? tree->Load(path) : -1;
}

void ApplyToolParameters(ENHANCE_PARAM* record, const CDataBaseItem* tree) {
    if (!record || !tree) return;
    ENHANCE_PARAM& p = *record;
    // Null when the tree has no such root; the sections below then still reset their fields and
    // find nothing.
    const CDataBaseItem* root = tree->Find(kToolParamRoot);

    // 1. Film table.
    p.cameraDataOverride = 0;
    p.filmTablePresent = 0;
    std::memset(p.filmTable, 0, sizeof p.filmTable);
    const CDataBaseItem* films = Child(root, kFilmParametersGroup);
    for (int f = 0; f < FILM_BASE_COUNT; ++f) {
        const CDataBaseItem* base = Child(films, kFilmBaseNames[f]);
        // Base f owns the slots from FILM_ITEM_COUNT * f on. One item found anywhere marks the
        // whole table present, and slots without an item stay 0.
        for (int i = 0; i < FILM_ITEM_COUNT; ++i)
            if (TakeInt(base, kFilmItemNames[i], &p.filmTable[FILM_ITEM_COUNT * f + i]))
                p.filmTablePresent = 1;
    }

    // 2. Raw tuning.
    RAW_TUNING_BLOCK& t = p.rawTuning;
    p.rawTuningPresent = 0;
    // Only the switches are cleared; the four doubles keep earlier contents, so a switch at 1 is
    // what tells that its value came from this tree.
    t.useLowerLimit = t.useBandWidth = t.useDaylightThreshold = t.useDaylightStrength = 0;
    t.blackOverride = 0;
    const CDataBaseItem* dip = Child(root, kDipOtherGroup);
    int32_t* flags[4] = {&t.useLowerLimit, &t.useBandWidth, &t.useDaylightThreshold,
                         &t.useDaylightStrength};
    double* values[4] = {&t.lowerLimit, &t.bandWidth, &t.daylightThreshold, &t.daylightStrength};
    for (int k = 0; k < 4; ++k) {
        const CDataBaseItem* item = Child(dip, kDipItemNames[k]);
        if (!item) continue;
        *values[k] = NumericItemDouble(item);
        *flags[k] = 1;
        p.rawTuningPresent = 1;
    }

    // 3. Clarix enlargement weights.
    p.clarixPresent = 0;
    p.clarixW1 = 112;
    p.clarixW2 = 8;
    const CDataBaseItem* clarix = Child(root, kClarixGroup);
    // Either weight alone sets the flag; the missing one stays at 112 or 8.
    if (TakeInt(clarix, "ClarixParamItem_W1", &p.clarixW1)) p.clarixPresent = 1;
    if (TakeInt(clarix, "ClarixParamItem_W2", &p.clarixW2)) p.clarixPresent = 1;

    // 4. ISO noise filter: any item switches it on, the Use item decides last.
    p.isoNoiseOn = 0;
    p.isoNoiseWidth = 7;
    std::memset(p.isoNoiseTable, 0, NOISE_TABLE_SIZE);
    ParseFilterTableText(kIsoNoiseDefaultTableText, p.isoNoiseTable, NOISE_TABLE_SIZE);
    p.isoNoiseY = 0;
    p.isoNoiseCb = 0;
    p.isoNoiseCr = 1;
    p.isoNoiseLoop = 2;
    const CDataBaseItem* noise = Child(root, kIsoNoiseGroup);
    bool isoFound = false;
    // |= does not short-circuit, so the later items are read even after one was found.
    isoFound |= TakeInt(noise, "ISONoiseParamItem_Radius", &p.isoNoiseWidth);
    isoFound |= TakeTable(noise, "ISONoiseParamItem_Filter", p.isoNoiseTable);
    isoFound |= TakeInt(noise, "ISONoiseParamItem_ChannelY", &p.isoNoiseY);
    isoFound |= TakeInt(noise, "ISONoiseParamItem_ChannelCb", &p.isoNoiseCb);
    isoFound |= TakeInt(noise, "ISONoiseParamItem_ChannelCr", &p.isoNoiseCr);
    isoFound |= TakeInt(noise, "ISONoiseParamItem_Loop", &p.isoNoiseLoop);
    if (isoFound) p.isoNoiseOn = 1;
    // Kept out of isoFound: Loop with Use 0 ends off, Loop without Use ends at 1, and Use 1 alone
    // switches the filter on with its defaults.
    TakeInt(noise, "ISONoiseParamItem_Use", &p.isoNoiseOn);

    // 5. Raw channel noise filter, the same way.
    p.rawNoiseOn = 0;
    p.rawNoiseWidth = 3;
    std::memset(p.rawNoiseTable, 0, NOISE_TABLE_SIZE);
    ParseFilterTableText(kRawNoiseDefaultTableText, p.rawNoiseTable, NOISE_TABLE_SIZE);
    p.rawNoiseR = 1;
    p.rawNoiseG1 = 0;
    p.rawNoiseG2 = 0;
    p.rawNoiseB = 1;
    p.rawNoiseBlend = 400;
    bool rawFound = false;
    // These items sit in the same ISONoise group as the first filter's and differ only by the
    // ISONoise2 prefix.
    rawFound |= TakeInt(noise, "ISONoise2ParamItem_Radius", &p.rawNoiseWidth);
    rawFound |= TakeTable(noise, "ISONoise2ParamItem_Filter", p.rawNoiseTable);
    rawFound |= TakeInt(noise, "ISONoise2ParamItem_ChannelR", &p.rawNoiseR);
    rawFound |= TakeInt(noise, "ISONoise2ParamItem_ChannelG1", &p.rawNoiseG1);
    rawFound |= TakeInt(noise, "ISONoise2ParamItem_ChannelG2", &p.rawNoiseG2);
    rawFound |= TakeInt(noise, "ISONoise2ParamItem_ChannelB", &p.rawNoiseB);
    rawFound |= TakeInt(noise, "ISONoise2ParamItem_Blend", &p.rawNoiseBlend);
    if (rawFound) p.rawNoiseOn = 1;
    TakeInt(noise, "ISONoise2ParamItem_Use", &p.rawNoiseOn);
}

}  // namespace lumidesk
