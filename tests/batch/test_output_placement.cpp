// Naming and placement of batch output files, and the output-folder lock.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/file_tools.h"
#include "batch/output_placement.h"
#include "support/scoped_temp_dir.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Sizes handed to OnOutputPath are in bytes, while split folders are named and sized in these
// units, so a 100 MB folder holding one 30 MB file has 70 * MB left.
constexpr int64_t MB = 1048576;

struct TempDir : lumidesk::test::ScopedTempDir {
    TempDir() : ScopedTempDir("place") {}
};

// Sets just these four fields. Tests that need a particular split size set userSize or cdrSize on
// the returned value, and the others run on the defaults of COutputCondition.
COutputCondition Conditions(const std::string& folder, int naming, int folders, int format = OUT_FORMAT_JPEG) {
    COutputCondition c;
    c.outputFolder = folder;
    c.namingRule = naming;
    c.folderRule = folders;
    c.fileFormat = format;
    return c;
}

// Places one file and creates it, as the writer would after an accepted path.
std::string PlaceAndWrite(COutputPlacement& p, const PlacementItem& item, const std::string& date, int64_t bytes) {
    // The item and date go in before OnOutputPath because the name and folder are derived from
    // them. The date is set for each file, even when empty, so the date of the file before cannot
    // carry over.
    p.SetCurrentItem(item);
    p.SetShootingDate(date);
    const char* path = nullptr;
    // A non-zero result means the placement was refused. It becomes an empty string, so tests can
    // compare a refusal with "".
    if (p.OnOutputPath(bytes, &path) != 0) return std::string();
    // The file must really exist, because later placements find taken names on disk. It holds one
    // byte whatever the bytes argument says, so capacity tests depend on the announced size. The
    // temporary stream closes at the end of this statement.
    std::ofstream(path) << "x";
    return path;
}

// Replaces the real free-space query with 2147483647 bytes, just under 2048 MB. That exceeds the
// largest request here, 400 MB, so results do not depend on the disk running the tests.
int64_t Plenty(const std::string&) { return 2147483647; }

}  // namespace

