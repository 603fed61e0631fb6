// The development parameter record: stored layout, defaults, round trip, the
// tool-parameter copy operations and the white-balance and film resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "shared/byte_stream.h"
#include "shared/enhance_param.h"

using namespace lumidesk;

namespace {

// Returns a record whose bytes are all zero. The memset covers any padding as well as the fields,
// which the whole-record memcmp checks below depend on. The record is close to 160 KB, so it lives
// on the heap and the caller owns it.
std::unique_ptr<ENHANCE_PARAM> NewRecord() {
    auto p = std::make_unique<ENHANCE_PARAM>();
    std::memset(p.get(), 0, sizeof *p);
    return p;
}

// Builds the value byte by byte, so the result does not depend on the host's byte order. Each byte
// is widened to uint32_t before the shift, because a promoted int shifted left by 24 could reach
// the sign bit. The caller must make sure that at + 3 is inside the vector; nothing is checked
// here.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Fills a record's memory with a byte pattern (every field non-zero somewhere).
void FillPattern(ENHANCE_PARAM* p, uint8_t seed) {
    auto* b = reinterpret_cast<uint8_t*>(p);
    // i * 31 alone repeats every 256 bytes, so the i / 251 term shifts the pattern as it goes.
    // With seed 7, byte 0 is 7 and byte 256 is 8, which lets a field copied from 256 bytes away be
    // noticed. Doubles receive arbitrary bit patterns this way, so filled records are compared
    // with memcmp and not by value.
    for (size_t i = 0; i < sizeof *p; ++i) b[i] = uint8_t(i * 31 + seed + i / 251);
}

// The fields written as 0 whatever the record holds.
void ClearUnstoredFields(ENHANCE_PARAM* p) {
    // This list has to match what the writer zeroes. FillPattern puts non-zero bytes in such
    // fields, so one left out here makes the memcmp in the memory-image and round-trip tests fail.
    p->cameraFileRef = 0;
    p->gap34 = 0;
    std::memset(p->cameraData.unused30, 0, sizeof p->cameraData.unused30);
    p->rawTuning.unused4 = 0;
    p->rawTuning.unused52 = 0;
    p->rawTuning.unused68 = 0;
}

}  // namespace

// ---------------------------------------------------------------- layout

struct FieldCase {
    const char* name;
    // Starts from an all-zero record and must only touch bytes inside the four-byte window at
    // offset, because the test demands zero everywhere else.
    std::function<void(ENHANCE_PARAM&)> set;   // stores a marker value
    // First byte of the window in the stored record. For a double it points at the upper half,
    // four bytes after the start of the field.
    size_t offset;
    // Narrow fields share the window with their neighbours: grayRed 0x1234 and grayGreen 0xABCD at
    // offset 28 read back as 0xABCD1234. Negative markers appear in two's complement, so a tint of
    // -10 is 0xFFFFFFF6.
    uint32_t expected;   // little-endian 32-bit value found at offset in the stored bytes
};

class StoredLayout : public ::testing::TestWithParam<FieldCase> {};

// Stores a record with one marker set and checks both that the marker is at its offset and that no
// other byte changed. The second half catches fields that overlap or are written twice.
TEST_P(StoredLayout, FieldLandsAtItsOffset) {
    const FieldCase& c = GetParam();
    auto p = NewRecord();
    c.set(*p);
    std::vector<uint8_t> bytes = StoreEnhanceParam(*p);
    // Fatal on purpose: LE32 and the loop below index the vector without a bounds check of their
    // own.
    ASSERT_EQ(bytes.size(), 159776u);
    EXPECT_EQ(LE32(bytes, c.offset), c.expected) << c.name;
    // Nothing else is non-zero.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The window is exempt because its value was compared above. Double markers such as 1.5 or
        // -2.0 have a zero lower word, so their other four bytes, which lie outside the window,
        // still pass as zero.
        const bool inField = i >= c.offset && i < c.offset + 4;
        // ASSERT ends the case at the first stray byte; with EXPECT one misplaced block could
        // report thousands of failures.
        ASSERT_EQ(inField ? 0 : bytes[i], 0) << c.name << " byte " << i;
    }
}

