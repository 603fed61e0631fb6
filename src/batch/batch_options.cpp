/*
 * Turns the command line of the batch program into settings, then carries those settings into the
 * development record and the output conditions. Parsing writes to a local BatchOptions and notes
 * for each development value the argument index of its flag. Those indexes later decide whether a
 * flag or the parameter set file wins, so they have to stay true to the command-line order.
 * ParseBatchOptions comes first, LoadWholeSetFile then reads and checks the file if one was named,
 * and ApplyBatchOptions merges flags and file. The parameter table supplies option names, ranges
 * and choices to parsing, checking and the help text alike, so a new table entry reaches all
 * three.
 */
#include "batch/batch_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "editing/param_files.h"

namespace lumidesk {

namespace {

// A whole decimal number with optional sign, nothing else.
bool ParseInt(const std::string& text, int64_t* out) {
    // The empty parts that Split yields for input such as "5,,7" end here, so callers need no test
    // of their own for missing numbers.
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign has no digits and is refused; without this test strtoll would turn "-" into 0.
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    // At most 12 digits, leading zeros included, so the value stays far inside int64_t and the
    // range tests of the callers compare true numbers.
    if (text.size() - i > 12) return false;
    errno = 0;
    *out = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Keeps empty parts: "a,,b" gives three parts and an empty text gives one empty part. The result
// therefore has one part more than there are separators, which lets callers check the number of
// values by size alone.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string RangeText(const ParamDef& def) {
    return std::to_string(def.minimum) + ".." + std::to_string(def.maximum);
}

// Joins the choice words as "a|b|c", for the error message and for the help line. A parameter
// without choices gives an empty text.
std::string ChoiceList(const ParamDef& def) {
    std::string list;
    for (const ParamChoice& choice : def.choices) list += (list.empty() ? "" : "|") + std::string(choice.word);
    return list;
}

// Holds references to the options and the message of ParseBatchOptions, so it must not outlive
// them. Its parsing methods return true when the value was stored, or false with the error text
// set. The caller has to set position before each call of Option, since Give, Curve and Params
// store it with the value.
struct Parser {
    BatchOptions& o;
    std::string& error;
    int position = 0;   // argument index of the option being parsed

    // Overwrites value and position together, so when a flag is repeated the last one counts, both
    // for its value and for its place relative to --params.
    void Give(BatchOptions::Set* set, int32_t value) const { *set = {true, value, position}; }

    // The result is false in every case, so a caller can report and leave in one return statement.
    bool Fail(const std::string& option, const std::string& value, const std::string& accepted) {
        error = "invalid value '" + value + "' for " + option + ": expected " + accepted;
        return false;
    }