// Only the part after the last dot is replaced, so "a.b.qrf" becomes "a.b.tif". A name without a
// dot gets the extension added, and a trailing dot is reused, not doubled.
TEST(FileTools, ReplaceExtension) {
    struct Case { const char* name; const char* ext; const char* expected; };
    const Case cases[] = {
        {"photo0001.qrf", "jpg", "photo0001.jpg"},
        {"photo0001", "jpg", "photo0001.jpg"},
        {"a.b.qrf", "tif", "a.b.tif"},
        {"photo.", "jpg", "photo.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(CFileTools::ReplaceExtension(c.name, c.ext), c.expected) << c.name;
}

TEST(FileTools, UniqueNamesAndLimits) {
    TempDir d;
    // A free name comes back unchanged; the suffix appears only on a clash.
    EXPECT_EQ(CFileTools::UniqueFileName(d.path() + "/a.jpg"), d.path() + "/a.jpg");
    d.touch("a.jpg");
    d.touch("a_1.jpg");
    // Both a.jpg and a_1.jpg are taken, so the counter moves on to 2. It goes before the
    // extension, which keeps the file type readable.
    EXPECT_EQ(CFileTools::UniqueFileName(d.path() + "/a.jpg"), d.path() + "/a_2.jpg");
    d.touch("noext");
    EXPECT_EQ(CFileTools::UniqueFileName(d.path() + "/noext"), d.path() + "/noext_1");
    fs::create_directory(d.path() + "/f");
    // The trailing slash has to be dropped before the suffix is added, or the result would be a
    // name inside the folder, "/f/_1".
    EXPECT_EQ(CFileTools::UniqueFolderName(d.path() + "/f/"), d.path() + "/f_1");
    // A path of 256 characters or more gives no name.
    std::string longPath = d.path() + "/" + std::string(256 - d.path().size() - 1, 'x');
    // Checks the length arithmetic first, since the limit is tested exactly: the folder, one slash
    // and 256 - size - 1 letters make 256.
    ASSERT_EQ(longPath.size(), 256u);
    EXPECT_EQ(CFileTools::UniqueFileName(longPath), "");
    EXPECT_EQ(CFileTools::UniqueFolderName(longPath), "");
    // A free name of 255 characters is kept; once taken, the "_1" candidate is too long.
    std::string name255 = longPath.substr(0, 255);
    EXPECT_EQ(CFileTools::UniqueFileName(name255), name255);
}

TEST(FileTools, FolderTreeAndExistence) {
    TempDir d;
    std::string deep = d.path() + "/one/two/three";
    EXPECT_FALSE(CFileTools::FolderExists(deep));
    EXPECT_TRUE(CFileTools::CreateFolderTree(deep));
    EXPECT_TRUE(CFileTools::FolderExists(deep + "/"));
    d.touch("plain");
    // A plain file at the path does not count as a folder, although FileExists accepts it.
    EXPECT_FALSE(CFileTools::FolderExists(d.path() + "/plain"));
    EXPECT_TRUE(CFileTools::FileExists(d.path() + "/plain"));
    // The tree cannot be made because a file stands where a parent folder is needed, and this must
    // come back as false.
    EXPECT_FALSE(CFileTools::CreateFolderTree(d.path() + "/plain/below"));
    EXPECT_TRUE(CFileTools::IsDriveRoot("/"));
    EXPECT_FALSE(CFileTools::IsDriveRoot(d.path()));
}

TEST(OutputPlacement, UnchangedNameGetsSuffixWhenTaken) {
    TempDir d;
    d.touch("photo0001.jpg");
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    // The folder has a trailing slash here and none in most other tests. The expected paths hold a
    // single slash either way.
    p.Reset(Conditions(d.path() + "/", NAMING_UNCHANGED, FOLDERS_SAME));
    struct Case { const char* source; const char* expected; };
    const Case cases[] = {
        {"photo0001.qrf", "photo0001_1.jpg"},
        {"photo0001.QRF", "photo0001_2.jpg"},
        {"photo0002", "photo0002.jpg"},
    };
    // The order of the cases matters, because each written file stays on disk. Both spellings of
    // the extension lead to photo0001.jpg, so the first case takes _1 and the second finds that
    // taken too and gets _2.
    for (const Case& c : cases)
        EXPECT_EQ(PlaceAndWrite(p, {"/in", c.source, 0}, "", 10), d.path() + "/" + c.expected) << c.source;
}

TEST(OutputPlacement, UnchangedNameTiffExtension) {
    TempDir d;
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(Conditions(d.path(), NAMING_UNCHANGED, FOLDERS_SAME, OUT_FORMAT_TIFF));
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "photo0012.qrf", 0}, "", 10), d.path() + "/photo0012.tif");
}

TEST(OutputPlacement, ConsecutiveNumbersFillGaps) {
    TempDir d;
    d.touch("IMG00001.jpg");
    d.touch("IMG00003.jpg");
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(Conditions(d.path(), NAMING_NUMBERS, FOLDERS_SAME));
    // Position 0 starts at number 1, which is taken, so the gap at 2 is used.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "a.qrf", 0}, "", 10), d.path() + "/IMG00002.jpg");
    // Position 1 starts at number 2. The call above has just written that file and 3 existed from
    // the start, so the search ends at 4.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "b.qrf", 1}, "", 10), d.path() + "/IMG00004.jpg");
}

TEST(OutputPlacement, ConsecutiveNumbersRefusePastTheLimit) {
    TempDir d;
    // Takes every number up to the class's own limit, which leaves the search no free name.
    for (int i = 1; i <= COutputPlacement::kMaxConsecutiveNumber; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG%05d.jpg", i);
        d.touch(name);
    }
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(Conditions(d.path(), NAMING_NUMBERS, FOLDERS_SAME));
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "a.qrf", 0}, "", 10), "");
    EXPECT_FALSE(CFileTools::FileExists(d.path() + "/IMG02001.jpg"));
}

