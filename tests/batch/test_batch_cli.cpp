// The headless batch program's options and runs: the naming, folder and
// whole-parameter-set options, and runs over a folder of generated raw files
// through the real engine under each naming and folder rule, a failing file,
// a second run beside the first, the folder lock, a full disk and Ctrl+C.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/console_interrupt.h"
#include "batch/develop_thread.h"
#include "shared/file_tools.h"
#include "batch/output_placement.h"
#include "editing/param_files.h"
#include "engine/engine_api.h"
#include "qrfgen/camera_file_writer.h"
#include "qrfgen/ext_params_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Builds an argv the way a shell would, with the program name in front. The pointers refer to the
// strings in args, which is a by-value parameter and so outlives the call to the parser.
bool Parse(std::vector<std::string> args, BatchOptions* o, std::string* error) {
    std::vector<const char*> argv{"lumidesk-batch"};
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// For argument lists that must be accepted. A refusal is recorded with EXPECT, not ASSERT, so the
// test goes on with whatever the parser had filled in, and the later checks may fail as a
// consequence of the first one.
BatchOptions Parsed(std::vector<std::string> args) {
    BatchOptions o;
    std::string error;
    EXPECT_TRUE(Parse(args, &o, &error)) << error;
    return o;
}

// The files of a folder tree, relative to it, without the lock file.
std::set<std::string> FilesUnder(const std::string& root) {
    // Keeps regular files and drops directories; nothing is filtered by name. A folder.lck that
    // still exists is listed, which the test with the held lock relies on, while the finished runs
    // expect sets without it and so also check that the lock file is gone.
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).string());
    return names;
}

}  // namespace

// --- Options ---------------------------------------------------------------------

TEST(BatchCliOptions, NamingAndFolderRules) {
    // The sizes 650 and 700 select the CD rule, while the other sizes here select the user rule;
    // 100 and 1024 are the ends of the accepted range. The last row gives --folders twice: the
    // later one wins and also takes the split size back to 0.
    const struct { std::vector<std::string> args; int32_t naming, folders, splitMB; } cases[] = {
        {{}, NAMING_UNCHANGED, FOLDERS_SAME, 0},
        {{"--naming", "unchanged"}, NAMING_UNCHANGED, FOLDERS_SAME, 0},
        {{"--naming", "numbers"}, NAMING_NUMBERS, FOLDERS_SAME, 0},
        {{"--naming=date"}, NAMING_DATE, FOLDERS_SAME, 0},
        {{"--folders", "same"}, NAMING_UNCHANGED, FOLDERS_SAME, 0},
        {{"--folders", "date"}, NAMING_UNCHANGED, FOLDERS_BY_DATE, 0},
        {{"--folders", "size:100"}, NAMING_UNCHANGED, FOLDERS_BY_USER_SIZE, 100},
        {{"--folders", "size:1024"}, NAMING_UNCHANGED, FOLDERS_BY_USER_SIZE, 1024},
        {{"--folders", "size:512"}, NAMING_UNCHANGED, FOLDERS_BY_USER_SIZE, 512},
        {{"--folders", "size:650"}, NAMING_UNCHANGED, FOLDERS_BY_CD_SIZE, 650},
        {{"--folders", "size:700"}, NAMING_UNCHANGED, FOLDERS_BY_CD_SIZE, 700},
        {{"--folders", "size:100", "--folders", "same"}, NAMING_UNCHANGED, FOLDERS_SAME, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out", "a.qrf"});
        const BatchOptions o = Parsed(args);
        // Taken after the common arguments were added, so the row without options has a first
        // element too and is reported as "-o".
        const std::string name = args[0];
        EXPECT_EQ(o.namingRule, c.naming) << name;
        EXPECT_EQ(o.folderRule, c.folders) << name;
        EXPECT_EQ(o.splitSizeMB, c.splitMB) << name;
    }
}

TEST(BatchCliOptions, RefusalsNameTheOptionAndTheAcceptedValues) {
    // Each mention is a fragment that the error text must contain, either the option's name or the
    // values it accepts. 99 and 1025 lie one step outside the size range. The last name has 252 +
    // 4 = 256 characters, one more than the longest that is accepted. Unlike --folders, a repeated
    // --params is refused and not replaced.
    const struct { std::vector<std::string> args; const char* mention; } cases[] = {
        {{"--naming", "serial"}, "unchanged|numbers|date"},
        {{"--naming", "Numbers"}, "--naming"},
        {{"--folders", "size:99"}, "100 to 1024"},
        {{"--folders", "size:1025"}, "100 to 1024"},
        {{"--folders", "size:"}, "--folders"},
        {{"--folders", "size:1e3"}, "--folders"},
        {{"--folders", "cd"}, "same, date or size:MB"},
        {{"--folders", "SAME"}, "--folders"},
        {{"--params", "look.ksf"}, ".bsf"},
        {{"--params", "look.bsf.bak"}, ".bsf"},
        {{"--params", "a.bsf", "--params", "b.bsf"}, "given twice"},
        {{"--params", std::string(252, 'p') + ".bsf"}, "shorter than 256"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out", "a.qrf"});
        BatchOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, &o, &error)) << c.args[0];
        EXPECT_NE(error.find(c.mention), std::string::npos) << c.args[0] << ": " << error;
    }
    // The extension test ignores case, as the desktop program's does.
    EXPECT_EQ(Parsed({"--params", "LOOK.BSF", "-o", "out", "a.qrf"}).paramsFile, "LOOK.BSF");
}