    // The limits are compared in 64 bits before the value is narrowed. For --save-level,
    // 4294967301 is refused as above 10; cast first, it would wrap to 5 and pass. The limits
    // themselves have to fit in int32_t. On failure the set is left as it was.
    bool Range(const std::string& option, const std::string& value, int64_t lo, int64_t hi,
               BatchOptions::Set* set) {
        int64_t v = 0;
        if (!ParseInt(value, &v) || v < lo || v > hi)
            return Fail(option, value, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        Give(set, static_cast<int32_t>(v));
        return true;
    }

    // One of a list of words; the index of the word in `words` maps through `codes`.
    bool Word(const std::string& option, const std::string& value, const std::vector<std::string>& words,
              const std::vector<int32_t>& codes, int32_t* out) {
        // The two lists run in parallel, so codes needs an entry for each word. The match is
        // exact, case included, and out is written only on a match.
        for (size_t i = 0; i < words.size(); ++i)
            if (value == words[i]) {
                *out = codes[i];
                return true;
            }
        std::string list;
        for (size_t i = 0; i < words.size(); ++i) list += (i ? "|" : "") + words[i];
        return Fail(option, value, list);
    }

    // Each accepted form sets the mode, and the values that go with it get the same position. Mode
    // and values therefore fall on the same side of --params and are applied together.
    bool WhiteBalance(const std::string& v) {
        const ParamDef& preset = Param(ParamId::WhiteBalancePreset);
        const ParamDef& temperature = Param(ParamId::Temperature);
        const ParamDef& tint = Param(ParamId::Tint);
        // The limits for preset, temperature and tint come from the parameter table, the same
        // source ParamInRange tests against, so the message can't drift from the check. The gray
        // limits are written out here and again in the test below.
        const std::string accepted = "as-shot, auto, preset:" + RangeText(preset) + ", custom:" +
                                     RangeText(temperature) + "," + RangeText(tint) + " or gray:R,G,B (1..65535)";
        if (v == "as-shot" || v == "auto") {
            Give(&o[ParamId::WhiteBalanceMode], WB_MODE_PRESET);
            Give(&o[ParamId::WhiteBalancePreset], v == "auto" ? WB_PRESET_AUTO : WB_PRESET_AS_SHOT);
            return true;
        }
        const size_t colon = v.find(':');
        if (colon == std::string::npos) return Fail("--wb", v, accepted);
        const std::string kind = v.substr(0, colon);
        const std::vector<std::string> args = Split(v.substr(colon + 1), ',');
        // Only the first three parts are converted, which keeps the writes inside n. A fourth part
        // is not ignored: no form below accepts four values, so the argument ends in the final
        // Fail.
        int64_t n[3] = {0, 0, 0};
        for (size_t i = 0; i < args.size() && i < 3; ++i)
            if (!ParseInt(args[i], &n[i])) return Fail("--wb", v, accepted);
        if (kind == "preset" && args.size() == 1 && ParamInRange(preset, n[0])) {
            Give(&o[ParamId::WhiteBalanceMode], WB_MODE_PRESET);
            Give(&o[ParamId::WhiteBalancePreset], static_cast<int32_t>(n[0]));
            return true;
        }
        if (kind == "custom" && args.size() == 2 && ParamInRange(temperature, n[0]) && ParamInRange(tint, n[1])) {
            Give(&o[ParamId::WhiteBalanceMode], WB_MODE_CUSTOM);
            Give(&o[ParamId::Temperature], static_cast<int32_t>(n[0]));
            Give(&o[ParamId::Tint], static_cast<int32_t>(n[1]));
            return true;
        }
        if (kind == "gray" && args.size() == 3) {
            for (int i = 0; i < 3; ++i)
                if (n[i] < 1 || n[i] > 65535) return Fail("--wb", v, accepted);
            Give(&o[ParamId::WhiteBalanceMode], WB_MODE_GRAY_POINT);
            o.grayGiven = true;
            for (int i = 0; i < 3; ++i) o.gray[i] = static_cast<uint16_t>(n[i]);
            return true;
        }
        return Fail("--wb", v, accepted);
    }

    // Points are collected in a local list and moved into the options once the whole text has
    // passed, so a bad curve leaves an earlier one untouched. A second curve for the same channel
    // replaces the first, position included.
    bool Curve(const std::string& v) {
        const std::string accepted = "master|red|green|blue:X0,Y0,X1,Y1,... (2 to 10 points, 0..255, X increasing)";
        const size_t colon = v.find(':');
        if (colon == std::string::npos) return Fail("--curve", v, accepted);
        int32_t which = 0;
        const std::string name = v.substr(0, colon);
        if (name == "master") which = 0;
        else if (name == "red") which = 1;
        else if (name == "green") which = 2;
        else if (name == "blue") which = 3;
        else return Fail("--curve", v, accepted);
        const std::vector<std::string> args = Split(v.substr(colon + 1), ',');
        // Two numbers make a point, so 4 to 20 numbers stand for 2 to 10 points. The even count
        // also makes args[i + 1] valid in the loop below.
        if (args.size() % 2 != 0 || args.size() < 4 || args.size() > 20) return Fail("--curve", v, accepted);
        std::vector<std::pair<uint8_t, uint8_t>> points;
        for (size_t i = 0; i < args.size(); i += 2) {
            int64_t x = 0, y = 0;
            if (!ParseInt(args[i], &x) || !ParseInt(args[i + 1], &y) || x < 0 || x > 255 || y < 0 || y > 255)
                return Fail("--curve", v, accepted);
            // X must rise strictly: "0,0,128,100,128,200" fails at its third point, because 128 is
            // not above 128.
            if (!points.empty() && x <= points.back().first) return Fail("--curve", v, accepted);
            points.emplace_back(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
        }
        o.curves[which] = std::move(points);
        o.curvePositions[which] = position;
        return true;
    }

    // Only the exact pairs of the table pass; 3008x1488 fails although both numbers occur in it.
    // BatchConditions looks the pair up again to find its size index, so a size added here needs a
    // matching entry in OutputSizeForIndex.
    bool Size(const std::string& v) {
        static const int32_t sizes[5][2] = {{4512, 3000}, {3008, 2000}, {2240, 1488}, {1504, 1000}, {640, 432}};
        const size_t x = v.find('x');
        int64_t w = 0, h = 0;
        if (x != std::string::npos && ParseInt(v.substr(0, x), &w) && ParseInt(v.substr(x + 1), &h))
            for (const auto& s : sizes)
                if (s[0] == w && s[1] == h) {
                    o.outputWidth = s[0];
                    o.outputHeight = s[1];
                    return true;
                }
        return Fail("--size", v, "4512x3000, 3008x2000, 2240x1488, 1504x1000 or 640x432");
    }

    // same | date | size:MB with MB 100..1024; 650 and 700 are the CD-R sizes.
    bool Folders(const std::string& v) {
        const std::string accepted = "same, date or size:MB (MB from 100 to 1024; 650 and 700 are the CD-R sizes)";
        if (v == "same" || v == "date") {
            o.folderRule = v == "same" ? FOLDERS_SAME : FOLDERS_BY_DATE;
            o.splitSizeMB = 0;
            return true;
        }
        int64_t mb = 0;
        // The prefix test has to come first: it ensures at least five characters, without which
        // substr(5) could throw on a short word.
        if (v.rfind("size:", 0) != 0 || !ParseInt(v.substr(5), &mb) || mb < 100 || mb > 1024)
            return Fail("--folders", v, accepted);
        // The size alone chooses the rule: size:650 and size:700 select the CD rule, while
        // size:651 is a user size.
        o.folderRule = (mb == 650 || mb == 700) ? FOLDERS_BY_CD_SIZE : FOLDERS_BY_USER_SIZE;
        o.splitSizeMB = static_cast<int32_t>(mb);
        return true;
    }

    bool Params(const std::string& v) {
        // There is room for one path and one position, and ApplyBatchOptions splits the flags at
        // that single point, so a second file is refused rather than replacing the first.
        if (!o.paramsFile.empty()) {
            error = "--params given twice (" + o.paramsFile + " and " + v + "): one whole parameter set per run";
            return false;
        }
        if (!ParamFilePathAcceptable(v, ParamFileKind::WholeSet))
            return Fail("--params", v, "the path of a whole parameter set file ending in .bsf, shorter than 256 characters");
        o.paramsFile = v;
        o.paramsPosition = position;
        return true;
    }

    // Dispatches one option with its value. Names tested before the table loop take precedence
    // over a table entry of the same name; those tested after it are reached only if no entry
    // matches.
    bool Option(const std::string& name, const std::string& v) {
        if (name == "-o") {
            o.outputDir = v;
            return true;
        }
        if (name == "--dump-stages") {
            o.dumpDir = v;
            return true;
        }
        if (name == "--setting") {
            o.settingDir = v;
            return true;
        }
        if (name == "--format") {
            int32_t code = 0;
            if (!Word(name, v, {"jpeg", "tiff", "tiff16"}, {0, 1, 2}, &code)) return false;
            // The word gives two settings: jpeg is format 1 with 8 bits, tiff is format 2 with 8
            // bits, and tiff16 is format 2 with 16 bits.
            o.fileFormat = code == 0 ? 1 : 2;
            o.bitsPerSample = code == 2 ? 16 : 8;
            return true;
        }
        // Scratch space for Range. Save level and resolution are output settings that a parameter
        // set file doesn't touch, so their position is dropped and only the value is kept.
        BatchOptions::Set s;
        if (name == "--save-level") {
            if (!Range(name, v, 5, 10, &s)) return false;
            o.saveLevel = s.value;
            return true;
        }
        if (name == "--resolution") {
            if (!Range(name, v, 72, 600, &s)) return false;
            o.resolution = s.value;
            return true;
        }
        if (name == "--rotate") {
            return Word(name, v, {"0", "90", "180", "270"}, {0, 90, 180, 270}, &o.rotationClockwise);
        }
        if (name == "--size") return Size(v);
        if (name == "--colour-space")
            return Word(name, v, {"srgb", "adobe-rgb"}, {COLOUR_SPACE_SRGB, COLOUR_SPACE_ADOBE_RGB}, &o.colourSpace);
        if (name == "--wb") return WhiteBalance(v);
        for (const ParamDef& def : ParamTable()) {
            if (!def.option || name != def.option) continue;
            BatchOptions::Set* set = &o[def.id];
            // An entry without choices takes a number within its limits; one with choices takes a
            // word and stores the code of that choice, not its index.
            if (def.choices.empty()) return Range(name, v, def.minimum, def.maximum, set);
            for (const ParamChoice& choice : def.choices)
                if (v == choice.word) {
                    Give(set, choice.code);
                    return true;
                }
            return Fail(name, v, ChoiceList(def));
        }
        if (name == "--curve") return Curve(v);
        if (name == "--naming")
            return Word(name, v, {"unchanged", "numbers", "date"}, {NAMING_UNCHANGED, NAMING_NUMBERS, NAMING_DATE},
                        &o.namingRule);
        if (name == "--folders") return Folders(v);
        if (name == "--params") return Params(v);
        error = "unknown option " + name;
        return false;
    }
};

}  // namespace

// Works on local options and moves them to out only at the end, so a failed parse leaves out
// unchanged. Parsing goes on after --help, which means a bad option elsewhere on the line still
// gives an error.
bool ParseBatchOptions(int argc, const char* const* argv, BatchOptions* out, std::string* error) {
    BatchOptions o;
    std::string message;
    Parser p{o, message};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // This is the index of the flag, taken before a separate value advances i. It starts at 1,
        // which leaves 0 free to mean that no --params was given.
        p.position = i;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--icc") {
            o.embedProfile = true;
            continue;
        }
        // A single "-" is too short to be an option and is taken as an input name.
        if (arg.size() > 1 && arg[0] == '-') {
            std::string name = arg, value;
            const size_t eq = arg.find('=');
            // Only names with two dashes can carry their value after "=", and the first "="
            // splits, so a value may contain more of them. "-o=DIR" is not split: it is looked up
            // whole and reported as unknown.
            if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            } else {
                if (i + 1 >= argc) {
                    *error = "option " + arg + " needs a value";
                    return false;
                }
                // The next argument is taken as it stands, even with a leading dash, so negative
                // numbers work as separate values.
                value = argv[++i];
            }
            if (!p.Option(name, value)) {
                *error = message;
                return false;
            }
            continue;
        }
        o.inputs.push_back(arg);
    }
    // A request for help needs neither inputs nor a folder. Otherwise one of the two output
    // folders is enough, since a run may write stage images alone.
    if (!o.help) {
        if (o.inputs.empty()) {
            *error = "no raw file given";
            return false;
        }
        if (o.outputDir.empty() && o.dumpDir.empty()) {
            *error = "no output folder given (-o DIR, or --dump-stages DIR for the stage images only)";
            return false;
        }
    }
    *out = std::move(o);
    return true;
}

