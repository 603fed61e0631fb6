// Opening and writing files in folders other people can write to: links are
// never followed for writing, only regular files are read, and a written
// file appears complete or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/atomic_file.h"
#include "shared/safe_file.h"
#include "support/scoped_temp_dir.h"

using namespace lumidesk;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so comparing the result with "secret" also
// fails when the victim has been deleted.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next call looks at it.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The names in the folder, sorted, as one string ("a b c").
std::string Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so sorting is what makes the joined string
    // comparable.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

// What stands at the name "it" in a fresh folder that also holds
// "victim" (a file with "secret") and "ghost" (no file).
enum class Planted { Nothing, File, SymlinkToVictim, DanglingLink, HardLinkToVictim, Fifo, Folder };

// The victim is written first because a hard link needs an existing target. The ghost is
// deliberately never created: if it exists after a call, that call followed the dangling link and
// made a file at its target.
void Plant(const std::string& dir, Planted what) {
    Put(dir + "/victim", "secret");
    const std::string it = dir + "/it";
    switch (what) {
    case Planted::Nothing: break;
    case Planted::File: Put(it, "old"); break;
    case Planted::SymlinkToVictim: fs::create_symlink(dir + "/victim", it); break;
    case Planted::DanglingLink: fs::create_symlink(dir + "/ghost", it); break;
    case Planted::HardLinkToVictim: fs::create_hard_link(dir + "/victim", it); break;
    // ASSERT_EQ returns from Plant alone, which is why Plant returns void. The calling test goes
    // on after such a failure.
    case Planted::Fifo: ASSERT_EQ(::mkfifo(it.c_str(), 0644), 0); break;
    case Planted::Folder: fs::create_directory(it); break;
    }
}

}  // namespace

TEST(SafeFile, ReadingOpensOnlyRegularFilesAndNeverWaits) {
    struct Case { Planted planted; CSafeFile::Problem expected; };
    const Case cases[] = {
        {Planted::File, CSafeFile::kOk},
        {Planted::SymlinkToVictim, CSafeFile::kOk},   // reading through a link does no harm
        {Planted::Nothing, CSafeFile::kMissing},
        {Planted::DanglingLink, CSafeFile::kMissing},
        {Planted::Fifo, CSafeFile::kNotRegular},      // would block an ordinary open for ever
        {Planted::Folder, CSafeFile::kNotRegular},
    };
    for (const Case& c : cases) {
        test::ScopedTempDir dir("safe_read");
        Plant(dir.path(), c.planted);
        // The starting value does not occur in the table, so the check passes only if the call
        // really stores its result, on success too.
        CSafeFile::Problem problem = CSafeFile::kFailed;
        std::FILE* f = CSafeFile::OpenStreamForReading(dir.path() + "/it", &problem);
        EXPECT_EQ(problem, c.expected) << int(c.planted);
        // The stream and the problem code must agree: a stream comes back exactly when the code is
        // kOk.
        EXPECT_EQ(f != nullptr, c.expected == CSafeFile::kOk) << int(c.planted);
        if (f) std::fclose(f);
    }
    // /dev/null is a device: refused without being read.
    CSafeFile::Problem problem = CSafeFile::kOk;
    // This variant returns a descriptor, where a negative number means refusal. The problem starts
    // as kOk here so that the refusal has to overwrite it.
    EXPECT_LT(CSafeFile::OpenForReading("/dev/null", &problem), 0);
    EXPECT_EQ(problem, CSafeFile::kNotRegular);
}

TEST(SafeFile, ReadWholeStopsAtTheSizeLimit) {
    test::ScopedTempDir dir("safe_whole");
    Put(dir.path() + "/f", "0123456789");
    std::string bytes;
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with a limit of 9.
    ASSERT_TRUE(CSafeFile::ReadWhole(dir.path() + "/f", 10, &bytes));
    EXPECT_EQ(bytes, "0123456789");
    CSafeFile::Problem problem = CSafeFile::kOk;
    EXPECT_FALSE(CSafeFile::ReadWhole(dir.path() + "/f", 9, &bytes, &problem));
    EXPECT_EQ(problem, CSafeFile::kTooLarge);
    // The string still held the ten digits from the first call. A failed read must clear it, so a
    // caller cannot take old or partial content for the file.
    EXPECT_TRUE(bytes.empty());
}

