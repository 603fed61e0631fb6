// Output conditions: defaults, stored form and the rules of the output dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/output_condition.h"
#include "shared/byte_stream.h"

using namespace lumidesk;

// Checks the output conditions as plain data and the rules that carry them to the output dialog
// and back. The stored form is compared byte by byte and then read back. The dialog rules turn
// stored values into list items and box texts, and accepting writes them back, which can change a
// value the dialog cannot show. The folder checks work on a temporary folder on disk.
TEST(OutputCondition, Defaults) {
    COutputCondition c;
    EXPECT_EQ(c.colourSpace, 0);
    EXPECT_EQ(c.sizeIndex, 1);
    EXPECT_EQ(c.outputWidth, 0);
    EXPECT_EQ(c.outputHeight, 0);
    EXPECT_EQ(c.resolution, 600);
    EXPECT_EQ(c.bitsPerSample, 8);
    EXPECT_EQ(c.fileFormat, 1);
    EXPECT_EQ(c.embedProfile, 0);
    EXPECT_EQ(c.saveLevel, 10);
    EXPECT_EQ(c.outputFolder, "");
    EXPECT_EQ(c.namingRule, 0);
    EXPECT_EQ(c.folderRule, 0);
    EXPECT_EQ(c.reserved, 0);
    EXPECT_EQ(c.cdrSize, 650);
    EXPECT_EQ(c.userSize, 100);
}

TEST(OutputCondition, StoredFormIsNineIntegersTextFiveIntegers) {
    COutputCondition c;
    c.colourSpace = 2;
    c.outputFolder = "/out";
    // Four different byte values, so a wrong byte order would show in the checks below.
    c.userSize = 0x01020304;
    ByteWriter w;
    c.Write(w);
    const std::vector<uint8_t>& b = w.buffer();
    // 36 bytes of integers, one length byte, four of text and 20 more of integers make 61, so the
    // last field starts at 57.
    ASSERT_EQ(b.size(), 9u * 4 + 1 + 4 + 5 * 4);
    EXPECT_EQ(b[0], 2);                 // colour space, little-endian
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[4], 1);                 // size index
    EXPECT_EQ(b[16], 0x58);             // resolution 600 = 0x258
    EXPECT_EQ(b[17], 0x02);
    EXPECT_EQ(b[36], 4);                // folder text length
    EXPECT_EQ(std::string(b.begin() + 37, b.begin() + 41), "/out");
    EXPECT_EQ(b[57], 0x04);             // user size, last field
    EXPECT_EQ(b[60], 0x01);

    COutputCondition back;
    ByteReader r(b.data(), b.size());
    ASSERT_TRUE(back.Read(r));
    EXPECT_TRUE(back == c);
    // Cut inside the last integer: the read fails.
    ByteReader cut(b.data(), b.size() - 1);
    COutputCondition partial;
    EXPECT_FALSE(partial.Read(cut));
}

TEST(OutputCondition, SizeTable) {
    struct Case { int index; int w; int h; };
    // Indices outside the table, here 5 and -1, fall back to the size of index 1.
    const Case cases[] = {{0, 4512, 3000}, {1, 3008, 2000}, {2, 2240, 1488}, {3, 1504, 1000},
                          {4, 640, 432}, {5, 3008, 2000}, {-1, 3008, 2000}};
    for (const Case& c : cases) {
        EXPECT_EQ(OutputSizeForIndex(c.index).width, c.w) << c.index;
        EXPECT_EQ(OutputSizeForIndex(c.index).height, c.h) << c.index;
    }
}

TEST(OutputDialogRules, NumberBoxesOnFocusLoss) {
    struct Case { const char* text; int resolution; int userSize; };
    // Numbers are clamped, to 72..600 for the resolution and 100..1024 for the user size; text
    // that is not a number gives 600 and 100. "12x" is rejected as a whole: read as 12, it would
    // give resolution 72. "-5" does count as a number and is raised to the minimum.
    const Case cases[] = {
        {"20", 72, 100}, {"9999", 600, 1024}, {"abc", 600, 100}, {"", 600, 100},
        {"72", 72, 100}, {"600", 600, 600}, {"300", 300, 300}, {"1024", 600, 1024},
        {"1025", 600, 1024}, {"99", 99, 100}, {"12x", 600, 100}, {"-5", 72, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeResolutionText(c.text), c.resolution) << c.text;
        EXPECT_EQ(NormalizeUserSizeText(c.text), c.userSize) << c.text;
    }
}

