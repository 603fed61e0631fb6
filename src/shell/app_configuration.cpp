/*
 * Holds the configuration record and moves it between memory and its file. Load reads the whole
 * file and hands it to Parse, which fills the fields in exactly the order Serialize writes them.
 * The outcome of the last load is remembered, because Save uses it to decide whether the existing
 * file must be moved aside first. Saving goes through a temporary file that replaces the old one
 * only when it is complete.
 */
#include "shell/app_configuration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "shared/file_tools.h"
#include "shared/byte_stream.h"
#include "shared/archive_text.h"

namespace lumidesk {

namespace {

// Larger than any record this program writes (the parameter record and four
// folder texts); a bigger file is not a configuration file.
constexpr std::streamoff kMaxFileSize = 16 * 1024 * 1024;

// The target is assigned only after a successful read, so a failed read leaves the field
// unchanged.
bool ReadInt(ByteReader& in, int32_t* v) {
    int32_t x = static_cast<int32_t>(in.u32le());
    if (!in.ok()) return false;
    *v = x;
    return true;
}

// Writes the bytes to a new file beside path and renames it over path.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    // write may accept fewer bytes than asked, so the loop continues from the count already done;
    // an error or a zero result ends it and the save fails.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data is flushed to storage before the rename, so that the final name is not given to
    // contents that have yet to be written out.
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace

CAppConfiguration::CAppConfiguration(std::string documentsFolder)
    : lastParams(std::make_unique<ENHANCE_PARAM>()), documentsFolder_(std::move(documentsFolder)) {
    if (documentsFolder_.empty()) documentsFolder_ = CFileTools::DocumentsFolder();
    // Needed here because ResetToDefaults leaves the output conditions alone.
    outputConditions.ResetToDefaults();
    ResetToDefaults();
}

// The parameter record is allocated first because the assignment copies into it rather than
// replacing the pointer.
CAppConfiguration::CAppConfiguration(const CAppConfiguration& other)
    : lastParams(std::make_unique<ENHANCE_PARAM>()) {
    *this = other;
}

// Each object keeps its own parameter record. The load result is copied as well, so saving a copy
// treats a foreign or damaged file as the original would.
CAppConfiguration& CAppConfiguration::operator=(const CAppConfiguration& other) {
    if (this == &other) return *this;
    versionTag = other.versionTag;
    folderText1 = other.folderText1;
    paramFileFolder = other.paramFileFolder;
    folderText3 = other.folderText3;
    windowMaximized = other.windowMaximized;
    windowRect = other.windowRect;
    preferences = other.preferences;
    *lastParams = *other.lastParams;
    outputConditions = other.outputConditions;
    thumbnailSize = other.thumbnailSize;
    documentsFolder_ = other.documentsFolder_;
    lastLoad_ = other.lastLoad_;
    return *this;
}

void CAppConfiguration::ResetToDefaults() {
    versionTag = kVersionTag;
    folderText1 = documentsFolder_;
    paramFileFolder = documentsFolder_;
    folderText3 = documentsFolder_;
    windowMaximized = 0;
    windowRect = WindowRect{};
    preferences = AppPreferences{};
    SetEnhanceParamDefaults(lastParams.get());
    thumbnailSize = 1;
}

std::string CAppConfiguration::DefaultPath(const std::string& programFolder) {
    return CFileTools::Join(CFileTools::Join(programFolder, "Setting"), kFileName);
}

// The order of the writes is the file format: a change here needs the same change in Parse. Signed
// values are stored as their 32-bit pattern, so a left edge of -8 is written as 0xFFFFFFF8 and
// ReadInt turns it back into -8.
std::vector<uint8_t> CAppConfiguration::Serialize() const {
    ByteWriter w(ByteOrder::Little);
    WriteArchiveText(w, versionTag);
    WriteArchiveText(w, folderText1);
    WriteArchiveText(w, paramFileFolder);
    WriteArchiveText(w, folderText3);
    w.u32le(static_cast<uint32_t>(windowMaximized));
    for (int32_t v : {windowRect.left, windowRect.top, windowRect.right, windowRect.bottom})
        w.u32le(static_cast<uint32_t>(v));
    const AppPreferences& p = preferences;
    for (int32_t v : {p.startupWindow, p.splashScreen, p.overexposureLevel, p.restoreApplies, p.confirmRestore,
                      p.confirmRemove, p.confirmRemoveAll})
        w.u32le(static_cast<uint32_t>(v));
    WriteEnhanceParam(w, *lastParams);
    outputConditions.Write(w);
    w.u32le(static_cast<uint32_t>(thumbnailSize));
    return w.buffer();
}

CAppConfiguration::LoadResult CAppConfiguration::Parse(const uint8_t* data, size_t size) {
    ByteReader in(data, size, ByteOrder::Little);
    std::string tag;
    // The tag goes into a local string first, so a foreign record is rejected before its other
    // contents touch any field.
    if (!ReadArchiveText(in, &tag) || tag != kVersionTag) {
        ResetToDefaults();
        return LoadResult::Foreign;
    }
    versionTag = tag;
    // The && chain stops at the first failed read; fields filled before that point are overwritten
    // by the reset below.
    bool ok = ReadArchiveText(in, &folderText1) && ReadArchiveText(in, &paramFileFolder) &&
              ReadArchiveText(in, &folderText3) && ReadInt(in, &windowMaximized) &&
              ReadInt(in, &windowRect.left) && ReadInt(in, &windowRect.top) && ReadInt(in, &windowRect.right) &&
              ReadInt(in, &windowRect.bottom);
    AppPreferences& p = preferences;
    ok = ok && ReadInt(in, &p.startupWindow) && ReadInt(in, &p.splashScreen) && ReadInt(in, &p.overexposureLevel) &&
         ReadInt(in, &p.restoreApplies) && ReadInt(in, &p.confirmRestore) && ReadInt(in, &p.confirmRemove) &&
         ReadInt(in, &p.confirmRemoveAll);
    ok = ok && ReadEnhanceParam(in, lastParams.get());
    ok = ok && outputConditions.Read(in);
    ok = ok && ReadInt(in, &thumbnailSize);
    if (!ok) {
        ResetToDefaults();
        return LoadResult::Damaged;
    }
    return LoadResult::Loaded;
}

bool CAppConfiguration::Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // The record is not reset on this path, so a newly built object still holds its constructor
    // defaults.
    if (!f) {
        lastLoad_ = LoadResult::Missing;
        return false;
    }
    f.seekg(0, std::ios::end);
    std::streamoff size = f.tellg();
    f.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, and the upper limit is checked before the buffer is allocated.
    if (size < 0 || size > kMaxFileSize) {
        ResetToDefaults();
        lastLoad_ = LoadResult::Damaged;
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and goes on to Parse, which finds no version tag and reports
    // Foreign.
    if (size > 0 && !f.read(reinterpret_cast<char*>(bytes.data()), size)) {
        ResetToDefaults();
        lastLoad_ = LoadResult::Damaged;
        return false;
    }
    lastLoad_ = Parse(bytes.data(), bytes.size());
    return lastLoad_ == LoadResult::Loaded;
}

bool CAppConfiguration::Save(const std::string& path) {
    // Only a file that the last load rejected is moved aside. If the write below then fails, the
    // old contents remain under the new name, and a retry finds nothing at path to move.
    if ((lastLoad_ == LoadResult::Foreign || lastLoad_ == LoadResult::Damaged) && CFileTools::FileExists(path)) {
        std::string aside = CFileTools::UniqueFileName(path + kDamagedSuffix);
        // Without a place to keep the old file, nothing is overwritten.
        if (aside.empty() || ::rename(path.c_str(), aside.c_str()) != 0) return false;
    }
    if (!WriteFileReplacing(path, Serialize())) return false;
    // The file now holds this record, so the next save replaces it without keeping a copy aside.
    lastLoad_ = LoadResult::Loaded;
    return true;
}

}  // namespace lumidesk
