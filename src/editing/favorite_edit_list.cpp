/*
 * Guards edits by the selection and leaves the vector changes to the free functions of the
 * favourites file code.
 */
#include "editing/favorite_edit_list.h"

namespace lumidesk {

void CFavoriteEditList::Select(int index) { selected_ = index >= 0 && index < count() ? index : -1; }

CFavoriteEditList::RegisterStep CFavoriteEditList::Register(const CFavoriteInfo& entry) {
    if (selected_ >= 0) return RegisterStep::AskOverwrite;
    return AddFavorite(&entries_, entry) ? RegisterStep::Appended : RegisterStep::ListFull;
}

bool CFavoriteEditList::Overwrite(const CFavoriteInfo& entry) {
    if (selected_ < 0) return false;
    return OverwriteFavorite(&entries_, selected_, entry);
}

bool CFavoriteEditList::Delete() {
    if (selected_ < 0) return false;
    // With three entries, deleting index 2 selects 1; deleting the only entry gives -1, which
    // clears the selection.
    selected_ = DeleteFavorite(&entries_, selected_);
    return true;
}

}  // namespace lumidesk
