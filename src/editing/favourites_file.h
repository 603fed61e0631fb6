// The favourites file "MyFavorite.dat" in the Setting folder: at most five
// stored parameter sets, each with a small picture, its registration date
// and a comment.
//
// Layout (little-endian): the signature text "KBM-FVT-INF" (length byte 11
// and 11 characters), the entry count (int32), then per entry the picture
// width and height (int32), the pixels (height rows of width x 3 bytes,
// blue-green-red, padded to a multiple of 4, bottom row first), the date
// text, the comment text and the parameter record (159776 bytes). Texts are
// length-prefixed (see shared/archive_text.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/enhance_param.h"

namespace lumidesk {

struct CFavoriteInfo {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;         // height x Stride(width) bytes
    std::string date;                    // "%d/%d/%d": year, month, day
    std::string comment;
    std::unique_ptr<ENHANCE_PARAM> params;   // never null

    CFavoriteInfo();
    CFavoriteInfo(const CFavoriteInfo& o);
    CFavoriteInfo& operator=(const CFavoriteInfo& o);
    CFavoriteInfo(CFavoriteInfo&&) noexcept = default;
    CFavoriteInfo& operator=(CFavoriteInfo&&) noexcept = default;

    // Row length of a 24-bit picture: width x 3 rounded up to a multiple of 4.
    static size_t Stride(int32_t width);
};

class CFavoritesFile {
public:
    static constexpr const char* kFileName = "MyFavorite.dat";
    static constexpr const char* kSignature = "KBM-FVT-INF";
    static constexpr int kMaxEntries = 5;
    // A foreign or damaged file is kept under this suffix before a new one is written.
    static constexpr const char* kDamagedSuffix = ".damaged";

    enum class ReadResult {
        Ok,        // the whole file was read
        Missing,   // no file: an empty list, no message
        Failed,    // wrong signature, short data, a bad picture size: MSG048;
                   // entries read before the failure are in the list
    };

    // "<programFolder>/Setting/MyFavorite.dat"
    static std::string DefaultPath(const std::string& programFolder);

    static ReadResult Read(const std::string& path, std::vector<CFavoriteInfo>* entries);
    static ReadResult Parse(const uint8_t* data, size_t size, std::vector<CFavoriteInfo>* entries);
    // The entry count, read from the signature and count only; 0 for a
    // missing file, a foreign signature or a negative count.
    static int ReadCount(const std::string& path);

    static std::vector<uint8_t> Serialize(const std::vector<CFavoriteInfo>& entries);
    // Writes the list (replacing the file once the new one is complete). An
    // existing file that does not read cleanly is kept as path + ".damaged"
    // (or a free variant) first. False on failure: MSG049.
    static bool Write(const std::string& path, const std::vector<CFavoriteInfo>& entries);

    // The registration date text of a local date.
    static std::string DateText(int year, int month, int day);
};

// List editing of the Register dialog.
// Appends when fewer than five entries exist; false means MSG047.
bool AddFavorite(std::vector<CFavoriteInfo>* list, const CFavoriteInfo& entry);
// Replaces the entry at index (after the MSG046 question); needs no free place.
bool OverwriteFavorite(std::vector<CFavoriteInfo>* list, int index, const CFavoriteInfo& entry);
// Removes the entry at index (after the MSG045 question); returns the index to
// select next (the same position, or the last entry), -1 when the list is empty.
int DeleteFavorite(std::vector<CFavoriteInfo>* list, int index);

}  // namespace lumidesk
