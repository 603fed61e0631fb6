#include "editing/param_set.h"

#include <cstring>

namespace lumidesk {

namespace {

// How a kind merges: the white-balance mode it sets (0: none), the groups or
// parameters it compares (with the mode) and the ones it copies. Kinds that
// change one field alone take it from the parameter table.
struct MergeRule {
    ChangeKind kind;
    int32_t mode;
    unsigned compare;           // parameter bits (Bit)
    unsigned copy;
    unsigned groups;            // compared and copied as wholes
    bool grayPoint;             // the gray point is compared and copied too
};

constexpr unsigned Bit(ParamId id) { return 1u << static_cast<int>(id); }
constexpr unsigned kPreset = Bit(ParamId::WhiteBalancePreset);
constexpr unsigned kTemperatureTint = Bit(ParamId::Temperature) | Bit(ParamId::Tint);
constexpr unsigned kLens = Bit(ParamId::VignettingLens);

const MergeRule kMergeRules[] = {
    {ChangeKind::WhiteBalancePreset, WB_MODE_PRESET, kPreset, kPreset | kTemperatureTint, 0, false},
    {ChangeKind::GrayPoint, WB_MODE_GRAY_POINT, 0, kTemperatureTint, 0, true},
    {ChangeKind::CustomWhiteBalance, WB_MODE_CUSTOM, kTemperatureTint, kTemperatureTint, 0, false},
    {ChangeKind::FilmType, 0, 0, 0, kGroupFilm, false},
    {ChangeKind::Vignetting, 0, 0, 0, kGroupVignetting, false},
    {ChangeKind::FocalLength, 0, kLens, kLens | Bit(ParamId::VignettingIntensity), 0, false},
    {ChangeKind::ToneCurves, 0, 0, 0, kGroupCurves, false},
};

// The gray point's blue sample and the two bytes after it are compared and
// copied as one 32-bit word.
bool SameGrayPoint(const ENHANCE_PARAM& a, const ENHANCE_PARAM& b) {
    return a.grayRed == b.grayRed && a.grayGreen == b.grayGreen && a.grayBlue == b.grayBlue && a.gap34 == b.gap34;
}

void CopyGrayPoint(const ENHANCE_PARAM& from, ENHANCE_PARAM* to) {
    to->grayRed = from.grayRed;
    to->grayGreen = from.grayGreen;
    to->grayBlue = from.grayBlue;
    to->gap34 = from.gap34;
}

bool MergeByRule(const MergeRule& rule, const ENHANCE_PARAM& in, ENHANCE_PARAM* cur) {
    bool same = rule.mode == 0 || cur->whiteBalanceMode == rule.mode;
    for (const ParamDef& def : ParamTable())
        if (rule.compare & Bit(def.id)) same = same && ParamValue(*cur, def) == ParamValue(in, def);
    if (rule.groups) same = same && SameParamGroups(rule.groups, *cur, in);
    if (rule.grayPoint) same = same && SameGrayPoint(*cur, in);
    if (same) return false;
    if (rule.mode) cur->whiteBalanceMode = rule.mode;
    for (const ParamDef& def : ParamTable())
        if (rule.copy & Bit(def.id)) ParamValue(*cur, def) = ParamValue(in, def);
    if (rule.groups) CopyParamGroups(rule.groups, in, cur);
    if (rule.grayPoint) CopyGrayPoint(in, cur);
    return true;
}

// Merges without touching the flags; false when nothing changes. The whole
// set copies every user field (offsets 12..83, the curves and the editor's
// blocks); the redo flags, the camera file reference, the colour space and
// the camera colour mode stay the current set's.
bool MergeFields(ChangeKind kind, const ENHANCE_PARAM& in, ENHANCE_PARAM* cur) {
    if (kind == ChangeKind::WholeSet) {
        CopyParamGroups(kGroupWholeSet, in, cur);
        return true;
    }
    for (const MergeRule& rule : kMergeRules)
        if (rule.kind == kind) return MergeByRule(rule, in, cur);
    const ParamDef* single = SingleParamOfKind(kind);
    if (!single || ParamValue(*cur, *single) == ParamValue(in, *single)) return false;
    ParamValue(*cur, *single) = ParamValue(in, *single);
    return true;
}

}  // namespace

bool ChangeRedoesColour(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::WhiteBalancePreset:
    case ChangeKind::GrayPoint:
    case ChangeKind::CustomWhiteBalance:
    case ChangeKind::Exposure:
    case ChangeKind::WholeSet:
        return true;
    default:
        return false;
    }
}

bool MergeChange(ChangeKind kind, const ENHANCE_PARAM& partial, ENHANCE_PARAM* current) {
    if (!current || !MergeFields(kind, partial, current)) return false;
    current->redoSmallPreview = 1;
    current->redoColour = ChangeRedoesColour(kind) ? 1 : 0;
    return true;
}

