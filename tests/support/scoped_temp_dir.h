// A private temporary folder that lives as long as the object: each test that
// writes files gets its own and leaves nothing behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumidesk::test {

class ScopedTempDir {
public:
    explicit ScopedTempDir(const std::string& tag = "test") {
        std::string tmpl = "/tmp/lumidesk_" + tag + "_XXXXXX";
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScopedTempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    // Creates a small file (and its folders) at a path relative to the folder.
    void touch(const std::string& rel) const {
        std::filesystem::create_directories(std::filesystem::path(path_ + "/" + rel).parent_path());
        std::ofstream(path_ + "/" + rel) << "x";
    }

private:
    std::string path_;
};

}  // namespace lumidesk::test