// Offsets written as 240 + n are relative to the start of cameraData. Each table there is a 4-byte
// count, 17 positions of 2 bytes (34 bytes) and 17 x 17 x 17 nodes of three 16-bit values, 29516
// bytes in all, which takes table 1 at 33024 to table 2 at 62540. Node (1,0,0) is therefore entry
// 17 x 17 x 3 = 867. The generated names use the index because GoogleTest accepts only letters,
// digits and underscores in them, while the case names contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Record, StoredLayout,
    ::testing::Values(
        FieldCase{"redo small preview", [](ENHANCE_PARAM& p) { p.redoSmallPreview = 1; }, 0, 1},
        FieldCase{"redo colour", [](ENHANCE_PARAM& p) { p.redoColour = 1; }, 4, 1},
        FieldCase{"wb mode", [](ENHANCE_PARAM& p) { p.whiteBalanceMode = 255; }, 12, 255},
        FieldCase{"wb preset", [](ENHANCE_PARAM& p) { p.whiteBalancePreset = 16; }, 16, 16},
        FieldCase{"temperature", [](ENHANCE_PARAM& p) { p.colourTemperature = 6500; }, 20, 6500},
        FieldCase{"tint", [](ENHANCE_PARAM& p) { p.tint = -10; }, 24, 0xFFFFFFF6u},
        FieldCase{"gray red+green", [](ENHANCE_PARAM& p) { p.grayRed = 0x1234; p.grayGreen = 0xABCD; }, 28, 0xABCD1234u},
        FieldCase{"gray blue", [](ENHANCE_PARAM& p) { p.grayBlue = 0xFEDC; }, 32, 0x0000FEDCu},
        FieldCase{"exposure", [](ENHANCE_PARAM& p) { p.exposure = -20; }, 36, 0xFFFFFFECu},
        FieldCase{"film type", [](ENHANCE_PARAM& p) { p.filmType = 5; }, 40, 5},
        FieldCase{"levels highlight", [](ENHANCE_PARAM& p) { p.levelsHighlight = 25; }, 44, 25},
        FieldCase{"levels shadow", [](ENHANCE_PARAM& p) { p.levelsShadow = -25; }, 48, 0xFFFFFFE7u},
        FieldCase{"saturation", [](ENHANCE_PARAM& p) { p.saturation = 3; }, 52, 3},
        FieldCase{"edge", [](ENHANCE_PARAM& p) { p.edgeEnhance = -5; }, 56, 0xFFFFFFFBu},
        FieldCase{"film tint", [](ENHANCE_PARAM& p) { p.filmTint = 4; }, 60, 4},
        FieldCase{"contrast", [](ENHANCE_PARAM& p) { p.contrast = 2; }, 64, 2},
        FieldCase{"noise reduction", [](ENHANCE_PARAM& p) { p.noiseReduction = 5; }, 68, 5},
        FieldCase{"mono filter", [](ENHANCE_PARAM& p) { p.monochromeFilter = 4; }, 72, 4},
        FieldCase{"vignetting lens", [](ENHANCE_PARAM& p) { p.vignettingLens = 9; }, 76, 9},
        FieldCase{"vignetting intensity", [](ENHANCE_PARAM& p) { p.vignettingIntensity = -20; }, 80, 0xFFFFFFECu},
        FieldCase{"colour space", [](ENHANCE_PARAM& p) { p.outputColourSpace = 2; }, 84, 2},
        FieldCase{"camera colour mode", [](ENHANCE_PARAM& p) { p.cameraColourMode = 1; }, 88, 1},
        FieldCase{"master curve count", [](ENHANCE_PARAM& p) { p.masterCurve.count = 10; }, 92, 10},
        FieldCase{"master curve point 0", [](ENHANCE_PARAM& p) { p.masterCurve.points[0][0] = 0x11; p.masterCurve.points[0][1] = 0x22; p.masterCurve.points[1][0] = 0x33; p.masterCurve.points[1][1] = 0x44; }, 96, 0x44332211u},
        FieldCase{"red curve", [](ENHANCE_PARAM& p) { p.redCurve.count = 3; }, 128, 3},
        FieldCase{"green curve", [](ENHANCE_PARAM& p) { p.greenCurve.count = 4; }, 164, 4},
        FieldCase{"blue curve last point", [](ENHANCE_PARAM& p) { p.blueCurve.points[15][0] = 0xEE; p.blueCurve.points[15][1] = 0xFF; }, 232, 0xFFEE0000u},
        FieldCase{"override flag", [](ENHANCE_PARAM& p) { p.cameraDataOverride = 1; }, 236, 1},
        FieldCase{"override name", [](ENHANCE_PARAM& p) { std::memcpy(p.cameraData.cameraName, "ORVE", 4); }, 240, 0x4556524Fu},
        FieldCase{"override id", [](ENHANCE_PARAM& p) { std::memcpy(p.cameraData.cameraId, "K372", 4); }, 258, 0x3237334Bu},
        // 1.5 = 0x3FF8000000000000: the high word of the first gain at 240 + 32 + 4.
        FieldCase{"override gain 0 high word", [](ENHANCE_PARAM& p) { p.cameraData.gains[0] = 1.5; }, 276, 0x3FF80000u},
        FieldCase{"override curve 1 entry 0", [](ENHANCE_PARAM& p) { p.cameraData.curves[1][0] = 0x0FFF; }, 240 + 8256, 0x0FFF},
        FieldCase{"override matrix 2 first high word", [](ENHANCE_PARAM& p) { p.cameraData.matrix2[0] = -2.0; }, 240 + 32904 + 4, 0xC0000000u},
        FieldCase{"override vector 2 last high word", [](ENHANCE_PARAM& p) { p.cameraData.vector2[2] = 1.0; }, 240 + 33016 + 4, 0x3FF00000u},
        FieldCase{"override table 1 count", [](ENHANCE_PARAM& p) { p.cameraData.table1.nodeCount = 17; }, 240 + 33024, 17},
        FieldCase{"override table 2 first position", [](ENHANCE_PARAM& p) { p.cameraData.table2.nodePos[0] = 7; p.cameraData.table2.nodePos[1] = 9; }, 240 + 62544, 0x00090007u},
        FieldCase{"override table 2 node (1,0,0) X", [](ENHANCE_PARAM& p) { p.cameraData.table2.nodes[867] = 0x8001; }, 240 + 62540 + 4 + 34 + 2 * 867, 0x8001u},
        FieldCase{"override tone table last", [](ENHANCE_PARAM& p) { p.cameraData.toneTable[32767] = 0x7FFF; p.cameraData.toneTable[32766] = 0x0102; }, 240 + 92056 + 65532, 0x7FFF0102u},
        FieldCase{"film table present", [](ENHANCE_PARAM& p) { p.filmTablePresent = 1; }, 157832, 1},
        FieldCase{"film table entry 0", [](ENHANCE_PARAM& p) { p.filmTable[0] = -8; }, 157836, 0xFFFFFFF8u},
        FieldCase{"film table entry 119", [](ENHANCE_PARAM& p) { p.filmTable[119] = 4; }, 157836 + 4 * 119, 4},
        FieldCase{"raw tuning present", [](ENHANCE_PARAM& p) { p.rawTuningPresent = 1; }, 158348, 1},
        FieldCase{"raw tuning flag 1", [](ENHANCE_PARAM& p) { p.rawTuning.useLowerLimit = 1; }, 158352, 1},
        FieldCase{"raw tuning value 1 high word", [](ENHANCE_PARAM& p) { p.rawTuning.lowerLimit = -2.0; }, 158352 + 12, 0xC0000000u},
        FieldCase{"black override flag", [](ENHANCE_PARAM& p) { p.rawTuning.blackOverride = 1; }, 158352 + 16, 1},
        FieldCase{"black level 3", [](ENHANCE_PARAM& p) { p.rawTuning.blackLevels[3] = 130; }, 158352 + 32, 130},
        FieldCase{"raw tuning flag 2", [](ENHANCE_PARAM& p) { p.rawTuning.useBandWidth = 1; }, 158352 + 36, 1},
        FieldCase{"raw tuning value 2 high word", [](ENHANCE_PARAM& p) { p.rawTuning.bandWidth = 2.0; }, 158352 + 44, 0x40000000u},
        FieldCase{"raw tuning flag 3", [](ENHANCE_PARAM& p) { p.rawTuning.useDaylightThreshold = 1; }, 158352 + 48, 1},
        FieldCase{"raw tuning value 3 high word", [](ENHANCE_PARAM& p) { p.rawTuning.daylightThreshold = 1.0; }, 158352 + 60, 0x3FF00000u},
        FieldCase{"raw tuning flag 4", [](ENHANCE_PARAM& p) { p.rawTuning.useDaylightStrength = 1; }, 158352 + 64, 1},
        FieldCase{"raw tuning value 4 high word", [](ENHANCE_PARAM& p) { p.rawTuning.daylightStrength = 0.5; }, 158352 + 76, 0x3FE00000u},
        FieldCase{"clarix present", [](ENHANCE_PARAM& p) { p.clarixPresent = 1; }, 158432, 1},
        FieldCase{"clarix w1", [](ENHANCE_PARAM& p) { p.clarixW1 = 112; }, 158436, 112},
        FieldCase{"clarix w2", [](ENHANCE_PARAM& p) { p.clarixW2 = 8; }, 158440, 8},
        FieldCase{"iso on", [](ENHANCE_PARAM& p) { p.isoNoiseOn = 1; }, 158444, 1},
        FieldCase{"iso width", [](ENHANCE_PARAM& p) { p.isoNoiseWidth = 7; }, 158448, 7},
        FieldCase{"iso table", [](ENHANCE_PARAM& p) { p.isoNoiseTable[0] = 24; p.isoNoiseTable[3] = 64; }, 158452, 0x40000018u},
        FieldCase{"iso table end", [](ENHANCE_PARAM& p) { p.isoNoiseTable[511] = 0x99; }, 158452 + 508, 0x99000000u},
        FieldCase{"iso Y", [](ENHANCE_PARAM& p) { p.isoNoiseY = 1; }, 158964, 1},
        FieldCase{"iso Cb", [](ENHANCE_PARAM& p) { p.isoNoiseCb = 1; }, 158968, 1},
        FieldCase{"iso Cr", [](ENHANCE_PARAM& p) { p.isoNoiseCr = 1; }, 158972, 1},
        FieldCase{"iso loop", [](ENHANCE_PARAM& p) { p.isoNoiseLoop = 2; }, 158976, 2},
        FieldCase{"raw filter on", [](ENHANCE_PARAM& p) { p.rawNoiseOn = 1; }, 158980, 1},
        FieldCase{"raw filter width", [](ENHANCE_PARAM& p) { p.rawNoiseWidth = 3; }, 158984, 3},
        FieldCase{"raw filter table", [](ENHANCE_PARAM& p) { p.rawNoiseTable[1] = 14; }, 158988, 0x0E00u},
        FieldCase{"raw R", [](ENHANCE_PARAM& p) { p.rawNoiseR = 1; }, 159500, 1},
        FieldCase{"raw G1", [](ENHANCE_PARAM& p) { p.rawNoiseG1 = 1; }, 159504, 1},
        FieldCase{"raw G2", [](ENHANCE_PARAM& p) { p.rawNoiseG2 = 1; }, 159508, 1},
        FieldCase{"raw B", [](ENHANCE_PARAM& p) { p.rawNoiseB = 1; }, 159512, 1},
        FieldCase{"raw blend", [](ENHANCE_PARAM& p) { p.rawNoiseBlend = 400; }, 159516, 400},
        FieldCase{"editor red flags", [](ENHANCE_PARAM& p) { p.curveEditorFlags[0][0] = 1; }, 159520, 1},
        FieldCase{"editor master last flag", [](ENHANCE_PARAM& p) { p.curveEditorFlags[3][15] = -1; }, 159772, 0xFFFFFFFFu}),
    [](const ::testing::TestParamInfo<FieldCase>& param_info) { return "case" + std::to_string(param_info.index); });

