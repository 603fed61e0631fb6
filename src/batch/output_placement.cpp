#include "batch/output_placement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "shared/file_tools.h"

namespace lumidesk {

// --- CFolderLock ----------------------------------------------------------------------

bool CFolderLock::Lock(const std::string& folder) {
    Unlock();
    std::string path = CFileTools::Join(CFileTools::StripTrailingSlash(folder), kLockName);
    if (path.size() > CFileTools::kMaxPath) return false;
    // A holder that unlocks deletes the file; whoever opened the old file just
    // before that may get its lock on a file no longer in the folder. So the
    // lock counts only when the name still refers to the locked file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            if (::ftruncate(fd, 0) != 0) { /* an old lock file's contents do not matter */ }
            fd_ = fd;
            path_ = path;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void CFolderLock::Unlock() {
    if (fd_ < 0) return;
    // Delete the name while the lock is still held, so no other batch can
    // take a lock on a file that is about to disappear.
    struct stat held, named;
    if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

// --- COutputPlacement ------------------------------------------------------------------

namespace {

constexpr int64_t kBytesPerMB = 1048576;
constexpr size_t kPathLimit = 256;   // a path must be shorter than this

// True when the shooting date text has digits at every position the names use.
bool HasDate(const std::string& d) {
    static const int kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15};
    if (d.size() < 16) return false;
    for (int i : kDigits)
        if (!std::isdigit(static_cast<unsigned char>(d[static_cast<size_t>(i)]))) return false;
    return true;
}

}  // namespace

COutputPlacement::COutputPlacement() : freeSpace_(&CFileTools::FreeBytes) {}

void COutputPlacement::Reset(const COutputCondition& conditions) {
    conditions_ = conditions;
    conditions_.outputFolder = CFileTools::StripTrailingSlash(conditions_.outputFolder);
    splitFolderNumber_ = 1;
    newSplitFolderNeeded_ = true;
    currentSplitFolder_.clear();
    splitSizeMB_ = conditions_.folderRule == FOLDERS_BY_CD_SIZE     ? conditions_.cdrSize
                   : conditions_.folderRule == FOLDERS_BY_USER_SIZE ? conditions_.userSize
                                                                    : 0;
    remainingCapacity_ = static_cast<int64_t>(splitSizeMB_) * kBytesPerMB;
    lastOutputPath_.clear();
    date_.clear();
    item_ = PlacementItem{};
}

std::string COutputPlacement::Extension() const {
    return conditions_.fileFormat == OUT_FORMAT_JPEG ? "jpg" : "tif";
}

std::string COutputPlacement::TargetFolder() {
    const std::string& out = conditions_.outputFolder;
    switch (conditions_.folderRule) {
    case FOLDERS_BY_DATE: {
        // Without a shooting date the file stays in the output folder itself.
        if (!HasDate(date_)) return out;
        std::string folder = CFileTools::Join(out, date_.substr(0, 4) + date_.substr(5, 2) + date_.substr(8, 2));
        if (folder.size() >= kPathLimit) return std::string();
        return CFileTools::CreateFolderTree(folder) ? folder : std::string();
    }
    case FOLDERS_BY_CD_SIZE:
    case FOLDERS_BY_USER_SIZE:
        if (newSplitFolderNeeded_) {
            char name[64];
            std::snprintf(name, sizeof name, "%d%s_%04d", splitSizeMB_, "MB", splitFolderNumber_);
            std::string folder = CFileTools::UniqueFolderName(CFileTools::Join(out, name));
            if (folder.empty() || folder.size() >= kPathLimit || !CFileTools::CreateFolderTree(folder))
                currentSplitFolder_.clear();
            else
                currentSplitFolder_ = folder;
            ++splitFolderNumber_;
            newSplitFolderNeeded_ = false;
            remainingCapacity_ = static_cast<int64_t>(splitSizeMB_) * kBytesPerMB;
        }
        return currentSplitFolder_;
    default:
        return out;
    }
}

std::string COutputPlacement::FileNameIn(const std::string& folder) {
    const std::string ext = Extension();
    switch (conditions_.namingRule) {
    case NAMING_NUMBERS: {
        bool split = conditions_.folderRule == FOLDERS_BY_CD_SIZE || conditions_.folderRule == FOLDERS_BY_USER_SIZE;
        int number = split ? item_.position + 1 : 1;
        // All numbers up to the limit taken: the file is refused rather than
        // overwriting an existing one.
        for (; number <= kMaxConsecutiveNumber; ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG%05d.", number);
            std::string path = CFileTools::Join(folder, name + ext);
            if (path.size() > CFileTools::kMaxPath) return std::string();
            if (!CFileTools::FileExists(path)) return path;
        }
        return std::string();
    }
    case NAMING_DATE:
        if (HasDate(date_)) {
            std::string name = date_.substr(0, 4) + "_" + date_.substr(5, 2) + date_.substr(8, 2) + "_" +
                               date_.substr(11, 2) + date_.substr(14, 2) + "." + ext;
            return CFileTools::UniqueFileName(CFileTools::Join(folder, name));
        }
        // Without a shooting date the source name is kept, as with rule 0.
        [[fallthrough]];
    default:
        return CFileTools::UniqueFileName(CFileTools::Join(folder, CFileTools::ReplaceExtension(item_.name, ext)));
    }
}

std::string COutputPlacement::BuildOutputPath() {
    std::string folder = TargetFolder();
    if (folder.empty() || folder.size() >= kPathLimit) return std::string();
    std::string path = FileNameIn(folder);
    if (path.size() > CFileTools::kMaxPath) return std::string();
    return path;
}

int COutputPlacement::OnOutputPath(int64_t byteCount, const char** path) {
    if (path) *path = nullptr;
    std::string p = BuildOutputPath();
    if (p.empty() || p.size() >= kPathLimit) return 1;
    int64_t freeBytes = freeSpace_ ? freeSpace_(CFileTools::Join(conditions_.outputFolder, "")) : 0;
    if (freeBytes < byteCount) return 1;
    if (conditions_.folderRule == FOLDERS_BY_CD_SIZE || conditions_.folderRule == FOLDERS_BY_USER_SIZE) {
        if (remainingCapacity_ < byteCount) {
            newSplitFolderNeeded_ = true;
            p = BuildOutputPath();
            if (p.empty() || p.size() >= kPathLimit) return 1;
        }
        remainingCapacity_ -= byteCount;
    }
    lastOutputPath_ = p;
    if (path) *path = lastOutputPath_.c_str();
    return 0;
}

}  // namespace lumidesk