TEST(OutputPlacement, DateNamesGetSuffixForTheSameMinute) {
    TempDir d;
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(Conditions(d.path(), NAMING_DATE, FOLDERS_SAME));
    // The name is cut at the minute: 14:32:07 and 14:32:59 both give 2005_0315_1432, so the second
    // file needs a suffix.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "a.qrf", 0}, "2005:03:15 14:32:07", 10), d.path() + "/2005_0315_1432.jpg");
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "b.qrf", 1}, "2005:03:15 14:32:59", 10), d.path() + "/2005_0315_1432_1.jpg");
    // Without a shooting date the source name is kept.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "c.qrf", 2}, "", 10), d.path() + "/c.jpg");
}

TEST(OutputPlacement, DateFoldersAreCreatedPerDay) {
    TempDir d;
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(Conditions(d.path(), NAMING_UNCHANGED, FOLDERS_BY_DATE));
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "a.qrf", 0}, "2005:03:15 14:32:07", 10), d.path() + "/20050315/a.jpg");
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "b.qrf", 1}, "2005:03:16 09:00:00", 10), d.path() + "/20050316/b.jpg");
    // The test never makes the day folders itself. PlaceAndWrite returns the accepted path without
    // looking at the stream, so the folder is checked separately.
    EXPECT_TRUE(CFileTools::FolderExists(d.path() + "/20050316"));
}

TEST(OutputPlacement, UserSizeSplitFoldersFill) {
    TempDir d;
    COutputCondition c = Conditions(d.path(), NAMING_UNCHANGED, FOLDERS_BY_USER_SIZE);
    c.userSize = 100;
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(c);
    // 30 MB files in 100 MB folders: three fit, the fourth opens the next folder.
    const char* expected[] = {"100MB_0001/f0.jpg", "100MB_0001/f1.jpg", "100MB_0001/f2.jpg", "100MB_0002/f3.jpg"};
    // Three files use 90 of the 100 MB. A fourth would make 120, so it goes to the next folder
    // whole.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PlaceAndWrite(p, {"/in", "f" + std::to_string(i) + ".qrf", i}, "", 30 * MB),
                  d.path() + "/" + expected[i]);
    // 100 MB - 30 MB left in the second folder.
    EXPECT_EQ(p.remainingCapacity(), 70 * MB);
}

TEST(OutputPlacement, ExistingSplitFolderGetsSuffix) {
    TempDir d;
    fs::create_directory(d.path() + "/100MB_0001");
    COutputCondition c = Conditions(d.path(), NAMING_UNCHANGED, FOLDERS_BY_USER_SIZE);
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(c);
    // 100MB_0001 existed before the run and is not filled further; the run opens its own folder
    // with a suffix.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "a.qrf", 0}, "", 60 * MB), d.path() + "/100MB_0001_1/a.jpg");
    // 60 + 60 MB exceeds 100, so the folder number advances to 2. That name is free and takes no
    // suffix.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "b.qrf", 1}, "", 60 * MB), d.path() + "/100MB_0002/b.jpg");
}

TEST(OutputPlacement, CdSizeFolderNamesAndNumbersBySelectionPosition) {
    TempDir d;
    COutputCondition c = Conditions(d.path(), NAMING_NUMBERS, FOLDERS_BY_CD_SIZE);
    c.cdrSize = 700;
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(c);
    // The fifth Selection file is IMG00005 wherever it lands.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "e.qrf", 4}, "", 400 * MB), d.path() + "/700MB_0001/IMG00005.jpg");
    // 400 + 400 MB exceeds 700, so a second folder opens. The file number follows the position in
    // the Selection and does not restart there.
    EXPECT_EQ(PlaceAndWrite(p, {"/in", "f.qrf", 5}, "", 400 * MB), d.path() + "/700MB_0002/IMG00006.jpg");
}

