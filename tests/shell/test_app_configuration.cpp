// The configuration file "recollection.dat" and the machine-wide settings file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared/file_tools.h"
#include "shell/app_configuration.h"
#include "shell/machine_settings.h"
#include "support/scoped_temp_dir.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Exercises two stores of settings: the binary record that CAppConfiguration serializes and
// parses, and the named values that CMachineSettings reads and writes one at a time. The
// configuration tests build a record, check byte offsets in it, then cut or alter it and hand it
// to Parse; Load and Save are tried on real files. Reading back is done with a second object whose
// starting values differ, so a match must come from the stored bytes. A test that touches the disk
// makes its own TempDir and so shares no file with the others.
struct TempDir : lumidesk::test::ScopedTempDir {
    TempDir() : ScopedTempDir("cfg") {}
};

// A file that cannot be opened gives an empty vector, not an error, so a comparison with expected
// content fails instead of crashing.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Replaces existing content. The stream is a temporary, destroyed at the end of the statement, so
// the bytes are flushed and the file closed before the caller goes on.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Size of a stored record whose three folder texts have the given lengths
// (each below 255, so each has a one-byte length).
size_t RecordSize(size_t f1, size_t f2, size_t f3, size_t outFolder) {
    // The terms follow the stored order: version tag, three folder texts, maximized flag,
    // rectangle, seven preferences of 4 bytes, the parameter block, the output conditions around
    // their folder text, and the thumbnail size. For lengths 2, 2, 2 and 4 this gives 10 + 9 + 48
    // + 159776 + 61 + 4 = 159908.
    return (1 + 9) + (1 + f1) + (1 + f2) + (1 + f3) + 4 + 16 + 28 + 159776 + (9 * 4 + 1 + outFolder + 5 * 4) + 4;
}

}  // namespace

// The folder given to the constructor fills all three folder texts; the other values stand without
// any file having been read.
TEST(AppConfiguration, Defaults) {
    CAppConfiguration c("/docs");
    EXPECT_EQ(c.versionTag, "QRA_PV120");
    EXPECT_EQ(c.folderText1, "/docs");
    EXPECT_EQ(c.paramFileFolder, "/docs");
    EXPECT_EQ(c.folderText3, "/docs");
    EXPECT_EQ(c.windowMaximized, 0);
    EXPECT_EQ(c.preferences.startupWindow, 1);
    EXPECT_EQ(c.preferences.overexposureLevel, 95);
    EXPECT_EQ(c.preferences.restoreApplies, 3);
    EXPECT_EQ(c.preferences.confirmRemoveAll, 1);
    EXPECT_EQ(c.thumbnailSize, 1);
    EXPECT_EQ(c.lastParams->whiteBalanceMode, 1);
    EXPECT_EQ(c.outputConditions.cdrSize, 650);
}

// The values set here differ from the defaults, so reading them back shows that Parse stored them:
// level 90 instead of 95, thumbnail size 0 instead of 1.
TEST(AppConfiguration, StoredLayout) {
    CAppConfiguration c("/d");
    c.windowMaximized = 1;
    c.windowRect = {10, 20, 30, 40};
    c.preferences.overexposureLevel = 90;
    c.outputConditions.outputFolder = "/out";
    c.thumbnailSize = 0;
    std::vector<uint8_t> b = c.Serialize();
    // Stops the test on a wrong size, because the offsets below index straight into the vector.
    ASSERT_EQ(b.size(), RecordSize(2, 2, 2, 4));
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 10), "QRA_PV120");
    EXPECT_EQ(b[10], 2);                        // "/d"
    // The tag takes 10 bytes and each "/d" takes a length byte plus two characters, so the fixed
    // part starts at 19.
    size_t afterTexts = 10 + 3 * 3;
    // Numbers take 4 bytes with the lowest byte first, so a small value shows in the first byte of
    // its field.
    EXPECT_EQ(b[afterTexts], 1);                // maximized
    EXPECT_EQ(b[afterTexts + 4], 10);           // rectangle left
    EXPECT_EQ(b[afterTexts + 16], 40);          // rectangle bottom
    // 20 skips the flag and the rectangle's four edges, 8 skips the first two preferences.
    EXPECT_EQ(b[afterTexts + 20 + 8], 90);      // third preference
    EXPECT_EQ(b.back(), 0);                     // thumbnail size, last
    EXPECT_EQ(b[b.size() - 4], 0);

    CAppConfiguration back("/other");
    EXPECT_EQ(back.Parse(b.data(), b.size()), CAppConfiguration::LoadResult::Loaded);
    EXPECT_EQ(back.windowRect.right, 30);
    EXPECT_EQ(back.preferences.overexposureLevel, 90);
    EXPECT_EQ(back.outputConditions.outputFolder, "/out");
    EXPECT_EQ(back.thumbnailSize, 0);
    EXPECT_EQ(back.folderText1, "/d");
}

