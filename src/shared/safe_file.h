// Opening files in folders that other people may write to (a shared output
// folder, a settings folder): a file opened for reading must be a regular
// file, so that a FIFO or device planted under an expected name never blocks
// the program; a file opened for writing or locking is never reached through
// a link, so that a planted symbolic or hard link cannot make the program
// truncate or overwrite the link's target.
#pragma once

#include <cstdio>
#include <string>

namespace lumidesk {

class CSafeFile {
public:
    // Why a file could not be opened.
    enum Problem {
        kOk = 0,
        kMissing,       // no entry of that name
        kNotRegular,    // a FIFO, device, socket or folder
        kLinked,        // a symbolic link, or a file with more than one name
        kFailed,        // any other failure to open (permissions, ...)
        kTooLarge,      // opened, but larger than the caller accepts
        kReadFailed,    // opened, but reading failed
    };

    // Opens an existing regular file for reading. Symbolic links are followed
    // (reading through one does no harm); opening never blocks, as a FIFO is
    // opened without waiting for a writer and then refused. -1 on failure,
    // the reason in *problem when given.
    static int OpenForReading(const std::string& path, Problem* problem = nullptr);
    // The same as a stdio stream ("rb"); null on failure.
    static std::FILE* OpenStreamForReading(const std::string& path, Problem* problem = nullptr);
    // Reads a whole regular file of at most maxBytes bytes into *bytes; false
    // when it cannot be opened or read, or is larger.
    static bool ReadWhole(const std::string& path, size_t maxBytes, std::string* bytes,
                          Problem* problem = nullptr);

    // Opens or creates a lock file for flock: never through a symbolic link,
    // and only when the entry is a regular file with exactly one name. The
    // file is never truncated. -1 on failure, the reason in *problem.
    static int OpenLockFile(const std::string& path, bool writable, Problem* problem = nullptr);

    // Opens a file for writing from its start, created when missing, when a
    // caller names the exact file to fill (a path handed over by another
    // program): never through a symbolic link, only a regular file with one
    // name, and truncated only after those checks. -1 on failure.
    static int OpenForOverwriting(const std::string& path, Problem* problem = nullptr);

    // A short English text for a problem ("not a regular file", ...).
    static const char* ProblemText(Problem problem);
};

}  // namespace lumidesk
