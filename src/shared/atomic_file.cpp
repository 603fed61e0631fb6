/*
 * Writes a file out of sight and gives it its name as the last step. Create opens the stream, the
 * caller writes into it, and one of the two commits syncs it, then links or renames it into place.
 * The shared state is the stream plus a hidden name, empty while the file is unnamed; Abandon
 * clears both, and also closes the stream after a successful commit.
 */
#include "shared/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace lumidesk {

namespace {

// Gives "." for a bare name and "/" for "/a". The temporary file belongs in the folder of the
// final name because links and renames cannot cross file systems.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh hidden name in the folder (not created).
std::string HiddenName(const std::string& folder) {
    // The process id separates running programs; the atomic counter separates calls within one,
    // even from several threads.
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1);
    char name[64];
    std::snprintf(name, sizeof name, ".lumidesk-%ld-%u-%u.part", long(::getpid()), n, unsigned(std::rand() & 0xFFFF));
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

// Gives an unnamed file a name; never replaces an existing entry.
bool LinkUnnamed(int fd, const std::string& path) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the open file
    // rather than the entry.
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    const int first = errno;
    // Without /proc: the direct form (needs more privileges).
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    // EEXIST has to survive here, since CommitReplacing tries another name on it; otherwise the
    // first error is reported.
    if (errno != EEXIST) errno = first;
    return false;
}

// Renames without replacing an existing entry.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a second name, then the first removed.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

bool CAtomicFile::Create(const std::string& finalPath) {
    Abandon();
    const std::string folder = FolderOf(finalPath);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    std::string temp;
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        // No unnamed files here: a hidden name, created exclusively (never
        // through a link), removed again unless the file is finished.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = HiddenName(folder);
            fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno != EEXIST) return false;
        }
        if (fd < 0) return false;
    }
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
        ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
        return false;
    }
    finalPath_ = finalPath;
    tempPath_ = temp;
    return true;
}

bool CAtomicFile::Finish() {
    if (!file_) return false;
    // The order matters: fflush hands the buffered bytes to the kernel before fdatasync sends them
    // to the disk, and ferror catches a write that failed earlier.
    const bool ok = std::fflush(file_) == 0 && ::fdatasync(::fileno(file_)) == 0 && !std::ferror(file_);
    if (!ok) Abandon();
    return ok;
}

bool CAtomicFile::CommitNew() {
    if (!Finish()) return false;
    const bool named = tempPath_.empty() ? LinkUnnamed(::fileno(file_), finalPath_)
                                         : RenameNoReplace(tempPath_, finalPath_);
    // Closing and unlinking in Abandon can change errno, so the result of the naming step is kept
    // across it.
    const int error = errno;
    if (named) tempPath_.clear();
    Abandon();
    errno = error;
    return named;
}

bool CAtomicFile::CommitReplacing() {
    if (!Finish()) return false;
    if (tempPath_.empty()) {
        // The unnamed file gets a hidden name first, then takes the final one.
        std::string temp;
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            temp = HiddenName(FolderOf(finalPath_));
            linked = LinkUnnamed(::fileno(file_), temp);
            if (!linked && errno != EEXIST) break;
        }
        if (!linked) {
            Abandon();
            return false;
        }
        // From here on Abandon removes the hidden name if the rename fails.
        tempPath_ = temp;
    }
    const bool named = ::rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
    const int error = errno;
    if (named) tempPath_.clear();
    Abandon();
    errno = error;
    return named;
}

// May run repeatedly or with nothing open, as Create and the destructor rely on. Closing an
// unnamed file that was never linked frees its data, so only a hidden name needs unlinking.
void CAtomicFile::Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    finalPath_.clear();
}

namespace {
bool WriteAll(CAtomicFile& file, const std::string& path, const void* data, size_t size) {
    if (!file.Create(path)) return false;
    // A size of 0 skips fwrite, so data may be null for an empty file.
    if (size > 0 && std::fwrite(data, 1, size, file.stream()) != size) {
        file.Abandon();
        return false;
    }
    return true;
}
}  // namespace

bool CAtomicFile::WriteNew(const std::string& path, const void* data, size_t size) {
    CAtomicFile file;
    return WriteAll(file, path, data, size) && file.CommitNew();
}

bool CAtomicFile::WriteReplacing(const std::string& path, const void* data, size_t size) {
    CAtomicFile file;
    return WriteAll(file, path, data, size) && file.CommitReplacing();
}

}  // namespace lumidesk
