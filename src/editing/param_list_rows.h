// The rows of the parameter list that the favourites dialogs show for a
// parameter set: a name and a value text per row, in a fixed order, with
// rows left out where a setting has no meaning (no temperature for "As Shot"
// or "Auto", no saturation or tint for "Black & White", only the film type
// for film "As Shot", no intensity without a lens).
#pragma once

#include <string>
#include <vector>

#include "shared/enhance_param.h"
#include "shared/localize_mgr.h"

namespace lumidesk {

struct ParamListRow {
    std::string name;
    std::string value;
    bool operator==(const ParamListRow&) const = default;
};

class CParamListRows {
public:
    static std::vector<ParamListRow> Build(const ENHANCE_PARAM& record, const CAppLocalizeMgr& texts);
    // Every name a row can have, whatever the set (to size the name column).
    static std::vector<std::string> AllNames(const CAppLocalizeMgr& texts);
    // The most rows a set can give.
    static constexpr int kMaxRows = 18;

    // "Unchanged" holds for a curve of exactly 2 points from input 0 to 255.
    static bool CurveUnchanged(const TONE_CURVE& curve);
};

}  // namespace lumidesk