TEST(StoredRecord, CameraFileReferenceIsWrittenAsZeroAndIgnoredWhenRead) {
    auto p = NewRecord();
    // Non-zero in memory, so the zero found at offset 8 has to come from the writer and not from
    // the record.
    p->cameraFileRef = 0xDEADBEEF;
    std::vector<uint8_t> bytes = StoreEnhanceParam(*p);
    EXPECT_EQ(LE32(bytes, 8), 0u);

    // The writer never produces these bytes, so they are patched in by hand to show that the
    // reader discards whatever is stored there.
    bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xAA;
    auto q = NewRecord();
    ASSERT_TRUE(LoadEnhanceParam(bytes.data(), bytes.size(), q.get()));
    EXPECT_EQ(q->cameraFileRef, 0u);
}

TEST(StoredRecord, MatchesTheInMemoryImageOnLittleEndianHosts) {
    // The struct has the stored layout; on a little-endian host the stored
    // bytes are its memory image with the unstored fields zero.
    uint16_t probe = 1;
    // On a big-endian host the multi-byte fields in memory are in the opposite order to the stored
    // ones, so comparing images would mean nothing. The round-trip test covers such hosts.
    if (*reinterpret_cast<uint8_t*>(&probe) != 1) GTEST_SKIP() << "big-endian host";
    auto p = NewRecord();
    FillPattern(p.get(), 7);
    ClearUnstoredFields(p.get());
    std::vector<uint8_t> bytes = StoreEnhanceParam(*p);
    // Besides guarding the memcmp, this ties the struct size to the stored size: padding added by
    // a new field would show up here.
    ASSERT_EQ(bytes.size(), sizeof(ENHANCE_PARAM));
    EXPECT_EQ(std::memcmp(bytes.data(), p.get(), bytes.size()), 0);
}