TEST(OutputDialogRules, ListsAndEnabling) {
    // The list has no item for the default colour space 0; it shows as item 0, which reads back as
    // 1. Accepting an untouched dialog therefore turns 0 into 1.
    EXPECT_EQ(ColourSpaceListItem(0), 0);
    EXPECT_EQ(ColourSpaceListItem(2), 1);
    EXPECT_EQ(ColourSpaceFromListItem(0), 1);
    EXPECT_EQ(ColourSpaceFromListItem(1), 2);
    struct Case { int format; int bits; int item; };
    const Case formats[] = {{1, 8, 0}, {2, 8, 1}, {2, 16, 2}};
    for (const Case& c : formats) {
        EXPECT_EQ(SaveFormatListItem(c.format, c.bits), c.item);
        int32_t f = 0, b = 0;
        ApplySaveFormatListItem(c.item, &f, &b);
        EXPECT_EQ(f, c.format);
        EXPECT_EQ(b, c.bits);
    }
    // The argument is the save format's list item, not the file format: item 0 is format 1, the
    // only one here with a save level.
    EXPECT_TRUE(SaveLevelEnabled(0));
    EXPECT_FALSE(SaveLevelEnabled(1));
    // Steps stop at the ends of the range, 5 and 10, and do not wrap.
    EXPECT_EQ(StepSaveLevel(10, true), 10);
    EXPECT_EQ(StepSaveLevel(5, false), 5);
    EXPECT_EQ(StepSaveLevel(7, true), 8);
    EXPECT_EQ(FolderRuleShown(2), 0);
    EXPECT_EQ(FolderRuleShown(3), 3);
    EXPECT_TRUE(UserSizeEnabled(3));
    EXPECT_FALSE(UserSizeEnabled(1));
    // The condition's own folder wins, then the last one used, then the documents folder.
    EXPECT_EQ(InitialFolderText("", "/last", "/docs"), "/last");
    EXPECT_EQ(InitialFolderText("", "", "/docs"), "/docs");
    EXPECT_EQ(InitialFolderText("/cond", "/last", "/docs"), "/cond");
}

TEST(OutputDialogRules, AcceptingSetsSizeFromIndex) {
    COutputCondition c;
    c.folderRule = 2;
    c.fileFormat = 2;
    c.bitsPerSample = 8;
    c.saveLevel = 7;
    OutputDialogValues v = DialogValuesFrom(c, "/out");
    EXPECT_EQ(v.folderRuleShown, 0);
    EXPECT_EQ(v.saveFormatItem, 1);
    AcceptDialogValues(v, &c);
    // Width and height were 0 until now; they come from the default size index 1.
    EXPECT_EQ(c.outputWidth, 3008);
    EXPECT_EQ(c.outputHeight, 2000);
    // Rule 2 is shown as 0, and accepting stores what was shown.
    EXPECT_EQ(c.folderRule, 0);
    EXPECT_EQ(c.saveLevel, 7);          // kept although the level was disabled
    EXPECT_EQ(c.colourSpace, 1);
    EXPECT_EQ(c.outputFolder, "/out");
}

TEST(OutputDialogRules, FolderChecks) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/lumidesk_cond_XXXXXX";
    // mkdtemp replaces the X characters in place, so tmpl has to be a writable array.
    std::string base = ::mkdtemp(tmpl);
    EXPECT_EQ(CheckOutputFolder(""), FolderCheck::Empty);
    EXPECT_EQ(CheckOutputFolder(std::string(256, 'a')), FolderCheck::TooLong);
    EXPECT_EQ(CheckOutputFolder(base), FolderCheck::Accepted);
    EXPECT_EQ(CheckOutputFolder(base + "/"), FolderCheck::Accepted);
    std::string missing = base + "/new";
    ASSERT_EQ(CheckOutputFolder(missing), FolderCheck::AskCreate);
    // The trailing slash is there to be removed: CreateOutputFolder rewrites the text as well as
    // making the folder.
    std::string text = missing + "/";
    EXPECT_TRUE(CreateOutputFolder(&text));
    EXPECT_EQ(text, missing);
    EXPECT_EQ(FolderCheckMessages(FolderCheck::TooLong), (std::vector<int>{5, 6}));
    EXPECT_EQ(FolderCheckMessages(FolderCheck::RootUnusable), (std::vector<int>{16, 19}));
    EXPECT_EQ(FolderCheckMessages(FolderCheck::Empty), (std::vector<int>{19}));
    fs::remove_all(base);
}
