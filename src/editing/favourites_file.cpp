/*
 * Reads, writes and edits the list of favourites. Loading takes the whole file into memory and
 * Parse walks it with a bounds-checked reader; saving serializes the list into one buffer and puts
 * it in place by renaming a finished temporary file. Write first reads the existing file, so that
 * one it cannot parse is moved aside instead of being lost. Parse and Serialize must keep the same
 * field order, and ReadCount relies on the signature and count coming first.
 */
#include "editing/favourites_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "shared/file_tools.h"
#include "shared/byte_stream.h"
#include "shared/archive_text.h"

namespace lumidesk {

namespace {

// Five entries with generous pictures and texts stay far below this; a larger
// file is not a favourites file.
constexpr std::streamoff kMaxFileSize = 64 * 1024 * 1024;

// The target is touched only by the final rename, after the data has been written, flushed and
// synced to disk. A failure before that leaves the old file as it was and removes the temporary
// one.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    // The call stands before the && so that the file is closed even when an earlier step failed.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

// A false result with exists set means that the file opened but could not be used; Read turns the
// two cases into Failed and Missing.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, bool* exists) {
    std::ifstream f(path, std::ios::binary);
    *exists = static_cast<bool>(f);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    std::streamoff size = f.tellg();
    f.seekg(0, std::ios::beg);
    // tellg gives -1 when the position cannot be found, and the upper limit is tested before
    // memory is taken.
    if (size < 0 || size > kMaxFileSize) return false;
    bytes->resize(static_cast<size_t>(size));
    return size == 0 || static_cast<bool>(f.read(reinterpret_cast<char*>(bytes->data()), size));
}

}  // namespace

CFavoriteInfo::CFavoriteInfo() : params(std::make_unique<ENHANCE_PARAM>()) { SetEnhanceParamDefaults(params.get()); }

// The parameter record is owned through a unique_ptr, so a copy needs a record of its own. The
// source must still own one: an entry that has been moved from holds null.
CFavoriteInfo::CFavoriteInfo(const CFavoriteInfo& o)
    : width(o.width), height(o.height), pixels(o.pixels), date(o.date), comment(o.comment),
      params(std::make_unique<ENHANCE_PARAM>(*o.params)) {}

CFavoriteInfo& CFavoriteInfo::operator=(const CFavoriteInfo& o) {
    if (this != &o) {
        width = o.width;
        height = o.height;
        pixels = o.pixels;
        date = o.date;
        comment = o.comment;
        params = std::make_unique<ENHANCE_PARAM>(*o.params);
    }
    return *this;
}

size_t CFavoriteInfo::Stride(int32_t width) {
    if (width <= 0) return 0;
    // A width of 80 gives 240 bytes with no padding; 81 gives 243, rounded up to 244.
    return (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
}

std::string CFavoritesFile::DefaultPath(const std::string& programFolder) {
    return CFileTools::Join(CFileTools::Join(programFolder, "Setting"), kFileName);
}

std::string CFavoritesFile::DateText(int year, int month, int day) {
    return std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day);
}

CFavoritesFile::ReadResult CFavoritesFile::Parse(const uint8_t* data, size_t size,
                                                 std::vector<CFavoriteInfo>* entries) {
    entries->clear();
    ByteReader in(data, size, ByteOrder::Little);
    std::string signature;
    if (!ReadArchiveText(in, &signature) || signature != kSignature) return ReadResult::Failed;
    // The count is signed, so a negative value skips the loop and gives an empty list, just as 0
    // does.
    int32_t count = static_cast<int32_t>(in.u32le());
    if (!in.ok()) return ReadResult::Failed;
    for (int32_t i = 0; i < count; ++i) {
        CFavoriteInfo e;
        e.width = static_cast<int32_t>(in.u32le());
        e.height = static_cast<int32_t>(in.u32le());
        if (!in.ok() || e.width <= 0 || e.height <= 0) return ReadResult::Failed;
        size_t stride = CFavoriteInfo::Stride(e.width);
        // The picture must lie inside the data before anything is allocated.
        if (!in.has(in.pos(), static_cast<size_t>(e.height), stride)) return ReadResult::Failed;
        e.pixels.resize(stride * static_cast<size_t>(e.height));
        in.bytes(e.pixels.data(), e.pixels.size());
        if (!ReadArchiveText(in, &e.date) || !ReadArchiveText(in, &e.comment)) return ReadResult::Failed;
        if (!ReadEnhanceParam(in, e.params.get())) return ReadResult::Failed;
        // An entry joins the list only once all its fields were read, so a failure never leaves a
        // half-filled one.
        entries->push_back(std::move(e));
    }
    return ReadResult::Ok;
}

