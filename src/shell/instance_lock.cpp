#include "shell/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared/safe_file.h"

namespace lumidesk {

CInstanceLock::~CInstanceLock() { Release(); }

CInstanceLock::Result CInstanceLock::TryAcquire(const std::string& path) {
    Release();
    if (path.empty()) return Result::Failed;
    // Never through a link: in a shared temporary folder anyone could plant one.
    int fd = CSafeFile::OpenLockFile(path, false);
    if (fd < 0) return Result::Failed;
    // Readable by all: flock works on a read-only descriptor, so any user
    // can test the lock without being able to write the file. fchmod fails
    // harmlessly on a file another user created.
    ::fchmod(fd, 0644);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::HeldByOther : Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void CInstanceLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

std::string TempFolder() {
    struct stat st {};
    if (::stat("/tmp", &st) == 0 && S_ISDIR(st.st_mode)) return "/tmp";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

std::string CInstanceLock::SessionLockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/lumidesk-session.lock";
    return TempFolder() + "/lumidesk-session-" + std::to_string(::getuid()) + ".lock";
}

std::string CInstanceLock::MachineLockPath() { return TempFolder() + "/lumidesk-machine.lock"; }

std::string CInstanceLock::SessionChannelName() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/lumidesk-session.channel";
    return "lumidesk-session-" + std::to_string(::getuid());
}

}  // namespace lumidesk
