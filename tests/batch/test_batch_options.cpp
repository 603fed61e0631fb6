// Command-line options of the headless batch program: accepted values, the
// refusals with their messages, and what reaches the parameter record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/batch_options.h"

using namespace lumidesk;

namespace {

// Builds the argument array that a main function would get: a program name fills slot 0, so the
// arguments under test start at index 1. The pointers borrow the strings of args, a by-value copy
// that lives until the return. No null pointer follows the last one, so the parser has only the
// count to tell it where to stop.
bool Parse(std::vector<std::string> args, BatchOptions* o, std::string* error) {
    std::vector<const char*> argv{"lumidesk-batch"};
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Runs a few options through both stages, parsing and applying, and returns the resulting record.
// The output folder and an input are appended to the caller's options to make a complete command
// line, so each option passed in must bring its own value, or it would be followed by "-o".
std::unique_ptr<ENHANCE_PARAM> Applied(std::vector<std::string> args) {
    args.push_back("-o");
    args.push_back("out");
    args.push_back("a.qrf");
    BatchOptions o;
    std::string error;
    auto p = std::make_unique<ENHANCE_PARAM>();
    // Defaults go in before the options are applied, so a field that no option touches can be
    // compared with its default, as the master curve is further down.
    SetEnhanceParamDefaults(p.get());
    // EXPECT rather than ASSERT: a fatal assertion needs a function returning void. After a failed
    // parse the record is still applied and returned, so later mismatches may be mere consequences
    // of this one.
    EXPECT_TRUE(Parse(args, &o, &error)) << error;
    ApplyBatchOptions(o, p.get());
    return p;
}

}  // namespace

TEST(BatchOptions, OutputConditions) {
    BatchOptions o;
    std::string error;
    // --icc is a switch without a value: --size comes right after it and must still be read as an
    // option of its own. The two names at the end must arrive as inputs in the order given.
    ASSERT_TRUE(Parse({"-o", "out", "--format", "tiff16", "--save-level", "7", "--resolution", "300", "--icc",
                       "--size", "1504x1000", "--rotate", "90", "--colour-space", "adobe-rgb", "a.qrf", "b.qrf"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.outputDir, "out");
    // The one word tiff16 sets two fields, file format 2 and 16 bits; plain tiff shares the format
    // and differs only in the depth.
    EXPECT_EQ(o.fileFormat, 2);
    EXPECT_EQ(o.bitsPerSample, 16);
    EXPECT_EQ(o.saveLevel, 7);
    EXPECT_EQ(o.resolution, 300);
    EXPECT_TRUE(o.embedProfile);
    EXPECT_EQ(o.outputWidth, 1504);
    EXPECT_EQ(o.outputHeight, 1000);
    EXPECT_EQ(o.rotationClockwise, 90);
    EXPECT_EQ(o.colourSpace, COLOUR_SPACE_ADOBE_RGB);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.qrf", "b.qrf"}));

    const struct { const char* format; int32_t file, bits; } formats[] = {
        {"jpeg", 1, 8}, {"tiff", 2, 8}, {"tiff16", 2, 16}};
    // o is reused on purpose of the check: it enters with format 2 and 16 bits, so the jpeg row
    // passes only if the parse replaces both with 1 and 8.
    for (const auto& f : formats) {
        ASSERT_TRUE(Parse({"--format", f.format, "-o", "x", "a.qrf"}, &o, &error)) << error;
        EXPECT_EQ(o.fileFormat, f.file) << f.format;
        EXPECT_EQ(o.bitsPerSample, f.bits) << f.format;
    }
    // --dump-stages alone needs no output folder.
    ASSERT_TRUE(Parse({"--dump-stages", "stages", "a.qrf"}, &o, &error)) << error;
    EXPECT_EQ(o.dumpDir, "stages");
    // o held "x" from the loop above, so an empty folder here shows that a parse does not carry
    // the old one over.
    EXPECT_TRUE(o.outputDir.empty());
}

TEST(BatchOptions, RefusedValues) {
    // inMessage is a part of the expected error text: the option's name in some rows, the
    // permitted range in others. Numeric rows mostly sit one step outside a limit, such as 21 and
    // -21 against -20 to 20. Each row needs at least two arguments, as the failure text prints
    // both.
    const struct { std::vector<std::string> args; const char* inMessage; } cases[] = {
        {{"--exposure", "21"}, "--exposure"},
        {{"--exposure", "-21"}, "-20 to 20"},
        {{"--exposure", "1.5"}, "--exposure"},
        {{"--saturation", "6"}, "--saturation"},
        {{"--edge", "-6"}, "--edge"},
        {{"--film-tint", "x"}, "--film-tint"},
        {{"--contrast", "9"}, "--contrast"},
        {{"--noise", "6"}, "0 to 5"},
        {{"--intensity", "21"}, "--intensity"},
        {{"--highlight", "26"}, "--highlight"},
        {{"--shadow", "-26"}, "--shadow"},
        {{"--save-level", "4"}, "5 to 10"},
        {{"--save-level", "11"}, "--save-level"},
        {{"--resolution", "71"}, "72 to 600"},
        {{"--resolution", "601"}, "--resolution"},
        {{"--size", "1000x1000"}, "--size"},
        {{"--rotate", "45"}, "--rotate"},
        {{"--format", "png"}, "jpeg|tiff|tiff16"},
        {{"--colour-space", "p3"}, "--colour-space"},
        {{"--film", "slide"}, "--film"},
        {{"--filter", "blue"}, "--filter"},
        {{"--lens", "50mm"}, "--lens"},
        {{"--wb", "daylight"}, "--wb"},
        {{"--wb", "preset:17"}, "--wb"},
        {{"--wb", "custom:1999,0"}, "--wb"},
        {{"--wb", "custom:5000,11"}, "--wb"},
        {{"--wb", "custom:5000"}, "--wb"},
        {{"--wb", "gray:0,100,100"}, "--wb"},
        {{"--wb", "gray:100,100,65536"}, "--wb"},
        {{"--curve", "master:0,0"}, "--curve"},                       // one point
        {{"--curve", "red:0,0,255"}, "--curve"},                       // odd count
        {{"--curve", "green:0,0,256,255"}, "--curve"},
        {{"--curve", "blue:10,0,10,255"}, "--curve"},                  // X not increasing
        {{"--curve", "alpha:0,0,255,255"}, "--curve"},
        {{"--curve", "master:0,0,1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8,9,9,10,10"}, "--curve"},   // 11 points
        {{"--bogus", "1"}, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Completes the command line, so that the row's own option is the only reason left for a
        // refusal.
        args.insert(args.end(), {"-o", "out", "a.qrf"});
        BatchOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, &o, &error)) << c.args[0] << " " << c.args[1];
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << error;
    }
    BatchOptions o;
    std::string error;
    EXPECT_FALSE(Parse({"-o", "out"}, &o, &error));
    EXPECT_EQ(error, "no raw file given");
    EXPECT_FALSE(Parse({"a.qrf"}, &o, &error));
    EXPECT_NE(error.find("-o DIR"), std::string::npos);
    // The output folder is missing here as well, yet the message must be about the option without
    // its value.
    EXPECT_FALSE(Parse({"a.qrf", "--exposure"}, &o, &error));
    EXPECT_EQ(error, "option --exposure needs a value");
    // Help is accepted with neither an input nor an output folder, both of which are otherwise
    // demanded.
    EXPECT_TRUE(Parse({"--help"}, &o, &error));
    EXPECT_TRUE(o.help);
}

TEST(BatchOptions, DoubleDashEndsTheOptionsAndNullSeparates) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> inputs;
        bool nullSeparated;
    };
    // Only the first "--" is dropped. In the second row the later "--null", "--" and "-o" become
    // file names behind a.qrf, and the null-separated flag stays false. -0 is the short form of
    // --null.
    const Case cases[] = {
        {{"-o", "out", "--", "-x.qrf"}, {"-x.qrf"}, false},
        {{"-o", "out", "a.qrf", "--", "--null", "--", "-o"}, {"a.qrf", "--null", "--", "-o"}, false},
        {{"--null", "-o", "out", "a.qrf"}, {"a.qrf"}, true},
        {{"-0", "-o", "out", "--", "a.qrf"}, {"a.qrf"}, true},
    };
    for (const Case& c : cases) {
        BatchOptions o;
        std::string error;
        ASSERT_TRUE(Parse(c.args, &o, &error)) << error;
        EXPECT_EQ(o.inputs, c.inputs);
        EXPECT_EQ(o.nullSeparated, c.nullSeparated);
        EXPECT_EQ(o.outputDir, "out");
    }
    BatchOptions o;
    std::string error;
    EXPECT_FALSE(Parse({"-o", "out", "-x.qrf"}, &o, &error));   // an unknown option without "--"
    EXPECT_FALSE(Parse({"-o", "out", "--"}, &o, &error));       // no input after it
}