CFavoritesFile::ReadResult CFavoritesFile::Read(const std::string& path, std::vector<CFavoriteInfo>* entries) {
    entries->clear();
    std::vector<uint8_t> bytes;
    bool exists = false;
    // Keeping Missing apart lets Write create a first file without trying to rename an old one.
    if (!ReadFile(path, &bytes, &exists)) return exists ? ReadResult::Failed : ReadResult::Missing;
    return Parse(bytes.data(), bytes.size(), entries);
}

int CFavoritesFile::ReadCount(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    // Just enough for the length byte, the 11 signature characters and the 4-byte count.
    uint8_t head[16];
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    ByteReader in(head, n, ByteOrder::Little);
    std::string signature;
    if (!ReadArchiveText(in, &signature) || signature != kSignature) return 0;
    int32_t count = static_cast<int32_t>(in.u32le());
    return in.ok() && count > 0 ? count : 0;
}

std::vector<uint8_t> CFavoritesFile::Serialize(const std::vector<CFavoriteInfo>& entries) {
    ByteWriter w(ByteOrder::Little);
    WriteArchiveText(w, kSignature);
    w.u32le(static_cast<uint32_t>(entries.size()));
    for (const CFavoriteInfo& e : entries) {
        w.u32le(static_cast<uint32_t>(e.width));
        w.u32le(static_cast<uint32_t>(e.height));
        // Exactly height x stride bytes, whatever the buffer holds.
        size_t need = CFavoriteInfo::Stride(e.width) * static_cast<size_t>(e.height > 0 ? e.height : 0);
        size_t have = e.pixels.size() < need ? e.pixels.size() : need;
        w.bytes(e.pixels.data(), have);
        // A short pixel buffer is filled up with zeros and a long one is cut, because Parse
        // computes the picture's length from width and height and would otherwise read the texts
        // from the wrong place.
        w.zeros(need - have);
        WriteArchiveText(w, e.date);
        WriteArchiveText(w, e.comment);
        WriteEnhanceParam(w, *e.params);
    }
    return w.buffer();
}

bool CFavoritesFile::Write(const std::string& path, const std::vector<CFavoriteInfo>& entries) {
    std::vector<CFavoriteInfo> old;
    // The entries in old are not used; only the result matters. Missing and Ok both go straight on
    // to the replacement.
    if (Read(path, &old) == ReadResult::Failed) {
        std::string aside = CFileTools::UniqueFileName(path + kDamagedSuffix);
        // Without a place to keep the old file, nothing is overwritten.
        if (aside.empty() || std::rename(path.c_str(), aside.c_str()) != 0) return false;
    }
    return WriteFileReplacing(path, Serialize(entries));
}

bool AddFavorite(std::vector<CFavoriteInfo>* list, const CFavoriteInfo& entry) {
    // Parse does not limit the count, so a longer list from a file is kept whole and only further
    // additions are refused.
    if (list->size() >= static_cast<size_t>(CFavoritesFile::kMaxEntries)) return false;
    list->push_back(entry);
    return true;
}

bool OverwriteFavorite(std::vector<CFavoriteInfo>* list, int index, const CFavoriteInfo& entry) {
    if (index < 0 || static_cast<size_t>(index) >= list->size()) return false;
    (*list)[static_cast<size_t>(index)] = entry;
    return true;
}

int DeleteFavorite(std::vector<CFavoriteInfo>* list, int index) {
    // Nothing is removed for an index outside the list; it comes back unchanged, or as -1 when the
    // list is empty.
    if (index < 0 || static_cast<size_t>(index) >= list->size()) return list->empty() ? -1 : index;
    list->erase(list->begin() + index);
    if (list->empty()) return -1;
    // Deleting index 1 of three returns 1, which is now the entry that was at 2.
    return static_cast<size_t>(index) < list->size() ? index : static_cast<int>(list->size()) - 1;
}

}  // namespace lumidesk
