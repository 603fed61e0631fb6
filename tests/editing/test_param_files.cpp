// The four parameter files: byte layouts, tags, short files and the load rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editing/param_files.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Joins a tag and the bytes behind it without a terminating zero. The tags are padded with spaces
// to ten characters, so the data starts at offset 10.
std::vector<uint8_t> Bytes(const std::string& tag, std::vector<uint8_t> rest) {
    std::vector<uint8_t> v(tag.begin(), tag.end());
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
}

}  // namespace

TEST(ParamFiles, KsfLayout) {
    WhiteBalanceBlock b;
    b.kind = WB_FILE_PRESET;
    b.preset = 3;
    b.temperature = 4200;    // 0x1068
    b.tint = -4;
    // After the tag come the kind, the preset, the temperature with its high byte first, the tint
    // as a signed byte (-4 is 0xFC) and three 16-bit gray values: 21 bytes in all.
    std::vector<uint8_t> expected = Bytes("BM_STD    ", {2, 3, 0x10, 0x68, 0xFC, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(EncodeKsf(b), expected);
    WhiteBalanceBlock back;
    // Decoding starts from the literal bytes, so the reader is held to the layout itself and not
    // just to what the encoder writes.
    ASSERT_EQ(DecodeKsf(expected, &back), 0);
    EXPECT_EQ(back.temperature, 4200);
    EXPECT_EQ(back.tint, -4);

    WhiteBalanceBlock gray;
    gray.kind = WB_FILE_GRAY_POINT;
    // The gray values are also stored high byte first: 0x1234 becomes 12 34, and the middle value
    // keeps its default of zero.
    gray.gray[0] = 0x1234;
    gray.gray[2] = 0xFFFF;
    EXPECT_EQ(EncodeKsf(gray), Bytes("BM_STD    ", {1, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0xFF, 0xFF}));
}

TEST(ParamFiles, FsfAndSefLayout) {
    FilmBlock f;
    f.filmType = 2;
    f.saturation = 1;
    f.tint = 2;
    f.edgeEnhance = 3;
    f.contrast = -1;
    f.noiseReduction = 5;
    f.monochromeFilter = 4;
    // The values differ enough to expose most swapped fields. Contrast -1 is stored as 0xFF.
    EXPECT_EQ(EncodeFsf(f), Bytes("BM_FILM   ", {2, 1, 2, 3, 0xFF, 5, 4}));
    VignettingBlock v;
    v.lens = 9;
    v.intensity = -20;
    // The lens comes first, then the intensity as a signed byte: -20 is 256 - 20 = 236, or 0xEC.
    EXPECT_EQ(EncodeSef(v), Bytes("BM_SP     ", {9, 0xEC}));
    EXPECT_EQ(EncodeSef(v).size(), 12u);
    EXPECT_EQ(EncodeFsf(f).size(), 17u);
}

TEST(ParamFiles, BsfLayoutAndShortForm) {
    WholeSetBlock b;
    b.whiteBalance.kind = WB_FILE_CUSTOM;
    b.whiteBalance.temperature = 6500;
    b.film.filmType = 5;
    b.vignetting.lens = 1;
    b.curves[0].count = 2;
    b.curves[0].input[1] = 255;
    b.curves[0].output[1] = 255;
    b.curves[3].count = 3;
    b.levels.highlight = -25;
    b.levels.shadow = 7;
    std::vector<uint8_t> file = EncodeBsf(b);
    // The tag takes 10 bytes, white balance 11, film 7, vignetting 2, the four curves 21 each and
    // the levels 2, which makes 116.
    ASSERT_EQ(file.size(), 116u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 10), "BM_ALL    ");
    EXPECT_EQ(file[10], 3);           // white balance at 10
    EXPECT_EQ(file[21], 5);           // film at 21
    EXPECT_EQ(file[28], 1);           // vignetting at 28
    // A curve has one count byte, ten inputs and then ten outputs. The inputs therefore start at 1
    // and the outputs at 11 from the start of the curve.
    EXPECT_EQ(file[30], 2);           // master curve count at 30
    EXPECT_EQ(file[30 + 1 + 1], 255); // second input
    EXPECT_EQ(file[30 + 11 + 1], 255);// second output
    // The blue curve is the fourth, so three curves of 21 bytes lie between it and offset 30.
    EXPECT_EQ(file[30 + 63], 3);      // blue curve count
    EXPECT_EQ(file[114], 0xE7);       // highlight -25
    EXPECT_EQ(file[115], 7);

    struct Case { size_t size; int result; int highlight; int shadow; };
    // The levels are read as a pair: at 115 bytes the highlight is present, but both values still
    // come back as zero. At 113 bytes the last curve is incomplete, and 9 bytes do not even hold
    // the tag.
    const Case cases[] = {{116, 0, -25, 7}, {115, 0, 0, 0}, {114, 0, 0, 0}, {113, -1, 0, 0}, {9, -1, 0, 0}};
    for (const Case& c : cases) {
        WholeSetBlock back;
        // Starting from 99 proves that a short file makes the decoder write zero, rather than
        // leave the old value in place.
        back.levels.highlight = 99;
        std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(c.size));
        EXPECT_EQ(DecodeBsf(cut, &back), c.result) << c.size;
        // The output is compared after a success and left alone after a failure, where this test
        // promises nothing about its contents.
        if (c.result == 0) {
            EXPECT_EQ(back.levels.highlight, c.highlight) << c.size;
            EXPECT_EQ(back.levels.shadow, c.shadow) << c.size;
            EXPECT_EQ(back.curves[3].count, 3) << c.size;
        }
    }
}

