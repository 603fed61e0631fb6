// A named lock held for the life of the process: an exclusive flock on a
// lock file. The kernel drops it when the process ends, however it ends, so
// a crashed run never blocks the next start.
//
// Two locks decide whether a start may run: one per login session (in the
// session's runtime folder) and one machine-wide (in a folder every user can
// write, under a fixed name).
#pragma once

#include <string>

namespace lumidesk {

class CInstanceLock {
public:
    enum class Result {
        Acquired,      // this process holds the lock now
        HeldByOther,   // another process (or another open of the file) holds it
        Failed,        // the lock file cannot be opened or created
    };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Opens (creating when missing) the lock file and tries the lock without
    // waiting. A file created here is made readable by every user so that
    // other users' starts can test the machine-wide lock.
    Result TryAcquire(const std::string& path);
    void Release();
    bool held() const { return fd_ >= 0; }

    // "<XDG_RUNTIME_DIR>/lumidesk-session.lock", or a per-user name in the
    // temporary folder when the session has no runtime folder.
    static std::string SessionLockPath();
    // "/tmp/lumidesk-machine.lock" (or $TMPDIR when /tmp is missing).
    static std::string MachineLockPath();
    // The name of the session's single-instance channel.
    static std::string SessionChannelName();

private:
    int fd_ = -1;
};

}  // namespace lumidesk
