// Localization: every message and caption the user sees, looked up by
// position in two tables with compiled English defaults. A language file
// ("localizeBatch.def" in the Setting folder, an initialization-style text
// file) replaces the texts and chooses the user-interface font.
//
// Plain C++: the desktop program turns the font descriptions into its own
// font objects; this class only decides names and sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumidesk {

// Section numbers of the language file.
enum class LocalizeSection : int32_t {
    Msg = 0, Font, Menu, Main, Basic, Film, ToneCurve, Special, Exif,
    Preferences, ConfDialog, Conf2Dialog, Favorite, Output, Progress
};

// Name of a section as it stands in the language file ("MSG", "FONT", ...).
const char* LocalizeSectionName(LocalizeSection section);

// One text of the tables.
struct CLocalizeKeyInfo {
    int32_t section = 0;        // LocalizeSection
    int32_t id = 0;             // the entry's position (8 and 9 of the captions swapped); not used for lookups
    std::string fileText;       // from the language file, empty until read
    std::string key;            // "MSG001", "CAP_MAIN_022", ...
    std::string defaultText;    // compiled English text
};

// The font of the user interface: a face name and a size; a negative size is
// the character height in pixels, 0 the platform's default height.
struct LocalizeFont {
    std::string faceName;
    int32_t size = 0;
};

// Initialization-style text file: "[SECTION]" lines and "KEY=text" lines.
// Section and key names match without regard to case; the first occurrence of
// a section or key wins. Values: blanks (spaces, tabs) trimmed, then one pair
// of enclosing double quotes removed, then cut to 1023 characters.
class CIniFile {
public:
    static constexpr size_t kMaxValueLength = 1023;

    // Parses text already in memory (a UTF-8 byte-order mark is skipped).
    void Parse(const std::string& text);
    // Reads a file; false when it cannot be opened or read.
    bool Load(const std::string& path);

    // True when the section holds the key; value receives its text.
    bool Find(const std::string& section, const std::string& key, std::string* value) const;
    bool HasSection(const std::string& section) const;

private:
    struct Entry { std::string key; std::string value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    std::vector<Section> sections_;
};

class CAppLocalizeMgr {
public:
    static constexpr int kMessageCount = 49;    // positions 1..49
    static constexpr int kCaptionCount = 315;   // positions 1..315

    static constexpr const char* kInitialFontName = "MS Sans Serif";
    static constexpr int32_t kInitialFontSize = -12;
    static constexpr int32_t kInitialSmallFontSize = -10;

    // Builds both tables with their default texts.
    CAppLocalizeMgr();

    // Reads the FONT section and every key of both tables from the language
    // file at path. A value that exists and is not empty becomes the entry's
    // file text. Success (and loaded) when the file could be read and both
    // fonts are described. A missing FONT key gives an empty face name or
    // the initial sizes; a size that is not a number reads as 0.
    bool Load(const std::string& path);
    // Same from text already in memory.
    bool LoadFromText(const std::string& text);

    // The fonts without a language file: the initial name and sizes.
    void CreateDefaultFonts();

    bool loaded() const { return loaded_ != 0; }

    // Text of message n (1..49) or caption n (1..316): the file text when the
    // language file was loaded, else the compiled default. Any other n gives
    // an empty text; caption 316 lies past the table's end and is empty too.
    std::string Message(int n) const;
    std::string Caption(int n) const;

    // Captions of parameter codes (empty for a code outside its range).
    // White balance preset 0..16 -> positions 78..94.
    std::string WhiteBalancePresetCaption(int presetCode) const;
    // Film type 0 As Shot, 1 Color, 2 Black & White, 3 Sepia, 4 Monotone, 5 Vivid.
    std::string FilmTypeCaption(int filmType) const;
    // Monochrome filter 0..4 -> positions 113..117.
    std::string MonochromeFilterCaption(int filterCode) const;
    // Vignetting lens 0..9 -> positions 139..148.
    std::string VignettingLensCaption(int lensCode) const;

    // Position of a key in its table, 0 when unknown (case-insensitive).
    int MessagePosition(const std::string& key) const;
    int CaptionPosition(const std::string& key) const;

    const CLocalizeKeyInfo& MessageEntry(int n) const { return messages_.at(n); }
    const CLocalizeKeyInfo& CaptionEntry(int n) const { return captions_.at(n); }

    const std::string& fontName() const { return fontName_; }
    int32_t fontSize() const { return fontSize_; }
    int32_t smallFontSize() const { return smallFontSize_; }
    bool fontsCreated() const { return fontsCreated_; }
    LocalizeFont mainFont() const { return {fontName_, fontSize_}; }
    LocalizeFont smallFont() const { return {fontName_, smallFontSize_}; }

private:
    bool Apply(const CIniFile& ini);
    static std::string Lookup(const std::vector<CLocalizeKeyInfo>& table, int n, bool loaded);

    int32_t loaded_ = 0;
    std::string fontName_ = kInitialFontName;
    int32_t fontSize_ = kInitialFontSize;
    int32_t smallFontSize_ = kInitialSmallFontSize;
    bool fontsCreated_ = false;
    std::vector<CLocalizeKeyInfo> messages_;   // index = position, 0 unused
    std::vector<CLocalizeKeyInfo> captions_;
};

// Message and caption positions used by the batch code.
namespace msg {
constexpr int kFolderNameTooLong = 5;     // MSG005
constexpr int kFolderCannotBeSelected = 6;
constexpr int kNoFilesInList = 8;
constexpr int kProcessingComplete = 9;
constexpr int kCancelProcessing = 10;
constexpr int kProcessingCanceled = 11;
constexpr int kRemoveFromSelection = 12;
constexpr int kFolderDoesNotExist = 16;
constexpr int kCreateFolder = 17;
constexpr int kCouldNotCreateFolder = 18;
constexpr int kConfirmFolderName = 19;
constexpr int kNotEnoughSpace = 25;
constexpr int kSelectionFull = 27;
constexpr int kSomeFilesNotProcessed = 37;
}  // namespace msg

}  // namespace lumidesk
