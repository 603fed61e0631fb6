// The favourites file: layout, signature, damaged files and list editing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shared/file_tools.h"
#include "editing/favourites_file.h"
#include "support/scoped_temp_dir.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Builds an entry whose pixel buffer exactly fits its size, for example 4 x 2 gives two rows of 12
// bytes, 24 in all. The fixed date is eight characters long, and the offsets computed in the
// layout tests depend on that length.
CFavoriteInfo Entry(int32_t w, int32_t h, const std::string& comment) {
    CFavoriteInfo e;
    e.width = w;
    e.height = h;
    // Rows are padded, so the buffer is sized by the stride and not by width times three.
    e.pixels.assign(CFavoriteInfo::Stride(w) * static_cast<size_t>(h), 0x85);
    e.date = CFavoritesFile::DateText(2024, 3, 7);
    e.comment = comment;
    e.params->exposure = -3;
    return e;
}

// Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file can
// be read straight afterwards.
void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                static_cast<std::streamsize>(b.size()));
}

struct TempDir : lumidesk::test::ScopedTempDir {
    TempDir() : ScopedTempDir("fav") {}
};

}  // namespace

TEST(Favourites, StrideAndDate) {
    struct Case { int w; size_t stride; };
    // A pixel takes three bytes and a row is rounded up to a multiple of four: width 5 needs 15
    // and takes 16, width 2 needs 6 and takes 8. Width 80 needs 240 and gets no padding.
    const Case cases[] = {{80, 240}, {1, 4}, {2, 8}, {3, 12}, {5, 16}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(CFavoriteInfo::Stride(c.w), c.stride) << c.w;
    EXPECT_EQ(CFavoritesFile::DateText(2024, 3, 7), "2024/3/7");
}

TEST(Favourites, Layout) {
    std::vector<CFavoriteInfo> list = {Entry(80, 53, "x")};
    std::vector<uint8_t> b = CFavoritesFile::Serialize(list);
    // 12 signature + 4 count + 8 size + 53 x 240 pixels (12720) + 1+8 date + 1+1 comment + record.
    ASSERT_EQ(b.size(), 12u + 4 + 8 + 12720 + 9 + 2 + 159776);
    // The signature is stored as a length byte, 11, followed by its eleven characters.
    EXPECT_EQ(b[0], 11);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 12), "KBM-FVT-INF");
    // The numbers are four bytes with the low byte first, so small values show in their first
    // byte.
    EXPECT_EQ(b[12], 1);          // count
    EXPECT_EQ(b[16], 80);         // width
    EXPECT_EQ(b[20], 53);         // height
    EXPECT_EQ(b[24], 0x85);       // first pixel byte
    EXPECT_EQ(b[24 + 12720], 8);  // date length "2024/3/7"

    std::vector<CFavoriteInfo> back;
    ASSERT_EQ(CFavoritesFile::Parse(b.data(), b.size(), &back), CFavoritesFile::ReadResult::Ok);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].comment, "x");
    EXPECT_EQ(back[0].params->exposure, -3);
    EXPECT_EQ(back[0].pixels.size(), 12720u);
}

TEST(Favourites, BadFilesFail) {
    std::vector<CFavoriteInfo> two = {Entry(4, 2, "a"), Entry(3, 3, "b")};
    std::vector<uint8_t> good = CFavoritesFile::Serialize(two);
    std::vector<uint8_t> foreign = good;
    // Byte 0 is the length of the signature, so byte 1 is its first character.
    foreign[1] = 'X';
    std::vector<uint8_t> zeroWidth = good;
    // The width is 4, so clearing its low byte makes the whole number zero.
    zeroWidth[16] = 0;
    std::vector<uint8_t> hugeHeight = good;
    // The four bytes form 0x7FFFFFFF, the largest signed 32-bit height, so the picture size has to
    // be checked against the remaining data without overflowing.
    hugeHeight[20] = 0xFF;
    hugeHeight[21] = 0xFF;
    hugeHeight[22] = 0xFF;
    hugeHeight[23] = 0x7F;
    // Signature and count (16), size (8), two rows of 12 pixel bytes, date, comment and record add
    // up to 159835. Twenty bytes more hold the second entry's size and 12 of its 36 pixel bytes.
    size_t firstEntryEnd = 16 + 8 + 24 + 9 + 2 + 159776;
    struct Case { const char* what; std::vector<uint8_t> bytes; size_t entriesKept; };
    std::vector<Case> cases = {
        {"signature mismatch", foreign, 0},
        {"zero width", zeroWidth, 0},
        {"picture larger than the file", hugeHeight, 0},
        {"cut in the second entry", std::vector<uint8_t>(good.begin(), good.begin() + firstEntryEnd + 20), 1},
        {"cut in the count", std::vector<uint8_t>(good.begin(), good.begin() + 14), 0},
    };
    for (const Case& c : cases) {
        std::vector<CFavoriteInfo> list;
        // A failed parse still hands over the entries completed before the damage, so callers must
        // not take Failed to mean an empty list.
        EXPECT_EQ(CFavoritesFile::Parse(c.bytes.data(), c.bytes.size(), &list), CFavoritesFile::ReadResult::Failed)
            << c.what;
        EXPECT_EQ(list.size(), c.entriesKept) << c.what;
    }
}

