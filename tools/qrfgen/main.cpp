// qrfgen: makes sample raw files and setting files for tests and samples,
// and prints what the reader finds in raw files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/qrf_reader.h"
#include "engine/shooting_info.h"
#include "qrfgen/camera_file_writer.h"
#include "qrfgen/dng_writer.h"
#include "qrfgen/ext_params_writer.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "qrfgen/settings_samples.h"

using namespace lumidesk;
using namespace lumidesk::qrfgen;

namespace {

// Help text for three paths in main: help requests, a missing command and an unknown command. It
// is printed with fputs or as a %s argument and is not used as a format string, so a percent sign
// added here would print as it stands.
const char* const kUsage =
    "Usage: qrfgen COMMAND [arguments]\n"
    "\n"
    "Commands:\n"
    "  qrf OUT.qrf [options]    write a raw file of a scene as the camera would\n"
    "  ext-params OUT           write the shipped tool-parameter file\n"
    "  camera-file OUT [--identity-tone]\n"
    "                           write the sample camera parameter file\n"
    "  info FILE.qrf...         print the shooting information of raw files\n"
    "  settings-samples DIR     write sample parameter files (.ksf .fsf .sef .bsf),\n"
    "                           a favourites file and a configuration file\n"
    "  help, --help             show this text\n"
    "\n"
    "Options of qrf:\n"
    "  --scene NAME             gray, ramps, patches (default), zoneplate, or\n"
    "                           photo:PATH for a JPEG photo\n"
    "  --width W --height H     sensor size (default 3034 x 2024)\n"
    "  --order big|little       byte order (default big, as the camera writes)\n"
    "  --cfa 0|1                0: R G / G B (default), 1: G R / B G\n"
    "  --black N                black level of all four channels (default 128)\n"
    "  --white-level X          fraction of the range a white surface reaches (0.7)\n"
    "  --noise SEED             add seeded sensor noise\n"
    "  --quality Q              JPEG preview quality (90)\n"
    "  --dng OUT.dng            also write the same mosaic as an uncompressed DNG\n"
    "  --min-size N             pad the file with zeros up to N bytes (8388608);\n"
    "                           0 keeps small test files small\n"
    "  --gain-control none|N    Exif GainControl (default 0)\n"
    "  --light-source none|N    Exif LightSource (default 1, daylight)\n"
    "  --white-balance none|N   Exif WhiteBalance (default 1, manual)\n"
    "  --colour-mode none|N     maker note colour mode (0 colour, 1 monochrome)\n"
    "  --mono-filter none|N     maker note monochrome filter (0..4)\n"
    "  --picture none|C,E,S,T,N picture-setting codes 129..133 (contrast, edge,\n"
    "                           saturation, tint, noise reduction)\n"
    "  --active-area none|L,T,U,H  sensor active area\n"
    "  --fault NAME             mark, foreign, bits16, next-ifd0, next-exif,\n"
    "                           next-raw, next-maker, truncate:N, past-sensor,\n"
    "                           past-preview, past-thumbnail, past-exif,\n"
    "                           past-maker, past-raw, exact-size\n";

// Reads one tag value: the word none gives nullopt, which the setters turn into removal of the
// tag, while a number gives a tag holding that number. False leaves *out untouched.
bool ParseOptional(const std::string& v, std::optional<uint16_t>* out) {
    if (v == "none") { *out = std::nullopt; return true; }
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // *end is nonzero when text follows the number, so "12x" is refused. The range test comes
    // before the narrowing to uint16_t, so 65536 is refused and does not wrap to 0.
    if (!end || *end || n < 0 || n > 65535) return false;
    *out = uint16_t(n);
    return true;
}

// Reads exactly N comma-separated numbers, such as 131,131,131,131,129 for N = 5. On failure the
// array may already hold the numbers before the bad one, so callers must drop it when this returns
// false.
template <size_t N>
bool ParseList(const std::string& v, std::array<uint16_t, N>* out) {
    size_t pos = 0;
    for (size_t i = 0; i < N; ++i) {
        char* end = nullptr;
        const long n = std::strtol(v.c_str() + pos, &end, 10);
        // end equal to the start means strtol found no digits, which catches an empty item as in
        // "1,,2".
        if (end == v.c_str() + pos || n < 0 || n > 65535) return false;
        (*out)[i] = uint16_t(n);
        // Moves to the first character after the number. For "131,129" pos becomes 3, the comma,
        // and the step past it below starts the next number at 4.
        pos = size_t(end - v.c_str());
        if (i + 1 < N) {
            if (pos >= v.size() || v[pos] != ',') return false;
            ++pos;
        }
    }
    // Text left after the last number, including an extra item, makes the list invalid.
    return pos == v.size();
}

// Sets one fault switch by name. Faults kept in different fields add up when --fault is repeated,
// but the next-* names share one field and the past-* names another, so within those groups the
// last one given wins.
bool ApplyFault(const std::string& name, QrfFaults* f) {
    if (name == "mark") f->wrongByteOrderMark = true;
    else if (name == "foreign") f->foreignMakerNote = true;
    else if (name == "bits16") f->bitsPerSample16 = true;
    else if (name == "next-ifd0") f->nonZeroNext = QrfDirectory::Ifd0;
    else if (name == "next-exif") f->nonZeroNext = QrfDirectory::Exif;
    else if (name == "next-raw") f->nonZeroNext = QrfDirectory::Raw;
    else if (name == "next-maker") f->nonZeroNext = QrfDirectory::Maker;
    else if (name.rfind("truncate:", 0) == 0) f->truncateBy = size_t(std::strtoull(name.c_str() + 9, nullptr, 10));
    else if (name == "past-sensor") f->offsetPastEnd = PastEndTarget::SensorData;
    else if (name == "past-preview") f->offsetPastEnd = PastEndTarget::Preview;
    else if (name == "past-thumbnail") f->offsetPastEnd = PastEndTarget::Thumbnail;
    else if (name == "past-exif") f->offsetPastEnd = PastEndTarget::ExifDirectory;
    else if (name == "past-maker") f->offsetPastEnd = PastEndTarget::MakerNote;
    else if (name == "past-raw") f->offsetPastEnd = PastEndTarget::RawDirectory;
    else if (name == "exact-size") f->exactMinimumSize = true;
    else return false;
    return true;
}

// Prints the message and returns exit status 2, so that a command can report and leave in one
// statement with return Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "qrfgen: %s\n", message.c_str());
    return 2;
}

