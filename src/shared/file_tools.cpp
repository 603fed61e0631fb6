/*
 * Answers questions about paths on a POSIX file system and works out new names, keeping no state
 * between calls. Existence is tested in two ways: FolderExists follows links with stat, while
 * FileExists looks at the entry itself with lstat. The unique-name functions build on FileExists,
 * and CreateFolderTree on FolderExists. A name found to be free is not reserved; nothing is
 * created to hold it.
 */
#include "shared/file_tools.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace lumidesk {

namespace {
constexpr int64_t kFreeLimit = 2147483647;  // free space is reported as a signed 32-bit value
}

bool CFileTools::IsDriveRoot(const std::string& path) { return path == "/"; }

bool CFileTools::IsDriveUsable(const std::string& path) {
    // Write permission alone does not allow new entries in a folder; search permission (X_OK) is
    // needed as well.
    return FolderExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string CFileTools::StripTrailingSlash(const std::string& path) {
    if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}

std::string CFileTools::Join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool CFileTools::FolderExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(StripTrailingSlash(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CFileTools::FileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string CFileTools::UniqueFolderName(const std::string& path) {
    if (path.size() > kMaxPath) return std::string();
    std::string name = StripTrailingSlash(path);
    if (!FileExists(name)) return name;
    for (long n = 1; n < INT_MAX; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (candidate.size() > kMaxPath) return std::string();
        if (!FileExists(candidate)) return candidate;
    }
    return std::string();
}

std::string CFileTools::UniqueFileName(const std::string& path) {
    if (path.size() > kMaxPath) return std::string();
    if (!FileExists(path)) return path;
    // Only a dot inside the last component starts the extension, so a dotted
    // folder name never splits the path.
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // "/a/x.jpg" gives "/a/x_1.jpg" as the first try; in "/a.b/c" the dot comes before the slash,
    // so the try is "/a.b/c_1".
    bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    std::string stem = hasExt ? path.substr(0, dot) : path;
    std::string ext = hasExt ? path.substr(dot) : std::string();
    for (long n = 1; n < INT_MAX; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + ext;
        if (candidate.size() > kMaxPath) return std::string();
        if (!FileExists(candidate)) return candidate;
    }
    return std::string();
}

std::string CFileTools::ReplaceExtension(const std::string& name, const std::string& ext) {
    size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + ext;
}

bool CFileTools::CreateFolderTree(const std::string& path) {
    if (path.empty()) return false;
    std::string p = path;
    // The closing slash lets the loop reach the last component too: "a/b" becomes "a/b/" and
    // yields the prefixes "a" and "a/b".
    if (p.back() != '/') p += '/';
    // Walk the separators after the root; each prefix that is not a folder is created.
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != '/') continue;
        std::string prefix = p.substr(0, i);
        if (FolderExists(prefix)) continue;
        // EEXIST is accepted when the entry is a folder by now, as another process may have
        // created it since the check above.
        if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && FolderExists(prefix)))
            return false;
    }
    return true;
}

std::string CFileTools::NameAsStoredOnDisk(const std::string& path) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) == nullptr) return path;
    return buf;
}

int64_t CFileTools::FreeBytes(const std::string& folder) {
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return 0;
    // The product is formed in 64 bits before it is limited: 5,000,000 blocks of 4096 bytes are
    // 20,480,000,000, which is returned as 2,147,483,647.
    unsigned long long bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
    return bytes > static_cast<unsigned long long>(kFreeLimit) ? kFreeLimit : static_cast<int64_t>(bytes);
}

std::string CFileTools::DocumentsFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    std::string docs = std::string(home) + "/Documents";
    return FolderExists(docs) ? docs : std::string(home);
}

}  // namespace lumidesk
