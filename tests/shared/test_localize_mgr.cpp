// The localization tables, the language-file reader and the shipped files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shared/localize_mgr.h"

using namespace lumidesk;

namespace {
// Without LUMIDESK_SOURCE_DIR the path is relative to the working directory, so the tests that
// read shipped files must then run from the source root.
std::string SettingFile(const char* name) {
    const char* src = std::getenv("LUMIDESK_SOURCE_DIR");
    return std::string(src ? src : ".") + "/resources/Setting/" + name;
}
}  // namespace

TEST(LocalizeTables, StatedPositionsAndDefaults) {
    // No file is loaded, so the texts checked here are the built-in defaults.
    CAppLocalizeMgr m;
    // Positions count from 1. The key is the name looked up in a language file, and the text is
    // the default shown when no file is loaded.
    struct Case { int pos; const char* key; const char* text; };
    // A sample that pins the start and end of the table and places in between. An inserted or
    // removed entry shifts the later positions and fails here. Entries such as 20 and 44 have a
    // key but an empty text, and the trailing spaces in texts like "Reset " are part of the value.
    const Case captions[] = {
        {1, "CAP_MENU_APP_001", "File(&F)"},
        {8, "CAP_MENU_APP_008", "Rotate (CW 90 deg.)(&R)"},
        {9, "CAP_MENU_APP_009", "Rotate (CCW 90 deg.)(&L)"},
        {20, "CAP_MENU_APP_020", ""},
        {37, "CAP_MENU_APP_037", "About ORVEL Lumidesk(&A)"},
        {38, "CAP_MAIN_001", "Select Folder"},
        {44, "CAP_MAIN_007", ""},
        {48, "CAP_MAIN_011", "Process"},
        {70, "CAP_MAIN_ZOOM_11", "Fit"},
        {78, "CAP_BASIC_WB_17", "As Shot"},
        {86, "CAP_BASIC_WB_08", "Fluorescent: Daylight "},
        {95, "CAP_BASIC_WB_18", "Custom"},
        {109, "CAP_FILM_FILM_06", "Vivid"},
        {122, "CAP_TONE_005", "Reset "},
        {148, "CAP_SPECIAL_LENS_10", "90 mm"},
        {218, "CAP_EXIF_COLRO_SPACE_01", "sRGB"},
        {219, "CAP_PREFERENCES_001", "Preferences"},
        {227, "CAP_PREFERENCES_009", "View "},
        {238, "CAP_PREFERENCES_020", "Confirmation Dialog "},
        {248, "CAP_PREFERENCES_030", "Color Matching"},
        {251, "CAP_CONF_DIALOG_TITLE", "Restore to Preview Area"},
        {254, "CAP_CONF2_DIALOG_002", "Remove all images from Selection?"},
        {278, "CAP_OUTPUT_001", "Output Parameters"},
        {296, "CAP_OUTPUT_019", "Separate by CD-R Size"},
        {304, "CAP_OUTPUT_SIZE_05", "4512x3000 (13.54M pixels)"},
        {312, "CAP_OUTPUT_CD_SIZE_01", "650"},
        {313, "CAP_OUTPUT_CD_SIZE_02", "700"},
        {314, "CAP_PROGRESS_001", "Progress"},
        {315, "CAP_PROGRESS_002", "Cancel"},
    };
    for (const Case& c : captions) {
        EXPECT_EQ(m.CaptionEntry(c.pos).key, c.key) << c.pos;
        EXPECT_EQ(m.Caption(c.pos), c.text) << c.pos;
        // The reverse lookup must lead back to the same position, so a key may not occur earlier
        // in the table under another number.
        EXPECT_EQ(m.CaptionPosition(c.key), c.pos) << c.key;
    }
    const Case messages[] = {
        {1, "MSG001", "Cannot find the language file."},
        {3, "MSG003", "Could not save the configuration file. "},
        {5, "MSG005", "The folder name is too long. "},
        {25, "MSG025", "Not enough free space on the disk."},
        {49, "MSG049", "Could not save Favorite Parameter file."},
    };
    for (const Case& c : messages) {
        EXPECT_EQ(m.MessageEntry(c.pos).key, c.key);
        EXPECT_EQ(m.Message(c.pos), c.text);
    }
    // The two rotate entries carry each other's number.
    EXPECT_EQ(m.CaptionEntry(8).id, 9);
    EXPECT_EQ(m.CaptionEntry(9).id, 8);
    // Entry 10 has its own number again, so the swap is limited to the pair 8 and 9. Code must not
    // treat id and position as interchangeable.
    EXPECT_EQ(m.CaptionEntry(10).id, 10);
}

