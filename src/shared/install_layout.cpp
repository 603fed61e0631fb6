/*
 * Works out the folders and files a program uses from the place of its executable and the user's
 * environment. Find tests for a "Setting" folder and hands over to Portable or Installed, which
 * only build path strings and do not check that the results exist. The finished object then
 * answers SettingFile and can create its user folder on request.
 */
#include "shared/install_layout.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace lumidesk {

namespace {

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

CInstallLayout CInstallLayout::Portable(const std::string& programFolder) {
    const std::string program = WithSlash(programFolder);
    CInstallLayout layout;
    layout.settingFolder = program + "Setting/";
    layout.userFolder = layout.settingFolder;
    layout.machineSettingsPath = layout.settingFolder + "machine.ini";
    layout.manualFolder = program + "Manual/";
    layout.portable = true;
    return layout;
}

std::string CInstallLayout::SystemConfigFolder(const std::string& prefix) {
    // Normalising first lets "/usr/bin/.." compare equal to "/usr" once the trailing slash is
    // gone. "/opt/abc" gives "/etc/opt/abc", and "/usr/local" gives "/usr/local/etc".
    std::string p = std::filesystem::path(prefix).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/usr" || p == "/") return "/etc";
    if (p.rfind("/opt/", 0) == 0) return "/etc" + p;
    return p + "/etc";
}

CInstallLayout CInstallLayout::Installed(const std::string& programFolder, const std::string& configHome) {
    // Everything is found from the program's own place, so an installed tree
    // can be moved as a whole.
    const std::string prefix = std::filesystem::path(WithSlash(programFolder) + "..").lexically_normal().string();
    // The normalised prefix may or may not end in a slash ("/usr/bin/.." becomes "/usr/"), so
    // WithSlash settles it before more is appended.
    const std::string data = WithSlash(prefix) + "share/lumidesk/";
    CInstallLayout layout;
    layout.settingFolder = data + "Setting/";
    layout.manualFolder = data + "Manual/";
    layout.userFolder = WithSlash(WithSlash(configHome) + "lumidesk");
    layout.machineSettingsPath = SystemConfigFolder(prefix) + "/lumidesk/machine.ini";
    layout.portable = false;
    return layout;
}

CInstallLayout CInstallLayout::Find(const std::string& programFolder) {
    if (IsFolder(WithSlash(programFolder) + "Setting")) return Portable(programFolder);
    return Installed(programFolder, UserConfigHome());
}

std::string CInstallLayout::UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty value is ignored, and the home folder decides instead.
    if (xdg && xdg[0] == '/') return xdg;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) home = "/tmp";
    return WithSlash(home) + ".config";
}

std::string CInstallLayout::ExecutableFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return "./";
    // readlink does not end its result with a null character, so the length has to come from n.
    const std::string exe(buf.data(), size_t(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string CInstallLayout::SettingFile(const std::string& name) const {
    // In the portable form both folders are the same, so there is no separate user copy to look
    // for.
    if (!portable && IsFile(userFolder + name)) return userFolder + name;
    return settingFolder + name;
}

bool CInstallLayout::MakeUserFolder() const {
    std::error_code ec;
    std::filesystem::create_directories(userFolder, ec);
    // create_directories also reports false for a folder that already exists, so the result is
    // taken from the folder itself.
    return IsFolder(userFolder);
}

}  // namespace lumidesk