TEST(Favourites, FilesOnDisk) {
    TempDir d;
    std::string path = d.path() + "/MyFavorite.dat";
    std::vector<CFavoriteInfo> list;
    // An absent file has its own result, distinct from a damaged one, yet its count is plainly
    // zero.
    EXPECT_EQ(CFavoritesFile::Read(path, &list), CFavoritesFile::ReadResult::Missing);
    EXPECT_EQ(CFavoritesFile::ReadCount(path), 0);
    list = {Entry(4, 2, "a"), Entry(4, 2, "b")};
    ASSERT_TRUE(CFavoritesFile::Write(path, list));
    EXPECT_EQ(CFavoritesFile::ReadCount(path), 2);
    std::vector<CFavoriteInfo> back;
    EXPECT_EQ(CFavoritesFile::Read(path, &back), CFavoritesFile::ReadResult::Ok);
    EXPECT_EQ(back[1].comment, "b");
}

TEST(Favourites, SignatureMismatchCountsZeroAndIsKeptAside) {
    TempDir d;
    std::string path = d.path() + "/MyFavorite.dat";
    std::vector<uint8_t> foreign = CFavoritesFile::Serialize({Entry(4, 2, "a")});
    // Byte 5 lies inside the signature; the count behind it still says one, but ReadCount answers
    // zero.
    foreign[5] = '#';
    WriteAll(path, foreign);
    EXPECT_EQ(CFavoritesFile::ReadCount(path), 0);
    std::vector<CFavoriteInfo> list;
    EXPECT_EQ(CFavoritesFile::Read(path, &list), CFavoritesFile::ReadResult::Failed);
    // Writing over a file that cannot be read must first keep its old bytes under the added
    // suffix, so foreign data is not lost.
    ASSERT_TRUE(CFavoritesFile::Write(path, {Entry(4, 2, "new")}));
    EXPECT_EQ(ReadAll(path + ".damaged"), foreign);
    EXPECT_EQ(CFavoritesFile::ReadCount(path), 1);
}

TEST(Favourites, ListEditing) {
    std::vector<CFavoriteInfo> list;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(AddFavorite(&list, Entry(4, 2, std::to_string(i))));
    // The list holds five entries at most; a sixth is refused and the list stays as it was.
    EXPECT_FALSE(AddFavorite(&list, Entry(4, 2, "sixth")));
    EXPECT_EQ(list.size(), 5u);
    EXPECT_TRUE(OverwriteFavorite(&list, 2, Entry(4, 2, "over")));
    EXPECT_EQ(list[2].comment, "over");
    // The result is the position to select next, or -1 once the list is empty. After this call 0,
    // 1, over, 3 remain; deleting position 1 then moves "over" from 2 to 1.
    EXPECT_EQ(DeleteFavorite(&list, 4), 3);   // the last one: select the new last
    EXPECT_EQ(DeleteFavorite(&list, 1), 1);   // the same position
    EXPECT_EQ(list[1].comment, "over");
    EXPECT_EQ(DeleteFavorite(&list, 0), 0);
    EXPECT_EQ(DeleteFavorite(&list, 0), 0);
    EXPECT_EQ(DeleteFavorite(&list, 0), -1);
}

TEST(Favourites, WideTextsAreRead) {
    std::vector<uint8_t> b = CFavoritesFile::Serialize({Entry(4, 2, "")});
    // Replace the empty comment (one zero byte) by the 16-bit form of "Ä!".
    size_t commentAt = 12 + 4 + 8 + 24 + 9;   // signature, count, size, 2 rows of 12 bytes, date
    ASSERT_EQ(b[commentAt], 0);
    // FF FE FF marks 16-bit text, and the 2 counts characters, not bytes. Each character follows
    // with its low byte first, so C4 00 is U+00C4.
    std::vector<uint8_t> wide = {0xFF, 0xFE, 0xFF, 2, 0xC4, 0x00, '!', 0x00};
    b.erase(b.begin() + static_cast<long>(commentAt));
    b.insert(b.begin() + static_cast<long>(commentAt), wide.begin(), wide.end());
    std::vector<CFavoriteInfo> list;
    ASSERT_EQ(CFavoritesFile::Parse(b.data(), b.size(), &list), CFavoritesFile::ReadResult::Ok);
    // The text comes back as UTF-8, where U+00C4 takes the two bytes C3 84.
    EXPECT_EQ(list[0].comment, "\xC3\x84!");
}
