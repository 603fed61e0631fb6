// The camera parameter file: value scrambling, rationals, reading into the
// camera data block, the identity check, the built-in fallback, and the
// writer and sample camera data of the generator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera_params.h"
#include "shared/enhance_param.h"
#include "qrfgen/camera_file_writer.h"

using namespace lumidesk;

namespace {

// Zeroes padding bytes along with the fields, so that tests can compare a whole block with memcmp.
// The block holds curves, tables and a tone table, so it goes on the heap, and the caller owns it.
std::unique_ptr<CAMERA_DATA> NewBlock() {
    auto b = std::make_unique<CAMERA_DATA>();
    std::memset(b.get(), 0, sizeof *b);
    return b;
}

std::unique_ptr<CAMERA_DATA> SampleBlock() {
    auto b = NewBlock();
    qrfgen::BuildSampleCameraData(b.get());
    return b;
}

// The process id keeps test processes running side by side from overwriting or deleting one
// another's files. Within one process the same name gives the same path, so a test removes its
// file when done.
std::string TempPath(const char* name) {
    return ::testing::TempDir() + "lumidesk_camera_" + std::to_string(getpid()) + "_" + name;
}

std::string WriteTemp(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = TempPath(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    // Recorded as a non-fatal failure, because an ASSERT cannot be used in a function that returns
    // a value. If the file can't be opened the path is still returned, and the caller's own checks
    // then run against a missing file.
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// Reads the raw stored value, high byte first, without undoing the scrambling, so expected values
// in the layout test are the scrambled ones. There is no bounds check: at + 1 must lie inside the
// vector.
uint16_t BE16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) { return uint32_t(BE16(b, at)) << 16 | BE16(b, at + 2); }

// Data section offsets of the items (section start = 86 without padding).
constexpr size_t kSection = 86;
// The two texts take 18 + 12 = 30 bytes, the second one starting 18 bytes into the section.
constexpr size_t kGainsAt = kSection + 30;
// Four gains, each a 4-byte numerator and a 4-byte denominator, take 32 bytes.
constexpr size_t kCurvesAt = kGainsAt + 32;
// Four curves of 4096 two-byte values take 8192 bytes each; the last 4 bytes are the ignored ones
// before the matrix. This gives 148 + 32768 + 4 = 32920.
constexpr size_t kMatrix1At = kCurvesAt + 4 * 8192 + 4;
// Nine rationals of 8 bytes make 72 and three make 24. That pair occurs twice with 4 bytes
// between, so the first table starts at 32920 + 196 = 33116. From here on, offsets depend on the
// grid sizes.
constexpr size_t kTable1At = kMatrix1At + 72 + 24 + 4 + 72 + 24;

}  // namespace

// ---------------------------------------------------------------- value scrambling

struct ScrambleCase {
    uint16_t value, stored;
};

// Checks both directions against fixed pairs, so a scrambler and unscrambler that agree with each
// other but use the wrong bit order still fail. For example, 0x0003 sets bits 0 and 1, which go to
// bits 3 and 10: 0x0408.
class Scramble : public ::testing::TestWithParam<ScrambleCase> {};

// Bit i moves to bit (7 i + 3) mod 16: 0->3, 1->10, 2->1, 3->8, 4->15, 5->6,
// 6->13, 7->4, 8->11, 9->2, 10->9, 11->0, 12->7, 13->14, 14->5, 15->12.
TEST_P(Scramble, MovesEachBit) {
    EXPECT_EQ(ScrambleCameraValue(GetParam().value), GetParam().stored);
    EXPECT_EQ(UnscrambleCameraValue(GetParam().stored), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, Scramble,
                         ::testing::Values(ScrambleCase{0x0000, 0x0000}, ScrambleCase{0xFFFF, 0xFFFF},
                                           ScrambleCase{0x0001, 0x0008}, ScrambleCase{0x0002, 0x0400},
                                           ScrambleCase{0x0003, 0x0408}, ScrambleCase{0x0800, 0x0001},
                                           ScrambleCase{0x8000, 0x1000}, ScrambleCase{0x1000, 0x0080},
                                           ScrambleCase{0x0FFF, 0xAF5F}));

TEST(ScrambleAll, IsAPermutationUndoneByTheReader) {
    std::vector<bool> seen(65536, false);
    // The counter is wider than 16 bits because a uint16_t would wrap to 0 after 65535 and the
    // loop would not end.
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint16_t s = ScrambleCameraValue(uint16_t(v));
        // With 65536 inputs and as many possible outputs, finding no output twice proves that each
        // one is reached exactly once.
        ASSERT_FALSE(seen[s]) << v;
        seen[s] = true;
        ASSERT_EQ(UnscrambleCameraValue(s), v);
        // Equal bit counts show that bits are moved, not combined or inverted.
        ASSERT_EQ(__builtin_popcount(s), __builtin_popcount(v));
    }
}

// ---------------------------------------------------------------- rationals

struct RationalCase {
    int32_t num, den;
    double value;
};

// A zero denominator gives DBL_MAX whatever the sign of the numerator, except that 0/0 gives 0.
// Other quotients are compared exactly, since a single division of the same two integers has one
// correctly rounded result.
class Rational : public ::testing::TestWithParam<RationalCase> {};

TEST_P(Rational, Value) {
    EXPECT_EQ(CameraRationalValue(GetParam().num, GetParam().den), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Values, Rational,
                         ::testing::Values(RationalCase{5, 0, DBL_MAX}, RationalCase{-5, 0, DBL_MAX},
                                           RationalCase{0, 0, 0.0}, RationalCase{0, 7, 0.0},
                                           RationalCase{-3, 2, -1.5}, RationalCase{10, 7, 10.0 / 7.0},
                                           RationalCase{1, -4, -0.25}));

// Fractions come out in lowest terms with the sign on the numerator: 0.719242 is 719242/1000000,
// halved to 359621/500000. 10/7 has no finite decimal form, so it must be recovered as a small
// fraction instead of a rounded decimal.
TEST(RationalWriter, ExactQuotients) {
    struct {
        double v;
        int32_t num, den;
    } cases[] = {{2.0, 2, 1},           {10.0 / 7.0, 10, 7}, {0.0, 0, 1},         {-1.5, -3, 2},
                 {0.719242, 359621, 500000}, {-0.166817, -166817, 1000000}, {1.0, 1, 1}};
    for (const auto& c : cases) {
        int32_t n, d;
        qrfgen::ToRational(c.v, &n, &d);
        EXPECT_EQ(n, c.num) << c.v;
        EXPECT_EQ(d, c.den) << c.v;
    }
}

// ---------------------------------------------------------------- file layout by hand

TEST(CameraFileLayout, WriterPutsItemsWhereTheReaderLooks) {
    auto block = SampleBlock();
    block->curves[2][5] = 0x0001;
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    // First directory entry's offset: the data section.
    EXPECT_EQ(BE32(f, 2 + 8), kSection);
    // The string is built up to the first zero byte, so equality also shows that the text is
    // terminated directly after its last character.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[kSection])), "ORVEL_T-Q9");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[kSection + 18])), "K37219-5300");
    // Gain 0 = 2/1: halves 0x0000 0x0002 -> stored 0x0000 0x0400; 1 -> 0x0000 0x0008.
    EXPECT_EQ(BE32(f, kGainsAt), 0x00000400u);
    EXPECT_EQ(BE32(f, kGainsAt + 4), 0x00000008u);
    // Gain 3 = 10/7: 10 = 0x000A (bits 1, 3) -> bits 10, 8 = 0x0500; 7 (bits 0, 1, 2) -> bits 3, 10, 1 = 0x040A.
    EXPECT_EQ(BE32(f, kGainsAt + 24), 0x00000500u);
    EXPECT_EQ(BE32(f, kGainsAt + 28), 0x0000040Au);
    // Curve 2 entry 5 set to 1 -> 0x0008.
    EXPECT_EQ(BE16(f, kCurvesAt + 2 * 4096 * 2 + 10), 0x0008);
    // Matrix 1 [0] = 359621/500000 after 4 ignored bytes; 359621 = 0x00057CC5.
    EXPECT_EQ(BE32(f, kMatrix1At - 4), 0u);
    // A 32-bit value is stored as two halves, high half first, and each half is scrambled by
    // itself; bits do not cross from one half to the other.
    EXPECT_EQ(BE16(f, kMatrix1At), ScrambleCameraValue(0x0005));
    EXPECT_EQ(BE16(f, kMatrix1At + 2), ScrambleCameraValue(0x7CC5));
    // Table 1: 4 ignored bytes, grid size 2 (bit 1 -> bit 10), positions 0 and 4096 (bit 12 -> bit 7).
    EXPECT_EQ(BE16(f, kTable1At + 4), 0x0400);
    EXPECT_EQ(BE16(f, kTable1At + 6), 0x0000);
    EXPECT_EQ(BE16(f, kTable1At + 8), 0x0080);
    // Two tables of 2 nodes and the tone table end the file.
    EXPECT_EQ(f.size(), kTable1At + 2 * (4 + 2 + 4 + 8 * 6) + 65536);
}

// ---------------------------------------------------------------- reading

TEST(CameraFile, SampleRoundTripsExactly) {
    auto block = SampleBlock();
    const std::string path = TempPath("roundtrip.dat");
    ASSERT_TRUE(qrfgen::WriteCameraParamFile(path, *block));
    auto read = NewBlock();
    // Fills the target with a non-zero pattern first. The comparison of the whole block then fails
    // if the reader leaves any byte unset, including table nodes beyond the 2-node grid.
    std::memset(read.get(), 0x5A, sizeof *read);
    ASSERT_EQ(ReadCameraParamFile(path.c_str(), read.get()), kCameraFileOk);
    std::remove(path.c_str());
    EXPECT_EQ(std::memcmp(read.get(), block.get(), sizeof *block), 0);
    EXPECT_EQ(CheckCameraIdentity(*read), 0);
}

TEST(CameraFile, FullGridAndArbitraryValuesRoundTrip) {
    auto block = SampleBlock();
    for (CAM_COLOUR_TABLE* t : {&block->table1, &block->table2}) {
        // Evenly spaced positions from 0 to 4096, the same range that the 2-node sample table
        // spans with its two ends.
        t->nodeCount = 17;
        for (int i = 0; i < 17; ++i) t->nodePos[i] = uint16_t(i * 256);
        // The product wraps at 16 bits, but 7919 is odd, so the 14739 values are all different and
        // a node stored in the wrong place is noticed.
        for (size_t i = 0; i < 17 * 17 * 17 * 3; ++i) t->nodes[i] = uint16_t(i * 7919);
    }
    // Runs down from 65535 to 1, which covers values above 32767 and would expose a reader that
    // treats entries as signed or expects them to rise.
    for (int i = 0; i < 32768; ++i) block->toneTable[i] = uint16_t(65535 - 2 * i);
    block->vector1[0] = -0.125;
    block->vector2[2] = 3.0;
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    // Two full grids make the largest section. A table then takes 4 + 2 + 34 + 29478 = 29518
    // bytes: the ignored bytes, the size, 17 positions and 4913 nodes of 6 bytes.
    EXPECT_EQ(f.size(), kCameraFileHeaderSize + kCameraSectionMaxSize);
    auto read = NewBlock();
    ASSERT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileOk);
    EXPECT_EQ(std::memcmp(read.get(), block.get(), sizeof *block), 0);
}

TEST(CameraFile, GridOfNineFillsOnlyTheFirstNinePositions) {
    auto block = SampleBlock();
    CAM_COLOUR_TABLE& t = block->table1;
    // Clears the sample's own nodes and positions, so that what the test finds in the table comes
    // from the loops below.
    std::memset(&t, 0, sizeof t);
    t.nodeCount = 9;
    for (int i = 0; i < 9; ++i) t.nodePos[i] = uint16_t(512 * i);
    for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
            for (int c = 0; c < 17; ++c)
                for (int k = 0; k < 3; ++k) t.nodes[867 * a + 51 * b + 3 * c + k] = uint16_t(1 + a + b + c + k);
    // In memory the strides stay those of a 17-node grid whatever nodeCount is: 867 = 17 x 17 x 3
    // and 51 = 17 x 3. Node (1, 2, 3) starts at 867 + 102 + 9 = 978 and holds 7, 8, 9. The added 1
    // keeps values non-zero, so a filled node can't be mistaken for an empty one.
    t.nodePos[12] = 999;   // beyond the grid: not written
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    auto read = NewBlock();
    ASSERT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileOk);
    const CAM_COLOUR_TABLE& r = read->table1;
    EXPECT_EQ(r.nodeCount, 9);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(r.nodePos[i], i < 9 ? 512 * i : 0) << i;
    for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
            for (int c = 0; c < 17; ++c)
                for (int k = 0; k < 3; ++k) {
                    // The file packs the 9 x 9 x 9 nodes together, while the block spreads them
                    // over the 17-node strides. A reader that copied them in one run would put
                    // values outside this cube.
                    const bool inside = a < 9 && b < 9 && c < 9;
                    ASSERT_EQ(r.nodes[867 * a + 51 * b + 3 * c + k], inside ? 1 + a + b + c + k : 0)
                        << a << " " << b << " " << c << " " << k;
                }
    // The second table has no fixed offset: it follows the first, which here takes 4 + 2 + 18 +
    // 729 x 6 = 4398 bytes. A wrong length for the first table would shift everything read after
    // it.
    EXPECT_EQ(std::memcmp(&read->table2, &block->table2, sizeof read->table2), 0);
}