TEST(BatchOptions, WhiteBalanceForms) {
    // Placeholders mark fields that a row leaves unchecked: -1 for preset and temperature, but -99
    // for tint, where small negative values such as -3 are real. A red of 0 skips the gray check,
    // which hides nothing, since a gray point with red 0 is refused by the parser.
    const struct { const char* wb; int32_t mode, preset, temperature, tint; uint16_t gray[3]; } cases[] = {
        {"as-shot", WB_MODE_PRESET, WB_PRESET_AS_SHOT, -1, -99, {0, 0, 0}},
        {"auto", WB_MODE_PRESET, WB_PRESET_AUTO, -1, -99, {0, 0, 0}},
        {"preset:14", WB_MODE_PRESET, 14, -1, -99, {0, 0, 0}},
        {"custom:6500,-3", WB_MODE_CUSTOM, -1, 6500, -3, {0, 0, 0}},
        {"gray:1000,2000,3000", WB_MODE_GRAY_POINT, -1, -1, -99, {1000, 2000, 3000}},
    };
    for (const auto& c : cases) {
        // Uses the joined form --wb=VALUE in a single argument, while the refusals pass option and
        // value separately.
        auto p = Applied({std::string("--wb=") + c.wb});
        EXPECT_EQ(p->whiteBalanceMode, c.mode) << c.wb;
        if (c.preset >= 0) {
            EXPECT_EQ(p->whiteBalancePreset, c.preset) << c.wb;
        }
        if (c.temperature >= 0) {
            EXPECT_EQ(p->colourTemperature, c.temperature) << c.wb;
        }
        if (c.tint != -99) {
            EXPECT_EQ(p->tint, c.tint) << c.wb;
        }
        if (c.gray[0]) {
            EXPECT_EQ(p->grayRed, c.gray[0]);
            EXPECT_EQ(p->grayGreen, c.gray[1]);
            EXPECT_EQ(p->grayBlue, c.gray[2]);
        }
    }
}

