// libFuzzer target: the favourites file (pictures, dates, comments and a
// parameter record per entry). Any bytes give a result; a list that reads
// completely is saved and read again to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editing/favourites_file.h"

using namespace lumidesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<CFavoriteInfo> entries;
    if (CFavoritesFile::Parse(data, size, &entries) != CFavoritesFile::ReadResult::Ok) return 0;
    const std::vector<uint8_t> saved = CFavoritesFile::Serialize(entries);
    std::vector<CFavoriteInfo> again;
    if (CFavoritesFile::Parse(saved.data(), saved.size(), &again) != CFavoritesFile::ReadResult::Ok) std::abort();
    if (again.size() != entries.size() || CFavoritesFile::Serialize(again) != saved) std::abort();
    return 0;
}