// Works in three stages: read the options, build the file description from the scene and camera,
// then change its tags and write it. The output is opened after the last option has been checked,
// so a bad option leaves no file behind.
int CommandQrf(const std::vector<std::string>& args) {
    if (args.empty()) return Fail("qrf needs an output path");
    const std::string out = args[0];
    std::string sceneName = "patches";
    CameraModel camera;
    ByteOrder order = ByteOrder::Big;
    int quality = 90;
    // 0x800000 is the 8388608 bytes named in the help text.
    uint64_t minimumSize = 0x800000;
    QrfFaults faults;
    std::string dngPath;
    // Tag changes applied after the camera file is made.
    std::vector<std::pair<std::string, std::string>> tagOptions;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& opt = args[i];
        // Each option takes a value, so the loop consumes arguments in pairs and an option at the
        // very end is refused here.
        if (i + 1 >= args.size()) return Fail("option " + opt + " needs a value");
        const std::string v = args[++i];
        if (opt == "--scene") sceneName = v;
        else if (opt == "--width") camera.width = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        else if (opt == "--height") camera.height = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        else if (opt == "--order") {
            if (v == "big") order = ByteOrder::Big;
            else if (v == "little") order = ByteOrder::Little;
            else return Fail("unknown byte order " + v);
        } else if (opt == "--cfa") camera.cfaArrangement = v == "1" ? 1 : 0;
        else if (opt == "--black") {
            const uint16_t b = uint16_t(std::strtoul(v.c_str(), nullptr, 10));
            // One number is given on the command line, and it is copied to the four channels.
            for (uint16_t& x : camera.black) x = b;
        } else if (opt == "--white-level") camera.whiteLevel = std::strtod(v.c_str(), nullptr);
        else if (opt == "--noise") camera.noiseSeed = std::strtoull(v.c_str(), nullptr, 10);
        else if (opt == "--quality") quality = std::atoi(v.c_str());
        else if (opt == "--dng") dngPath = v;
        else if (opt == "--min-size") minimumSize = std::strtoull(v.c_str(), nullptr, 10);
        else if (opt == "--fault") {
            if (!ApplyFault(v, &faults)) return Fail("unknown fault " + v);
        } else tagOptions.emplace_back(opt, v);
    }
    // Text that is not a number parses as 0 and is refused here too. The test must come before the
    // scene is made, because the aspect ratio divides by the height, and so does the DNG row
    // length further down.
    if (camera.width < 1 || camera.height < 1 || camera.width > 5000 || camera.height > 5000)
        return Fail("sensor size must be 1..5000 x 1..5000");

    std::string error;
    // The scene gets the aspect ratio of the sensor: 3034 x 2024 gives about 1.499.
    const auto scene = MakeSceneByName(sceneName, double(camera.width) / double(camera.height), &error);
    if (!scene) return Fail(error);
    QrfFile f = MakeCameraQrf(*scene, camera, quality);
    f.order = order;
    f.faults = faults;
    f.minimumSize = minimumSize;
    // Runs after MakeCameraQrf because that call fills in the default tags, which these changes
    // then replace or remove. A repeated option is applied again, so its last value stays.
    for (const auto& [opt, v] : tagOptions) {
        std::optional<uint16_t> n;
        // A value that does not parse makes the condition false, and the chain then runs on to the
        // last else. That is why the message there speaks of an option or a value.
        if (opt == "--gain-control" && ParseOptional(v, &n)) SetGainControl(f, n);
        else if (opt == "--light-source" && ParseOptional(v, &n)) SetLightSource(f, n);
        else if (opt == "--white-balance" && ParseOptional(v, &n)) SetWhiteBalance(f, n);
        else if (opt == "--colour-mode" && ParseOptional(v, &n)) SetColourMode(f, n);
        else if (opt == "--mono-filter" && ParseOptional(v, &n)) SetMonoFilter(f, n);
        else if (opt == "--picture") {
            std::array<uint16_t, 5> codes{};
            if (v == "none") SetPictureSettings(f, std::nullopt);
            else if (ParseList(v, &codes))
                SetPictureSettings(f, std::array<uint16_t, 6>{0, codes[0], codes[1], codes[2], codes[3], codes[4]});
            else return Fail("bad picture codes " + v);
        } else if (opt == "--active-area") {
            std::array<uint16_t, 4> area{};
            if (v == "none") SetActiveArea(f, std::nullopt);
            else if (ParseList(v, &area)) SetActiveArea(f, area);
            else return Fail("bad active area " + v);
        } else return Fail("unknown option or value: " + opt + " " + v);
    }
    if (!WriteQrf(out, f)) return Fail("cannot write " + out);
    // The row length comes from the sample count because rows can be longer than the sensor width:
    // BuildQrf reads the same samples in rows rounded up to a multiple of ten, so 3034 becomes
    // 3040.
    if (!dngPath.empty() && !WriteDng(dngPath, f.samples, uint32_t(f.samples.size() / camera.height), camera))
        return Fail("cannot write " + dngPath);
    return 0;
}