TEST(CameraFile, SectionMayStartAnywhere) {
    auto block = SampleBlock();
    qrfgen::CameraFileOptions o;
    // Moves the section to 86 + 1001 = 1087. The odd offset also means that the 16-bit and 32-bit
    // values are not aligned in the buffer.
    o.sectionPadding = 1001;
    o.headerWord = 0x1234;   // not checked
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block, o);
    auto read = NewBlock();
    ASSERT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileOk);
    EXPECT_EQ(std::memcmp(read.get(), block.get(), sizeof *block), 0);
}

struct CutCase {
    const char* name;
    size_t keep;   // bytes kept; 0 = drop the last byte
};

// Cuts the file at a point in each kind of item, in file order, because the reader may run out of
// data at different places and the outcome has to be the same for all of them.
class CameraFileCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(CameraFileCut, IsRejectedAsAWhole) {
    auto block = SampleBlock();
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    f.resize(GetParam().keep ? GetParam().keep : f.size() - 1);
    auto read = NewBlock();
    EXPECT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileShort) << GetParam().name;
    auto zero = NewBlock();
    // The block was zero before the call and must still be zero after it. Even when only the last
    // byte is missing, no gains or curves from the readable part may remain.
    EXPECT_EQ(std::memcmp(read.get(), zero.get(), sizeof *read), 0);

    const std::string path = WriteTemp("cut.dat", f);
    EXPECT_EQ(ReadCameraParamFile(path.c_str(), read.get()), kCameraFileShort) << GetParam().name;
    ENHANCE_PARAM* record = nullptr;
    // A null record is accepted and means that there is no override. A file that can't be read in
    // full leads to the built-in data, not to an error for the caller.
    EXPECT_EQ(SelectCameraData(path.c_str(), record, read.get()), CameraDataSource::BuiltIn);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Positions, CameraFileCut,
                         ::testing::Values(CutCase{"inside the directory", 40}, CutCase{"no section", 86},
                                           CutCase{"inside the texts", 100}, CutCase{"inside a rational", kGainsAt + 6},
                                           CutCase{"inside the curves", kCurvesAt + 1000},
                                           CutCase{"inside a table", kTable1At + 20},
                                           CutCase{"inside the tone table", kTable1At + 2 * 58 + 30000},
                                           CutCase{"last byte missing", 0}),
                         [](const ::testing::TestParamInfo<CutCase>& param_info) { return "case" + std::to_string(param_info.index); });

