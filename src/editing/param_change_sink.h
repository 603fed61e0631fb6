// Where the parameter pages send their changes and what they read of the
// shown image. The pages know only this interface; the preview implements it
// (it owns the parameter set, renders after every change and keeps the undo
// history).
#pragma once

#include <cstdint>

#include "editing/param_set.h"
#include "shared/enhance_param.h"

namespace lumidesk {

class IParamChangeSink {
public:
    // The bit of the gray-point pick in the tool mode the panels are told
    // (CPanelDlg::OnToolModeChanged).
    static constexpr int kToolModeGrayPoint = 4;

    // Merges the changed fields of the partial record into the current set
    // by the change kind and renders again. True when the set changed.
    virtual bool ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo = true,
                             bool clearRedo = true) = 0;
    // After changes applied without an undo entry (a slider drag): pushes
    // the current set on the undo stack and empties the redo stack.
    virtual void CommitChange() = 0;
    // A whole set from outside (Load All, a favourite): shown on every panel,
    // then applied with an undo entry, the redo stack emptied.
    virtual bool ApplyWholeSet(const ENHANCE_PARAM& record) = 0;
    // False while the image is not shown (the multiple browsing mode hides
    // the preview, or its window is not shown).
    virtual bool IsImageShown() const = 0;
    // True unless the preview is hidden (the single browsing mode), whether
    // or not its window is on screen yet.
    virtual bool InSingleMode() const = 0;

    // A file is open in the preview.
    virtual bool HasImage() const = 0;
    // The engine's id of the open file (0: none).
    virtual int32_t ShownFileId() const = 0;
    // The current parameter set.
    virtual const ENHANCE_PARAM& CurrentSet() const = 0;

    // The gray-point pick of the preview: on (the other tools end), off, and
    // whether it is on.
    virtual void StartGrayPointTool() = 0;
    virtual void EndGrayPointTool() = 0;
    virtual bool GrayPointToolOn() const = 0;

protected:
    ~IParamChangeSink() = default;
};

}  // namespace lumidesk