TEST(ParamFiles, TagsMustMatch) {
    WholeSetBlock whole;
    whole.whiteBalance.kind = WB_FILE_PRESET;
    std::vector<uint8_t> bsf = EncodeBsf(whole);
    WhiteBalanceBlock wb;
    // The file is long enough for a white-balance block, so its tag is what must cause the
    // refusal.
    EXPECT_EQ(DecodeKsf(bsf, &wb), -1);   // a whole-set file is not a white-balance file
    FilmBlock f;
    EXPECT_EQ(DecodeFsf(EncodeKsf(wb), &f), -1);
    std::vector<uint8_t> ksf = EncodeKsf(wb);
    // One byte less than the full 21 is enough to fail; this format has no short form like the
    // whole set's.
    ksf.pop_back();
    EXPECT_EQ(DecodeKsf(ksf, &wb), -1);   // short
}

TEST(ParamFiles, FilesOnDisk) {
    // mkdtemp replaces the six X characters in place, so the template must be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/lumidesk_pf_XXXXXX";
    std::string dir = ::mkdtemp(tmpl);
    VignettingBlock v;
    v.lens = 4;
    v.intensity = 12;
    ASSERT_EQ(WriteSef(dir + "/a.sef", v), 0);
    VignettingBlock back;
    ASSERT_EQ(ReadSef(dir + "/a.sef", &back), 0);
    EXPECT_EQ(back.lens, 4);
    EXPECT_EQ(back.intensity, 12);
    EXPECT_EQ(ReadSef(dir + "/missing.sef", &back), -1);
    // Missing parent folders are reported as a failure and not created.
    EXPECT_EQ(WriteSef(dir + "/no/such/folder.sef", v), -1);
    fs::remove_all(dir);
}