TEST(AppConfiguration, ThreeByteTextLength) {
    CAppConfiguration c("/d");
    c.folderText1 = std::string(300, 'f');
    std::vector<uint8_t> b = c.Serialize();
    // 300 = 0x012C: the byte 0xFF, then 0x2C 0x01.
    EXPECT_EQ(b[10], 0xFF);
    EXPECT_EQ(b[11], 0x2C);
    EXPECT_EQ(b[12], 0x01);
    // The longer length form moves the text: the tag ends at 9, the marker and its two length
    // bytes fill 10 to 12.
    EXPECT_EQ(b[13], 'f');
    CAppConfiguration back("/x");
    ASSERT_EQ(back.Parse(b.data(), b.size()), CAppConfiguration::LoadResult::Loaded);
    EXPECT_EQ(back.folderText1, std::string(300, 'f'));
}

// Parse tells two failures apart: a record that does not begin with the expected tag is Foreign,
// one that begins correctly and then breaks off is Damaged. Callers depend on the difference, as
// Save sets a damaged file aside.
TEST(AppConfiguration, ForeignOrTruncatedFilesGiveDefaults) {
    CAppConfiguration written("/d");
    written.preferences.splashScreen = 2;
    written.outputConditions.resolution = 300;
    std::vector<uint8_t> good = written.Serialize();
    // 10 + 9 + 48 = 67, the offset of the parameter block.
    size_t paramsAt = 10 + 3 * 3 + 4 + 16 + 28;

    struct Case { const char* what; std::vector<uint8_t> bytes; CAppConfiguration::LoadResult result; };
    std::vector<uint8_t> foreign = good;
    // Byte 0 is the length, so the ninth character of the tag sits at index 9. The rest stays
    // intact, which leaves the tag as the only reason for refusal.
    foreign[9] = '1';    // "QRA_PV121"
    // The cuts lie behind the preferences, so the splash value 2 has been passed by the time Parse
    // fails, and the object must still show 1. The last entry announces a text far longer than the
    // bytes that follow, so the length has to be checked against the end of the data.
    std::vector<Case> cases = {
        {"foreign tag", foreign, CAppConfiguration::LoadResult::Foreign},
        {"inside the parameters", std::vector<uint8_t>(good.begin(), good.begin() + paramsAt + 1000),
         CAppConfiguration::LoadResult::Damaged},
        {"last byte missing", std::vector<uint8_t>(good.begin(), good.end() - 1), CAppConfiguration::LoadResult::Damaged},
        {"empty", {}, CAppConfiguration::LoadResult::Foreign},
        {"text length past the end", {9, 'Q', 'R', 'A', '_', 'P', 'V', '1', '2', '0', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         CAppConfiguration::LoadResult::Damaged},
    };
    for (const Case& c : cases) {
        CAppConfiguration read("/d");
        read.preferences.splashScreen = 1;
        EXPECT_EQ(read.Parse(c.bytes.data(), c.bytes.size()), c.result) << c.what;
        EXPECT_EQ(read.preferences.splashScreen, 1) << c.what;
        EXPECT_EQ(read.versionTag, "QRA_PV120") << c.what;
    }
    // Cut inside the output conditions: they keep what was read.
    size_t resolutionEnd = paramsAt + 159776 + 5 * 4;
    std::vector<uint8_t> cut(good.begin(), good.begin() + resolutionEnd + 2);
    CAppConfiguration read("/d");
    EXPECT_EQ(read.Parse(cut.data(), cut.size()), CAppConfiguration::LoadResult::Damaged);
    // Resolution 300 survives the failure, while the splash value 2 from the same bytes does not:
    // the output conditions are filled value by value, the preferences are not kept from a damaged
    // record.
    EXPECT_EQ(read.outputConditions.resolution, 300);
    EXPECT_EQ(read.preferences.splashScreen, 1);
}

// A missing file makes Load return false with a result of its own, and the object stays usable:
// the following Save creates the file.
TEST(AppConfiguration, MissingFileThenSaveCreatesIt) {
    TempDir d;
    std::string path = CAppConfiguration::DefaultPath(d.path());
    fs::create_directory(d.path() + "/Setting");
    CAppConfiguration c("/d");
    EXPECT_FALSE(c.Load(path));
    EXPECT_EQ(c.lastLoad(), CAppConfiguration::LoadResult::Missing);
    c.thumbnailSize = 0;
    ASSERT_TRUE(c.Save(path));
    CAppConfiguration again("/d");
    EXPECT_TRUE(again.Load(path));
    EXPECT_EQ(again.thumbnailSize, 0);
}

// The result of Load steers the next Save: after Damaged, the unreadable bytes are first kept
// under the added ending ".damaged", and only then does a complete record take the path.
TEST(AppConfiguration, DamagedFileIsKeptAsideBeforeSaving) {
    TempDir d;
    std::string path = d.path() + "/recollection.dat";
    CAppConfiguration original("/d");
    std::vector<uint8_t> good = original.Serialize();
    // 5000 bytes reach past the tag and end inside the parameter block, which starts at 67, so the
    // file counts as Damaged and not as Foreign.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 5000);
    WriteAll(path, truncated);
    CAppConfiguration c("/d");
    EXPECT_FALSE(c.Load(path));
    EXPECT_EQ(c.lastLoad(), CAppConfiguration::LoadResult::Damaged);
    ASSERT_TRUE(c.Save(path));
    EXPECT_EQ(ReadAll(path + ".damaged"), truncated);
    EXPECT_EQ(ReadAll(path).size(), good.size());
    // A second save replaces the file in place.
    ASSERT_TRUE(c.Save(path));
    // The first Save left a good file at the path, so the second has nothing to set aside.
    EXPECT_FALSE(CFileTools::FileExists(d.path() + "/recollection.dat_1.damaged"));
}

TEST(AppConfiguration, UnwritableFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    TempDir d;
    std::string path = d.path() + "/recollection.dat";
    CAppConfiguration c("/d");
    ASSERT_TRUE(c.Save(path));
    std::vector<uint8_t> before = ReadAll(path);
    ::chmod(d.path().c_str(), 0500);
    // The folder now refuses new or renamed entries, though the file itself could still be
    // written. Save must report failure and must not fall back to overwriting the old record.
    c.thumbnailSize = 0;
    EXPECT_FALSE(c.Save(path));
    ::chmod(d.path().c_str(), 0700);
    EXPECT_EQ(ReadAll(path), before);
}

TEST(MachineSettings, ValuesAndLimits) {
    TempDir d;
    CMachineSettings s(d.path() + "/machine.ini");
    // No file exists yet: an absent value reads as an empty string, and authority to write is
    // granted all the same.
    EXPECT_EQ(s.ReadFolder(CMachineSettings::kOutFolderName), "");
    EXPECT_TRUE(s.HasWriteAuthority());
    EXPECT_TRUE(s.WriteLoginName("jane"));
    // Blanks at both ends belong to the value and must come back untrimmed.
    EXPECT_TRUE(s.WriteFolder(CMachineSettings::kOutFolderName, " /out with blanks "));
    EXPECT_TRUE(s.WriteFolder(CMachineSettings::kInFolderName, "/in"));
    EXPECT_TRUE(s.WriteFolder(CMachineSettings::kInFolderName, "/in2"));
    EXPECT_EQ(s.ReadFolder(CMachineSettings::kOutFolderName), " /out with blanks ");
    // The lower-case name reaches the value written through the constant, and the second write has
    // replaced the first.
    EXPECT_EQ(s.ReadFolder("in_folder_name"), "/in2");
    EXPECT_EQ(s.ReadFolder(CMachineSettings::kLoginName), "jane");

    struct Case { size_t length; bool written; bool readBack; };
    // 255 characters fit the 256-byte read buffer; 256 are written but do not fit; 257 are not written.
    const Case cases[] = {{255, true, true}, {256, true, false}, {257, false, false}};
    for (const Case& c : cases) {
        std::string folder(c.length, 'f');
        EXPECT_EQ(s.WriteFolder(CMachineSettings::kOutFolderName, folder), c.written) << c.length;
        // At 256 characters the reader gives an empty string, not a shortened folder. At 257
        // nothing was written, so there is nothing to compare.
        if (c.written) { EXPECT_EQ(s.ReadFolder(CMachineSettings::kOutFolderName), c.readBack ? folder : "") << c.length; }
    }
    // A line break inside a value would add a line of its own to the file, here a second login
    // name. The whole value is refused and the stored name stays "jane".
    EXPECT_FALSE(s.WriteFolder(CMachineSettings::kInFolderName, "/a\nLOGIN_NAME=x"));
    EXPECT_EQ(s.ReadFolder(CMachineSettings::kLoginName), "jane");
}

TEST(MachineSettings, ReplacedFileKeepsItsPermissions) {
    TempDir d;
    const std::string path = d.path() + "/machine.ini";
    CMachineSettings s(path);
    ASSERT_TRUE(s.WriteLoginName("jane"));
    // Shared with a group: read and write for owner and group.
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    // This write must carry the mode over: a newly created file would otherwise get its
    // permissions from the process defaults, not the 0664 set above.
    ASSERT_TRUE(s.WriteLoginName("joe"));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(s.ReadFolder(CMachineSettings::kLoginName), "joe");
}

TEST(MachineSettings, NoAuthorityWithoutWriteAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    TempDir d;
    CMachineSettings s(d.path() + "/machine.ini");
    // The file has to be created while the folder still accepts writes.
    ASSERT_TRUE(s.WriteLoginName("jane"));
    ::chmod((d.path() + "/machine.ini").c_str(), 0400);
    ::chmod(d.path().c_str(), 0500);
    // File and folder are both read-only here, so neither writing in place nor putting a new file
    // there can work.
    EXPECT_FALSE(s.HasWriteAuthority());
    EXPECT_FALSE(s.WriteLoginName("joe"));
    ::chmod(d.path().c_str(), 0700);
    EXPECT_FALSE(CMachineSettings::CurrentLoginName().empty());
}
