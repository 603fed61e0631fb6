// Where the parameter pages send their changes. The pages know only this
// interface; the preview implements it (it owns the parameter set, renders
// after every change and keeps the undo history).
#pragma once

#include "editing/param_set.h"
#include "shared/enhance_param.h"

namespace lumidesk {

class IParamChangeSink {
public:
    // Merges the changed fields of the partial record into the current set
    // by the change kind and renders again. True when the set changed.
    virtual bool ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo = true,
                             bool clearRedo = true) = 0;
    // After changes applied without an undo entry (a slider drag): pushes
    // the current set on the undo stack and empties the redo stack.
    virtual void CommitChange() = 0;
    // False while the image is not shown (the multiple browsing mode hides
    // the preview).
    virtual bool IsImageShown() const = 0;

protected:
    ~IParamChangeSink() = default;
};

}  // namespace lumidesk