TEST(OutputPlacement, NotEnoughFreeSpaceRefuses) {
    TempDir d;
    COutputPlacement p;
    p.SetFreeSpaceQuery([](const std::string&) -> int64_t { return 5 * MB; });
    p.Reset(Conditions(d.path(), NAMING_UNCHANGED, FOLDERS_SAME));
    struct Case { int64_t bytes; bool accepted; };
    // The limit is inclusive: with 5242880 bytes free, a file of exactly that size is accepted and
    // one byte more is refused.
    const Case cases[] = {{5 * MB, true}, {5 * MB + 1, false}};
    for (const Case& c : cases) {
        p.SetCurrentItem({"/in", "a.qrf", 0});
        const char* path = nullptr;
        EXPECT_EQ(p.OnOutputPath(c.bytes, &path), c.accepted ? 0 : 1) << c.bytes;
        // A refusal must leave the caller's pointer null, so no stale path can be written to.
        EXPECT_EQ(path != nullptr, c.accepted);
    }
}

TEST(OutputPlacement, TooLongOutputFolderRefuses) {
    TempDir d;
    // The folder path is 251 characters, short enough to create. Adding "/photo0001.jpg" brings it
    // to 265, beyond the 255 that a path may have.
    std::string folder = d.path() + "/" + std::string(250 - d.path().size(), 'x');
    ASSERT_TRUE(CFileTools::CreateFolderTree(folder));
    COutputPlacement p;
    p.SetFreeSpaceQuery(&Plenty);
    p.Reset(Conditions(folder, NAMING_UNCHANGED, FOLDERS_SAME));
    p.SetCurrentItem({"/in", "photo0001.qrf", 0});
    const char* path = nullptr;
    EXPECT_EQ(p.OnOutputPath(10, &path), 1);
}

TEST(FolderLock, SecondLockInTheSameFolderIsRefused) {
    TempDir d;
    CFolderLock first, second;
    ASSERT_TRUE(first.Lock(d.path()));
    EXPECT_TRUE(CFileTools::FileExists(d.path() + "/folder.lck"));
    // Both objects live in the same process, so a lock that only kept out other processes would
    // not pass here.
    EXPECT_FALSE(second.Lock(d.path()));
    first.Unlock();
    EXPECT_FALSE(CFileTools::FileExists(d.path() + "/folder.lck"));
    // Unlocking frees the folder for the next holder, and a trailing slash still names the same
    // folder.
    EXPECT_TRUE(second.Lock(d.path() + "/"));
}

TEST(FolderLock, LockHeldByAnotherProcessIsRefused) {
    TempDir d;
    // One pipe for each direction; index 0 is the read end and index 1 the write end. They fix the
    // order: the child locks, the parent tries, the child unlocks.
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through the pipe instead of using test macros, and leaves with _exit so
    // that it does not run the rest of the test program.
    if (pid == 0) {
        CFolderLock lock;
        char ok = lock.Lock(d.path()) ? 'y' : 'n';
        (void)!::write(toParent[1], &ok, 1);
        char go;
        (void)!::read(toChild[0], &go, 1);   // hold the lock until the parent has tried
        // Unlocks explicitly because _exit runs no destructors.
        lock.Unlock();
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried to lock; without this wait the parent could get there
    // first.
    ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    CFolderLock mine;
    EXPECT_FALSE(mine.Lock(d.path()));
    char go = 'g';
    (void)!::write(toChild[1], &go, 1);
    // The child must have ended before the next attempt, otherwise it might still hold the lock.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(mine.Lock(d.path()));
}

TEST(FolderLock, UnwritableFolderIsRefused) {
    CFolderLock lock;
    // Lock does not create a missing folder; it fails.
    EXPECT_FALSE(lock.Lock("/nonexistent_folder_for_lock_test"));
}
