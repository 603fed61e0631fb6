// Damaged setting files: every reader must answer with a failure or a clean
// result, never read outside its data. Truncations at every length of the
// headers and seeded byte changes of whole files.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editing/favourites_file.h"
#include "editing/param_files.h"
#include "shell/app_configuration.h"
#include "shared/localize_mgr.h"

using namespace lumidesk;

namespace {

// Works on its own copy, so the good file can be reused. It overwrites one to four bytes among the
// first headLimit, then cuts about half of the results to a random length. The callers' fixed
// seeds make a failing round repeatable.
std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng, size_t headLimit) {
    // With no bytes the span would be zero and the remainder below would divide by zero.
    if (b.empty()) return b;
    size_t span = std::min(b.size(), headLimit);
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) b[rng() % span] = static_cast<uint8_t>(rng());
    // The added one lets the full length be drawn too, which leaves the data uncut.
    if (rng() % 2) b.resize(rng() % (b.size() + 1));
    return b;
}

}  // namespace

TEST(FileRobustness, ConfigurationRecord) {
    CAppConfiguration c("/docs");
    c.outputConditions.outputFolder = "/out";
    std::vector<uint8_t> good = c.Serialize();
    for (size_t n = 0; n < 64; ++n) {
        CAppConfiguration r("/docs");
        EXPECT_NE(r.Parse(good.data(), n), CAppConfiguration::LoadResult::Loaded) << n;
        // A refused record must leave the preference at 95, not at a half-read value.
        EXPECT_EQ(r.preferences.overexposureLevel, 95) << n;
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> bad = Mutate(good, rng, 48);
        CAppConfiguration r("/docs");
        CAppConfiguration::LoadResult result = r.Parse(bad.data(), bad.size());
        // A changed byte may still give a valid record, so the tag is checked just for the rounds
        // that did not load.
        if (result != CAppConfiguration::LoadResult::Loaded) { EXPECT_EQ(r.versionTag, "QRA_PV120"); }
    }
}

TEST(FileRobustness, FavouritesFile) {
    CFavoriteInfo e;
    e.width = 5;
    e.height = 3;
    e.pixels.assign(CFavoriteInfo::Stride(5) * 3, 1);
    e.comment = "c";
    std::vector<uint8_t> good = CFavoritesFile::Serialize({e, e});
    // The first picture ends at byte 72 (16 + 8 + 3 rows of 16). Lengths up to 119 therefore stop
    // before the first entry's record is complete, and no entry may be kept.
    for (size_t n = 0; n < 120; ++n) {
        std::vector<CFavoriteInfo> list;
        EXPECT_EQ(CFavoritesFile::Parse(good.data(), n, &list), CFavoritesFile::ReadResult::Failed) << n;
        EXPECT_TRUE(list.empty()) << n;
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> bad = Mutate(good, rng, 80);
        std::vector<CFavoriteInfo> list;
        // The result is ignored because some changes leave a readable file. What counts is that a
        // changed count field yields no extra entries and that the pixels of each kept entry match
        // its size.
        CFavoritesFile::Parse(bad.data(), bad.size(), &list);
        EXPECT_LE(list.size(), 2u);
        for (const CFavoriteInfo& f : list)
            EXPECT_EQ(f.pixels.size(), CFavoriteInfo::Stride(f.width) * static_cast<size_t>(f.height));
    }
}

TEST(FileRobustness, ParameterFiles) {
    WholeSetBlock b;
    b.curves[0].count = 2;
    std::vector<uint8_t> good = EncodeBsf(b);
    for (size_t n = 0; n <= good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        WholeSetBlock out;
        // From 114 bytes on the file decodes; the last two bytes, the levels, may be missing. The
        // other three decoders refuse it at full length too, because its tag is not theirs.
        EXPECT_EQ(DecodeBsf(cut, &out), n >= 114 ? 0 : -1) << n;
        WhiteBalanceBlock wb;
        FilmBlock film;
        VignettingBlock vig;
        EXPECT_EQ(DecodeKsf(cut, &wb), -1) << n;
        EXPECT_EQ(DecodeFsf(cut, &film), -1) << n;
        EXPECT_EQ(DecodeSef(cut, &vig), -1) << n;
    }
}

TEST(FileRobustness, LanguageFileText) {
    std::mt19937 rng(3);
    std::string base = "[MSG]\nMSG001=\"a\"\n[FONT]\nFONT_SIZE=-9\n[MAIN]\nCAP_MAIN_011=Go\n";
    for (int i = 0; i < 200; ++i) {
        std::string t = base;
        // The random bytes may hit brackets, quotes or line ends; the text must still load, with
        // the message held to 1023 bytes.
        for (int k = 0; k < 3; ++k) t[rng() % t.size()] = static_cast<char>(rng());
        CAppLocalizeMgr m;
        EXPECT_TRUE(m.LoadFromText(t));
        EXPECT_LE(m.Message(1).size(), 1023u);
    }
}
