#include "shell/machine_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "shared/file_tools.h"
#include "shared/localize_mgr.h"

namespace lumidesk {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

CMachineSettings::CMachineSettings(std::string path) : path_(std::move(path)) {}

std::string CMachineSettings::DefaultPath(const std::string& programFolder) {
    return CFileTools::Join(CFileTools::Join(programFolder, "Setting"), "machine.ini");
}

std::string CMachineSettings::ReadFolder(const std::string& valueName) const {
    CIniFile ini;
    std::string value;
    if (!ini.Load(path_) || !ini.Find(kSection, valueName, &value)) return std::string();
    // The value and its terminator must fit the read buffer.
    if (value.size() >= kReadBuffer) return std::string();
    return value;
}

bool CMachineSettings::WriteFolder(const std::string& valueName, const std::string& folder) {
    if (folder.size() > kMaxValue) return false;
    return WriteValue(valueName, folder);
}

bool CMachineSettings::WriteLoginName(const std::string& loginName) {
    return WriteValue(kLoginName, loginName.substr(0, kMaxValue));
}

bool CMachineSettings::HasWriteAuthority() const {
    if (CFileTools::FileExists(path_)) return ::access(path_.c_str(), W_OK) == 0;
    return ::access(FolderOf(path_).c_str(), W_OK | X_OK) == 0;
}

bool CMachineSettings::WriteValue(const std::string& valueName, const std::string& value) {
    // A line break would end the value early and start a line of its own.
    if (value.find_first_of("\r\n") != std::string::npos) return false;
    // The file is replaced by renaming, which the folder allows; a file the
    // user may not write still counts as not writable.
    if (!HasWriteAuthority()) return false;

    std::vector<std::string> lines;
    {
        std::ifstream in(path_, std::ios::binary);
        std::string line;
        while (in && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    const std::string entry = valueName + "=\"" + value + "\"";
    const std::string section = Upper(kSection);
    const std::string key = Upper(valueName);
    bool inSection = false, sectionSeen = false, done = false;
    size_t sectionEnd = lines.size();
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string t = Trim(lines[i]);
        if (!t.empty() && t[0] == '[') {
            if (inSection) { sectionEnd = i; inSection = false; break; }
            size_t close = t.find(']');
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            if (!sectionSeen && Upper(name) == section) { inSection = sectionSeen = true; }
            continue;
        }
        if (!inSection) continue;
        size_t eq = t.find('=');
        if (eq != std::string::npos && Upper(Trim(t.substr(0, eq))) == key) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (!sectionSeen) {
            lines.push_back(std::string("[") + kSection + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
        }
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";

    // New file beside the old one, renamed over it: a failed write keeps the old values.
    std::string temp = path_ + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The new file keeps the group and the permissions of the old one: a
    // file shared by a group stays writable for the group after one of its
    // members has written it.
    struct stat old {};
    if (::stat(path_.c_str(), &old) == 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of the file's group: the folder's group stays.
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path_.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

std::string CMachineSettings::CurrentLoginName() {
    struct passwd pw;
    struct passwd* result = nullptr;
    char buf[4096];
    if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        return result->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : std::string();
}

}  // namespace lumidesk
