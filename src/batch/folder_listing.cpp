/*
 * Turns a folder into a sorted list of the raw files the engine accepts. Cheap tests on extension,
 * entry type and path length run first and the survivors are sorted; the engine then checks each
 * one, and dropping names keeps the order. Both passes trim the folder and build the same prefix,
 * so the path measured is the path checked.
 */
#include "batch/folder_listing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/engine_api.h"

namespace lumidesk {

namespace {

// std::tolower is undefined for negative values other than EOF, and bytes above 0x7F are negative
// where char is signed, hence the cast.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool HasRawExtension(const std::string& name) {
    static const char kExt[] = ".qrf";
    // Rejects a bare ".qrf" and keeps name.size() - 4 below from wrapping.
    if (name.size() <= 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        if (Fold(name[name.size() - 4 + i]) != kExt[i]) return false;
    }
    return true;
}

}  // namespace

std::string TrimTrailingSeparator(const std::string& folder) {
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool NameLessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = Fold(a[i]);
        const char y = Fold(b[i]);
        // Compared as unsigned, so bytes above 0x7F sort after ASCII on every platform.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::vector<std::string> CandidateRawNames(const std::string& folder) {
    std::vector<std::string> names;
    const std::string base = TrimTrailingSeparator(folder);
    if (base.empty()) return names;
    std::error_code ec;
    std::filesystem::directory_iterator it(base, ec), end;
    if (ec) return names;
    const std::string prefix = base == "/" ? base : base + "/";
    for (; it != end; it.increment(ec)) {
        // A read error ends the scan, but the names gathered so far are still sorted and returned.
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (!HasRawExtension(name)) continue;
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        // The prefix includes the slash: "/cards/" takes 7 bytes and leaves 247 for the name.
        if (prefix.size() + name.size() > kMaxListedPath) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NameLessNoCase);
    return names;
}

std::vector<std::string> ListRawFiles(const std::string& folder) {
    const std::string base = TrimTrailingSeparator(folder);
    const std::string prefix = base == "/" ? base : base + "/";
    std::vector<std::string> listed;
    for (const std::string& name : CandidateRawNames(folder)) {
        const std::string path = prefix + name;
        if (EngCheckRawFile(path.c_str()) == ENG_OK) listed.push_back(name);
    }
    return listed;
}

// Cuts at the last slash: "/a/b.qrf" gives "/a", "/b.qrf" gives "/", and "/a/" gives "/a".
std::string FolderFromArgument(const std::string& argument) {
    std::string arg = argument;
    if (!arg.empty() && arg.front() == '"') arg.erase(0, 1);
    if (!arg.empty() && arg.back() == '"') arg.pop_back();
    const size_t slash = arg.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return arg.substr(0, slash);
}

}  // namespace lumidesk
