// The output settings of a batch: colour space, size, resolution, format and
// bit depth, JPEG save level, profile embedding, output folder, naming and
// folder rules. One instance lives in the configuration; the Output
// Parameters dialog edits a copy and the development thread works on another.
//
// The dialog's rules are plain functions here so that the desktop program and
// the headless program apply the same checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumidesk {

class ByteReader;
class ByteWriter;

enum : int32_t {
    OUT_SPACE_UNSET = 0, OUT_SPACE_SRGB = 1, OUT_SPACE_ADOBE_RGB = 2,
    OUT_FORMAT_JPEG = 1, OUT_FORMAT_TIFF = 2,
    NAMING_UNCHANGED = 0, NAMING_NUMBERS = 1, NAMING_DATE = 2,
    FOLDERS_SAME = 0, FOLDERS_BY_DATE = 1, FOLDERS_BY_CD_SIZE = 2, FOLDERS_BY_USER_SIZE = 3
};

class COutputCondition {
public:
    COutputCondition() = default;
    virtual ~COutputCondition() = default;
    COutputCondition(const COutputCondition&) = default;
    COutputCondition& operator=(const COutputCondition&) = default;

    // Copies all fifteen fields.
    void Copy(const COutputCondition& other) { *this = other; }
    // Sets the defaults of every field.
    void ResetToDefaults() { *this = COutputCondition(); }

    // Stored form: nine 32-bit little-endian integers, the folder as a
    // length-prefixed text, five integers.
    void Write(ByteWriter& out) const;
    // Reads field by field; stops at the first failure (fields read so far
    // keep their new values). False on failure.
    bool Read(ByteReader& in);

    bool operator==(const COutputCondition& o) const;

    int32_t colourSpace = OUT_SPACE_UNSET;   // 0 counts as sRGB
    int32_t sizeIndex = 1;
    int32_t outputWidth = 0;                 // landscape; set when the dialog is accepted
    int32_t outputHeight = 0;
    int32_t resolution = 600;                // dpi, 72..600
    int32_t bitsPerSample = 8;
    int32_t fileFormat = OUT_FORMAT_JPEG;
    int32_t embedProfile = 0;
    int32_t saveLevel = 10;                  // 5..10; JPEG quality = save level x 10
    std::string outputFolder;
    int32_t namingRule = NAMING_UNCHANGED;
    int32_t folderRule = FOLDERS_SAME;
    int32_t reserved = 0;
    int32_t cdrSize = 650;                   // MB, folder rule 2
    int32_t userSize = 100;                  // MB, folder rule 3, 100..1024
};

// --- Output sizes ----------------------------------------------------------------

struct OutputSize { int32_t width; int32_t height; int captionPosition; };
// Index 0..4 of the size table; any other index gives 3008 x 2000.
OutputSize OutputSizeForIndex(int32_t index);
constexpr int kOutputSizeCount = 5;

// --- Dialog rules ------------------------------------------------------------------

// Colour space list: item 1 for Adobe RGB, else item 0; back: item 1 -> 2, else 1.
int ColourSpaceListItem(int32_t colourSpace);
int32_t ColourSpaceFromListItem(int item);

// Save format list: item 0 Exif JPEG, 1 Exif TIFF 8 bits, 2 TIFF 16 bits.
int SaveFormatListItem(int32_t fileFormat, int32_t bitsPerSample);
void ApplySaveFormatListItem(int item, int32_t* fileFormat, int32_t* bitsPerSample);
// The save-level controls work only for Exif JPEG (item 0).
bool SaveLevelEnabled(int saveFormatItem);
// The up-down button moves the save level by one within 5..10.
int32_t StepSaveLevel(int32_t level, bool up);

// Folder radio buttons: rule 2 is not offered and shows as rule 0.
int32_t FolderRuleShown(int32_t folderRule);
// The user-size box is enabled only with "Separate by User-Defined Size".
bool UserSizeEnabled(int32_t folderRuleShown);

// Focus-loss rules of the number boxes: resolution 72..600 (above -> 600,
// below -> 72, not a number -> 600); user size 100..1024 (above -> 1024,
// below or not a number -> 100).
int32_t NormalizeResolutionText(const std::string& text);
int32_t NormalizeUserSizeText(const std::string& text);

// Folder shown when the dialog opens: the conditions' folder, else the last
// remembered output folder, else the documents folder.
std::string InitialFolderText(const std::string& conditionFolder, const std::string& rememberedFolder,
                              const std::string& documentsFolder);

// Outcome of checking the folder text when OK is pressed.
enum class FolderCheck {
    Accepted,        // use the folder
    Empty,           // MSG019
    TooLong,         // MSG005 and MSG006
    RootUnusable,    // MSG016 and MSG019
    AskCreate,       // ask MSG016 and MSG017; on OK call CreateOutputFolder
};
FolderCheck CheckOutputFolder(const std::string& folderText);
// Message positions to show (joined by a line break) for a check outcome;
// empty for Accepted and for AskCreate (which is a question, see above).
std::vector<int> FolderCheckMessages(FolderCheck check);
// Creates the folder tree; on success folderText becomes the name as the file
// system spells it. False: show MSG018 and MSG019.
bool CreateOutputFolder(std::string* folderText);

// Reads the accepted dialog values into the conditions: the size index sets
// width and height from the size table.
struct OutputDialogValues {
    int colourSpaceItem = 0;
    int sizeIndex = 1;
    int32_t resolution = 600;
    int saveFormatItem = 0;
    bool embedProfile = false;
    int32_t saveLevel = 10;
    std::string folder;
    int32_t namingRule = NAMING_UNCHANGED;
    int32_t folderRuleShown = FOLDERS_SAME;   // 0, 1 or 3
    int32_t userSize = 100;
};
OutputDialogValues DialogValuesFrom(const COutputCondition& c, const std::string& folderText);
void AcceptDialogValues(const OutputDialogValues& v, COutputCondition* c);

}  // namespace lumidesk