TEST(SafeFile, LockFileIsNeverReachedThroughALinkNorTruncated) {
    struct Case { Planted planted; CSafeFile::Problem expected; };
    // The rule is stricter than for reading: a link to an existing regular file is refused. A hard
    // link is itself a regular file, so checking the file type alone would let it through.
    const Case cases[] = {
        {Planted::Nothing, CSafeFile::kOk},
        {Planted::File, CSafeFile::kOk},
        {Planted::SymlinkToVictim, CSafeFile::kLinked},
        {Planted::DanglingLink, CSafeFile::kLinked},
        {Planted::HardLinkToVictim, CSafeFile::kLinked},
        {Planted::Fifo, CSafeFile::kNotRegular},
        {Planted::Folder, CSafeFile::kNotRegular},
    };
    for (const Case& c : cases) {
        // Each mode gets its own fresh folder, because opening a missing lock file may create it
        // and would change the starting state of the second run. The expected result is the same
        // in both modes.
        for (bool writable : {true, false}) {
            test::ScopedTempDir dir("safe_lock");
            Plant(dir.path(), c.planted);
            CSafeFile::Problem problem = CSafeFile::kFailed;
            const int fd = CSafeFile::OpenLockFile(dir.path() + "/it", writable, &problem);
            EXPECT_EQ(problem, c.expected) << int(c.planted);
            EXPECT_EQ(fd >= 0, c.expected == CSafeFile::kOk) << int(c.planted);
            if (fd >= 0) ::close(fd);
            // This is checked after refusals as well. A call that truncated first and noticed the
            // link later would return the right code but leave the victim empty.
            EXPECT_EQ(Slurp(dir.path() + "/victim"), "secret") << int(c.planted);
            EXPECT_FALSE(fs::exists(dir.path() + "/ghost")) << int(c.planted);
            if (c.planted == Planted::File) {
                // A lock file may already have content that belongs to someone else, so opening it
                // must leave the bytes alone.
                EXPECT_EQ(Slurp(dir.path() + "/it"), "old");
            }
        }
    }
}

TEST(SafeFile, OverwritingOnlyAPlainFileOfItsOwn) {
    struct Case { Planted planted; CSafeFile::Problem expected; };
    const Case cases[] = {
        {Planted::Nothing, CSafeFile::kOk},
        {Planted::File, CSafeFile::kOk},
        {Planted::SymlinkToVictim, CSafeFile::kLinked},
        {Planted::DanglingLink, CSafeFile::kLinked},
        {Planted::HardLinkToVictim, CSafeFile::kLinked},
        {Planted::Fifo, CSafeFile::kNotRegular},
    };
    for (const Case& c : cases) {
        test::ScopedTempDir dir("safe_overwrite");
        Plant(dir.path(), c.planted);
        CSafeFile::Problem problem = CSafeFile::kFailed;
        // Unlike the lock file, the content of an existing plain file is given up here. That makes
        // it essential to detect a link before anything is truncated.
        const int fd = CSafeFile::OpenForOverwriting(dir.path() + "/it", &problem);
        EXPECT_EQ(problem, c.expected) << int(c.planted);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "new", 3), 3);
            ::close(fd);
            EXPECT_EQ(Slurp(dir.path() + "/it"), "new");   // "old" truncated first
        }
        // With either kind of link to the victim, an open that emptied the file before refusing
        // would show up here as an empty string instead of "secret".
        EXPECT_EQ(Slurp(dir.path() + "/victim"), "secret") << int(c.planted);
        EXPECT_FALSE(fs::exists(dir.path() + "/ghost")) << int(c.planted);
    }
}