TEST(CameraFile, SectionOffsetPastTheEnd) {
    auto block = SampleBlock();
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    // Byte 10 is the top byte of the big-endian offset at 2 + 8, so 0x00000056 becomes 0x7F000056.
    // The value stays positive as a signed number, so a test for negative offsets would not catch
    // it.
    f[10] = 0x7F;   // first directory entry's offset -> 0x7F0000xx
    auto read = NewBlock();
    EXPECT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileShort);
    const std::string path = WriteTemp("far.dat", f);
    // The file reader is tested apart from the memory parser, because a seek past the end of a
    // file can succeed and the shortage then shows only in the read that follows.
    EXPECT_EQ(ReadCameraParamFile(path.c_str(), read.get()), kCameraFileShort);
    std::remove(path.c_str());
}

struct GridCase {
    int grid1, grid2;
};

class CameraFileGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(CameraFileGrid, OutsideOneToSeventeenIsRefused) {
    auto block = SampleBlock();
    qrfgen::CameraFileOptions o;
    o.gridSize1 = GetParam().grid1;
    o.gridSize2 = GetParam().grid2;
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block, o);
    auto read = NewBlock();
    // A bad grid has its own status, distinct from a short file. The size must be checked before
    // it is used to place nodes, as a table in the block has room for 17 nodes per axis.
    EXPECT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileBadGrid);
    const std::string path = WriteTemp("grid.dat", f);
    EXPECT_EQ(SelectCameraData(path.c_str(), nullptr, read.get()), CameraDataSource::BuiltIn);
    std::remove(path.c_str());
}