void MakeResetRecord(ENHANCE_PARAM* record) {
    std::memset(record, 0, sizeof *record);
    ResetParamGroups(kGroupWholeSet, record);
}

void MakeFastDragRecord(ENHANCE_PARAM* record) {
    record->edgeEnhance = 0;
    record->noiseReduction = 0;
    record->vignettingLens = VIGNETTING_LENS_OFF;
    record->isoNoiseOn = 0;
}

// --- CParamSet -------------------------------------------------------------------

CParamSet::CParamSet(const ENHANCE_PARAM& initial) : current_(std::make_unique<ENHANCE_PARAM>(initial)) {
    PushUndo();
}

void CParamSet::PushUndo() {
    if (undo_.size() >= kUndoCapacity) undo_.erase(undo_.begin());
    undo_.push_back(std::make_unique<ENHANCE_PARAM>(*current_));
}

void CParamSet::PushRedo(std::unique_ptr<ENHANCE_PARAM> record) {
    if (redo_.size() >= kRedoCapacity) redo_.erase(redo_.begin());
    redo_.push_back(std::move(record));
}

void CParamSet::ClearRedoFlags() {
    current_->redoSmallPreview = 0;
    current_->redoColour = 0;
}

bool CParamSet::ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo,
                            const RenderStep& render) {
    if (!MergeChange(kind, partial, current_.get())) return false;
    if (render) render(*current_);
    if (pushUndo) PushUndo();
    if (clearRedo) ClearRedo();
    ClearRedoFlags();
    return true;
}

bool CParamSet::TakeUndo(ENHANCE_PARAM* target) {
    // With fewer than two entries there is no earlier state; taking the only
    // entry off would leave the stack without a copy of the current set.
    if (undo_.size() < 2) return false;
    PushRedo(std::move(undo_.back()));
    undo_.pop_back();
    *target = *undo_.back();
    return true;
}

bool CParamSet::TakeRedo(ENHANCE_PARAM* target) {
    if (redo_.empty()) return false;
    *target = *redo_.back();
    redo_.pop_back();
    return true;
}

bool CParamSet::Undo(const std::function<void(const ENHANCE_PARAM&)>& showParameters, const RenderStep& render) {
    auto entry = std::make_unique<ENHANCE_PARAM>();
    if (!TakeUndo(entry.get())) return false;
    if (showParameters) showParameters(*entry);
    ApplyChange(ChangeKind::WholeSet, *entry, false, false, render);
    return true;
}

bool CParamSet::Redo(const std::function<void(const ENHANCE_PARAM&)>& showParameters, const RenderStep& render) {
    auto entry = std::make_unique<ENHANCE_PARAM>();
    if (!TakeRedo(entry.get())) return false;
    if (showParameters) showParameters(*entry);
    ApplyChange(ChangeKind::WholeSet, *entry, true, false, render);
    return true;
}

void CParamSet::InitializeParameters(const ENHANCE_PARAM* cameraSettings, const ENHANCE_PARAM& toolSource) {
    // toolSource may be the current set itself: take its blocks first.
    auto tools = std::make_unique<ENHANCE_PARAM>(toolSource);
    ENHANCE_PARAM& p = *current_;
    MakeResetRecord(&p);
    p.redoSmallPreview = 1;
    p.redoColour = 1;
    if (cameraSettings) CopyParamGroups(kGroupFilmSettings, *cameraSettings, &p);
    CopyFilmAndIsoNoiseParams(&p, tools.get());
    CopyRawNoiseParams(&p, tools.get());
    p.outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
    PushUndo();
    ClearRedo();
}

void CParamSet::PrepareForImage(const ENHANCE_PARAM& cameraSettings) {
    ENHANCE_PARAM& p = *current_;
    p.outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
    p.redoSmallPreview = 1;
    p.redoColour = 1;
    if (p.filmType == FILM_AS_SHOT) {
        CopyParamGroups(kGroupFilmSettings, cameraSettings, &p);
        p.cameraColourMode = cameraSettings.cameraColourMode;
    }
}

bool CParamSet::CanUndo(const BrowsingState& state) const {
    if (undo_.size() < 2) return false;
    return state.singleMode ? state.imageShown : state.selectedThumbnails > 0;
}

bool CParamSet::CanRedo(const BrowsingState& state) const {
    if (redo_.empty()) return false;
    return state.singleMode ? state.imageShown : state.selectedThumbnails > 0;
}

bool CParamSet::CanInitialize(const BrowsingState& state) {
    return state.singleMode ? (state.imageShown || state.folderFileCount > 0) : state.selectedThumbnails > 0;
}

}  // namespace lumidesk