// Keeps the fraction as stored, so 1/125 prints as 1/125. Nothing is divided, and a zero
// denominator does no harm.
std::string Rational(uint32_t n, uint32_t d) { return std::to_string(n) + "/" + std::to_string(d); }

// Goes through the files in order and carries on after an unusable one. The result is 1 if at
// least one file failed and 0 otherwise, while a call without files gives 2.
int CommandInfo(const std::vector<std::string>& args) {
    if (args.empty()) return Fail("info needs raw files");
    int status = 0;
    QrfReader reader;
    for (const std::string& path : args) {
        // Declared inside the loop, so each file starts with a new holder and shows no values from
        // the file before it.
        RawInfoHolder h;
        const int rc = reader.readInfo(path.c_str(), &h.info);
        if (rc != 0) {
            std::printf("%s: not a usable raw file (status %d)\n", path.c_str(), rc);
            status = 1;
            continue;
        }
        // Zeroing the structure makes the has flags start as false. Each line below is printed
        // when its flag is set, so a tag missing from the file leaves out its line and does not
        // show as 0.
        SHOOTING_INFO s{};
        FillShootingInfo(h.info, &s);
        std::printf("%s\n", path.c_str());
        if (s.hasCameraName) std::printf("  Camera:            %s\n", s.cameraName);
        if (s.hasModel) std::printf("  Model:             %s\n", s.model);
        if (s.hasDateTime) std::printf("  Date:              %s\n", s.dateTime);
        if (s.hasExposureTime) std::printf("  Exposure time:     %s s\n", Rational(s.exposureTime[0], s.exposureTime[1]).c_str());
        if (s.hasExposureBias) std::printf("  Exposure bias:     %d/%d EV\n", int(s.exposureBias[0]), int(s.exposureBias[1]));
        if (s.hasExposureProgram) std::printf("  Exposure program:  %u\n", unsigned(s.exposureProgram));
        if (s.hasExposureMode) std::printf("  Exposure mode:     %u\n", unsigned(s.exposureMode));
        if (s.hasMeteringMode) std::printf("  Metering mode:     %u\n", unsigned(s.meteringMode));
        if (s.hasIso) std::printf("  ISO:               %u\n", unsigned(s.iso));
        if (s.hasLightSource) std::printf("  Light source:      %u\n", unsigned(s.lightSource));
        if (s.hasFlash) std::printf("  Flash:             %u\n", unsigned(s.flash));
        if (s.hasWhiteBalance) std::printf("  White balance:     %u\n", unsigned(s.whiteBalance));
        if (s.hasColorSpace) std::printf("  Colour space:      %u\n", unsigned(s.colorSpace));
        if (s.hasColourMode) std::printf("  Colour mode:       %s\n", s.colourMode ? "monochrome" : "colour");
        // The size needs both numbers, so one without the other prints nothing.
        if (s.hasImageWidth && s.hasImageHeight)
            std::printf("  Image size:        %d x %d\n", int(s.imageWidth), int(s.imageHeight));
        // These values come straight from the reader's result and have no has flag, so the line
        // appears for each file that could be read.
        std::printf("  Sensor:            %u x %u (row length %u), CFA pattern 0x%08X\n", h.info.sensorWidth,
                    h.info.sensorHeight, h.info.rowLength, h.info.rawDir.cfaPattern.value);
    }
    return status;
}