TEST(AtomicFile, NewFileNeverReplacesNorFollowsWhatHasTheName) {
    // Just a free name is accepted. Even a plain file, which the overwriting call above accepts,
    // makes WriteNew fail.
    struct Case { Planted planted; bool written; };
    const Case cases[] = {
        {Planted::Nothing, true},
        {Planted::File, false},
        {Planted::SymlinkToVictim, false},
        {Planted::DanglingLink, false},
        {Planted::HardLinkToVictim, false},
        {Planted::Fifo, false},
        {Planted::Folder, false},
    };
    for (const Case& c : cases) {
        test::ScopedTempDir dir("atomic_new");
        Plant(dir.path(), c.planted);
        // The listing holds names, not link targets, so a dangling link is counted too. It is the
        // reference for the refused cases, where the folder must end up unchanged.
        const std::string before = Names(dir.path());
        // Clearing errno first keeps a value left by the setup from passing as the result of
        // WriteNew.
        errno = 0;
        EXPECT_EQ(CAtomicFile::WriteNew(dir.path() + "/it", "fresh", 5), c.written) << int(c.planted);
        // errno is saved right away, because the file reads and checks that follow can change it.
        const int error = errno;
        EXPECT_EQ(Slurp(dir.path() + "/victim"), "secret") << int(c.planted);
        EXPECT_FALSE(fs::exists(dir.path() + "/ghost")) << int(c.planted);
        if (c.written) {
            EXPECT_EQ(Slurp(dir.path() + "/it"), "fresh");
            EXPECT_EQ(Names(dir.path()), "it victim");
        } else {
            // Callers can tell a name already in use from other write errors by EEXIST, whatever
            // kind of object has the name.
            EXPECT_EQ(error, EEXIST) << int(c.planted);
            EXPECT_EQ(Names(dir.path()), before) << int(c.planted);   // no temporary left
        }
    }
}

TEST(AtomicFile, ReplacingSwapsTheNameAndLeavesLinkTargetsAlone) {
    const Planted cases[] = {Planted::Nothing, Planted::File, Planted::SymlinkToVictim, Planted::DanglingLink,
                             Planted::HardLinkToVictim, Planted::Fifo};
    for (Planted planted : cases) {
        test::ScopedTempDir dir("atomic_replace");
        Plant(dir.path(), planted);
        // Here an existing name is no obstacle: the link, pipe or file at "it" gives way to a new
        // regular file, and whatever a link pointed to stays as it was.
        ASSERT_TRUE(CAtomicFile::WriteReplacing(dir.path() + "/it", "fresh", 5)) << int(planted);
        struct stat st;
        // lstat looks at the name itself. stat would follow a remaining symlink and report the
        // victim as a regular file, hiding the failure.
        ASSERT_EQ(::lstat((dir.path() + "/it").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << int(planted);
        // In the hard link case "it" and the victim start as one file with a link count of 2. A
        // count of 1 shows that "it" is now a separate file and was not rewritten in place.
        EXPECT_EQ(st.st_nlink, 1u) << int(planted);
        EXPECT_EQ(Slurp(dir.path() + "/it"), "fresh");
        EXPECT_EQ(Slurp(dir.path() + "/victim"), "secret") << int(planted);
        EXPECT_FALSE(fs::exists(dir.path() + "/ghost")) << int(planted);
        // The same two names are expected in each case, so a leftover temporary file would fail
        // here.
        EXPECT_EQ(Names(dir.path()), "it victim") << int(planted);
    }
}

TEST(AtomicFile, AnUnfinishedFileLeavesNothing) {
    test::ScopedTempDir dir("atomic_abandon");
    {
        CAtomicFile file;
        ASSERT_TRUE(file.Create(dir.path() + "/picture.tif"));
        std::fputs("half a picture", file.stream());
        // The flush moves the bytes out of the stream's buffer. The next check then shows that
        // written data does not appear under the final name before a commit.
        std::fflush(file.stream());
        EXPECT_FALSE(fs::exists(dir.path() + "/picture.tif"));
    }   // dropped without a commit
    // The empty listing covers both the final name and any temporary file, so the destructor has
    // to clean up after itself.
    EXPECT_EQ(Names(dir.path()), "");
    CAtomicFile file;
    // Missing parent folders are not created; Create reports the failure by returning false.
    EXPECT_FALSE(file.Create(dir.path() + "/no/such/folder/picture.tif"));
}
