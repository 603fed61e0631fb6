// Listing a folder of raw files: the entries named "*.qrf" (the extension
// matched without regard to case, as the file system of the camera's
// memory cards does) whose full path is shorter than 255 characters, sorted
// case-insensitively in ascending order, kept only when the engine's
// validity check passes.
#pragma once

#include <string>
#include <vector>

namespace lumidesk {

constexpr size_t kMaxListedPath = 254;        // full paths must be shorter than 255 characters
constexpr size_t kMaxRememberedFolder = 256;  // longer folder paths are used but not remembered

// The folder without a trailing separator ("/" stays "/").
std::string TrimTrailingSeparator(const std::string& folder);

// Names (not paths) of the candidate files in ascending case-insensitive
// order, before the validity check. Empty when the folder cannot be read.
std::vector<std::string> CandidateRawNames(const std::string& folder);

// Case-insensitive ascending order of two names (ASCII letters folded; ties
// broken by the plain byte order so that the order is total).
bool NameLessNoCase(const std::string& a, const std::string& b);

// The candidates that pass EngCheckRawFile (the preview engine must exist).
std::vector<std::string> ListRawFiles(const std::string& folder);

// The folder named by a command-line argument: a leading double quote
// removed, then the part before the last path separator. Empty when the
// argument has no separator.
std::string FolderFromArgument(const std::string& argument);

}  // namespace lumidesk