// Unlike the memory-image test this holds for either byte order, because writer and reader have to
// undo each other.
TEST(StoredRecord, RoundTripKeepsEveryStoredField) {
    auto p = NewRecord();
    FillPattern(p.get(), 99);
    auto q = NewRecord();
    std::vector<uint8_t> bytes = StoreEnhanceParam(*p);
    ASSERT_TRUE(LoadEnhanceParam(bytes.data(), bytes.size(), q.get()));
    // Cleared only after storing, so the writer was given non-zero values in these fields and the
    // reader must still return them as 0.
    ClearUnstoredFields(p.get());
    EXPECT_EQ(std::memcmp(p.get(), q.get(), sizeof *p), 0);
}

// Puts a marker word before and after the record. The trailing marker reads back correctly only if
// writer and reader both move on by exactly 159776 bytes.
TEST(StoredRecord, ReadsFromTheMiddleOfALargerFile) {
    auto p = NewRecord();
    SetEnhanceParamDefaults(p.get());
    p->exposure = 13;
    ByteWriter w(ByteOrder::Little);
    w.u32le(0xCAFEF00D);
    WriteEnhanceParam(w, *p);
    w.u32le(0x12345678);
    ASSERT_EQ(w.size(), 4u + 159776u + 4u);

    ByteReader r(w.buffer().data(), w.size(), ByteOrder::Little);
    // This read also moves the reader to offset 4, where the record begins; ReadEnhanceParam
    // starts from the current position.
    EXPECT_EQ(r.u32le(), 0xCAFEF00Du);
    auto q = NewRecord();
    ASSERT_TRUE(ReadEnhanceParam(r, q.get()));
    EXPECT_EQ(q->exposure, 13);
    EXPECT_EQ(r.u32le(), 0x12345678u);
}

TEST(StoredRecord, ShortInputIsRefusedAndLeavesAZeroRecord) {
    auto p = NewRecord();
    SetEnhanceParamDefaults(p.get());
    std::vector<uint8_t> bytes = StoreEnhanceParam(*p);
    auto q = NewRecord();
    // The target is filled first, so the zeros found afterwards are the work of the failed load
    // and not left from NewRecord.
    FillPattern(q.get(), 3);
    // A single byte short is enough for refusal. No partly read record is left behind: even the
    // fields whose bytes were present end up 0.
    EXPECT_FALSE(LoadEnhanceParam(bytes.data(), bytes.size() - 1, q.get()));
    auto zero = NewRecord();
    EXPECT_EQ(std::memcmp(q.get(), zero.get(), sizeof *q), 0);
    // A null pointer with length 0 is one more short input and returns false.
    EXPECT_FALSE(LoadEnhanceParam(nullptr, 0, q.get()));
}