TEST(ParamFileRules, PathChecks) {
    struct Case { const char* path; ParamFileKind kind; bool ok; };
    // The extension must match the kind and stand at the very end, in either letter case. A bare
    // "sef" without a dot does not count as an extension.
    const Case cases[] = {
        {"/p/a.ksf", ParamFileKind::WhiteBalance, true},
        {"/p/a.KSF", ParamFileKind::WhiteBalance, true},
        {"/p/a.ksf.bak", ParamFileKind::WhiteBalance, false},
        {"/p/a.fsf", ParamFileKind::WhiteBalance, false},
        {"/p/a.bsf", ParamFileKind::WholeSet, true},
        {"sef", ParamFileKind::Vignetting, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ParamFilePathAcceptable(c.path, c.kind), c.ok) << c.path;
    // A slash, 250 letters and a four-character extension give 255, the longest accepted path; one
    // more character is refused.
    std::string longPath = "/" + std::string(250, 'a') + ".ksf";
    EXPECT_EQ(longPath.size(), 255u);
    EXPECT_TRUE(ParamFilePathAcceptable(longPath, ParamFileKind::WhiteBalance));
    EXPECT_FALSE(ParamFilePathAcceptable("/" + longPath, ParamFileKind::WhiteBalance));
    // The folder keeps its trailing slash, so a file name can be appended directly.
    EXPECT_EQ(ParamFileFolderOf("/home/u/a.ksf"), "/home/u/");
}

TEST(ParamFileRules, KsfPresetNumbers) {
    struct Case { uint8_t preset; KsfLoadPlan::Action action; int list; };
    // The list starts with As Shot, so file numbers 0 to 15 move up by one and 16 goes to position
    // 0. Position 0 is also what a refused number reports, so the action has to be checked first.
    const Case cases[] = {
        {0, KsfLoadPlan::Preset, 1},       // Fine Weather
        {15, KsfLoadPlan::Preset, 16},     // Auto
        {16, KsfLoadPlan::Preset, 0},      // As Shot
        {17, KsfLoadPlan::Preset, 17},     // Custom, through the preset path
        {18, KsfLoadPlan::Nothing, 0},
        {200, KsfLoadPlan::Nothing, 0},    // negative as a signed byte
    };
    for (const Case& c : cases) {
        WhiteBalanceBlock b;
        b.kind = WB_FILE_PRESET;
        b.preset = c.preset;
        b.temperature = 5000;
        b.tint = 3;
        KsfLoadPlan p = PlanKsfLoad(b);
        EXPECT_EQ(p.action, c.action) << int(c.preset);
        EXPECT_EQ(p.listPosition, c.list) << int(c.preset);
    }
}

TEST(ParamFileRules, KsfClampsTemperatureAndTint) {
    struct Case { uint8_t kind; uint16_t t; int8_t tint; int expT; int expTint; };
    // An out-of-range value falls back to a fixed one and not to the nearest limit: 10001 gives
    // 2000, not 10000, and tint 11 gives 0, not 10. The limits 2000, 10000, -10 and 10 are
    // themselves accepted.
    const Case cases[] = {
        {WB_FILE_PRESET, 1999, -11, 2000, 0}, {WB_FILE_PRESET, 10001, 11, 2000, 0},
        {WB_FILE_CUSTOM, 10000, -10, 10000, -10}, {WB_FILE_CUSTOM, 2000, 10, 2000, 10},
    };
    for (const Case& c : cases) {
        WhiteBalanceBlock b;
        b.kind = c.kind;
        b.temperature = c.t;
        b.tint = c.tint;
        KsfLoadPlan p = PlanKsfLoad(b);
        EXPECT_EQ(p.temperature, c.expT);
        EXPECT_EQ(p.tint, c.expTint);
    }
    WhiteBalanceBlock other;
    // The kinds in use are 1 to 3, so 4 stands for an unknown kind and nothing may be loaded from
    // it.
    other.kind = 4;
    EXPECT_EQ(PlanKsfLoad(other).action, KsfLoadPlan::Nothing);
}

TEST(ParamFileRules, FilmRanges) {
    FilmBlock ok;
    // Each of the four values set here lies on a limit that is still allowed.
    ok.filmType = 5;
    ok.saturation = -5;
    ok.noiseReduction = 5;
    ok.monochromeFilter = 4;
    EXPECT_TRUE(FilmBlockInRange(ok));
    // Each bad record starts from the good one and breaks a single field, so a failure points at
    // that field's check.
    FilmBlock bad = ok;
    bad.filmType = 6;
    EXPECT_FALSE(FilmBlockInRange(bad));
    bad = ok;
    // Noise reduction starts at zero, unlike saturation, which may go down to -5.
    bad.noiseReduction = -1;
    EXPECT_FALSE(FilmBlockInRange(bad));
    bad = ok;
    bad.contrast = 6;
    EXPECT_FALSE(FilmBlockInRange(bad));
}

TEST(ParamFileRules, SaveAllAndLoadAll) {
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    p.whiteBalanceMode = WB_MODE_GRAY_POINT;
    p.grayRed = 100;
    // This temperature must not reach the file: in gray-point mode the block stores zero for
    // temperature and tint and carries the picked colour instead.
    p.colourTemperature = 6000;
    WholeSetBlock b = WholeSetFromParams(p);
    EXPECT_EQ(b.whiteBalance.kind, WB_FILE_GRAY_POINT);
    EXPECT_EQ(b.whiteBalance.temperature, 0);
    EXPECT_EQ(b.whiteBalance.tint, 0);
    EXPECT_EQ(b.whiteBalance.gray[0], 100);
    EXPECT_EQ(b.curves[0].count, 2);
    EXPECT_EQ(b.curves[0].input[1], 255);

    // A preset stored with temperature 0 loads with its nominal values.
    WholeSetBlock preset;
    preset.whiteBalance.kind = WB_FILE_PRESET;
    preset.whiteBalance.preset = 3;   // Fluorescent: Cool White
    preset.film.filmType = 9;         // out of range: As Shot
    ENHANCE_PARAM out;
    // The exposure is passed in by the caller because the file does not store one. File preset 3
    // becomes list position 4, and its stored zero temperature is replaced by 4200 with tint 4.
    ParamsFromWholeSet(preset, 15, &out);
    EXPECT_EQ(out.whiteBalanceMode, WB_MODE_PRESET);
    EXPECT_EQ(out.whiteBalancePreset, 4);
    EXPECT_EQ(out.colourTemperature, 4200);
    EXPECT_EQ(out.tint, 4);
    EXPECT_EQ(out.filmType, 0);
    EXPECT_EQ(out.exposure, 15);
    EXPECT_EQ(out.levelsHighlight, 0);

    // As Shot has no nominal pair of its own: it loads as position 0 with temperature 2000 and
    // tint 0.
    preset.whiteBalance.preset = WB_FILE_AS_SHOT;
    ParamsFromWholeSet(preset, 0, &out);
    EXPECT_EQ(out.whiteBalancePreset, 0);
    EXPECT_EQ(out.colourTemperature, 2000);
    EXPECT_EQ(out.tint, 0);

    WholeSetBlock custom;
    custom.whiteBalance.kind = WB_FILE_CUSTOM;
    custom.whiteBalance.temperature = 12000;   // not clamped
    custom.whiteBalance.tint = -12;
    // Custom values go through as stored, so a caller cannot rely on this path to keep the
    // temperature within 2000 to 10000 or the tint within -10 to 10.
    ParamsFromWholeSet(custom, 0, &out);
    EXPECT_EQ(out.whiteBalanceMode, WB_MODE_CUSTOM);
    EXPECT_EQ(out.colourTemperature, 12000);
    EXPECT_EQ(out.tint, -12);

    // The conversion is a rotation: list position 0 is file number 16, and positions from 1 go
    // down by one. File number 17 falls back to As Shot here, whereas PlanKsfLoad gives it
    // position 17.
    EXPECT_EQ(PresetToFileNumber(0), 16);
    EXPECT_EQ(PresetToFileNumber(16), 15);
    EXPECT_EQ(PresetFromFileNumber(16), 0);
    EXPECT_EQ(PresetFromFileNumber(17), 0);
}