namespace {

// Writes the flags whose argument position passes `take` into the record.
template <typename Take>
void ApplyFlags(const BatchOptions& o, Take take, ENHANCE_PARAM* p) {
    // Fields whose flag is absent or on the wrong side of --params are left alone, which is what
    // allows two passes over the same record.
    auto set = [&](const BatchOptions::Set& s, int32_t* field) {
        if (s.given && take(s.position)) *field = s.value;
    };
    for (const ParamDef& def : ParamTable()) set(o[def.id], &ParamValue(*p, def));
    // The gray values have no position of their own and use that of the mode, which every form of
    // --wb sets.
    if (o.grayGiven && take(o[ParamId::WhiteBalanceMode].position)) {
        p->grayRed = o.gray[0];
        p->grayGreen = o.gray[1];
        p->grayBlue = o.gray[2];
    }
    TONE_CURVE* curves[4] = {&p->masterCurve, &p->redCurve, &p->greenCurve, &p->blueCurve};
    for (int c = 0; c < 4; ++c) {
        if (o.curves[c].empty() || !take(o.curvePositions[c])) continue;
        // Clearing the whole curve first removes points of a longer curve already in the record:
        // with 3 new points over 5 old ones, the last two would otherwise remain in the array
        // behind the new count.
        std::memset(curves[c], 0, sizeof *curves[c]);
        curves[c]->count = static_cast<int32_t>(o.curves[c].size());
        for (size_t i = 0; i < o.curves[c].size(); ++i) {
            curves[c]->points[i][0] = o.curves[c][i].first;
            curves[c]->points[i][1] = o.curves[c][i].second;
        }
    }
}

// The whole set's fields, as Load All builds them, into the record; the
// exposure and everything the file does not carry keep their values.
void ApplyWholeSet(const WholeSetBlock& b, ENHANCE_PARAM* p) {
    auto loaded = std::make_unique<ENHANCE_PARAM>();   // 160 KB: not on the stack
    // The conversion fills a separate record so that only the groups named below reach p. The
    // block carries no exposure, so the current one is handed in.
    ParamsFromWholeSet(b, p->exposure, loaded.get());
    CopyParamGroups(kGroupWhiteBalance | kGroupFilm | kGroupVignetting | kGroupLevels | kGroupCurves, *loaded, p);
}

}  // namespace