TEST(BatchCliOptions, OutputConditions) {
    // The split size lands in one of two fields, chosen by the folder rule, and the other field
    // keeps its default. "size:700" gives cdrSize 700 beside userSize 100; "size:300" gives
    // cdrSize 650 beside userSize 300. The format option also sets the sample depth: tiff16 yields
    // the TIFF format with 16 bits, plain tiff the same format with 8.
    const struct { std::vector<std::string> args; int32_t sizeIndex, width, height, format, bits, folderRule, cdr, user; } cases[] = {
        {{}, 1, 3008, 2000, OUT_FORMAT_JPEG, 8, FOLDERS_SAME, 650, 100},
        {{"--size", "4512x3000"}, 0, 4512, 3000, OUT_FORMAT_JPEG, 8, FOLDERS_SAME, 650, 100},
        {{"--size", "640x432", "--format", "tiff16"}, 4, 640, 432, OUT_FORMAT_TIFF, 16, FOLDERS_SAME, 650, 100},
        {{"--format", "tiff", "--folders", "size:700"}, 1, 3008, 2000, OUT_FORMAT_TIFF, 8, FOLDERS_BY_CD_SIZE, 700, 100},
        {{"--folders", "size:300"}, 1, 3008, 2000, OUT_FORMAT_JPEG, 8, FOLDERS_BY_USER_SIZE, 650, 300},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "out/", "a.qrf"});
        const COutputCondition k = BatchConditions(Parsed(args));
        // Reads two elements, so a row that is not empty needs at least an option and its value as
        // separate arguments.
        const std::string name = c.args.empty() ? "defaults" : c.args[0] + " " + c.args[1];
        EXPECT_EQ(k.sizeIndex, c.sizeIndex) << name;
        EXPECT_EQ(k.outputWidth, c.width) << name;
        EXPECT_EQ(k.outputHeight, c.height) << name;
        EXPECT_EQ(k.fileFormat, c.format) << name;
        EXPECT_EQ(k.bitsPerSample, c.bits) << name;
        EXPECT_EQ(k.folderRule, c.folderRule) << name;
        EXPECT_EQ(k.cdrSize, c.cdr) << name;
        EXPECT_EQ(k.userSize, c.user) << name;
        // The trailing slash stays: the folder is passed on exactly as it was given.
        EXPECT_EQ(k.outputFolder, "out/") << name;
    }
    // Options that have no column in the table above, set together in one call to show that they
    // do not disturb each other.
    const COutputCondition k = BatchConditions(
        Parsed({"--save-level", "6", "--resolution", "300", "--icc", "--colour-space", "adobe-rgb", "--naming", "date",
                "-o", "o", "a.qrf"}));
    EXPECT_EQ(k.saveLevel, 6);
    EXPECT_EQ(k.resolution, 300);
    EXPECT_EQ(k.embedProfile, 1);
    EXPECT_EQ(k.colourSpace, OUT_SPACE_ADOBE_RGB);
    EXPECT_EQ(k.namingRule, NAMING_DATE);
}

TEST(BatchCliOptions, HelpDocumentsEveryOptionAndTheOverrideRule) {
    const std::string help = BatchUsage();
    for (const char* option :
         {"-o DIR", "--format", "--save-level", "--resolution", "--icc", "--size", "--rotate", "--colour-space",
          "--naming", "--folders", "--dump-stages", "--setting", "--params", "--wb", "--exposure", "--film",
          "--saturation", "--edge", "--film-tint", "--contrast", "--noise", "--filter", "--lens", "--intensity",
          "--highlight", "--shadow", "--curve", "--help", "Ctrl+C", "Exit status"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("AFTER --params"), std::string::npos);
    // The searched text contains a line break and the indentation after it, so rewrapping this
    // paragraph of the help text breaks the check even when the words stay the same.
    EXPECT_NE(help.find("BEFORE it are\n                         overridden by the file"), std::string::npos);
}

// --- The whole parameter set and the order of the flags ---------------------------------

namespace {

// A whole set: custom white balance 5000 K tint 2, Sepia with saturation 3,
// lens 21 mm with intensity -4, a three-point master curve, highlight 10 and
// shadow -6 (the identity curves elsewhere).
WholeSetBlock SampleWholeSet() {
    WholeSetBlock b;
    b.whiteBalance.kind = WB_FILE_CUSTOM;
    b.whiteBalance.temperature = 5000;
    b.whiteBalance.tint = 2;
    b.film = {FILM_SEPIA, 3, -1, 2, -2, 1, 0};
    b.vignetting = {3, -4};
    // Two points, the second at (255, 255), make the straight line. The first point is not
    // assigned and keeps the value the block starts with.
    for (CurveBlock& c : b.curves) {
        c.count = 2;
        c.input[1] = 255;
        c.output[1] = 255;
    }
    // Replaces the straight line set by the loop for curve 0, the master curve. Its middle point
    // lifts input 128 to 150, a value that the tests below use to tell the file's curve from one
    // given by a flag.
    b.curves[0] = {3, {0, 128, 255}, {0, 150, 255}};
    b.levels = {10, -6};
    return b;
}

// Produces the parameters that a command line leads to: defaults first, then the file's block and
// the flags together in ApplyBatchOptions, which has to sort out which flags came before the file.
// The block is loaded from bsf, not from the parsed name, so callers must pass the same path that
// they put after --params.
std::unique_ptr<ENHANCE_PARAM> Applied(const std::vector<std::string>& args, const std::string& bsf) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-o", "out", "a.qrf"});
    const BatchOptions o = Parsed(all);
    auto p = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(p.get());
    WholeSetBlock b;
    std::string error;
    if (!o.paramsFile.empty()) {
        EXPECT_TRUE(LoadWholeSetFile(bsf, &b, &error)) << error;
    }
    // A null block stands for a command line without --params, so an untouched block is not
    // applied as if it had been loaded.
    ApplyBatchOptions(o, o.paramsFile.empty() ? nullptr : &b, p.get());
    return p;
}

}  // namespace