// 18 is the first size above the limit, tried in either table. As 16-bit values, -1 and 65535 are
// both 0xFFFF, which must be refused whether the field is taken as signed or unsigned.
INSTANTIATE_TEST_SUITE_P(Sizes, CameraFileGrid,
                         ::testing::Values(GridCase{18, 0}, GridCase{0, 18}, GridCase{-1, 0}, GridCase{65535, 0}));

TEST(CameraFile, GridOfOneIsAccepted) {
    auto block = SampleBlock();
    // The lower limit of the accepted range. The sample's second table has 704 at nodes[3], so the
    // 0 expected there shows that the writer and reader left that node out.
    block->table2.nodeCount = 1;
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    auto read = NewBlock();
    ASSERT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileOk);
    EXPECT_EQ(read->table2.nodeCount, 1);
    EXPECT_EQ(read->table2.nodePos[1], 0);
    EXPECT_EQ(read->table2.nodes[3], 0);   // entry (0, 0, 1) lies outside a 1-node grid
}

TEST(CameraFile, GridOfZeroIsRefused) {
    auto block = SampleBlock();
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    // Zero scrambles to zero, so the two bytes of the grid size can be cleared directly in the
    // file.
    f[kTable1At + 4] = 0;
    f[kTable1At + 5] = 0;
    auto read = NewBlock();
    EXPECT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileBadGrid);
}