void ApplyBatchOptions(const BatchOptions& o, ENHANCE_PARAM* p) { ApplyBatchOptions(o, nullptr, p); }

void ApplyBatchOptions(const BatchOptions& o, const WholeSetBlock* wholeSet, ENHANCE_PARAM* p) {
    // With "--params" at index 3, a flag at index 1 is written first and then replaced where the
    // file has a value, while a flag at index 5 is written last and stays. A flag at index 1 for
    // something the file lacks, such as the exposure, survives. If a flag stands on both sides,
    // only its later position is known, so it applies once, after the file.
    if (!wholeSet) {
        ApplyFlags(o, [](int) { return true; }, p);
    } else {
        const int at = o.paramsPosition;
        ApplyFlags(o, [at](int position) { return position < at; }, p);
        ApplyWholeSet(*wholeSet, p);
        ApplyFlags(o, [at](int position) { return position > at; }, p);
    }
    // Set after both passes and without a position test, so the colour space option holds wherever
    // it stands relative to --params.
    p->outputColourSpace = o.colourSpace;
}

// The block is read into a local copy and handed over only after every check has passed, so on
// failure the caller's block keeps its content.
bool LoadWholeSetFile(const std::string& path, WholeSetBlock* block, std::string* error) {
    WholeSetBlock b;
    if (ReadBsf(path, &b) != 0) {
        *error = path + ": cannot be read as a whole parameter set (a 114- or 116-byte file starting with \"BM_ALL\")";
        return false;
    }
    // Returns true in every case so that it can follow a failed range test in the same condition:
    // the message is built only when the value is out of range.
    auto outside = [&](const char* what, int value, int lo, int hi) {
        *error = path + ": " + what + " " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                 std::to_string(hi);
        return true;
    };
    auto loaded = std::make_unique<ENHANCE_PARAM>();
    // Converting to a record first lets the file's values be checked through the same table and
    // ParamInRange test as the flags. The exposure of 0 is a filler, because the file has none.
    ParamsFromWholeSet(b, 0, loaded.get());
    // A custom white balance is taken as stored; the other values as the
    // options that set them accept.
    const unsigned checked = (b.whiteBalance.kind == WB_FILE_CUSTOM ? kGroupWhiteBalance : 0u) |
                             kGroupFilmSettings | kGroupVignetting | kGroupLevels;
    for (const ParamDef& def : ParamTable()) {
        // Mode and preset are left out of the table check. Other entries that belong only to the
        // white balance group are checked just when the file's kind is WB_FILE_CUSTOM.
        if (!(def.groups & checked) || def.id == ParamId::WhiteBalanceMode || def.id == ParamId::WhiteBalancePreset)
            continue;
        const int32_t value = ParamValue(*loaded, def);
        if (!ParamInRange(def, value) && outside(def.name, value, def.minimum, def.maximum)) return false;
    }
    static const char* const kCurveNames[4] = {"master", "red", "green", "blue"};
    for (int c = 0; c < 4; ++c) {
        const CurveBlock& curve = b.curves[c];
        const std::string name = std::string(kCurveNames[c]) + " curve";
        // The count has to be checked before the loop below, which uses it as the bound for
        // reading the input array.
        if ((curve.count < TONE_CURVE_MIN_POINTS || curve.count > TONE_CURVE_MAX_POINTS) &&
            outside((name + " point count").c_str(), curve.count, TONE_CURVE_MIN_POINTS, TONE_CURVE_MAX_POINTS))
            return false;
        // Each input is compared with the one before it, and the message counts points from 1: if
        // input[1] is not above input[0], it names point 2.
        for (int i = 1; i < curve.count; ++i)
            if (curve.input[i] <= curve.input[i - 1]) {
                *error = path + ": " + name + " inputs do not increase at point " + std::to_string(i + 1);
                return false;
            }
    }
    *block = b;
    return true;
}