TEST(BatchCliParams, FlagsAfterTheFileOverrideItFlagsBeforeAreOverridden) {
    const std::string bsf = fixtures::TempPath("look.bsf");
    ASSERT_EQ(WriteBsf(bsf, SampleWholeSet()), 0);
    // Maps a readable name to one field so that a table row can check a single value. A misspelt
    // name returns -9999, which no row expects, so it shows up as a failed comparison.
    auto field = [](const ENHANCE_PARAM& p, const std::string& name) -> int32_t {
        if (name == "mode") return p.whiteBalanceMode;
        if (name == "preset") return p.whiteBalancePreset;
        if (name == "temperature") return p.colourTemperature;
        if (name == "saturation") return p.saturation;
        if (name == "film") return p.filmType;
        if (name == "exposure") return p.exposure;
        if (name == "lens") return p.vignettingLens;
        if (name == "highlight") return p.levelsHighlight;
        if (name == "shadow") return p.levelsShadow;
        if (name == "master count") return p.masterCurve.count;
        if (name == "master y1") return p.masterCurve.points[1][1];
        return -9999;
    };
    // Rows come in groups that put the same kind of flag on either side of the file. For the
    // saturation the sample file says 3: "-2" before --params ends as 3, "-2" after it ends as -2.
    // For the curve, a flag after the file replaces the whole point list, so the count drops from
    // 3 to 2 and point 1 becomes (255, 200).
    const struct { std::vector<std::string> args; const char* field; int32_t expected; } cases[] = {
        // The file alone.
        {{"--params", bsf}, "mode", WB_MODE_CUSTOM},
        {{"--params", bsf}, "temperature", 5000},
        {{"--params", bsf}, "film", FILM_SEPIA},
        {{"--params", bsf}, "saturation", 3},
        {{"--params", bsf}, "lens", 3},
        {{"--params", bsf}, "highlight", 10},
        {{"--params", bsf}, "shadow", -6},
        {{"--params", bsf}, "master count", 3},
        {{"--params", bsf}, "master y1", 150},
        // Before the file: overridden.
        {{"--saturation", "-2", "--params", bsf}, "saturation", 3},
        {{"--wb", "auto", "--params", bsf}, "mode", WB_MODE_CUSTOM},
        {{"--film", "vivid", "--params", bsf}, "film", FILM_SEPIA},
        {{"--curve", "master:0,0,255,200", "--params", bsf}, "master y1", 150},
        {{"--highlight=-20", "--params", bsf}, "highlight", 10},
        // After the file: the flag wins.
        {{"--params", bsf, "--saturation", "-2"}, "saturation", -2},
        {{"--params", bsf, "--wb", "auto"}, "mode", WB_MODE_PRESET},
        {{"--params", bsf, "--wb", "auto"}, "preset", WB_PRESET_AUTO},
        {{"--params", bsf, "--curve", "master:0,0,255,200"}, "master y1", 200},
        {{"--params", bsf, "--curve", "master:0,0,255,200"}, "master count", 2},
        {{"--params", bsf, "--lens", "none"}, "lens", 0},
        // The exposure is not in the file: kept from either side.
        {{"--exposure", "7", "--params", bsf}, "exposure", 7},
        {{"--params", bsf, "--exposure", "-3"}, "exposure", -3},
        // Both sides: the later flag applies over the file.
        {{"--saturation", "4", "--params", bsf, "--film", "bw"}, "saturation", 3},
        {{"--saturation", "4", "--params", bsf, "--film", "bw"}, "film", FILM_BLACK_WHITE},
    };
    for (const auto& c : cases) {
        auto p = Applied(c.args, bsf);
        std::string name;
        // The temporary path is shortened to F.bsf in the failure text, which leaves the order of
        // the flags easy to read.
        for (const auto& a : c.args) name += (a == bsf ? "F.bsf" : a) + " ";
        EXPECT_EQ(field(*p, c.field), c.expected) << name << "-> " << c.field;
    }
}