// ---------------------------------------------------------------- defaults

TEST(Defaults, UserFields) {
    auto p = NewRecord();
    // Old contents are made non-zero first; otherwise a field that SetEnhanceParamDefaults forgets
    // would pass as a default of 0.
    FillPattern(p.get(), 1);
    SetEnhanceParamDefaults(p.get());
    EXPECT_EQ(p->redoSmallPreview, 0);
    EXPECT_EQ(p->redoColour, 0);
    EXPECT_EQ(p->whiteBalanceMode, 1);
    EXPECT_EQ(p->whiteBalancePreset, 0);
    EXPECT_EQ(p->colourTemperature, 2000);
    EXPECT_EQ(p->tint, 0);
    EXPECT_EQ(p->exposure, 0);
    EXPECT_EQ(p->filmType, 0);
    EXPECT_EQ(p->outputColourSpace, 0);
    EXPECT_EQ(p->vignettingLens, 0);
    EXPECT_EQ(p->cameraDataOverride, 0);
    // The default curve is the identity: two points, (0,0) and (255,255), so each input level maps
    // to itself.
    for (const TONE_CURVE* c : {&p->masterCurve, &p->redCurve, &p->greenCurve, &p->blueCurve}) {
        EXPECT_EQ(c->count, 2);
        EXPECT_EQ(c->points[0][0], 0);
        EXPECT_EQ(c->points[0][1], 0);
        EXPECT_EQ(c->points[1][0], 255);
        EXPECT_EQ(c->points[1][1], 255);
        // Points 2 to 15 lie beyond count but are still stored, so they must be zero too. The OR
        // is 0 only if both coordinates are.
        for (int i = 2; i < 16; ++i) EXPECT_EQ(c->points[i][0] | c->points[i][1], 0);
    }
    // Compared as one block, which includes the curves, matrices and tables that have no check of
    // their own here.
    CAMERA_DATA zero{};
    EXPECT_EQ(std::memcmp(&p->cameraData, &zero, sizeof zero), 0);
    for (const auto& block : p->curveEditorFlags)
        for (int32_t v : block) EXPECT_EQ(v, 0);
}

TEST(Defaults, ToolParameterFieldsWithFiltersOn) {
    auto p = NewRecord();
    FillPattern(p.get(), 2);
    SetEnhanceParamDefaults(p.get());
    EXPECT_EQ(p->filmTablePresent, 0);
    for (int32_t v : p->filmTable) ASSERT_EQ(v, 0);
    EXPECT_EQ(p->rawTuningPresent, 0);
    // The OR is 0 only when all five flags are 0. A failure does not tell which flag was set.
    EXPECT_EQ(p->rawTuning.useLowerLimit | p->rawTuning.useBandWidth | p->rawTuning.useDaylightThreshold |
                  p->rawTuning.useDaylightStrength | p->rawTuning.blackOverride,
              0);
    EXPECT_EQ(p->clarixPresent, 0);
    // The clarix weights and the filter settings below hold usable values even while their present
    // or on flag is 0, so switching a flag on needs no further set-up.
    EXPECT_EQ(p->clarixW1, 112);
    EXPECT_EQ(p->clarixW2, 8);
    EXPECT_EQ(p->isoNoiseOn, 1);
    EXPECT_EQ(p->isoNoiseWidth, 7);
    EXPECT_EQ(p->isoNoiseY, 0);
    EXPECT_EQ(p->isoNoiseCb, 0);
    EXPECT_EQ(p->isoNoiseCr, 1);
    EXPECT_EQ(p->isoNoiseLoop, 2);
    EXPECT_EQ(p->rawNoiseOn, 1);
    EXPECT_EQ(p->rawNoiseWidth, 3);
    EXPECT_EQ(p->rawNoiseR, 1);
    EXPECT_EQ(p->rawNoiseG1, 0);
    EXPECT_EQ(p->rawNoiseG2, 0);
    EXPECT_EQ(p->rawNoiseB, 1);
    EXPECT_EQ(p->rawNoiseBlend, 400);
    // 7 x 7 of 24 with 64 in the centre (row 3, column 3 = entry 24).
    for (int i = 0; i < 512; ++i) ASSERT_EQ(p->isoNoiseTable[i], i == 24 ? 64 : i < 49 ? 24 : 0) << i;
    // 3 x 3 of 14 with 64 in the centre (entry 4).
    for (int i = 0; i < 512; ++i) ASSERT_EQ(p->rawNoiseTable[i], i == 4 ? 64 : i < 9 ? 14 : 0) << i;
}

// The second argument of ResetToolParameters drives just isoNoiseOn and rawNoiseOn. Both records
// start out zeroed, so fields the reset does not touch are equal as well.
TEST(Defaults, ResetWithFiltersOffDiffersOnlyInTheTwoOnFlags) {
    auto on = NewRecord();
    auto off = NewRecord();
    ResetToolParameters(on.get(), true);
    ResetToolParameters(off.get(), false);
    EXPECT_EQ(off->isoNoiseOn, 0);
    EXPECT_EQ(off->rawNoiseOn, 0);
    // Setting the two flags by hand removes the expected difference, after which the whole images
    // must be identical, kernels and widths included.
    off->isoNoiseOn = 1;
    off->rawNoiseOn = 1;
    EXPECT_EQ(std::memcmp(on.get(), off.get(), sizeof *on), 0);
}