TEST(CameraFile, DivisionByZeroRationals) {
    auto block = SampleBlock();
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block);
    // Gain 1: numerator 5, denominator 0. Gain 2: numerator 0, denominator 0.
    auto put = [&](size_t at, uint32_t v) {
        const uint16_t hi = ScrambleCameraValue(uint16_t(v >> 16)), lo = ScrambleCameraValue(uint16_t(v));
        f[at] = uint8_t(hi >> 8);
        f[at + 1] = uint8_t(hi);
        f[at + 2] = uint8_t(lo >> 8);
        f[at + 3] = uint8_t(lo);
    };
    // Gain n has its numerator at 8n and its denominator at 8n + 4 from kGainsAt. Gain 0 stays as
    // written, to show that its neighbours do not disturb it.
    put(kGainsAt + 8, 5);
    put(kGainsAt + 12, 0);
    put(kGainsAt + 16, 0);
    put(kGainsAt + 20, 0);
    // As 32 bits, -7 is 0xFFFFFFF9, stored as halves 0xFFFF and 0xFFF9. The reader has to join the
    // halves before it applies the sign; with denominator 2 the result is -3.5.
    put(kGainsAt + 24, uint32_t(-7));
    put(kGainsAt + 28, 2);
    auto read = NewBlock();
    // A zero denominator is not a reading error: the file is accepted and the substitute value
    // goes into the block.
    ASSERT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileOk);
    EXPECT_EQ(read->gains[0], 2.0);
    EXPECT_EQ(read->gains[1], DBL_MAX);
    EXPECT_EQ(read->gains[2], 0.0);
    EXPECT_EQ(read->gains[3], -3.5);
}

// ---------------------------------------------------------------- identity and fallback

struct IdentityCase {
    const char* name;
    const char* id;
    int result;
};

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, NameAndIdentifierMustBothMatch) {
    auto block = SampleBlock();
    qrfgen::CameraFileOptions o;
    o.cameraName = GetParam().name;
    o.cameraIdentifier = GetParam().id;
    std::vector<uint8_t> f = qrfgen::BuildCameraParamFile(*block, o);
    auto read = NewBlock();
    // Parsing accepts a file for another camera. The texts are judged afterwards by
    // CheckCameraIdentity, so code that calls the parser directly has to make that check itself,
    // whereas SelectCameraData rejects such a file.
    ASSERT_EQ(ParseCameraParamFile(f.data(), f.size(), read.get()), kCameraFileOk);
    EXPECT_EQ(CheckCameraIdentity(*read), GetParam().result);

    const std::string path = WriteTemp("identity.dat", f);
    const CameraDataSource expected = GetParam().result == 0 ? CameraDataSource::File : CameraDataSource::BuiltIn;
    EXPECT_EQ(SelectCameraData(path.c_str(), nullptr, read.get()), expected);
    std::remove(path.c_str());
}

