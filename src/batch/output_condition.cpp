/*
 * Stores and compares a batch's output settings and converts them to and from what the dialog
 * shows. DialogValuesFrom maps stored values to list items, replacing some out-of-range ones with
 * defaults, and AcceptDialogValues maps them back and derives the pixel size. In between, the
 * number boxes are normalized from text and the folder is checked and, if need be, created. Apart
 * from the folder functions, which consult the disk, the dialog rules depend only on their
 * arguments.
 */
#include "batch/output_condition.h"

#include <cerrno>
#include <cstdlib>

#include "shared/file_tools.h"
#include "shared/byte_stream.h"
#include "shared/archive_text.h"
#include "shared/localize_mgr.h"

namespace lumidesk {

// The field order is the stored format, and Read walks the same order. A field added or moved here
// needs the same change there, and data stored earlier would no longer line up. Negative values
// survive the unsigned cast and are cast back on reading.
void COutputCondition::Write(ByteWriter& out) const {
    for (int32_t v : {colourSpace, sizeIndex, outputWidth, outputHeight, resolution, bitsPerSample,
                      fileFormat, embedProfile, saveLevel})
        out.u32le(static_cast<uint32_t>(v));
    WriteArchiveText(out, outputFolder);
    for (int32_t v : {namingRule, folderRule, reserved, cdrSize, userSize})
        out.u32le(static_cast<uint32_t>(v));
}

bool COutputCondition::Read(ByteReader& in) {
    int32_t* head[] = {&colourSpace, &sizeIndex, &outputWidth, &outputHeight, &resolution,
                       &bitsPerSample, &fileFormat, &embedProfile, &saveLevel};
    for (int32_t* f : head) {
        // Read into a local first, so a failed read leaves this field at its old value.
        int32_t v = static_cast<int32_t>(in.u32le());
        if (!in.ok()) return false;
        *f = v;
    }
    std::string folder;
    if (!ReadArchiveText(in, &folder)) return false;
    outputFolder = folder;
    int32_t* tail[] = {&namingRule, &folderRule, &reserved, &cdrSize, &userSize};
    for (int32_t* f : tail) {
        int32_t v = static_cast<int32_t>(in.u32le());
        if (!in.ok()) return false;
        *f = v;
    }
    return true;
}

// Includes the reserved field. A new field must be added here too, or two conditions differing
// only in it compare equal.
bool COutputCondition::operator==(const COutputCondition& o) const {
    return colourSpace == o.colourSpace && sizeIndex == o.sizeIndex && outputWidth == o.outputWidth &&
           outputHeight == o.outputHeight && resolution == o.resolution &&
           bitsPerSample == o.bitsPerSample && fileFormat == o.fileFormat &&
           embedProfile == o.embedProfile && saveLevel == o.saveLevel &&
           outputFolder == o.outputFolder && namingRule == o.namingRule &&
           folderRule == o.folderRule && reserved == o.reserved && cdrSize == o.cdrSize &&
           userSize == o.userSize;
}

OutputSize OutputSizeForIndex(int32_t index) {
    static const OutputSize kSizes[kOutputSizeCount] = {
        {4512, 3000, 304}, {3008, 2000, 305}, {2240, 1488, 306}, {1504, 1000, 307}, {640, 432, 308}};
    return index >= 0 && index < kOutputSizeCount ? kSizes[index] : kSizes[1];
}

int ColourSpaceListItem(int32_t colourSpace) { return colourSpace == OUT_SPACE_ADOBE_RGB ? 1 : 0; }
int32_t ColourSpaceFromListItem(int item) { return item == 1 ? OUT_SPACE_ADOBE_RGB : OUT_SPACE_SRGB; }

// Bit depth counts only when the format is not JPEG, so JPEG with 16 bits still shows as item 0.
// For other formats, any depth but 16 shows as item 1.
int SaveFormatListItem(int32_t fileFormat, int32_t bitsPerSample) {
    if (fileFormat == OUT_FORMAT_JPEG) return 0;
    return bitsPerSample == 16 ? 2 : 1;
}

// Sets both fields together, so choosing JPEG also resets a previous 16-bit depth to 8.
void ApplySaveFormatListItem(int item, int32_t* fileFormat, int32_t* bitsPerSample) {
    *fileFormat = item == 0 ? OUT_FORMAT_JPEG : OUT_FORMAT_TIFF;
    *bitsPerSample = item == 2 ? 16 : 8;
}

bool SaveLevelEnabled(int saveFormatItem) { return saveFormatItem == 0; }

// Clamps after stepping, so a level outside the range comes back into it: 10 up stays 10, and 2 up
// gives 3, which becomes 5.
int32_t StepSaveLevel(int32_t level, bool up) {
    int32_t v = level + (up ? 1 : -1);
    return v < 5 ? 5 : (v > 10 ? 10 : v);
}

int32_t FolderRuleShown(int32_t folderRule) {
    return folderRule == FOLDERS_BY_DATE || folderRule == FOLDERS_BY_USER_SIZE ? folderRule : FOLDERS_SAME;
}

bool UserSizeEnabled(int32_t folderRuleShown) { return folderRuleShown == FOLDERS_BY_USER_SIZE; }

namespace {

// A whole decimal number (blanks around allowed); false for anything else.
bool ParseNumber(const std::string& text, long long* value) {
    // Trailing blanks must go because strtoll would stop at them and the end test below would
    // reject the number.
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string t = text.substr(b, e - b);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // Anything left after the digits rejects the whole text, so "72.5" and "300dpi" are not
    // numbers.
    if (*end != '\0') return false;
    if (errno == ERANGE) v = v < 0 ? -1 : (1LL << 40);  // far outside every range, same sign
    *value = v;
    return true;
}

}  // namespace

// " 300 " gives 300, "50" gives 72 and "abc" gives 600: text that is no number goes to the top of
// the range, unlike in the user-size box.
int32_t NormalizeResolutionText(const std::string& text) {
    long long v;
    if (!ParseNumber(text, &v)) return 600;
    if (v > 600) return 600;
    if (v < 72) return 72;
    return static_cast<int32_t>(v);
}

int32_t NormalizeUserSizeText(const std::string& text) {
    long long v;
    if (!ParseNumber(text, &v)) return 100;
    if (v > 1024) return 1024;
    if (v < 100) return 100;
    return static_cast<int32_t>(v);
}

std::string InitialFolderText(const std::string& conditionFolder, const std::string& rememberedFolder,
                              const std::string& documentsFolder) {
    if (!conditionFolder.empty()) return conditionFolder;
    if (!rememberedFolder.empty()) return rememberedFolder;
    return documentsFolder;
}

// Length is counted in bytes, so 255 still passes. Drive roots are settled before the existence
// test, so an unusable root is reported and never leads to an offer to create it.
FolderCheck CheckOutputFolder(const std::string& folderText) {
    if (folderText.empty()) return FolderCheck::Empty;
    if (folderText.size() >= 256) return FolderCheck::TooLong;
    if (CFileTools::IsDriveRoot(folderText))
        return CFileTools::IsDriveUsable(folderText) ? FolderCheck::Accepted : FolderCheck::RootUnusable;
    if (CFileTools::FolderExists(folderText)) return FolderCheck::Accepted;
    return FolderCheck::AskCreate;
}

std::vector<int> FolderCheckMessages(FolderCheck check) {
    switch (check) {
    case FolderCheck::Empty: return {msg::kConfirmFolderName};
    case FolderCheck::TooLong: return {msg::kFolderNameTooLong, msg::kFolderCannotBeSelected};
    case FolderCheck::RootUnusable: return {msg::kFolderDoesNotExist, msg::kConfirmFolderName};
    default: return {};
    }
}

// The spelling is looked up only after creation, since the folder must exist on disk to have one.
// On failure the function returns before assigning a new text.
bool CreateOutputFolder(std::string* folderText) {
    if (!CFileTools::CreateFolderTree(*folderText)) return false;
    *folderText = CFileTools::NameAsStoredOnDisk(CFileTools::StripTrailingSlash(*folderText));
    return true;
}

// A size index or naming rule outside its range is replaced by a default, so size index 9 shows as
// 1. Resolution, save level and user size are passed on as stored, without clamping.
OutputDialogValues DialogValuesFrom(const COutputCondition& c, const std::string& folderText) {
    OutputDialogValues v;
    v.colourSpaceItem = ColourSpaceListItem(c.colourSpace);
    v.sizeIndex = c.sizeIndex >= 0 && c.sizeIndex < kOutputSizeCount ? c.sizeIndex : 1;
    v.resolution = c.resolution;
    v.saveFormatItem = SaveFormatListItem(c.fileFormat, c.bitsPerSample);
    v.embedProfile = c.embedProfile == 1;
    v.saveLevel = c.saveLevel;
    v.folder = folderText;
    v.namingRule = c.namingRule >= 0 && c.namingRule <= 2 ? c.namingRule : NAMING_UNCHANGED;
    v.folderRuleShown = FolderRuleShown(c.folderRule);
    v.userSize = c.userSize;
    return v;
}

// Width and height come from the table, never from the dialog: size index 2 sets 2240 x 1488. The
// reserved field and cdrSize have no dialog value and keep what they held. A stored folder rule 2
// is shown as 0, so accepting the dialog unchanged stores 0.
void AcceptDialogValues(const OutputDialogValues& v, COutputCondition* c) {
    c->colourSpace = ColourSpaceFromListItem(v.colourSpaceItem);
    c->sizeIndex = v.sizeIndex;
    OutputSize size = OutputSizeForIndex(v.sizeIndex);
    c->outputWidth = size.width;
    c->outputHeight = size.height;
    c->resolution = v.resolution;
    ApplySaveFormatListItem(v.saveFormatItem, &c->fileFormat, &c->bitsPerSample);
    c->embedProfile = v.embedProfile ? 1 : 0;
    c->saveLevel = v.saveLevel;
    c->outputFolder = v.folder;
    c->namingRule = v.namingRule;
    c->folderRule = FolderRuleShown(v.folderRuleShown);
    c->userSize = v.userSize;
}

}  // namespace lumidesk