// ---------------------------------------------------------------- copy operations

struct CopyCase {
    const char* name;
    // Destination first, source second, as with memcpy.
    void (*copy)(ENHANCE_PARAM*, const ENHANCE_PARAM*);
    // Half-open range of byte offsets in the record: begin is copied, end is not.
    size_t begin, end;
};

class ToolCopy : public ::testing::TestWithParam<CopyCase> {};

// Compares every byte of the destination after the copy: inside the range it must equal the
// source, outside it must keep its earlier value.
TEST_P(ToolCopy, CopiesExactlyItsByteRange) {
    const CopyCase& c = GetParam();
    auto src = NewRecord();
    auto dst = NewRecord();
    auto before = NewRecord();
    // Seeds 11 and 200 make source and destination differ by 189 (modulo 256) at every offset, so
    // one byte too many or too few cannot go unnoticed.
    FillPattern(src.get(), 11);
    FillPattern(dst.get(), 200);
    // Snapshot taken before the copy; it is the expected content outside the range.
    std::memcpy(before.get(), dst.get(), sizeof *dst);
    c.copy(dst.get(), src.get());
    const auto* s = reinterpret_cast<const uint8_t*>(src.get());
    const auto* d = reinterpret_cast<const uint8_t*>(dst.get());
    const auto* b = reinterpret_cast<const uint8_t*>(before.get());
    for (size_t i = 0; i < sizeof(ENHANCE_PARAM); ++i)
        ASSERT_EQ(d[i], (i >= c.begin && i < c.end) ? s[i] : b[i]) << c.name << " byte " << i;
}

// The two ranges meet at 158980, the offset of rawNoiseOn, without overlapping. Together they run
// from filmTablePresent to the end of rawNoiseBlend at 159520, so the user's settings in front and
// the curve editor flags behind survive both copies.
INSTANTIATE_TEST_SUITE_P(Record, ToolCopy,
                         ::testing::Values(CopyCase{"film, tuning, clarix, iso", CopyFilmAndIsoNoiseParams, 157832, 158980},
                                           CopyCase{"raw channel filter", CopyRawNoiseParams, 158980, 159520}));

// ---------------------------------------------------------------- white balance

struct AsShotCase {
    bool hasLightSource;
    // Has no effect while hasLightSource is false: the row {false, 3, true, 1} still resolves to
    // 16.
    int lightSource;
    bool hasWhiteBalance;
    int whiteBalance;
    // Expected preset code as the record stores it, where 16 stands for Auto.
    int preset;
};

class AsShot : public ::testing::TestWithParam<AsShotCase> {};

TEST_P(AsShot, MapsTheExifLight) {
    const AsShotCase& c = GetParam();
    // Filled by position, so the order of these four must follow the members of ExifLight.
    ExifLight exif{c.hasLightSource, c.lightSource, c.hasWhiteBalance, c.whiteBalance};
    EXPECT_EQ(ResolveAsShotPreset(exif), c.preset);
}

// Several Exif codes share a preset: daylight 1, flash 4 and fine weather 9 all give 1, and the
// fluorescent codes 2 and 14 give 4. Codes without a preset of their own, here 0, 17 and 255, fall
// back to Auto, as does a file without a LightSource.
INSTANTIATE_TEST_SUITE_P(
    Exif, AsShot,
    ::testing::Values(AsShotCase{false, 0, false, 0, 16}, AsShotCase{false, 3, true, 1, 16},
                      AsShotCase{true, 1, false, 0, 1}, AsShotCase{true, 4, false, 0, 1},
                      AsShotCase{true, 9, false, 0, 1}, AsShotCase{true, 2, false, 0, 4},
                      AsShotCase{true, 14, false, 0, 4}, AsShotCase{true, 3, false, 0, 14},
                      AsShotCase{true, 10, false, 0, 2}, AsShotCase{true, 11, false, 0, 3},
                      AsShotCase{true, 12, false, 0, 8}, AsShotCase{true, 13, false, 0, 7},
                      AsShotCase{true, 15, false, 0, 6}, AsShotCase{true, 0, false, 0, 16},
                      AsShotCase{true, 17, false, 0, 16}, AsShotCase{true, 255, false, 0, 16},
                      // WhiteBalance 0 (auto) overrides the light source; 1 (manual) does not.
                      AsShotCase{true, 3, true, 0, 16}, AsShotCase{true, 3, true, 1, 14}));

struct WbCase {
    int mode, preset, temperature, tint;
    ExifLight exif;
    WbKind kind;
    // Checked for Preset and Automatic only; in the other rows the 0 is a filler.
    int index;
    // The tint on the colour pass's scale, 25 times the record's tint: -3 becomes -75 and 10
    // becomes 250.
    int tint25;
};

class WhiteBalance : public ::testing::TestWithParam<WbCase> {};