int CommandExtParams(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail("ext-params needs one output path");
    const auto tree = BuildDefaultToolParameterTree();
    // A failed write gives status 2, the same as a wrong argument.
    return WriteExtParametersFile(args[0], *tree) ? 0 : Fail("cannot write " + args[0]);
}

int CommandCameraFile(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return Fail("camera-file needs one output path");
    // Tone table used when no option is given; --identity-tone replaces it.
    SampleToneTable tone = SampleToneTable::Gamma045;
    if (args.size() == 2) {
        // The option is accepted after the output path and nowhere else.
        if (args[1] != "--identity-tone") return Fail("unknown option " + args[1]);
        tone = SampleToneTable::Identity;
    }
    CAMERA_DATA block;
    BuildSampleCameraData(&block, tone);
    return WriteCameraParamFile(args[0], block) ? 0 : Fail("cannot write " + args[0]);
}

int CommandSettingsSamples(const std::vector<std::string>& args) {
    // The argument is a folder, because this command writes several files in one go.
    if (args.size() != 1) return Fail("settings-samples needs one output folder");
    return WriteSettingsSamples(args[0]) ? 0 : Fail("cannot write the samples into " + args[0]);
}

}  // namespace

// Picks the command by name and returns its result as the exit status: 0 for success, 1 when info
// met an unusable file, 2 for wrong usage or a failed read or write.
int main(int argc, char** argv) {
    if (argc < 2) {
        // Usage printed because of a mistake goes to stderr, while requested help goes to stdout
        // and can be piped.
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    // Drops the program and command names, so args[0] is the first argument of the command. With
    // argc equal to 2 the range is empty, which each command tests for itself.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "qrf") return CommandQrf(args);
    if (command == "info") return CommandInfo(args);
    if (command == "ext-params") return CommandExtParams(args);
    if (command == "camera-file") return CommandCameraFile(args);
    if (command == "settings-samples") return CommandSettingsSamples(args);
    std::fprintf(stderr, "qrfgen: unknown command %s\n\n%s", command.c_str(), kUsage);
    return 2;
}
