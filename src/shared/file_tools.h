// Stateless path helpers of the batch and the output dialog: unique file and
// folder names, folder-tree creation, existence checks, free space.
// Paths use "/" as separator; every path handled here must be shorter than
// 256 characters (a longer result counts as no path).
#pragma once

#include <cstdint>
#include <string>

namespace lumidesk {

class CFileTools {
public:
    static constexpr size_t kMaxPath = 255;   // longest accepted path, in characters

    // True for the file-system root "/", the only "drive root" of this platform.
    static bool IsDriveRoot(const std::string& path);
    // The folder of the path exists and can be written (the medium is usable).
    static bool IsDriveUsable(const std::string& path);
    // After removing one trailing "/", an entry of that name exists and is a directory.
    static bool FolderExists(const std::string& path);
    // Some entry (file, folder, link) has that name.
    static bool FileExists(const std::string& path);

    // Removes one trailing "/"; keeps the name when free, else tries name_1,
    // name_2, ... A path of 256 characters or more, or a candidate longer than
    // 255 characters, gives an empty result.
    static std::string UniqueFolderName(const std::string& path);
    // Splits the last path component at its last "." into stem and extension
    // (with the dot) and tries stem_1.ext, stem_2.ext, ...; limits as above.
    static std::string UniqueFileName(const std::string& path);
    // The name up to its last "." (the whole name without one), then "." and ext.
    static std::string ReplaceExtension(const std::string& name, const std::string& ext);
    // Creates every missing folder of the path from the top down; false at the
    // first creation that fails (or when a part exists but is not a folder).
    static bool CreateFolderTree(const std::string& path);
    // The folder's path as the file system resolves it (links and "." / ".."
    // removed); the input when it cannot be resolved.
    static std::string NameAsStoredOnDisk(const std::string& path);

    // folder + "/" + name, without doubling the separator after the root.
    static std::string Join(const std::string& folder, const std::string& name);
    // Removes one trailing "/" (never from the root "/" itself).
    static std::string StripTrailingSlash(const std::string& path);
    // Bytes available to the user on the file system holding the folder,
    // limited to 2,147,483,647; 0 when the question fails.
    static int64_t FreeBytes(const std::string& folder);
    // The user's documents folder: $HOME/Documents when it exists, else $HOME.
    static std::string DocumentsFolder();
};

}  // namespace lumidesk