// Width and height are taken from the size table by index, not copied from the options, so the
// three fields agree with each other. If no entry matches, index 1 and its size are used.
COutputCondition BatchConditions(const BatchOptions& o) {
    COutputCondition c;
    c.colourSpace = o.colourSpace;
    c.sizeIndex = 1;
    for (int32_t i = 0; i < kOutputSizeCount; ++i) {
        const OutputSize size = OutputSizeForIndex(i);
        if (size.width == o.outputWidth && size.height == o.outputHeight) c.sizeIndex = i;
    }
    const OutputSize size = OutputSizeForIndex(c.sizeIndex);
    c.outputWidth = size.width;
    c.outputHeight = size.height;
    c.resolution = o.resolution;
    c.bitsPerSample = o.bitsPerSample;
    c.fileFormat = o.fileFormat;
    c.embedProfile = o.embedProfile ? 1 : 0;
    c.saveLevel = o.saveLevel;
    c.outputFolder = o.outputDir;
    c.namingRule = o.namingRule;
    c.folderRule = o.folderRule;
    // Only the field that belongs to the chosen rule receives the split size; the other keeps its
    // default.
    if (o.folderRule == FOLDERS_BY_CD_SIZE) c.cdrSize = o.splitSizeMB;
    if (o.folderRule == FOLDERS_BY_USER_SIZE) c.userSize = o.splitSizeMB;
    return c;
}

