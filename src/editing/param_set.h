// The current parameter set of the preview and its short undo history.
//
// Every control that changes a development parameter goes through one
// operation, ApplyChange: the changed fields of a partial record are merged
// into the current set by a change kind, the preview renders again, and the
// set is pushed onto the undo stack. The undo stack keeps at most two
// records (the state Undo returns to and a copy of the current set); the redo
// stack keeps at most one.
//
// Plain C++: the preview view owns one CParamSet and supplies the render step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/enhance_param.h"
#include "engine/param_table.h"

namespace lumidesk {

// True for the kinds that make the engine redo the colour pass (white
// balance and exposure, and the whole set).
bool ChangeRedoesColour(ChangeKind kind);

// Merges the fields of `kind` from `partial` into `current`. Returns false
// (and leaves `current` untouched) when the fields already hold those values
// or the kind is unknown; a whole-set change always merges. On a merge the
// redo-small-preview flag becomes 1 and the redo-colour flag 1 or 0 as
// ChangeRedoesColour says.
bool MergeChange(ChangeKind kind, const ENHANCE_PARAM& partial, ENHANCE_PARAM* current);

// The record the panels show on Initialize: all zero except white balance
// preset "As Shot" (mode 1, preset 0, 2000 K, tint 0), film type "As Shot"
// and four identity curves.
void MakeResetRecord(ENHANCE_PARAM* record);

// The copy the hand tool renders with while it drags: edge enhancement,
// noise reduction, the vignetting lens and the ISO noise filter off, so that
// scrolling stays fluid.
void MakeFastDragRecord(ENHANCE_PARAM* record);

// Which commands the window offers: the two browsing modes and what is shown
// or selected in them.
struct BrowsingState {
    bool singleMode = true;         // folder panel and preview (false: multi-select browser)
    bool imageShown = false;        // the preview shows an image
    int folderFileCount = 0;        // files listed by the folder panel
    int selectedThumbnails = 0;     // thumbnails selected in the multi-select browser
};

class CParamSet {
public:
    static constexpr size_t kUndoCapacity = 2;
    static constexpr size_t kRedoCapacity = 1;

    // The render between the merge and the undo push. It gets the merged
    // current set (redo flags set) and may change it: the engine writes back
    // the temperature and tint a preset resolved to.
    using RenderStep = std::function<void(ENHANCE_PARAM& current)>;

    // Starts from the given set (the configuration's last parameters with
    // the tool-parameter blocks); the undo stack holds that one entry.
    explicit CParamSet(const ENHANCE_PARAM& initial);
    CParamSet(const CParamSet&) = delete;
    CParamSet& operator=(const CParamSet&) = delete;

    const ENHANCE_PARAM& current() const { return *current_; }
    ENHANCE_PARAM& mutableCurrent() { return *current_; }

    // Merge, render, optional undo push, optional redo clearing, then both
    // redo flags back to 0. A change that merges nothing does nothing at all
    // (no render, no undo entry, redo kept) and returns false.
    bool ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo,
                     const RenderStep& render);

    // Stack operations of Undo and Redo. Undo moves the current state from
    // the undo stack to the redo stack and gives the state before it, which
    // stays on the undo stack; Redo takes the redo entry off. The caller shows
    // the record on the panels, then applies it as a whole set (Undo: no
    // push, no redo clearing; Redo: push, no redo clearing). Both do nothing
    // and return false when unavailable (fewer than 2 undo entries, an empty
    // redo stack).
    bool TakeUndo(ENHANCE_PARAM* target);
    bool TakeRedo(ENHANCE_PARAM* target);

    // Undo and Redo as whole commands, with the panels' update in between.
    bool Undo(const std::function<void(const ENHANCE_PARAM&)>& showParameters, const RenderStep& render);
    bool Redo(const std::function<void(const ENHANCE_PARAM&)>& showParameters, const RenderStep& render);

    // Initialize: the current set becomes all zero with both redo flags 1,
    // white balance "As Shot" at 2000 K, film type "As Shot", identity
    // curves, the camera's picture settings when given (saturation, edge
    // enhance, film tint, contrast, noise reduction, filter), the
    // tool-parameter blocks of `toolSource` and colour space Adobe RGB; it is
    // pushed onto the undo stack and the redo stack is emptied. The caller
    // renders afterwards.
    void InitializeParameters(const ENHANCE_PARAM* cameraSettings, const ENHANCE_PARAM& toolSource);

    // The set handed to the engine when an image has been read: colour space
    // Adobe RGB, both redo flags 1, and with film type "As Shot" the image's
    // camera picture settings (the six film settings and the colour mode).
    void PrepareForImage(const ENHANCE_PARAM& cameraSettings);

    void ClearRedoFlags();

    // Availability of the three commands of the Processing Parameters menu.
    bool CanUndo(const BrowsingState& state) const;
    bool CanRedo(const BrowsingState& state) const;
    static bool CanInitialize(const BrowsingState& state);

    size_t undoCount() const { return undo_.size(); }
    size_t redoCount() const { return redo_.size(); }
    const ENHANCE_PARAM& undoEntry(size_t i) const { return *undo_.at(i); }

    // Pushes a copy of the current set; the oldest entry goes when the stack
    // already holds two.
    void PushUndo();
    void ClearRedo() { redo_.clear(); }

private:
    void PushRedo(std::unique_ptr<ENHANCE_PARAM> record);

    std::unique_ptr<ENHANCE_PARAM> current_;
    std::vector<std::unique_ptr<ENHANCE_PARAM>> undo_;
    std::vector<std::unique_ptr<ENHANCE_PARAM>> redo_;
};

}  // namespace lumidesk
