// The process-wide configuration record, kept between runs in
// "recollection.dat" in the Setting folder: window placement, preferences,
// the preview's last parameter set, the last output conditions and a few
// folder and view settings.
//
// File format (little-endian, no header, padding or trailer): the version tag
// "QRA_PV120" and three folder texts (length-prefixed), the maximized flag,
// the window rectangle (16 bytes), the seven preferences (28 bytes), the
// parameter record (159776 bytes), the output conditions, the thumbnail size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/output_condition.h"
#include "shared/enhance_param.h"

namespace lumidesk {

class ByteReader;
class ByteWriter;

struct AppPreferences {
    int32_t startupWindow = 1;        // 1 restore the last state, 2 default setting
    int32_t splashScreen = 1;         // 1 show, 2 hide
    int32_t overexposureLevel = 95;   // percent, 85..100
    int32_t restoreApplies = 3;       // 1 image, 2 parameters, 3 both
    int32_t confirmRestore = 1;       // 1 ask
    int32_t confirmRemove = 1;
    int32_t confirmRemoveAll = 1;
};

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CAppConfiguration {
public:
    static constexpr const char* kVersionTag = "QRA_PV120";
    static constexpr const char* kFileName = "recollection.dat";
    // A damaged or foreign file is kept under this suffix before a new one is written.
    static constexpr const char* kDamagedSuffix = ".damaged";

    enum class LoadResult {
        Loaded,      // every field read
        Missing,     // the file cannot be opened: defaults
        Foreign,     // the version tag differs: defaults
        Damaged,     // the file ends early or cannot be read: defaults
    };

    // documentsFolder is the default of the three folder texts (empty: the
    // user's documents folder).
    explicit CAppConfiguration(std::string documentsFolder = std::string());
    virtual ~CAppConfiguration() = default;
    CAppConfiguration(const CAppConfiguration& other);
    CAppConfiguration& operator=(const CAppConfiguration& other);

    // Every field gets its default except the output conditions.
    void ResetToDefaults();

    // Reads the file; true only for LoadResult::Loaded (see lastLoad()). A
    // file that ends early resets the record to the defaults; output
    // conditions read before the end keep their values.
    bool Load(const std::string& path);
    LoadResult lastLoad() const { return lastLoad_; }
    // Writes every field. The file is written beside the old one and renamed
    // over it, so a failed save keeps the old file. A file that the last load
    // found foreign or damaged is first kept as path + ".damaged" (or a free
    // variant of that name). False when nothing could be saved.
    bool Save(const std::string& path);

    // The whole stored form, and its reader (false on a short or foreign record).
    std::vector<uint8_t> Serialize() const;
    LoadResult Parse(const uint8_t* data, size_t size);

    // "<programFolder>/Setting/recollection.dat"
    static std::string DefaultPath(const std::string& programFolder);

    std::string versionTag;
    std::string folderText1;            // stored and loaded only
    std::string paramFileFolder;        // last folder of the parameter-file dialogs
    std::string folderText3;            // stored and loaded only
    int32_t windowMaximized = 0;
    WindowRect windowRect;
    AppPreferences preferences;
    std::unique_ptr<ENHANCE_PARAM> lastParams;   // never null
    COutputCondition outputConditions;
    int32_t thumbnailSize = 1;          // 0 small, 1 large

private:
    std::string documentsFolder_;
    LoadResult lastLoad_ = LoadResult::Missing;
};

}  // namespace lumidesk
