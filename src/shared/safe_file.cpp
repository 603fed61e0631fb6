/*
 * Turns a path into a descriptor by opening first and judging afterwards: the three functions that
 * call open() check the result with fstat on the descriptor itself, so swapping the directory
 * entry in between cannot change which file was judged. OpenStreamForReading and ReadWhole build
 * on OpenForReading and take over its descriptor; the other functions that return one leave
 * closing it to the caller. Nothing is shared between calls, and the reason for a refusal travels
 * through the optional problem pointer.
 */
#include "shared/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumidesk {

namespace {

void Tell(CSafeFile::Problem* out, CSafeFile::Problem problem) {
    if (out) *out = problem;
}

// ELOOP is what open() reports for a symbolic link under O_NOFOLLOW, hence kLinked. ENXIO comes,
// for example, from opening a FIFO for writing without waiting while nobody reads it, so it counts
// as kNotRegular.
CSafeFile::Problem FromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return CSafeFile::kMissing;
    case ELOOP: return CSafeFile::kLinked;
    case ENXIO:
    case ENODEV:
    case EISDIR: return CSafeFile::kNotRegular;
    default: return CSafeFile::kFailed;
    }
}

}  // namespace

int CSafeFile::OpenForReading(const std::string& path, Problem* problem) {
    Tell(problem, kFailed);
    // A first look without opening: opening a device can have effects of its own.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        Tell(problem, FromErrno(errno));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        Tell(problem, kNotRegular);
        errno = EINVAL;
        return -1;
    }
    // The entry may have been replaced since: open without waiting, look again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Tell(problem, FromErrno(errno));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Tell(problem, kNotRegular);
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK was needed only for the open itself; clearing it gives the caller an ordinary
    // descriptor. If the flags cannot be read, the descriptor is returned as it is.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Tell(problem, kOk);
    return fd;
}

std::FILE* CSafeFile::OpenStreamForReading(const std::string& path, Problem* problem) {
    const int fd = OpenForReading(path, problem);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        Tell(problem, kFailed);
    }
    return f;
}

bool CSafeFile::ReadWhole(const std::string& path, size_t maxBytes, std::string* bytes, Problem* problem) {
    bytes->clear();
    const int fd = OpenForReading(path, problem);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
    // Compared as unsigned long long, so a size beyond size_t is not cut down before the test. The
    // limit is inclusive: with maxBytes 100, a file of 100 bytes passes and one of 101 is refused
    // before any memory is reserved.
    const bool tooLarge = ok && static_cast<unsigned long long>(st.st_size) > maxBytes;
    ok = ok && !tooLarge;
    if (ok) {
        bytes->resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A return of 0 before the expected size means the file shrank after fstat; that
            // fails, as the rest of the buffer would be zeros never read. An empty file skips the
            // loop and succeeds.
            if (n <= 0) ok = false;
            else done += static_cast<size_t>(n);
        }
        // A file that grew meanwhile is read only as far as it was.
    }
    ::close(fd);
    if (!ok) {
        bytes->clear();
        Tell(problem, tooLarge ? kTooLarge : kReadFailed);
    }
    return ok;
}

int CSafeFile::OpenLockFile(const std::string& path, bool writable, Problem* problem) {
    // Never through a link (a dangling one would create its target), never
    // waiting on a FIFO, never truncating.
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CREAT | O_NOFOLLOW | O_NONBLOCK |
                                            O_CLOEXEC | O_NOCTTY,
                          0644);
    if (fd < 0) {
        Tell(problem, FromErrno(errno));
        return -1;
    }
    struct stat st;
    // The first failing test decides the reason. The link count must be exactly 1, so a second
    // hard link is refused, and so is a count of 0, a file deleted since it was opened.
    Problem p = kOk;
    if (::fstat(fd, &st) != 0) p = kFailed;
    else if (!S_ISREG(st.st_mode)) p = kNotRegular;
    else if (st.st_nlink != 1) p = kLinked;
    if (p != kOk) {
        ::close(fd);
        Tell(problem, p);
        errno = p == kFailed ? errno : EPERM;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Tell(problem, kOk);
    return fd;
}

// O_TRUNC is left out on purpose: it would empty the file during open(), before its type and link
// count are known. ftruncate therefore stands last in the chain of checks and runs only when the
// others have passed.
int CSafeFile::OpenForOverwriting(const std::string& path, Problem* problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        Tell(problem, FromErrno(errno));
        return -1;
    }
    struct stat st;
    Problem p = kOk;
    if (::fstat(fd, &st) != 0) p = kFailed;
    else if (!S_ISREG(st.st_mode)) p = kNotRegular;
    else if (st.st_nlink != 1) p = kLinked;
    else if (::ftruncate(fd, 0) != 0) p = kFailed;
    if (p != kOk) {
        ::close(fd);
        Tell(problem, p);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Tell(problem, kOk);
    return fd;
}

const char* CSafeFile::ProblemText(Problem problem) {
    switch (problem) {
    case kOk: return "no problem";
    case kMissing: return "no such file";
    case kNotRegular: return "not a regular file";
    case kLinked: return "a link (symbolic, or a second name of another file)";
    case kTooLarge: return "too large";
    case kReadFailed: return "cannot be read";
    default: return "cannot be opened";
    }
}

}  // namespace lumidesk