TEST_P(WhiteBalance, ResolvesToTheColourPassKind) {
    const WbCase& c = GetParam();
    auto p = NewRecord();
    SetEnhanceParamDefaults(p.get());
    p->whiteBalanceMode = c.mode;
    p->whiteBalancePreset = c.preset;
    p->colourTemperature = c.temperature;
    p->tint = c.tint;
    WhiteBalanceRequest r = ResolveWhiteBalance(*p, c.exif);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == WbKind::Preset || c.kind == WbKind::Automatic) {
        EXPECT_EQ(r.index, c.index);
    }
    EXPECT_EQ(r.tint25, c.tint25);
    // The record's temperature is passed through for every kind, presets included; the colour
    // pass's own value comes back later through WriteBackWhiteBalance.
    EXPECT_EQ(r.temperature, c.temperature);
}

// The core index is the record's preset minus one: 1 gives 0 and 15 gives 14. Preset 16 becomes
// Automatic with index 15. Preset 0 is As Shot and goes through the Exif light first, so
// LightSource 3 gives preset 14 and then index 13, while a file without one ends as Automatic.
INSTANTIATE_TEST_SUITE_P(
    Record, WhiteBalance,
    ::testing::Values(
        // As Shot on a file whose LightSource is 3: Incandescent, core index 13.
        WbCase{1, 0, 2000, 0, {true, 3, false, 0}, WbKind::Preset, 13, 0},
        WbCase{1, 0, 2000, 0, {false, 0, false, 0}, WbKind::Automatic, 15, 0},
        WbCase{1, 1, 2000, 0, {}, WbKind::Preset, 0, 0},
        WbCase{1, 15, 2000, 0, {}, WbKind::Preset, 14, 0},
        WbCase{1, 16, 2000, 0, {}, WbKind::Automatic, 15, 0},
        WbCase{255, 0, 6500, -3, {}, WbKind::Custom, 0, -75},
        WbCase{255, 0, 3000, 10, {}, WbKind::Custom, 0, 250},
        WbCase{2, 0, 2000, 0, {}, WbKind::GrayPoint, 0, 0}));

TEST(WhiteBalance, GrayPointIsHandedOver) {
    auto p = NewRecord();
    SetEnhanceParamDefaults(p.get());
    p->whiteBalanceMode = WB_MODE_GRAY_POINT;
    // Three different values, so that swapped channels would be seen.
    p->grayRed = 1000;
    p->grayGreen = 2000;
    p->grayBlue = 3000;
    WhiteBalanceRequest r = ResolveWhiteBalance(*p, {});
    EXPECT_EQ(r.gray[0], 1000);
    EXPECT_EQ(r.gray[1], 2000);
    EXPECT_EQ(r.gray[2], 3000);
}

struct WriteBackCase {
    int mode, preset;
    // What the colour pass reports after its run. A temperature of 0 means that it reported none.
    int coreTemperature, coreTint25;
    int temperature, tint;   // written back
};

class WbWriteBack : public ::testing::TestWithParam<WriteBackCase> {};

TEST_P(WbWriteBack, WritesWhatTheColourPassUsed) {
    const WriteBackCase& c = GetParam();
    auto p = NewRecord();
    SetEnhanceParamDefaults(p.get());
    p->whiteBalanceMode = c.mode;
    p->whiteBalancePreset = c.preset;
    // The request has to be resolved before the write-back, because its kind decides how a
    // temperature of 0 is treated. The record's preset is not enough: 0 (As Shot) can turn into
    // Automatic.
    WhiteBalanceRequest used = ResolveWhiteBalance(*p, {});
    WriteBackWhiteBalance(p.get(), used, c.coreTemperature, c.coreTint25);
    EXPECT_EQ(p->colourTemperature, c.temperature);
    EXPECT_EQ(p->tint, c.tint);
}

// Tint goes back to the record's scale by integer division by 25, so 50 gives 2, 49 gives 1 and
// -60 gives -2. Automatic with temperature 0 writes 4000 and 4 and ignores the reported tint: the
// second row passes 50 and still gets 4, not 2. A preset with temperature 0 writes that 0
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Record, WbWriteBack,
    ::testing::Values(WriteBackCase{1, 16, 0, 0, 4000, 4},      // Auto without a temperature
                      WriteBackCase{1, 0, 0, 50, 4000, 4},      // As Shot resolved to Auto
                      WriteBackCase{1, 16, 5200, 50, 5200, 2},
                      WriteBackCase{1, 1, 5500, 50, 5500, 2},   // Fine Weather: 5500 K, tint 50
                      WriteBackCase{1, 4, 4200, 100, 4200, 4},
                      WriteBackCase{1, 14, 3000, 0, 3000, 0},
                      WriteBackCase{1, 16, 4200, 49, 4200, 1},  // division truncates
                      WriteBackCase{255, 0, 6500, -60, 6500, -2},  // toward zero for negatives
                      WriteBackCase{1, 1, 0, 50, 0, 2}));       // a preset reporting 0 is not Auto

// ---------------------------------------------------------------- film type

struct FilmCase {
    const char* name;
    int filmType;
    int monochromeFilter;       // record's
    CameraPictureValues camera;
    int expectedFilm;
    int expectedSaturation, expectedEdge, expectedTint, expectedContrast, expectedNoise;
    int expectedFilter;
};

class Film : public ::testing::TestWithParam<FilmCase> {};