TEST(BatchCliParams, FileWithoutLevelsSetsHighlightAndShadowToZero) {
    std::vector<uint8_t> bytes = EncodeBsf(SampleWholeSet());
    // Guards the cut below: taking off the last two bytes removes just the highlight and the
    // shadow only while the encoded set is 116 bytes long.
    ASSERT_EQ(bytes.size(), 116u);
    bytes.resize(114);
    const std::string bsf = fixtures::WriteBytesFixture("nolevels.bsf", bytes);
    // The flags stand before the file and carry values other than zero. A loader that merely
    // skipped the absent levels would leave 12 and -7, so the zeros prove that they are set. The
    // saturation of 3 shows that the rest of the shortened file was still read.
    auto p = Applied({"--highlight", "12", "--shadow", "-7", "--params", bsf}, bsf);
    EXPECT_EQ(p->levelsHighlight, 0);
    EXPECT_EQ(p->levelsShadow, 0);
    EXPECT_EQ(p->saturation, 3);
}

TEST(BatchCliParams, PresetWithoutTemperatureTakesItsNominalValues) {
    WholeSetBlock b = SampleWholeSet();
    // Clears the sample's 5000 K and tint 2 first, so that the file holds no temperature. The 4200
    // K and tint 4 checked below can then come only from the preset's own nominal values.
    b.whiteBalance = {};
    b.whiteBalance.kind = WB_FILE_PRESET;
    b.whiteBalance.preset = 3;   // file numbering: "Fluorescent: Cool White", preset code 4
    const std::string bsf = fixtures::TempPath("cool.bsf");
    ASSERT_EQ(WriteBsf(bsf, b), 0);
    auto p = Applied({"--params", bsf}, bsf);
    EXPECT_EQ(p->whiteBalanceMode, WB_MODE_PRESET);
    EXPECT_EQ(p->whiteBalancePreset, WB_PRESET_FLUORESCENT_COOL_WHITE);
    EXPECT_EQ(p->colourTemperature, 4200);
    EXPECT_EQ(p->tint, 4);
}

