// The Selection without widgets: the list of files a batch develops, each
// with its own rotation and copy of the parameter set, plus the marks a run
// sets on them. Shared by the desktop program's Selection panel and the
// headless program.
//
// The development thread changes marks and locks while the user-interface
// thread reads the entries, so every operation takes the model's mutex;
// entries are handed out as copies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shared/enhance_param.h"

namespace lumidesk {

// Marks drawn on a Selection cell.
enum SelectionMark : uint32_t {
    MARK_PROCESSING = 1,   // being developed
    MARK_PROCESSED = 2,    // written successfully
    MARK_ERROR = 4,        // a step failed (including a missing file)
};

// Rotation conventions: the preview counts clockwise degrees; Selection
// entries keep (360 - clockwise degrees) mod 360. Converting either way
// exchanges 90 and 270 and keeps 0 and 180.
int ItemRotationFromPreview(int clockwiseDegrees);
int PreviewRotationFromItem(int itemRotation);

struct CSelectionEntry {
    std::string folder;          // folder of the raw file, without trailing "/"
    std::string name;            // file name
    int32_t fileId = 0;          // engine file id when added (re-obtained from the path when used)
    int32_t rotation = 0;        // item convention: 0, 90, 180, 270
    std::shared_ptr<const ENHANCE_PARAM> params;   // owned copy of the parameter set (may be null)
    bool selected = false;
    bool locked = false;         // set while the entry is developed; cannot be removed
    uint32_t marks = 0;          // SelectionMark bits

    // folder + "/" + name
    std::string Path() const;
};

class CSelectionModel {
public:
    static constexpr int kCapacity = 1000;

    // Called after every change (from whichever thread made it).
    using ChangeListener = std::function<void()>;
    void SetChangeListener(ChangeListener listener);

    int Count() const;
    bool Empty() const { return Count() == 0; }
    // Copy of the entry at index; false when the index is out of range.
    bool EntryAt(int index, CSelectionEntry* entry) const;
    std::vector<CSelectionEntry> Entries() const;

    // Adds one entry with its own copy of the parameter set; false (nothing
    // added) when the Selection already holds 1000 entries.
    bool Add(const std::string& folder, const std::string& name, int itemRotation,
             const ENHANCE_PARAM* params, int32_t fileId = 0);
    // Adds all or none: false when count + entries would exceed 1000.
    struct NewEntry { std::string folder; std::string name; int itemRotation = 0; int32_t fileId = 0; };
    bool AddAll(const std::vector<NewEntry>& entries, const ENHANCE_PARAM* params);

    void SetSelected(int index, bool selected);
    int SelectedCount() const;
    // Removes every selected entry that is not locked; returns how many went.
    int RemoveSelected();
    // Removes every entry (a run prevents this through its own state).
    void RemoveAll();

    // Marks and locks used by a development run.
    void SetMark(int index, uint32_t mark);
    void ClearMark(int index, uint32_t mark);
    void ClearMarkAll(uint32_t mark);
    void Lock(int index);
    void UnlockAll();

    // "0/%d" with the number of entries, shown while no run is active.
    std::string IdleCounterText() const;

private:
    void Notify();

    mutable std::mutex mutex_;
    std::vector<CSelectionEntry> entries_;
    ChangeListener listener_;
};

}  // namespace lumidesk