// Turns a clockwise angle into the same turn counted the other way: 90 becomes 270 and 270 becomes
// 90. The outer remainder is needed for 0, which would otherwise give 360.
int32_t ItemRotationFromClockwise(int32_t clockwise) { return (360 - clockwise % 360) % 360; }

namespace {

// One help line per development option of the parameter table; neighbours
// that take the same kind of value share a line.
std::string DevelopmentOptionsHelp() {
    constexpr size_t kTextColumn = 25;        // after a single option
    constexpr size_t kSharedTextColumn = 59;  // after options sharing a line
    const std::span<const ParamDef> table = ParamTable();
    // Entries share a line only if argument, help text and both limits are equal, so one text and
    // one range hold for the whole group. Entries with choices but no argument text stay on their
    // own line.
    auto sameValue = [](const ParamDef& a, const ParamDef& b) {
        return a.argument && b.argument && std::strcmp(a.argument, b.argument) == 0 &&
               std::strcmp(a.help, b.help) == 0 && a.minimum == b.minimum && a.maximum == b.maximum;
    };
    std::string out;
    for (size_t i = 0; i < table.size();) {
        const ParamDef& def = table[i];
        if (!def.option) {
            ++i;
            continue;
        }
        std::string line = "  " + std::string(def.option) + " " + (def.argument ? def.argument : ChoiceList(def));
        size_t next = i + 1;
        // Each neighbour is compared with the first entry of the group. The loop ends at the first
        // one that differs or has no option, so equal entries further down the table start a new
        // line.
        for (; next < table.size() && table[next].option && sameValue(def, table[next]); ++next)
            line += ", " + std::string(table[next].option) + " " + table[next].argument;
        std::string text = def.help;
        const size_t at = text.find("{range}");
        // The placeholder is 7 characters long and is replaced by limits such as "-10..10". Only
        // its first occurrence in a text is filled in.
        if (at != std::string::npos) text.replace(at, 7, RangeText(def));
        if (!text.empty()) {
            const size_t column = next > i + 1 ? kSharedTextColumn : kTextColumn;
            // Pads up to the text column: a line of 7 characters gets 18 spaces to reach column
            // 25. A line already at or past the column gets one space, so option and text never
            // run together.
            line.append(line.size() < column ? column - line.size() : 1, ' ');
            line += text;
        }
        out += line + "\n";
        i = next;
    }
    return out;
}

}  // namespace