TEST(BatchCliParams, BadFilesAreRefusedWithTheFileAndTheProblem) {
    // Starts from a fresh valid set, spoils it with one change and encodes it. The encoder passes
    // values outside their range through, which is what lets these rows reach the checks of the
    // loader.
    auto with = [](auto change) {
        WholeSetBlock b = SampleWholeSet();
        change(b);
        return EncodeBsf(b);
    };
    // A white balance file saved under a .bsf name: the extension fits but the content does not,
    // so the loader has to judge by the bytes.
    std::vector<uint8_t> ksf = EncodeKsf(SampleWholeSet().whiteBalance);
    std::vector<uint8_t> shortFile = EncodeBsf(SampleWholeSet());
    // 100 bytes is too short to be accepted, in contrast to the 114 bytes of a set that lacks just
    // the levels.
    shortFile.resize(100);
    // The numbers sit just outside their ranges where a range is given, such as tint 11 for
    // -10..10 or shadow -26 for -25..25. In the last row input 2 becomes 128, equal to input 1, so
    // equal inputs count as not increasing; the message numbers points from one and therefore says
    // point 3. The curve rows also fix the order of the array: 0 is master, 1 red and 2 green.
    const struct { const char* name; std::vector<uint8_t> bytes; const char* mention; } cases[] = {
        {"wrongtag.bsf", ksf, "cannot be read as a whole parameter set"},
        {"short.bsf", shortFile, "cannot be read as a whole parameter set"},
        {"sat.bsf", with([](WholeSetBlock& b) { b.film.saturation = 9; }), "saturation 9 is outside -5..5"},
        {"noise.bsf", with([](WholeSetBlock& b) { b.film.noiseReduction = -1; }), "noise reduction -1 is outside 0..5"},
        {"filter.bsf", with([](WholeSetBlock& b) { b.film.monochromeFilter = 5; }), "monochrome filter 5"},
        {"lens.bsf", with([](WholeSetBlock& b) { b.vignetting.lens = 10; }), "lens 10 is outside 0..9"},
        {"levels.bsf", with([](WholeSetBlock& b) { b.levels.shadow = -26; }), "shadow -26 is outside -25..25"},
        {"temp.bsf", with([](WholeSetBlock& b) { b.whiteBalance.temperature = 1999; }), "colour temperature 1999"},
        {"tint.bsf", with([](WholeSetBlock& b) { b.whiteBalance.tint = 11; }), "tint 11 is outside -10..10"},
        {"count.bsf", with([](WholeSetBlock& b) { b.curves[2].count = 0; }), "green curve point count 0 is outside 2..10"},
        {"count11.bsf", with([](WholeSetBlock& b) { b.curves[1].count = 11; }), "red curve point count 11"},
        {"order.bsf", with([](WholeSetBlock& b) { b.curves[0].input[2] = 128; }), "master curve inputs do not increase at point 3"},
    };
    for (const auto& c : cases) {
        const std::string path = fixtures::WriteBytesFixture(c.name, c.bytes);
        WholeSetBlock b;
        std::string error;
        EXPECT_FALSE(LoadWholeSetFile(path, &b, &error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
    // A file that is absent fails through the same return value as a damaged one; its message is
    // not checked here.
    WholeSetBlock b;
    std::string error;
    EXPECT_FALSE(LoadWholeSetFile(fixtures::TempPath("absent.bsf"), &b, &error));
}

// --- Ctrl+C -------------------------------------------------------------------------

TEST(BatchCliInterrupt, FirstSignalSetsTheFlagSecondWouldEndTheProgram) {
    // Remembers the action in force before the test, to compare with it once the interrupt object
    // is gone. A null new action makes sigaction a plain query.
    struct sigaction before;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
    {
        // Lives in an inner block because its destructor puts the former handler back, and that
        // has to happen before the last comparison.
        CConsoleInterrupt interrupt;
        ASSERT_TRUE(interrupt.installed());
        EXPECT_FALSE(CConsoleInterrupt::Requested());
        // raise() returns only after the handler has run in this thread, so the flag can be tested
        // on the next line without waiting.
        ASSERT_EQ(raise(SIGINT), 0);
        EXPECT_TRUE(CConsoleInterrupt::Requested());
        // The handler was one-shot: the next Ctrl+C takes the default action.
        struct sigaction now;
        // The action is inspected instead of raising SIGINT again, because a second signal would
        // now end the test program itself.
        ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
        // The flag is static and outlives the object, so leaving it set would cancel a later run
        // that uses the default interrupt query.
        CConsoleInterrupt::Clear();
        EXPECT_FALSE(CConsoleInterrupt::Requested());
    }
    struct sigaction after;
    ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// --- Runs through the real engine --------------------------------------------------------

namespace {

// A folder "raws" with two generated raw files whose names sort differently
// with and without case ("a.qrf" before "B.qrf"), shot on different days, and
// files the listing leaves out; a "Setting" folder with the sample camera and
// tool-parameter files.
class BatchCliRun : public ::testing::Test {
protected:
    // Runs once for the whole suite, since generating the raw files and parameter files for each
    // test would be wasteful. The tests share raws_ and setting_ and must treat them as read-only;
    // each one writes to an output folder of its own.
    static void SetUpTestSuite() {
        raws_ = fixtures::TempPath("raws");
        setting_ = fixtures::TempPath("Setting");
        fs::create_directories(raws_);
        fs::create_directories(setting_);
        auto camera = std::make_unique<CAMERA_DATA>();
        qrfgen::BuildSampleCameraData(camera.get());
        ASSERT_TRUE(qrfgen::WriteCameraParamFile(setting_ + "/ORVEL_T-Q9.dat", *camera));
        ASSERT_TRUE(qrfgen::WriteExtParametersFile(setting_ + "/ExtParameters.bin",
                                                   *qrfgen::BuildDefaultToolParameterTree()));
        auto scene = qrfgen::MakeFlatGray(0.18);
        // One raw is written twice, with only the capture date changed in between. The two results
        // can therefore differ in names and date folders but not because of the picture.
        qrfgen::QrfFile raw = qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{});
        raw.exif.setText(36867, "2026:05:01 10:20:30");   // DateTimeOriginal
        ASSERT_TRUE(qrfgen::WriteQrf(raws_ + "/a.qrf", raw));
        raw.exif.setText(36867, "2026:05:02 09:05:00");
        ASSERT_TRUE(qrfgen::WriteQrf(raws_ + "/B.qrf", raw));
        // This one has the right extension but no raw content, and c.txt has the wrong extension.
        // Between them they cover both reasons for which a folder listing drops a file.
        ASSERT_TRUE(qrfgen::WriteBytes(raws_ + "/notes.qrf", std::vector<uint8_t>(64, 'x')));
        ASSERT_TRUE(qrfgen::WriteBytes(raws_ + "/c.txt", std::vector<uint8_t>(64, 'y')));
    }

    // Options for a run into out: the smallest output size keeps the
    // writing cheap; the development itself is always full size.
    BatchOptions Options(const std::string& out, std::vector<std::string> args) {
        args.insert(args.end(), {"--size", "640x432", "--setting", setting_, "-o", out});
        return Parsed(args);
    }

    // Sets the streams and the interrupt query just before the run and so replaces earlier choices
    // for those three; a step hook or a free-space query set by the test stays in place. The query
    // is always false, so a test about cancelling has to call Run() itself.
    BatchRunResult RunQuietly(CBatchRun& run) {
        run.SetProgressStream(nullptr);
        run.SetOutputStream(nullptr);
        run.SetInterruptQuery([] { return false; });
        return run.Run();
    }

    static std::string raws_, setting_;
};

std::string BatchCliRun::raws_, BatchCliRun::setting_;

// Looks for the two bytes FF D8 that open a JPEG stream. The size test comes first, which keeps an
// empty or missing result from being indexed.
bool IsJpeg(const std::string& path) {
    const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
    return bytes.size() > 4 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

}  // namespace

TEST_F(BatchCliRun, UnchangedNamesInTheSameFolderAndASecondRunBesideTheFirst) {
    const std::string out = fixtures::TempPath("out-same");
    char* progressText = nullptr;
    size_t progressSize = 0;
    std::FILE* progress = open_memstream(&progressText, &progressSize);
    char* writtenText = nullptr;
    size_t writtenSize = 0;
    std::FILE* written = open_memstream(&writtenText, &writtenSize);

    CBatchRun first(Options(out, {raws_}));
    first.SetProgressStream(progress);
    first.SetOutputStream(written);
    first.SetInterruptQuery([] { return false; });
    const BatchRunResult r1 = first.Run();
    // The text and size of an open_memstream are valid only after a flush or close, so both
    // streams are closed before the strings are built. The buffers then belong to the test, which
    // frees them once they are copied.
    std::fclose(progress);
    std::fclose(written);
    const std::string progressLines(progressText, progressSize), writtenLines(writtenText, writtenSize);
    std::free(progressText);
    std::free(writtenText);

    EXPECT_EQ(r1.exitCode, BATCH_EXIT_OK);
    EXPECT_EQ(r1.status, DEVELOP_RAN);
    ASSERT_EQ(r1.files.size(), 2u);   // notes.qrf fails the raw check, c.txt is no raw file
    EXPECT_EQ(r1.files[0].input, raws_ + "/a.qrf");
    EXPECT_EQ(r1.files[1].input, raws_ + "/B.qrf");
    EXPECT_EQ(r1.files[0].output, out + "/a.jpg");
    EXPECT_EQ(r1.files[1].output, out + "/B.jpg");
    // An exact set, so a lock file or a temporary file left behind would fail it as well.
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"a.jpg", "B.jpg"}));
    EXPECT_TRUE(IsJpeg(out + "/a.jpg"));
    EXPECT_TRUE(IsJpeg(out + "/B.jpg"));
    // Progress: files done of total and the file being developed.
    EXPECT_NE(progressLines.find("[0/2] " + raws_ + "/a.qrf\n"), std::string::npos) << progressLines;
    EXPECT_NE(progressLines.find("[1/2] " + raws_ + "/B.qrf\n"), std::string::npos) << progressLines;
    EXPECT_NE(progressLines.find("Processing is complete. 2 of 2 files written"), std::string::npos) << progressLines;
    // The output stream carries nothing but the finished paths, one to a line and in run order,
    // which lets a script read them apart from the progress text.
    EXPECT_EQ(writtenLines, out + "/a.jpg\n" + out + "/B.jpg\n");

    // The same run again never replaces the first run's files.
    const std::vector<uint8_t> before = fixtures::ReadFileBytes(out + "/a.jpg");
    // Moves the time stamp an hour back, so that a rewrite shows even when both runs fall within
    // one tick of the file system's clock. The stamp is then read back instead of being reused,
    // because the file system may store it more coarsely.
    fs::last_write_time(out + "/a.jpg", fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto stamp = fs::last_write_time(out + "/a.jpg");
    CBatchRun second(Options(out, {raws_ + "/a.qrf"}));
    const BatchRunResult r2 = RunQuietly(second);
    EXPECT_EQ(r2.exitCode, BATCH_EXIT_OK);
    ASSERT_EQ(r2.files.size(), 1u);
    // a.jpg is taken, so the new file gets the suffix _1 and the old one keeps its bytes and its
    // time, as the checks below confirm.
    EXPECT_EQ(r2.files[0].output, out + "/a_1.jpg");
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"a.jpg", "B.jpg", "a_1.jpg"}));
    EXPECT_EQ(fixtures::ReadFileBytes(out + "/a.jpg"), before);
    EXPECT_EQ(fs::last_write_time(out + "/a.jpg"), stamp);
}

