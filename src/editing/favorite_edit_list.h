// The favourites list as the Register dialog edits it: the entries read from
// the file, the selected entry, and the Register, overwrite and Delete rules.
// The dialog asks its questions (overwrite, remove) between the steps; the
// list only changes when a step is carried out.
#pragma once

#include <vector>

#include "editing/favourites_file.h"

namespace lumidesk {

class CFavoriteEditList {
public:
    enum class RegisterStep {
        Appended,        // no selection and room: the entry was added at the end
        ListFull,        // no selection and five entries: MSG047, nothing changed
        AskOverwrite,    // an entry is selected: ask MSG046, then Overwrite
    };

    CFavoriteEditList() = default;
    explicit CFavoriteEditList(std::vector<CFavoriteInfo> entries) : entries_(std::move(entries)) {}

    const std::vector<CFavoriteInfo>& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    // The selected entry, -1 for none.
    int selected() const { return selected_; }
    // Selects an entry (-1 or an index outside the list clears the selection).
    void Select(int index);

    RegisterStep Register(const CFavoriteInfo& entry);
    // Replaces the selected entry at its position and keeps it selected.
    // Needs no free place; false without a selection.
    bool Overwrite(const CFavoriteInfo& entry);
    // Delete is offered only while an entry is selected.
    bool CanDelete() const { return selected_ >= 0; }
    // Removes the selected entry and selects the one now at its position, or
    // the last entry when it was the last; false without a selection.
    bool Delete();

private:
    std::vector<CFavoriteInfo> entries_;
    int selected_ = -1;
};

}  // namespace lumidesk
