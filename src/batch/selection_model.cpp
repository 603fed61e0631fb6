/*
 * Keeps the entries and one change listener behind a single mutex. A changing method locks it in
 * an inner block, edits entries_, lets the block end and only then calls Notify, which takes the
 * same non-recursive mutex again; calling Notify inside the block would deadlock. Readers return
 * copies, so nothing handed out points into the vector. An index is a position at the moment of
 * the call: a removal shifts later entries, so an index kept across one may name another entry.
 */
#include "batch/selection_model.h"

#include <algorithm>

namespace lumidesk {

int ItemRotationFromPreview(int clockwiseDegrees) {
    // The % operator keeps the sign of its left side, so 360 is added before the second %: -90
    // stays -90, becomes 270, and cw is in 0..359 for negative input too.
    int cw = ((clockwiseDegrees % 360) + 360) % 360;
    // The outer % turns 360 back into 0 when cw is 0; a cw of 90 gives 270.
    return (360 - cw) % 360;
}

int PreviewRotationFromItem(int itemRotation) { return ItemRotationFromPreview(itemRotation); }

std::string CSelectionEntry::Path() const {
    // empty() is tested first because back() on an empty string is undefined. A folder that does
    // end in "/", such as the root, gets no second slash.
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void CSelectionModel::SetChangeListener(ChangeListener listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

// The listener is copied under the mutex but called without it, so it may call Count() or
// Entries() itself. A call under way may still run the old listener after SetChangeListener has
// replaced it.
void CSelectionModel::Notify() {
    ChangeListener l;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        l = listener_;
    }
    if (l) l();
}

int CSelectionModel::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(entries_.size());
}

bool CSelectionModel::EntryAt(int index, CSelectionEntry* entry) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
    *entry = entries_[static_cast<size_t>(index)];
    return true;
}

// One lock covers the whole copy, giving a consistent snapshot; between Count() and EntryAt()
// another thread could remove entries.
std::vector<CSelectionEntry> CSelectionModel::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

namespace {
std::shared_ptr<const ENHANCE_PARAM> CopyParams(const ENHANCE_PARAM* params) {
    if (!params) return nullptr;
    return std::make_shared<const ENHANCE_PARAM>(*params);
}
}  // namespace

bool CSelectionModel::Add(const std::string& folder, const std::string& name, int itemRotation,
                          const ENHANCE_PARAM* params, int32_t fileId) {
    return AddAll({NewEntry{folder, name, itemRotation, fileId}}, params);
}

bool CSelectionModel::AddAll(const std::vector<NewEntry>& entries, const ENHANCE_PARAM* params) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked before anything is stored, so a refusal changes nothing and sends no
        // notification: 990 held plus 11 new is 1001 and refused, plus 10 fits.
        if (entries_.size() + entries.size() > static_cast<size_t>(kCapacity)) return false;
        // Entries added together share one copy of the set; nothing ever
        // changes a stored copy, so sharing it is the same as copying it.
        std::shared_ptr<const ENHANCE_PARAM> copy = CopyParams(params);
        for (const NewEntry& n : entries) {
            CSelectionEntry e;
            e.folder = n.folder;
            e.name = n.name;
            e.fileId = n.fileId;
            e.rotation = ((n.itemRotation % 360) + 360) % 360;
            e.params = copy;
            entries_.push_back(std::move(e));
        }
    }
    Notify();
    return true;
}

void CSelectionModel::SetSelected(int index, bool selected) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
        entries_[static_cast<size_t>(index)].selected = selected;
    }
    Notify();
}

int CSelectionModel::SelectedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const CSelectionEntry& e) { return e.selected; }));
}

// Locked entries stay in the list and stay selected, so a later call after UnlockAll removes them.
// The order of the remaining entries is kept.
int CSelectionModel::RemoveSelected() {
    size_t before;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = entries_.size();
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const CSelectionEntry& e) { return e.selected && !e.locked; }),
                       entries_.end());
        before -= entries_.size();
    }
    Notify();
    return static_cast<int>(before);
}

void CSelectionModel::RemoveAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }
    Notify();
}

void CSelectionModel::SetMark(int index, uint32_t mark) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
        // Marks add up: MARK_PROCESSED (2) on top of MARK_PROCESSING (1) gives 3, and the old mark
        // stays until ClearMark removes it.
        entries_[static_cast<size_t>(index)].marks |= mark;
    }
    Notify();
}

void CSelectionModel::ClearMark(int index, uint32_t mark) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
        entries_[static_cast<size_t>(index)].marks &= ~mark;
    }
    Notify();
}

// Clears the whole list under one lock and with one notification instead of one for each entry.
void CSelectionModel::ClearMarkAll(uint32_t mark) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (CSelectionEntry& e : entries_) e.marks &= ~mark;
    }
    Notify();
}

void CSelectionModel::Lock(int index) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
        entries_[static_cast<size_t>(index)].locked = true;
    }
    Notify();
}

void CSelectionModel::UnlockAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (CSelectionEntry& e : entries_) e.locked = false;
    }
    Notify();
}

// Count() takes the mutex itself, so this must not be called with it held.
std::string CSelectionModel::IdleCounterText() const { return "0/" + std::to_string(Count()); }

}  // namespace lumidesk