TEST_F(BatchCliRun, ConsecutiveNumbersInSizeFolders) {
    const std::string out = fixtures::TempPath("out-size");
    fs::create_directories(out + "/100MB_0001");   // taken: the first split folder becomes 100MB_0001_1
    CBatchRun run(Options(out, {"--naming", "numbers", "--folders", "size:100", raws_}));
    const BatchRunResult r = RunQuietly(run);
    EXPECT_EQ(r.exitCode, BATCH_EXIT_OK);
    // Case-insensitive order: a.qrf is the first file of the run, B.qrf the second.
    ASSERT_EQ(r.files.size(), 2u);
    // The number is the file's position in the run, padded to five digits: 1 gives IMG00001. Both
    // pictures are only 640 x 432 and stay far below 100 MB together, so no second split folder is
    // opened.
    EXPECT_EQ(r.files[0].output, out + "/100MB_0001_1/IMG00001.jpg");
    EXPECT_EQ(r.files[1].output, out + "/100MB_0001_1/IMG00002.jpg");
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"100MB_0001_1/IMG00001.jpg", "100MB_0001_1/IMG00002.jpg"}));
}

TEST_F(BatchCliRun, DateNamesInDateFoldersAsTiff) {
    const std::string out = fixtures::TempPath("out-date");
    CBatchRun run(Options(out, {"--naming", "date", "--folders", "date", "--format", "tiff", raws_}));
    const BatchRunResult r = RunQuietly(run);
    EXPECT_EQ(r.exitCode, BATCH_EXIT_OK);
    // Folder and name both come from the capture time in the raw file. "2026:05:01 10:20:30" gives
    // the folder 20260501 and the name 2026_0501_1020; the seconds are dropped.
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"20260501/2026_0501_1020.tif", "20260502/2026_0502_0905.tif"}));
    const std::vector<uint8_t> tif = fixtures::ReadFileBytes(out + "/20260501/2026_0501_1020.tif");
    ASSERT_GT(tif.size(), 4u);
    EXPECT_EQ(tif[0], 'I');   // little-endian TIFF
    // The TIFF number 42 is stored low byte first, so it is found in byte 2 and not in byte 3.
    EXPECT_EQ(tif[2], 42);
}

