// Where each developed file of a batch goes and what it is called. The
// decision is made late, when the writer reports how many bytes it is about to
// write: the path is built by the naming and folder rules, the free space is
// checked and, for the size-split rules, the current split folder's remaining
// capacity is charged.
//
// The output folder is protected against a second batch by "folder.lck",
// created in the folder and held with an exclusive flock for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "batch/output_condition.h"
#include "shared/safe_file.h"

namespace lumidesk {

// The lock of an output folder for the duration of a batch.
class CFolderLock {
public:
    static constexpr const char* kLockName = "folder.lck";

    CFolderLock() = default;
    ~CFolderLock() { Unlock(); }
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Opens or creates "folder.lck" in the folder (never through a link, never
    // truncating it) and takes an exclusive lock on it without waiting. False
    // when another batch holds it (in this or another process), the folder
    // cannot be written, or the name is a link, FIFO or folder.
    bool Lock(const std::string& folder);
    // Why the last Lock failed to open the file (kOk: it opened but is held).
    CSafeFile::Problem problem() const { return problem_; }
    // Deletes the lock file while still holding it, then closes it.
    void Unlock();
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string path_;
    CSafeFile::Problem problem_ = CSafeFile::kOk;
};

// The current Selection item as the placement sees it.
struct PlacementItem {
    std::string folder;     // source folder
    std::string name;       // source file name
    int position = 0;       // index in the Selection, from 0
};

class COutputPlacement {
public:
    static constexpr int kMaxConsecutiveNumber = 2000;

    // Free bytes for a folder; replaceable so that tests can simulate a full disk.
    using FreeSpaceQuery = std::function<int64_t(const std::string& folder)>;

    COutputPlacement();

    // Resets the placement state at the start of a batch: split folder number
    // 1, a new split folder needed, split size from the folder rule (CD-R size
    // for rule 2, user size for rule 3, else 0) and the capacity of one split
    // folder. The output folder is taken without a trailing "/".
    void Reset(const COutputCondition& conditions);
    void SetFreeSpaceQuery(FreeSpaceQuery query) { freeSpace_ = std::move(query); }

    // The file being placed and its shooting date (YYYY:MM:DD HH:MM:SS).
    void SetCurrentItem(const PlacementItem& item) { item_ = item; }
    void SetShootingDate(const std::string& date) { date_ = date; }

    // Builds the output path of the current item by the naming and folder
    // rules (creating date and split folders as needed); empty when no path
    // can be made.
    std::string BuildOutputPath();

    // The writer is about to write byteCount bytes. Returns 0 and the path in
    // *path (valid until the next call) when the file may be written, 1 to
    // refuse (no path, not enough free space, no split folder).
    int OnOutputPath(int64_t byteCount, const char** path);

    // Why OnOutputPath last refused.
    enum class Refusal { None, PathTooLong, NoSpace, NoName };
    Refusal lastRefusal() const { return refusal_; }

    const COutputCondition& conditions() const { return conditions_; }
    const std::string& lastOutputPath() const { return lastOutputPath_; }
    const std::string& currentSplitFolder() const { return currentSplitFolder_; }
    int32_t splitFolderNumber() const { return splitFolderNumber_; }
    int64_t remainingCapacity() const { return remainingCapacity_; }

private:
    std::string TargetFolder();
    std::string FileNameIn(const std::string& folder);
    std::string Extension() const;
    // Notes that the path would be too long; an empty path.
    std::string TooLong();
    std::string TooLongIfEmpty(std::string path);
    int Refuse();

    COutputCondition conditions_;
    PlacementItem item_;
    std::string date_;
    FreeSpaceQuery freeSpace_;

    int32_t splitFolderNumber_ = 1;
    bool newSplitFolderNeeded_ = true;
    std::string currentSplitFolder_;
    int32_t splitSizeMB_ = 0;
    int64_t remainingCapacity_ = 0;
    std::string lastOutputPath_;
    Refusal refusal_ = Refusal::None;
    bool pathTooLong_ = false;
};

}  // namespace lumidesk