// The comparison is exact: a different letter case, one character more and one character less are
// all refused, so matching a prefix is not enough.
INSTANTIATE_TEST_SUITE_P(Texts, Identity,
                         ::testing::Values(IdentityCase{"ORVEL_T-Q9", "K37219-5300", 0},
                                           IdentityCase{"ORVEL_T-Q9", "K37219-5301", 855},
                                           IdentityCase{"ORVEL_T-Q9", "", 855},
                                           IdentityCase{"ORVEL_T-Q8", "K37219-5300", 855},
                                           IdentityCase{"orvel_t-q9", "K37219-5300", 855},
                                           IdentityCase{"ORVEL_T-Q9X", "K37219-5300", 855},
                                           IdentityCase{"ORVEL_T-Q9", "K37219-530", 855}));

TEST(Identity, UnterminatedFieldsNeverMatch) {
    auto block = SampleBlock();
    // Leaves no terminator in the field. The comparison must not depend on finding one, or it
    // would run on into whatever follows the identifier.
    std::memset(block->cameraId, 'K', sizeof block->cameraId);
    EXPECT_EQ(CheckCameraIdentity(*block), kCameraIdentityFailed);
    auto zero = NewBlock();
    // A zeroed block, such as NewBlock returns, must not pass as a valid camera.
    EXPECT_EQ(CheckCameraIdentity(*zero), kCameraIdentityFailed);
}