TEST_F(BatchCliRun, FailedFilesAreNamedAndTheRunGoesOn) {
    const std::string out = fixtures::TempPath("out-fail");
    const std::string missing = raws_ + "/gone.qrf";
    const std::string broken = raws_ + "/notes.qrf";
    const std::string good = raws_ + "/a.qrf";
    char* text = nullptr;
    size_t size = 0;
    std::FILE* progress = open_memstream(&text, &size);
    // A Setting folder without its files: the built-in values are used, with a note.
    const std::string emptySetting = fixtures::TempPath("EmptySetting");
    fs::create_directories(emptySetting);
    // The files are named one by one here. Unlike a folder listing, this keeps notes.qrf in the
    // run, so that it fails during development. The options are built without the helper because
    // the Setting folder must be a different one.
    CBatchRun run(Parsed({"--size", "640x432", "--setting", emptySetting, "-o", out, missing, broken, good}));
    run.SetProgressStream(progress);
    run.SetOutputStream(nullptr);
    run.SetInterruptQuery([] { return false; });
    const BatchRunResult r = run.Run();
    std::fclose(progress);
    const std::string report(text, size);
    std::free(text);

    EXPECT_EQ(r.exitCode, BATCH_EXIT_FAILED);
    // The status collects one bit for each kind of event in the run: the good file adds
    // DEVELOP_RAN although the two before it failed.
    EXPECT_EQ(r.status, DEVELOP_RAN | DEVELOP_MISSING_RAW | DEVELOP_FAILED);
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[0].state, BatchFileResult::State::Failed);
    EXPECT_EQ(r.files[0].status, ENG_CANNOT_OPEN);
    // The missing file already stops at step 1, the creation of the batch engine.
    EXPECT_EQ(r.files[0].step, 1);
    EXPECT_EQ(r.files[1].state, BatchFileResult::State::Failed);
    // Only a failure is required here; which code the engine gives for unreadable content is left
    // open.
    EXPECT_NE(r.files[1].status, 0);
    EXPECT_EQ(r.files[2].state, BatchFileResult::State::Written);
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"a.jpg"}));
    EXPECT_NE(report.find("failed: " + missing + ": opening the raw file failed with status 291 (the raw file is missing"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("failed: " + broken + ": "), std::string::npos) << report;
    // The good file comes last, so this also shows that the earlier failures did not carry over to
    // it.
    EXPECT_EQ(report.find("failed: " + good), std::string::npos) << report;
    EXPECT_NE(report.find("Some files have not been processed."), std::string::npos) << report;
    EXPECT_NE(report.find("1 of 3 files written, 2 failed"), std::string::npos) << report;
    EXPECT_NE(report.find("note: " + emptySetting + "/ExtParameters.bin cannot be read"), std::string::npos) << report;
    EXPECT_NE(report.find("note: " + emptySetting + "/ORVEL_T-Q9.dat not found"), std::string::npos) << report;
}

TEST_F(BatchCliRun, CtrlCStopsBetweenStepsAndKeepsTheWrittenFiles) {
    const std::string out = fixtures::TempPath("out-cancel");
    const std::string a = raws_ + "/a.qrf", b = raws_ + "/B.qrf";
    // Must be in place before the hook raises SIGINT, otherwise the default action would end the
    // test program.
    CConsoleInterrupt interrupt;
    ASSERT_TRUE(interrupt.installed());
    std::vector<std::pair<int, int>> steps;
    // The first file is listed again in third place, so that something is left to do after the
    // cancelled one and its absence can be checked.
    CBatchRun run(Options(out, {a, b, a}));
    run.SetProgressStream(nullptr);
    run.SetOutputStream(nullptr);
    // Ctrl+C arrives while the second file's batch engine is being created.
    run.SetStepHook([&](int index, int step) {
        steps.emplace_back(index, step);
        if (index == 1 && step == 1) raise(SIGINT);
    });
    const BatchRunResult r = run.Run();   // the default query: the Ctrl+C flag
    // Cleared before the checks, because a failed ASSERT leaves the function at once and would
    // otherwise hand the flag on to the next test.
    CConsoleInterrupt::Clear();

    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.exitCode, BATCH_EXIT_CANCELLED);
    // Masked to one bit, since the status also carries bits for what happened before the stop.
    EXPECT_EQ(r.status & DEVELOP_STOPPED, DEVELOP_STOPPED);
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[0].state, BatchFileResult::State::Written);
    EXPECT_EQ(r.files[1].state, BatchFileResult::State::NotDeveloped);
    EXPECT_EQ(r.files[2].state, BatchFileResult::State::NotDeveloped);
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"a.jpg"}));
    // The second file went no further than its creation, and its engine was released.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7},
                                                       {1, 1}, {1, 7}};
    // A whole file passes steps 1 to 7. The second one has 1 and then 7, so the steps between are
    // skipped but the releasing step still runs.
    EXPECT_EQ(steps, expected);
    // With nothing left to destroy, the engine answers ENG_NOT_CREATED; a leftover batch engine
    // would give another result and could disturb the next run.
    EXPECT_EQ(EngDestroyBatch(), ENG_NOT_CREATED);
}

