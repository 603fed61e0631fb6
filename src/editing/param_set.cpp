#include "editing/param_set.h"

#include <cstring>

namespace lumidesk {

namespace {

bool SameCurves(const ENHANCE_PARAM& a, const ENHANCE_PARAM& b) {
    const TONE_CURVE* ca[4] = {&a.masterCurve, &a.redCurve, &a.greenCurve, &a.blueCurve};
    const TONE_CURVE* cb[4] = {&b.masterCurve, &b.redCurve, &b.greenCurve, &b.blueCurve};
    for (int i = 0; i < 4; ++i) {
        if (std::memcmp(ca[i], cb[i], sizeof(TONE_CURVE)) != 0) return false;
    }
    return std::memcmp(a.curveEditorFlags, b.curveEditorFlags, sizeof a.curveEditorFlags) == 0;
}

void CopyCurves(const ENHANCE_PARAM& from, ENHANCE_PARAM* to) {
    to->masterCurve = from.masterCurve;
    to->redCurve = from.redCurve;
    to->greenCurve = from.greenCurve;
    to->blueCurve = from.blueCurve;
    std::memcpy(to->curveEditorFlags, from.curveEditorFlags, sizeof to->curveEditorFlags);
}

bool SameFilmSettings(const ENHANCE_PARAM& a, const ENHANCE_PARAM& b) {
    return a.saturation == b.saturation && a.edgeEnhance == b.edgeEnhance && a.filmTint == b.filmTint &&
           a.contrast == b.contrast && a.noiseReduction == b.noiseReduction &&
           a.monochromeFilter == b.monochromeFilter;
}

void CopyFilmSettings(const ENHANCE_PARAM& from, ENHANCE_PARAM* to) {
    to->saturation = from.saturation;
    to->edgeEnhance = from.edgeEnhance;
    to->filmTint = from.filmTint;
    to->contrast = from.contrast;
    to->noiseReduction = from.noiseReduction;
    to->monochromeFilter = from.monochromeFilter;
}

// Offsets 12..83: white balance through the vignetting intensity; 92..235:
// the four curves; 159520..: the editor's selection blocks. The redo flags,
// the camera file reference, the colour space and the camera colour mode
// stay the current set's.
void CopyWholeSet(const ENHANCE_PARAM& from, ENHANCE_PARAM* to) {
    to->whiteBalanceMode = from.whiteBalanceMode;
    to->whiteBalancePreset = from.whiteBalancePreset;
    to->colourTemperature = from.colourTemperature;
    to->tint = from.tint;
    to->grayRed = from.grayRed;
    to->grayGreen = from.grayGreen;
    to->grayBlue = from.grayBlue;
    to->gap34 = from.gap34;
    to->exposure = from.exposure;
    to->filmType = from.filmType;
    to->levelsHighlight = from.levelsHighlight;
    to->levelsShadow = from.levelsShadow;
    CopyFilmSettings(from, to);
    to->vignettingLens = from.vignettingLens;
    to->vignettingIntensity = from.vignettingIntensity;
    CopyCurves(from, to);
}

// One int field of the record with the kind that changes it alone.
int32_t ENHANCE_PARAM::* SingleField(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Exposure: return &ENHANCE_PARAM::exposure;
    case ChangeKind::Saturation: return &ENHANCE_PARAM::saturation;
    case ChangeKind::EdgeEnhance: return &ENHANCE_PARAM::edgeEnhance;
    case ChangeKind::FilmTint: return &ENHANCE_PARAM::filmTint;
    case ChangeKind::Contrast: return &ENHANCE_PARAM::contrast;
    case ChangeKind::NoiseReduction: return &ENHANCE_PARAM::noiseReduction;
    case ChangeKind::MonochromeFilter: return &ENHANCE_PARAM::monochromeFilter;
    case ChangeKind::VignettingIntensity: return &ENHANCE_PARAM::vignettingIntensity;
    case ChangeKind::Highlight: return &ENHANCE_PARAM::levelsHighlight;
    case ChangeKind::Shadow: return &ENHANCE_PARAM::levelsShadow;
    default: return nullptr;
    }
}

// The gray point's blue sample and the two bytes after it, compared and
// copied as one 32-bit word.
bool SameGrayBlueWord(const ENHANCE_PARAM& a, const ENHANCE_PARAM& b) {
    return a.grayBlue == b.grayBlue && a.gap34 == b.gap34;
}

// Merges without touching the flags; false when nothing changes.
bool MergeFields(ChangeKind kind, const ENHANCE_PARAM& in, ENHANCE_PARAM* cur) {
    switch (kind) {
    case ChangeKind::WhiteBalancePreset:
        if (cur->whiteBalanceMode == WB_MODE_PRESET && cur->whiteBalancePreset == in.whiteBalancePreset) return false;
        cur->whiteBalanceMode = WB_MODE_PRESET;
        cur->whiteBalancePreset = in.whiteBalancePreset;
        cur->colourTemperature = in.colourTemperature;
        cur->tint = in.tint;
        return true;
    case ChangeKind::GrayPoint:
        if (cur->whiteBalanceMode == WB_MODE_GRAY_POINT && cur->grayRed == in.grayRed &&
            cur->grayGreen == in.grayGreen && SameGrayBlueWord(*cur, in))
            return false;
        cur->whiteBalanceMode = WB_MODE_GRAY_POINT;
        cur->grayRed = in.grayRed;
        cur->grayGreen = in.grayGreen;
        cur->grayBlue = in.grayBlue;
        cur->gap34 = in.gap34;
        cur->colourTemperature = in.colourTemperature;
        cur->tint = in.tint;
        return true;
    case ChangeKind::CustomWhiteBalance:
        if (cur->whiteBalanceMode == WB_MODE_CUSTOM && cur->colourTemperature == in.colourTemperature &&
            cur->tint == in.tint)
            return false;
        cur->whiteBalanceMode = WB_MODE_CUSTOM;
        cur->colourTemperature = in.colourTemperature;
        cur->tint = in.tint;
        return true;
    case ChangeKind::FilmType:
        if (cur->filmType == in.filmType && SameFilmSettings(*cur, in)) return false;
        cur->filmType = in.filmType;
        CopyFilmSettings(in, cur);
        return true;
    case ChangeKind::Vignetting:
        if (cur->vignettingLens == in.vignettingLens && cur->vignettingIntensity == in.vignettingIntensity)
            return false;
        cur->vignettingLens = in.vignettingLens;
        cur->vignettingIntensity = in.vignettingIntensity;
        return true;
    case ChangeKind::FocalLength:
        if (cur->vignettingLens == in.vignettingLens) return false;
        cur->vignettingLens = in.vignettingLens;
        cur->vignettingIntensity = in.vignettingIntensity;
        return true;
    case ChangeKind::ToneCurves:
        if (SameCurves(*cur, in)) return false;
        CopyCurves(in, cur);
        return true;
    case ChangeKind::WholeSet:
        CopyWholeSet(in, cur);
        return true;
    default:
        break;
    }
    int32_t ENHANCE_PARAM::*field = SingleField(kind);
    if (!field || cur->*field == in.*field) return false;
    cur->*field = in.*field;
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
    record->whiteBalanceMode = WB_MODE_PRESET;
    record->whiteBalancePreset = WB_PRESET_AS_SHOT;
    record->colourTemperature = WB_TEMPERATURE_MIN;
    record->tint = 0;
    record->filmType = FILM_AS_SHOT;
    SetIdentityCurve(&record->masterCurve);
    SetIdentityCurve(&record->redCurve);
    SetIdentityCurve(&record->greenCurve);
    SetIdentityCurve(&record->blueCurve);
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
    if (cameraSettings) CopyFilmSettings(*cameraSettings, &p);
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
        CopyFilmSettings(cameraSettings, &p);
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