TEST(LocalizeTables, OutOfRangeNumbersAreEmpty) {
    CAppLocalizeMgr m;
    // Position 49 holds the last message, so 50 is the first number past the end. For captions,
    // 315 is the last and 316 the first past it. Zero is outside too, because counting starts at
    // 1.
    for (int n : {0, 50, -1}) EXPECT_EQ(m.Message(n), "") << n;
    for (int n : {0, 316, 317}) EXPECT_EQ(m.Caption(n), "") << n;
}

TEST(LocalizeTables, CaptionsOfParameterCodes) {
    CAppLocalizeMgr m;
    // Parameter codes count from 0, unlike positions. Code 0 gives the text at caption position
    // 78.
    EXPECT_EQ(m.WhiteBalancePresetCaption(0), "As Shot");
    EXPECT_EQ(m.WhiteBalancePresetCaption(1), "Fine Weather");
    EXPECT_EQ(m.WhiteBalancePresetCaption(16), "Auto");
    // Adding the code to position 78 would give 95, which holds "Custom", yet code 17 must be
    // empty. The range of codes therefore ends before that entry.
    EXPECT_EQ(m.WhiteBalancePresetCaption(17), "");
    const char* films[] = {"As Shot", "Color", "Black & White", "Sepia", "Monotone", "Vivid"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.FilmTypeCaption(i), films[i]);
    EXPECT_EQ(m.MonochromeFilterCaption(4), "Red");
    EXPECT_EQ(m.VignettingLensCaption(0), "No Change");
    // Code 9 matches key CAP_SPECIAL_LENS_10 at position 148: the number in the key is one higher
    // than the code.
    EXPECT_EQ(m.VignettingLensCaption(9), "90 mm");
    EXPECT_EQ(m.VignettingLensCaption(10), "");
}

TEST(LocalizeFile, OnlyFontSectionEmptiesEveryText) {
    CAppLocalizeMgr m;
    // A loaded file replaces the whole set of texts. Keys it lacks become empty and do not fall
    // back to the English defaults, while missing font sizes do get the values -12 and -10.
    ASSERT_TRUE(m.LoadFromText("[FONT]\nFONT_NAME=Arial\n"));
    EXPECT_TRUE(m.loaded());
    for (int n = 1; n <= CAppLocalizeMgr::kMessageCount; ++n) EXPECT_EQ(m.Message(n), "") << n;
    for (int n = 1; n <= CAppLocalizeMgr::kCaptionCount; ++n) EXPECT_EQ(m.Caption(n), "") << n;
    EXPECT_EQ(m.fontName(), "Arial");
    EXPECT_EQ(m.fontSize(), -12);
    EXPECT_EQ(m.smallFontSize(), -10);
}

TEST(LocalizeFile, FontSizes) {
    struct Case { const char* text; int size; int small; const char* name; };
    // A missing size takes its default, but one that is present and not a number becomes 0:
    // FONT_SIZE=abc gives 0, not -12. The third case shows that section and key names ignore case
    // and that spaces around the value are dropped.
    const Case cases[] = {
        {"[FONT]\nFONT_SIZE=-16\n", -16, -10, ""},
        {"[FONT]\nFONT_SIZE=abc\nFONT_SIZE_S=7\n", 0, 7, ""},
        {"[font]\nfont_name = Sans \nFont_Size_S=-9\n", -12, -9, "Sans"},
    };
    for (const Case& c : cases) {
        CAppLocalizeMgr m;
        ASSERT_TRUE(m.LoadFromText(c.text));
        EXPECT_EQ(m.fontSize(), c.size) << c.text;
        EXPECT_EQ(m.smallFontSize(), c.small) << c.text;
        EXPECT_EQ(m.fontName(), c.name) << c.text;
    }
}