TEST(BatchOptions, DevelopmentParametersReachTheRecord) {
    // Values such as -7 begin with a dash and must still be taken as the option's value, not as
    // another option.
    auto p = Applied({"--exposure", "-7", "--film", "bw", "--saturation", "2", "--edge", "-1", "--film-tint", "3",
                      "--contrast", "-5", "--noise", "4", "--filter", "orange", "--lens", "35", "--intensity", "-20",
                      "--highlight", "25", "--shadow", "-3", "--curve", "red:0,10,128,140,255,250",
                      "--colour-space", "adobe-rgb"});
    EXPECT_EQ(p->exposure, -7);
    EXPECT_EQ(p->filmType, FILM_BLACK_WHITE);
    EXPECT_EQ(p->saturation, 2);
    EXPECT_EQ(p->edgeEnhance, -1);
    EXPECT_EQ(p->filmTint, 3);
    EXPECT_EQ(p->contrast, -5);
    EXPECT_EQ(p->noiseReduction, 4);
    EXPECT_EQ(p->monochromeFilter, MONO_FILTER_ORANGE);
    EXPECT_EQ(p->vignettingLens, 6);   // 35 mm is the sixth lens
    EXPECT_EQ(p->vignettingIntensity, -20);
    EXPECT_EQ(p->levelsHighlight, 25);
    EXPECT_EQ(p->levelsShadow, -3);
    EXPECT_EQ(p->outputColourSpace, COLOUR_SPACE_ADOBE_RGB);
    // Six numbers make three points, stored as X then Y: (0,10), (128,140), (255,250). The count
    // must hold before the points are indexed, hence the ASSERT.
    ASSERT_EQ(p->redCurve.count, 3);
    EXPECT_EQ(p->redCurve.points[1][0], 128);
    EXPECT_EQ(p->redCurve.points[1][1], 140);
    EXPECT_EQ(p->redCurve.points[2][1], 250);
    EXPECT_EQ(p->masterCurve.count, 2);   // not given: the default identity stays

    const struct { const char* film; int32_t type; } films[] = {
        {"as-shot", FILM_AS_SHOT}, {"color", FILM_COLOR}, {"vivid", FILM_VIVID},
        {"bw", FILM_BLACK_WHITE}, {"sepia", FILM_SEPIA}, {"monotone", FILM_MONOTONE}};
    for (const auto& f : films) EXPECT_EQ(Applied({"--film", f.film})->filmType, f.type) << f.film;
    // The code is a position in the lens list, not a focal length: 0 is none, 12 mm is 1 and 90 mm
    // is 9.
    const struct { const char* lens; int32_t code; } lenses[] = {{"none", 0}, {"12", 1}, {"90", 9}};
    for (const auto& l : lenses) EXPECT_EQ(Applied({"--lens", l.lens})->vignettingLens, l.code) << l.lens;
}

TEST(BatchOptions, ItemRotationOfAClockwiseTurn) {
    // The item's angle runs the other way round: 90 becomes 360 - 90 = 270, 180 maps to itself,
    // and 0 must stay 0 rather than turn into 360.
    const struct { int32_t clockwise, item; } cases[] = {{0, 0}, {90, 270}, {180, 180}, {270, 90}};
    for (const auto& c : cases) EXPECT_EQ(ItemRotationFromClockwise(c.clockwise), c.item) << c.clockwise;
}
