// A file that appears under its name complete or not at all. It is written
// as an unnamed file in the folder of its final name (or, where the file
// system cannot make unnamed files, under a hidden temporary name beside
// it), flushed to the disk, and only then given the final name. A run that
// is killed, or a write that fails, leaves nothing under the final name.
#pragma once

#include <cstdio>
#include <string>

namespace lumidesk {

class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() { Abandon(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Starts the file that is to be called finalPath. False when the folder
    // cannot be written.
    bool Create(const std::string& finalPath);
    // The stream to write into (binary, positioned at 0); null before Create.
    std::FILE* stream() const { return file_; }

    // Flushes and syncs the file and gives it the final name, which must be
    // free: an existing file, folder or link of that name is never replaced
    // (false, errno EEXIST). The file is closed either way; on failure
    // nothing is left behind.
    bool CommitNew();
    // The same, but whatever has the final name is replaced in one step. A
    // link of that name is replaced itself; its target is never written.
    bool CommitReplacing();
    // Drops the unfinished file; nothing is left behind.
    void Abandon();

    // Writes bytes as a complete file in one go (CommitNew or CommitReplacing).
    static bool WriteNew(const std::string& path, const void* data, size_t size);
    static bool WriteReplacing(const std::string& path, const void* data, size_t size);

private:
    bool Finish();

    std::FILE* file_ = nullptr;
    std::string finalPath_;
    std::string tempPath_;     // the hidden temporary name; empty for an unnamed file
};

}  // namespace lumidesk