TEST_F(BatchCliRun, NotEnoughFreeSpaceStopsBeforeTheFile) {
    const std::string out = fixtures::TempPath("out-full");
    CBatchRun run(Options(out, {raws_}));
    // Pretends that the disk has 1000 bytes left, too little for a picture, without having to fill
    // a real one.
    run.SetFreeSpaceQuery([](const std::string&) { return int64_t(1000); });
    const BatchRunResult r = RunQuietly(run);
    EXPECT_TRUE(r.outputRefused);
    EXPECT_EQ(r.exitCode, BATCH_EXIT_FAILED);
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[0].state, BatchFileResult::State::Failed);
    EXPECT_EQ(r.files[0].status, ENG_OUTPUT_REFUSED);
    // The refusal comes at step 6, so the first file is developed before the space is found
    // lacking. The run then stops instead of going on to the second file, which is reported as not
    // developed and not as failed.
    EXPECT_EQ(r.files[0].step, 6);
    EXPECT_EQ(r.files[1].state, BatchFileResult::State::NotDeveloped);
    EXPECT_TRUE(FilesUnder(out).empty());
    bool told = false;
    // Searches the whole list, so other messages may stand before or after this one.
    for (const std::string& m : r.messages) told = told || m == "Not enough free space on the disk.";
    EXPECT_TRUE(told);
}

TEST_F(BatchCliRun, AFolderInUseByAnotherBatchIsNotTouched) {
    const std::string out = fixtures::TempPath("out-locked");
    fs::create_directories(out);
    CFolderLock other;
    // The lock is held by an object in this same process, so the run has to be refused even though
    // no second program is involved.
    ASSERT_TRUE(other.Lock(out));
    std::vector<std::pair<int, int>> steps;
    CBatchRun run(Options(out, {raws_}));
    run.SetStepHook([&](int index, int step) { steps.emplace_back(index, step); });
    const BatchRunResult r = RunQuietly(run);
    EXPECT_TRUE(r.lockFailed);
    EXPECT_EQ(r.exitCode, BATCH_EXIT_FAILED);
    // Not one engine step was started: the lock is tried before any development.
    EXPECT_TRUE(steps.empty());
    ASSERT_FALSE(r.messages.empty());
    EXPECT_NE(r.messages.back().find("in use by another batch"), std::string::npos);
    // The file is the other holder's lock; the refused run must neither remove it nor add files of
    // its own.
    EXPECT_EQ(FilesUnder(out), (std::set<std::string>{"folder.lck"}));
}

TEST_F(BatchCliRun, StageImagesWithoutOutputFiles) {
    const std::string dump = fixtures::TempPath("stages");
    // There is no -o here: a folder for the stage images is enough for the options to be accepted,
    // and no output picture is then written.
    BatchOptions o = Parsed({"--dump-stages", dump, "--size", "640x432", "--rotate", "90", "--setting", setting_,
                             raws_ + "/B.qrf"});
    CBatchRun run(o);
    const BatchRunResult r = RunQuietly(run);
    EXPECT_EQ(r.exitCode, BATCH_EXIT_OK);
    EXPECT_EQ(FilesUnder(dump), (std::set<std::string>{"B-raw.ppm", "B-colour.ppm", "B-finish.ppm"}));
    // Reduced to 640 x 432 and turned upright: 432 wide, 640 high.
    const std::string header = "P6\n432 640\n65535\n";
    for (const char* name : {"B-raw.ppm", "B-colour.ppm", "B-finish.ppm"}) {
        const std::vector<uint8_t> bytes = fixtures::ReadFileBytes(dump + "/" + name);
        // The maximum of 65535 means two bytes for a sample, so a pixel of three samples takes 6
        // bytes. 432 x 640 x 6 is 1658880 bytes, and the 17 bytes of the header come on top.
        ASSERT_EQ(bytes.size(), header.size() + size_t(432) * 640 * 6) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header) << name;
    }
}

TEST_F(BatchCliRun, RefusalsBeforeAnyDevelopment) {
    // A path on the command line that does not exist counts as a usage error, while a list that
    // turns out empty is a failed run. The first row needs a folder that is absent: one that
    // exists but lacks its files merely leads to notes, as the test with the empty Setting folder
    // shows.
    const struct { std::vector<std::string> args; int exit; const char* mention; } cases[] = {
        {{"--setting", "/nonexistent-setting", raws_}, BATCH_EXIT_USAGE, "does not exist"},
        {{"--params", "/nonexistent.bsf", raws_}, BATCH_EXIT_USAGE, "/nonexistent.bsf"},
        {{fixtures::TempPath("empty-folder")}, BATCH_EXIT_FAILED, "There are no files in the list."},
    };
    // Created after the table, which holds just the path, and before the loop that needs the
    // folder to exist.
    fs::create_directories(fixtures::TempPath("empty-folder"));
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", fixtures::TempPath("out-refused")});
        CBatchRun run(Parsed(args));
        std::vector<int> steps;
        run.SetStepHook([&](int, int step) { steps.push_back(step); });
        const BatchRunResult r = RunQuietly(run);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[0];
        EXPECT_TRUE(steps.empty()) << c.args[0];
        ASSERT_FALSE(r.messages.empty()) << c.args[0];
        // The reason for the refusal has to be the last message; notes may come before it.
        EXPECT_NE(r.messages.back().find(c.mention), std::string::npos) << r.messages.back();
    }
}