TEST_P(Film, Resolves) {
    const FilmCase& c = GetParam();
    auto p = NewRecord();
    SetEnhanceParamDefaults(p.get());
    p->filmType = c.filmType;
    // The record holds 1 to 5 while the camera constants hold -1 to -4 and 2 for the same fields,
    // so each expected number tells which side it was taken from.
    p->saturation = 1;
    p->edgeEnhance = 2;
    p->filmTint = 3;
    p->contrast = 4;
    p->noiseReduction = 5;
    p->monochromeFilter = c.monochromeFilter;
    FilmSettings s = ResolveFilm(*p, c.camera);
    EXPECT_EQ(s.filmType, c.expectedFilm) << c.name;
    EXPECT_EQ(s.saturation, c.expectedSaturation) << c.name;
    EXPECT_EQ(s.edgeEnhance, c.expectedEdge) << c.name;
    EXPECT_EQ(s.filmTint, c.expectedTint) << c.name;
    EXPECT_EQ(s.contrast, c.expectedContrast) << c.name;
    EXPECT_EQ(s.noiseReduction, c.expectedNoise) << c.name;
    EXPECT_EQ(s.monochromeFilter, c.expectedFilter) << c.name;
}

// Camera values: saturation -1, edge -2, tint -3, contrast -4, noise 2.
constexpr CameraPictureValues kColourCamera{true, -1, -2, -3, -4, 2, 3, CAMERA_MODE_COLOUR};
// Differs from the colour camera in the mode alone, so any change in the result is due to the
// mode.
constexpr CameraPictureValues kMonoCamera{true, -1, -2, -3, -4, 2, 3, CAMERA_MODE_MONOCHROME};
// Filter 7 is not a known value and must resolve to 0.
constexpr CameraPictureValues kMonoCameraBadFilter{true, -1, -2, -3, -4, 2, 7, CAMERA_MODE_MONOCHROME};
// The first member is false, so the picture values after it must be ignored even though they are
// filled in.
constexpr CameraPictureValues kNoSettingsCamera{false, -1, -2, -3, -4, 2, 0, CAMERA_MODE_COLOUR};

// Film type 0 follows the camera. A monochrome camera gives black and white with saturation and
// tint forced to 0 and the camera's own filter; without picture settings the result is colour with
// the record's values. Types 1 to 5 take the record's values whatever the camera says, so "color"
// stays colour on a monochrome camera. The record's filter survives only for black and white,
// where 4 stays 4; the other types report 0.
INSTANTIATE_TEST_SUITE_P(
    Record, Film,
    ::testing::Values(
        FilmCase{"as shot colour", 0, 2, kColourCamera, FILM_COLOR, -1, -2, -3, -4, 2, 0},
        FilmCase{"as shot monochrome", 0, 2, kMonoCamera, FILM_BLACK_WHITE, 0, -2, 0, -4, 2, 3},
        FilmCase{"as shot monochrome, unknown filter", 0, 2, kMonoCameraBadFilter, FILM_BLACK_WHITE, 0, -2, 0, -4, 2, 0},
        FilmCase{"as shot without picture settings", 0, 2, kNoSettingsCamera, FILM_COLOR, 1, 2, 3, 4, 5, 0},
        FilmCase{"color", 1, 2, kMonoCamera, FILM_COLOR, 1, 2, 3, 4, 5, 0},
        FilmCase{"black and white", 2, 4, kColourCamera, FILM_BLACK_WHITE, 1, 2, 3, 4, 5, 4},
        FilmCase{"black and white, standard", 2, 0, kColourCamera, FILM_BLACK_WHITE, 1, 2, 3, 4, 5, 0},
        FilmCase{"sepia ignores the filter", 3, 4, kColourCamera, FILM_SEPIA, 1, 2, 3, 4, 5, 0},
        FilmCase{"monotone", 4, 1, kColourCamera, FILM_MONOTONE, 1, 2, 3, 4, 5, 0},
        FilmCase{"vivid", 5, 1, kColourCamera, FILM_VIVID, 1, 2, 3, 4, 5, 0}),
    [](const ::testing::TestParamInfo<FilmCase>& param_info) { return "case" + std::to_string(param_info.index); });

TEST(Record, VignettingFocalLengths) {
    // Indexed by lens number. Only 1 to 9 name a lens; 0 and numbers outside that range give 0,
    // which the entry for 10 and the separate check of -1 confirm.
    const int expected[] = {0, 12, 15, 21, 25, 28, 35, 50, 75, 90, 0};
    for (int lens = 0; lens <= 10; ++lens) EXPECT_EQ(VignettingFocalLength(lens), expected[lens]) << lens;
    EXPECT_EQ(VignettingFocalLength(-1), 0);
}

TEST(Record, ColourSpaceCode) {
    auto p = NewRecord();
    // Only the value 2 gives 100. Everything else, including the out-of-range 3 and -2, falls back
    // to 101, so a damaged record still yields a usable code.
    const int spaces[] = {0, 1, 2, 3, -2};
    const int codes[] = {101, 101, 100, 101, 101};
    for (int i = 0; i < 5; ++i) {
        p->outputColourSpace = spaces[i];
        EXPECT_EQ(FinishColourSpaceCode(*p), codes[i]) << spaces[i];
    }
}