// The lines for table options are generated and each ends with a line break, so the text after
// them starts on a fresh line. The rest is fixed text: ranges, defaults and sizes named there have
// to be changed by hand when the parser or BatchOptions changes.
std::string BatchUsage() {
    return R"(Usage: lumidesk-batch [options] INPUT... -o DIR

Develops raw files into Exif JPEG or TIFF files, the same way the desktop
program develops its Selection. Each INPUT is a raw file, or a folder whose
*.qrf files (those that pass the raw-file check) are developed in
case-insensitive name order. At most 1000 files per run.

Output:
  -o DIR                 output folder (created when missing); a batch holds
                         DIR/folder.lck for the whole run, so a second batch
                         into the same folder does not start
  --format jpeg|tiff|tiff16
                         Exif JPEG (default), Exif TIFF 8-bit, TIFF 16-bit
  --save-level 5..10     JPEG quality level (quality = level x 10; default 10)
  --resolution DPI       72..600 (default 600)
  --icc                  embed the output colour space's ICC profile
  --size WxH             4512x3000, 3008x2000 (default), 2240x1488, 1504x1000, 640x432
  --rotate 0|90|180|270  clockwise, for every file
  --colour-space srgb|adobe-rgb
  --naming unchanged|numbers|date
                         unchanged (default): the raw file's name, NAME.jpg or
                         NAME.tif; numbers: IMG00001.jpg, IMG00002.jpg, ...
                         (the first free numbers up to 2000); date: the
                         shooting time, YYYY_MMDD_HHMM.jpg. A name already
                         taken gets _1, _2, ... before the extension: existing
                         files are never replaced.
  --folders same|date|size:MB
                         same (default): every file in DIR; date: DIR/YYYYMMDD
                         by shooting day; size:MB: folders DIR/<MB>MB_0001,
                         DIR/<MB>MB_0002, ... of at most MB megabytes each
                         (MB from 100 to 1024; 650 and 700 are the CD-R
                         sizes); with numbers, the files keep their position
                         in the run (the fifth file is IMG00005)
  --dump-stages DIR      write DIR/STEM-raw.ppm, STEM-colour.ppm and STEM-finish.ppm
                         (16-bit binary PPM) after the raw, colour and finishing
                         steps; without -o no output file is written
  --setting DIR          the Setting folder whose tool parameters
                         (ExtParameters.bin) and camera parameter file
                         (ORVEL_T-Q9.dat) are used (default: Setting beside
                         the program); a missing file is reported and the
                         built-in values are used

Development (the same for every file):
  --params FILE.bsf      a whole parameter set saved by the desktop program
                         (white balance, film, vignetting, tone curves,
                         levels; not the exposure). The order on the command
                         line counts: development flags given AFTER --params
                         override the file's values, flags given BEFORE it are
                         overridden by the file.
  --wb as-shot|auto|preset:CODE|custom:TEMP,TINT|gray:R,G,B
                         preset codes 0..16 as in the parameter record; TEMP
                         2000..10000 K, TINT -10..10; R,G,B 1..65535
)" + DevelopmentOptionsHelp() + R"(  --curve master|red|green|blue:X0,Y0,X1,Y1,...            2..10 points, 0..255
  -h, --help             this text

Progress goes to standard error (files done of total, the current file);
the path of every file written goes to standard output.

Ctrl+C stops the run between two steps: the current file is abandoned, the
files already written stay. A second Ctrl+C ends the program at once.

Exit status: 0 every file developed; 1 some file failed (each one is named
with the reason) or the run stopped early (not enough free space, output
folder in use); 2 invalid options or parameter file; 130 stopped by Ctrl+C.
)";
}

}  // namespace lumidesk