TEST(SelectCamera, SourcesInOrder) {
    auto sample = SampleBlock();
    const std::string path = TempPath("ORVEL_T-Q9.dat");
    ASSERT_TRUE(qrfgen::WriteCameraParamFile(path, *sample));
    auto record = std::make_unique<ENHANCE_PARAM>();
    // The defaults have to leave the override off, or the first three calls below would not reach
    // the file or the built-in data.
    SetEnhanceParamDefaults(record.get());
    auto block = NewBlock();

    EXPECT_EQ(SelectCameraData(nullptr, record.get(), block.get()), CameraDataSource::BuiltIn);
    EXPECT_EQ(SelectCameraData(TempPath("absent.dat").c_str(), record.get(), block.get()), CameraDataSource::BuiltIn);
    EXPECT_EQ(SelectCameraData(path.c_str(), record.get(), block.get()), CameraDataSource::File);
    EXPECT_EQ(std::memcmp(block.get(), sample.get(), sizeof *block), 0);

    // The override block wins over the file, and over no file.
    record->cameraDataOverride = 1;
    // Differs from the sample's 2.0, so the value found in the block tells which source filled it.
    record->cameraData.gains[0] = 3.25;
    EXPECT_EQ(SelectCameraData(path.c_str(), record.get(), block.get()), CameraDataSource::Override);
    EXPECT_EQ(block->gains[0], 3.25);
    EXPECT_EQ(SelectCameraData(nullptr, record.get(), block.get()), CameraDataSource::Override);
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- the sample camera

TEST(SampleCamera, GainsUndoTheDaylightBalance) {
    auto b = SampleBlock();
    EXPECT_EQ(b->gains[0], 2.0);
    EXPECT_EQ(b->gains[1], 1.0);
    EXPECT_EQ(b->gains[2], 1.0);
    EXPECT_EQ(b->gains[3], 10.0 / 7.0);
    // There are three balance values for four gains; the middle one serves gains 1 and 2.
    const double balance[4] = {qrfgen::kSampleDaylightBalance[0], qrfgen::kSampleDaylightBalance[1],
                               qrfgen::kSampleDaylightBalance[1], qrfgen::kSampleDaylightBalance[2]};
    // The tolerance allows for rounding, since 10/7 has no exact binary form and its product with
    // the balance may miss 1 by a last digit.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(balance[c] * b->gains[c], 1.0, 1e-15) << c;
}

TEST(SampleCamera, CurvesMatricesAndIdentity) {
    auto b = SampleBlock();
    // ASSERT stops at the first wrong entry instead of reporting up to 4096 failures per curve.
    for (const auto& curve : b->curves)
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(curve[i], i);
    EXPECT_EQ(b->matrix1[0], 0.719242);
    EXPECT_EQ(b->matrix1[5], -0.166817);
    EXPECT_EQ(b->matrix2[8], 1.518139961);
    EXPECT_EQ(CheckCameraIdentity(*b), 0);
}

struct NodeCase {
    int a, b, c;
    int x, y, z;   // camera matrix times 4096 (a, b, c), truncated toward zero
};

// The matrix sum is truncated once, not term by term. At (1, 1, 1) X is 4059, while the separately
// truncated columns 2946 + 917 + 195 would give 4058.
class SampleTable : public ::testing::TestWithParam<NodeCase> {};

TEST_P(SampleTable, NodesAreTheMatrixAtTheGridCorners) {
    auto blk = SampleBlock();
    const CAM_COLOUR_TABLE& t = blk->table1;
    ASSERT_EQ(t.nodeCount, 2);
    EXPECT_EQ(t.nodePos[0], 0);
    EXPECT_EQ(t.nodePos[1], 4096);
    const NodeCase& c = GetParam();
    const size_t at = 867 * c.a + 51 * c.b + 3 * c.c;
    // Nodes are kept as unsigned 16-bit values but carry signed numbers: -382 is stored as 65154,
    // and the cast brings the sign back.
    EXPECT_EQ(int16_t(t.nodes[at]), c.x);
    EXPECT_EQ(int16_t(t.nodes[at + 1]), c.y);
    EXPECT_EQ(int16_t(t.nodes[at + 2]), c.z);
}

// e.g. (0, 1, 0): X = 4096 x 0.224019 = 917.58; Z = 4096 x -0.093262 = -382.002 -> -382.
// (1, 1, 1): Y = 4096 x (0.310262 + 0.856555 - 0.166817) = 4096.
INSTANTIATE_TEST_SUITE_P(Corners, SampleTable,
                         ::testing::Values(NodeCase{0, 0, 0, 0, 0, 0}, NodeCase{0, 0, 1, 195, -683, 4248},
                                           NodeCase{0, 1, 0, 917, 3508, -382}, NodeCase{1, 0, 0, 2946, 1270, 80},
                                           NodeCase{1, 1, 0, 3863, 4779, -301}, NodeCase{1, 1, 1, 4059, 4096, 3947}));

TEST(SampleCamera, IncandescentTableComesFromTheSecondMatrix) {
    auto b = SampleBlock();
    // (0, 0, 1): 4096 x (0.171943334, -0.067909867, 1.518139961) = 704.28, -278.16, 6218.30.
    const size_t at = 3;
    EXPECT_EQ(int16_t(b->table2.nodes[at]), 704);
    EXPECT_EQ(int16_t(b->table2.nodes[at + 1]), -278);
    EXPECT_EQ(int16_t(b->table2.nodes[at + 2]), 6218);
}

struct ToneCase {
    int entry, value;
};

// Entry 1 gives 32768 / 107.6 = 304.4, so 304. The last entry would come to 32768 and is held at
// 32767, the same value as the entry before it, which comes to about 32767.55.
class SampleTone : public ::testing::TestWithParam<ToneCase> {};

// Gamma 0.45: 32768 (e / 32767)^0.45, integer part, 32767 at the top.
TEST_P(SampleTone, CarriesTheGamma) {
    auto b = SampleBlock();
    EXPECT_EQ(b->toneTable[GetParam().entry], GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Entries, SampleTone,
                         ::testing::Values(ToneCase{0, 0}, ToneCase{1, 304}, ToneCase{100, 2418},
                                           ToneCase{16384, 23987}, ToneCase{32766, 32767}, ToneCase{32767, 32767}));

TEST(SampleCamera, IdentityToneTableOnRequest) {
    auto b = NewBlock();
    // With this option each of the 32768 entries maps to itself, so the tone table leaves values
    // from 0 to 32767 unchanged.
    qrfgen::BuildSampleCameraData(b.get(), qrfgen::SampleToneTable::Identity);
    for (int i = 0; i < 32768; ++i) ASSERT_EQ(b->toneTable[i], i);
}