TEST(LocalizeFile, ValueRules) {
    std::string longText(1100, 'a');
    // The text starts with a UTF-8 byte order mark and uses CRLF line ends. Neither may hide the
    // first section or end up in a value.
    std::string text =
        "\xEF\xBB\xBF; comment\r\n"
        "[msg]\r\n"
        "msg009 =  Fertig.  \r\n"
        "MSG003=\"Gespeichert. \"\r\n"
        "MSG010=\"" + longText + "\"\r\n"
        "MSG011=\r\n"
        "MSG009=second wins not\r\n"
        "[MSG]\r\n"
        "MSG012=in a repeated section\r\n"
        "[MAIN]\r\n"
        "CAP_MAIN_011=\t\"Los\"\t\r\n";
    CAppLocalizeMgr m;
    ASSERT_TRUE(m.LoadFromText(text));
    // MSG009 occurs twice in this section and the first one counts. It is written in lower case
    // and unquoted, so the spaces around it are trimmed.
    EXPECT_EQ(m.Message(9), "Fertig.");
    // Quotes are removed but protect the space inside them. This is how a language file keeps a
    // trailing space.
    EXPECT_EQ(m.Message(3), "Gespeichert. ");
    // The value has 1100 characters and is cut to 1023.
    EXPECT_EQ(m.Message(10), std::string(1023, 'a'));
    EXPECT_EQ(m.Message(11), "");
    // MSG012 stands under a second [MSG] heading. Just the first section of that name is searched,
    // so the key counts as missing.
    EXPECT_EQ(m.Message(12), "");
    EXPECT_EQ(m.Caption(48), "Los");
    // A key of another section is not found under MSG.
    EXPECT_EQ(m.Message(1), "");
}

TEST(LocalizeFile, MissingFileKeepsDefaults) {
    CAppLocalizeMgr m;
    EXPECT_FALSE(m.Load("/nonexistent/localizeBatch.def"));
    EXPECT_FALSE(m.loaded());
    // After the failed load the font name is set by this explicit call, while the message texts
    // are still the built-in ones.
    m.CreateDefaultFonts();
    EXPECT_EQ(m.fontName(), "MS Sans Serif");
    EXPECT_EQ(m.Message(9), "Processing is complete.");
}

TEST(LocalizeFile, ShippedEnglishFileGivesTheDefaults) {
    CAppLocalizeMgr defaults;
    CAppLocalizeMgr m;
    // The English file and the built-in tables must agree text for text, so a change to one has to
    // be made in the other as well.
    ASSERT_TRUE(m.Load(SettingFile("localizeBatch.def")));
    for (int n = 1; n <= CAppLocalizeMgr::kMessageCount; ++n) EXPECT_EQ(m.Message(n), defaults.Message(n)) << n;
    for (int n = 1; n <= CAppLocalizeMgr::kCaptionCount; ++n) EXPECT_EQ(m.Caption(n), defaults.Caption(n)) << n;
    EXPECT_EQ(m.Message(5), "The folder name is too long. ");
}

TEST(LocalizeFile, ShippedGermanFileReplacesTexts) {
    CAppLocalizeMgr m;
    ASSERT_TRUE(m.Load(SettingFile("localizeBatch.de.def")));
    EXPECT_EQ(m.Message(9), "Die Verarbeitung ist abgeschlossen.");
    EXPECT_EQ(m.Caption(48), "Verarbeiten");
    EXPECT_EQ(m.Caption(86), "Leuchtstofflampe: Tageslicht ");
    // Every key that has a default text has a text in the German file too.
    CAppLocalizeMgr defaults;
    for (int n = 1; n <= CAppLocalizeMgr::kCaptionCount; ++n) {
        // Captions whose default is empty, such as position 20, are skipped because there is
        // nothing to translate. The messages below get no such exception.
        if (!defaults.Caption(n).empty()) { EXPECT_FALSE(m.Caption(n).empty()) << n; }
    }
    for (int n = 1; n <= CAppLocalizeMgr::kMessageCount; ++n) EXPECT_FALSE(m.Message(n).empty()) << n;
}
