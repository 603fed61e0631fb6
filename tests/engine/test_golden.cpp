// Golden regression of whole developments: per-row hashes of batch outputs
// (the final pixels and the written file), preview renders and the
// histogram, for a few generated raw files x parameter sets x output
// formats, compared with tests/golden/developments.txt.
//
// The file guards changes that must not alter a single byte (refactoring,
// speed work). A change that alters bytes on purpose regenerates it and says
// why in its commit message:
//
//   LUMIDESK_GOLDEN_UPDATE=1 LUMIDESK_SOURCE_DIR=$PWD build/test_engine --gtest_filter='Golden.*'
//
// writes the file anew from the code as it is (and passes); look at the diff
// before committing it. On a mismatch the test names the case and the first
// band of rows that differs, and writes the hashes it got to
// <build>/golden-actual.txt for a diff.
//
// Format of a case line:
//   NAME WIDTHxHEIGHTxBITS all=H64 [file=SIZE:H64] bands=ROWS:H32,H32,...
// all is the hash of the per-row hashes; every band hash covers ROWS rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_api.h"
#include "shared/enhance_param.h"
#include "engine/tool_params.h"
#include "qrfgen/camera_file_writer.h"
#include "qrfgen/ext_params_writer.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

using namespace lumidesk;

namespace {

// Rows hashed together into one band value. It sets how closely a mismatch can be located, and
// changing it alters the bands part of each golden line. A picture of 2000 rows gives 125 bands;
// one of 3000 rows gives 188, the last covering 8 rows.
constexpr int kBandRows = 16;

// FNV-1a, 64 bits.
uint64_t Fnv(const void* data, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
    // The hash depends on byte order and position, not just on the set of values. Empty input
    // returns the starting value unchanged, so a result without rows still gets a well-defined
    // hash.
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string Hex(uint64_t v, int digits) {
    char buf[17];
    // Called with 16 or 8 digits; for the shorter form the upper half is masked off, because the
    // field width in the format pads but never truncates. The buffer holds 16 digits and the
    // terminating zero.
    const unsigned long long x = digits == 16 ? v : (v & 0xffffffffull);
    std::snprintf(buf, sizeof buf, "%0*llx", digits, x);
    return buf;
}

// The hashes of one result: its meaningful bytes row by row (row padding
// left out).
struct Result {
    // Key of the case in the golden file. It must be unique and contain no space, since ReadGolden
    // takes the text up to the first space as the name.
    std::string name;
    int width = 0, height = 0, bits = 0;
    // One 64-bit hash per row from the top of memory down; the total and the band hashes are both
    // computed from these, not from the pixels again.
    std::vector<uint64_t> rows;
    std::string file;   // "SIZE:H64" of a written file, or empty

    // rowBytes limits what is hashed and strideBytes just finds the next row, so a change in
    // padding content doesn't count as a change of output. With count 1 the stride has no effect,
    // and the histogram passes 0.
    void AddRows(const void* pixels, size_t rowBytes, size_t strideBytes, int count) {
        const auto* p = static_cast<const uint8_t*>(pixels);
        for (int y = 0; y < count; ++y) rows.push_back(Fnv(p + size_t(y) * strideBytes, rowBytes));
    }
    std::vector<uint32_t> Bands() const {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < rows.size(); i += kBandRows) {
            // The last band may be short: with 3000 rows it starts at row 2992 and takes 8 hashes.
            const size_t n = std::min<size_t>(kBandRows, rows.size() - i);
            const uint64_t h = Fnv(rows.data() + i, n * sizeof(uint64_t));
            // Folds the two halves together so that all 64 bits influence the 32 printed.
            out.push_back(uint32_t(h ^ (h >> 32)));
        }
        return out;
    }
    // ReadGolden and FirstDifference take this text apart again, so the name must stay first,
    // followed by a space, and the bands must stay last after " bands=". A change to the layout
    // needs both readers changed and the golden file regenerated.
    std::string Line() const {
        std::string s = name + " " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                        std::to_string(bits) + " all=" + Hex(Fnv(rows.data(), rows.size() * 8), 16);
        if (!file.empty()) s += " file=" + file;
        s += " bands=" + std::to_string(kBandRows) + ":";
        const auto bands = Bands();
        for (size_t i = 0; i < bands.size(); ++i) s += (i ? "," : "") + Hex(bands[i], 8);
        return s;
    }
};

// --- Samples and parameter sets --------------------------------------------------

struct Sample {
    // Serves as the cache key in SamplePath, as the raw file's name and as part of the case name,
    // so two samples must not share it.
    const char* name;
    const char* scene;
    ByteOrder order;
    int cfa;
    uint64_t noise;
    bool gainControl2;   // switches the raw channel and ISO noise filters on
};
// Batch cases and preview runs refer to these entries by index; inserting or reordering them
// silently points those cases at other samples.
const Sample kSamples[] = {
    {"patches-be", "patches", ByteOrder::Big, 0, 11, false},
    {"ramps-le", "ramps", ByteOrder::Little, 1, 0, false},
    {"zoneplate-gc2", "zoneplate", ByteOrder::Big, 1, 5, true},
};

const std::string& SamplePath(const Sample& s) {
    // Each sample is generated and written once per process and then reused by all cases that need
    // it. The returned reference stays valid while more samples are added, because a std::map
    // doesn't move its elements.
    static std::map<std::string, std::string> written;
    auto it = written.find(s.name);
    if (it != written.end()) return it->second;
    qrfgen::CameraModel camera;
    camera.cfaArrangement = s.cfa;
    camera.noiseSeed = s.noise;
    std::string error;
    // The scene gets the aspect ratio of the camera's own picture, so it is built to fit the
    // sensor size.
    auto scene = qrfgen::MakeSceneByName(s.scene, double(camera.width) / camera.height, &error);
    EXPECT_TRUE(scene) << error;
    qrfgen::QrfFile f = qrfgen::MakeCameraQrf(*scene, camera);
    // These settings change how the file is laid out, so they must be in place before
    // WriteQrfFixture writes it.
    f.order = s.order;
    f.minimumSize = 0;
    if (s.gainControl2) qrfgen::SetGainControl(f, 2);
    return written[s.name] = fixtures::WriteQrfFixture(std::string(s.name) + ".qrf", f);
}

void SetCurve(TONE_CURVE& c, std::initializer_list<std::pair<int, int>> points) {
    // Entries beyond the new count keep their old content. The caller must pass values from 0 to
    // 255, as they are narrowed to bytes, and no more points than the curve's array holds.
    c.count = int32_t(points.size());
    int i = 0;
    for (const auto& [in, out] : points) {
        c.points[i][0] = uint8_t(in);
        c.points[i][1] = uint8_t(out);
        ++i;
    }
}

// The record the programs develop with: defaults, the shipped tool
// parameters and the sample camera parameter file; then the set's changes.
enum class Params { DefaultColour, VividNoise5, BlackWhiteCurvesVignetting, GrayPointExposure, PresetExposure };
// These texts become part of the case names; changing one makes its cases count as missing from
// the golden file.
const char* ParamsName(Params p) {
    switch (p) {
        case Params::DefaultColour: return "colour";
        case Params::VividNoise5: return "vivid-nr5";
        case Params::BlackWhiteCurvesVignetting: return "bw-curves-vignetting";
        case Params::GrayPointExposure: return "graypoint-exposure";
        case Params::PresetExposure: return "incandescent-exposure";
    }
    return "?";
}

std::unique_ptr<ENHANCE_PARAM> Record(Params set, int32_t colourSpace) {
    // Runs on the first call and keeps the reference, so the camera file is written and registered
    // once and all records of the process share it.
    static const uint32_t cameraRef = [] {
        auto block = std::make_unique<CAMERA_DATA>();
        qrfgen::BuildSampleCameraData(block.get());
        const std::string path = fixtures::TempPath("ORVEL_T-Q9.dat");
        EXPECT_TRUE(qrfgen::WriteCameraParamFile(path, *block));
        uint32_t ref = 0;
        EXPECT_EQ(EngRegisterCameraFile(path.c_str(), &ref), 0);
        return ref;
    }();
    static const auto tools = qrfgen::BuildDefaultToolParameterTree();
    auto p = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(p.get());
    // The order decides which value wins: defaults first, tool parameters over them, then the
    // fields common to all sets, and last the set's own changes. VividNoise5, for instance,
    // replaces the FILM_COLOR assigned below with FILM_VIVID.
    ApplyToolParameters(p.get(), tools.get());
    p->cameraFileRef = cameraRef;
    p->outputColourSpace = colourSpace;
    p->filmType = FILM_COLOR;
    switch (set) {
        case Params::DefaultColour: break;
        case Params::VividNoise5:
            p->filmType = FILM_VIVID;
            p->noiseReduction = 5;
            p->saturation = 2;
            break;
        case Params::BlackWhiteCurvesVignetting:
            p->filmType = FILM_BLACK_WHITE;
            p->monochromeFilter = MONO_FILTER_ORANGE;
            p->contrast = 3;
            // A curve steeper in the middle than at its ends: input 64 goes down to 50 and 192 up
            // to 210, while the output range is narrowed to 10..245. The red curve is applied in
            // the same record, so both curve kinds are covered together.
            SetCurve(p->masterCurve, {{0, 10}, {64, 50}, {192, 210}, {255, 245}});
            SetCurve(p->redCurve, {{0, 0}, {128, 140}, {255, 255}});
            p->vignettingLens = 3;
            p->vignettingIntensity = 12;
            p->levelsHighlight = 5;
            p->levelsShadow = -4;
            break;
        case Params::GrayPointExposure:
            p->whiteBalanceMode = WB_MODE_GRAY_POINT;
            // The three gray values differ on purpose, so that this mode must produce unequal
            // channel gains.
            p->grayRed = 21000;
            p->grayGreen = 26000;
            p->grayBlue = 18000;
            p->exposure = 7;
            p->edgeEnhance = 4;
            break;
        case Params::PresetExposure:
            p->whiteBalanceMode = WB_MODE_PRESET;
            p->whiteBalancePreset = WB_PRESET_INCANDESCENT;
            p->exposure = -5;
            p->filmTint = -3;
            break;
    }
    return p;
}

// --- Batch cases ------------------------------------------------------------------------

struct BatchCase {
    // Index into kSamples.
    int sample;
    Params params;
    // Also part of the case name. RunBatch treats "jpeg" as file format 1 and other texts as 2,
    // and just "tiff16" as 16 bits.
    const char* format;   // jpeg, tiff8, tiff16
    int32_t colourSpace;
    int32_t width, height, rotation;
};
// Besides full size, the cases cover a reduction to half (1504 x 1000) with a quarter turn and an
// enlargement by 1.5 (4512 x 3000) with a half turn.
const BatchCase kBatch[] = {
    {0, Params::DefaultColour, "jpeg", COLOUR_SPACE_SRGB, 3008, 2000, 0},
    {1, Params::VividNoise5, "tiff8", COLOUR_SPACE_ADOBE_RGB, 3008, 2000, 0},
    {2, Params::BlackWhiteCurvesVignetting, "tiff16", COLOUR_SPACE_SRGB, 3008, 2000, 0},
    {0, Params::GrayPointExposure, "tiff16", COLOUR_SPACE_ADOBE_RGB, 3008, 2000, 0},
    {1, Params::PresetExposure, "jpeg", COLOUR_SPACE_ADOBE_RGB, 1504, 1000, 90},
    {0, Params::DefaultColour, "tiff8", COLOUR_SPACE_SRGB, 4512, 3000, 180},
};

// Context for AnswerPath. It must outlive the write call, because the callback hands out a pointer
// into its string.
struct PathAnswer {
    std::string path;
};
int AnswerPath(uint64_t, const char** path, void* context) {
    *path = static_cast<PathAnswer*>(context)->path.c_str();
    return 0;
}

// The written file's bytes, the writing time blanked: every
// "YYYY:MM:DD HH:MM:SS" text other than the shooting date.
bool IsDateTimeText(const uint8_t* p) {
    // A 'd' stands for a digit and other characters must match exactly. The function reads 19
    // bytes unless it meets a mismatch earlier, so the caller has to guarantee that many.
    static const char kForm[] = "dddd:dd:dd dd:dd:dd";
    for (int i = 0; i < 19; ++i) {
        if (kForm[i] == 'd' ? (p[i] < '0' || p[i] > '9') : p[i] != uint8_t(kForm[i])) return false;
    }
    return true;
}
std::string FileHash(const std::string& path, const char* shootingDate) {
    std::vector<uint8_t> bytes = fixtures::ReadFileBytes(path);
    // Adding 19 to i, instead of subtracting it from the size, keeps the loop from wrapping around
    // on files shorter than 19 bytes. Blanking overwrites in place, so the size in the result is
    // that of the real file. Without it the hash would change from run to run with the clock.
    for (size_t i = 0; i + 19 <= bytes.size(); ++i)
        if (IsDateTimeText(bytes.data() + i) && std::memcmp(bytes.data() + i, shootingDate, 19) != 0)
            std::memset(bytes.data() + i, '#', 19);
    return std::to_string(bytes.size()) + ":" + Hex(Fnv(bytes.data(), bytes.size()), 16);
}

// Takes one job through the whole batch sequence: create, develop the raw file, apply colour,
// apply finish, write, and destroy. Each stage continues from the state the previous one left in
// the engine, so the calls can't be reordered. Failed calls are reported under the case name but
// the run goes on.
Result RunBatch(const BatchCase& c) {
    const Sample& s = kSamples[c.sample];
    Result r;
    r.name = std::string("batch/") + s.name + "/" + ParamsName(c.params) + "/" + c.format + "-" +
             (c.colourSpace == COLOUR_SPACE_SRGB ? "srgb" : "adobergb") + "/" + std::to_string(c.width) + "x" +
             std::to_string(c.height) + "-r" + std::to_string(c.rotation);
    auto job = std::make_unique<BATCH_JOB>();
    // Zeroing the record gives the fields not set below a fixed value. It also terminates the
    // path: strncpy copies at most one byte less than the array, and the last byte stays 0.
    std::memset(job.get(), 0, sizeof *job);
    std::strncpy(job->path, SamplePath(s).c_str(), sizeof job->path - 1);
    const auto p = Record(c.params, c.colourSpace);
    // The job carries just the first ENHANCE_PARAM_ENGINE_SIZE bytes of the record, not the whole
    // structure.
    std::memcpy(job->param, p.get(), ENHANCE_PARAM_ENGINE_SIZE);
    job->outputWidth = c.width;
    job->outputHeight = c.height;
    job->rotation = c.rotation;
    const std::string format = c.format;
    job->bitsPerSample = format == "tiff16" ? 16 : 8;
    job->fileFormat = format == "jpeg" ? 1 : 2;
    job->jpegQuality = 100;
    job->embedProfile = 1;
    job->resolution = 300;
    std::strcpy(job->software, "ORVEL Lumidesk 1.21");

    EXPECT_EQ(EngCreateBatch(job.get()), 0) << r.name;
    EXPECT_EQ(EngBatchDevelopRaw(), 0) << r.name;
    EXPECT_EQ(EngBatchApplyColour(), 0) << r.name;
    EXPECT_EQ(EngBatchApplyFinish(), 0) << r.name;
    // 19 characters and the terminating zero. FileHash needs this date to leave the shooting date
    // unblanked, so that a wrong one still changes the hash.
    char date[20];
    EXPECT_EQ(EngBatchGetShootingDate(date), 0) << r.name;
    PathAnswer answer{fixtures::TempPath("golden-out." + std::string(format == "jpeg" ? "jpg" : "tif"))};
    // Cases of the same format share this output path. Removing the old file first prevents a
    // failed write from being hashed as the previous case's result.
    std::remove(answer.path.c_str());
    EXPECT_EQ(EngBatchWriteOutput(0, AnswerPath, &answer), 0) << r.name;
    BATCH_IMAGE im{};
    EXPECT_EQ(EngBatchGetImage(&im), 0) << r.name;
    r.width = im.width;
    r.height = im.height;
    r.bits = im.bitsPerSample;
    // The image's stride counts samples, not bytes, so row length and stride are both multiplied
    // by this. A 16-bit row of 3008 pixels has 3008 x 3 x 2 = 18048 meaningful bytes.
    const size_t sampleBytes = im.bitsPerSample == 8 ? 1 : 2;
    // Without pixels the result simply has no rows, and the case then fails by its hashes. The
    // hashing has to come before EngDestroyBatch, while the batch still exists.
    if (im.pixels)
        r.AddRows(im.pixels, size_t(im.width) * 3 * sampleBytes, size_t(im.stride) * sampleBytes, im.height);
    r.file = FileHash(answer.path, date);
    EXPECT_EQ(EngDestroyBatch(), 0) << r.name;
    return r;
}

// --- Preview cases -----------------------------------------------------------------------

// One file opened in the preview engine and rendered with a sequence of
// parameter sets and views, as the preview window does; the histogram after
// each render.
struct View {
    const char* name;
    VIEW_REQUEST request;
    int32_t bits;
};
// Fit of a 1600 x 1000 view: min(1600 x 100 / 3008, 1000 x 100 / 2000) = 50 %,
// which shows the whole picture in 1504 x 1000 pixels.
const View kFit{"fit", {0, 0, 1504, 1000, 50, 0}, 8};
// At 100 % the window covers part of the picture: columns 700 to 2299 and rows 500 to 1499, inside
// 3008 x 2000.
const View k100{"100", {700, 500, 1600, 1000, 100, 0}, 8};
const View k100Rotated16{"100-r90-16bit", {300, 900, 1000, 700, 100, 90}, 16};

struct PreviewStep {
    Params params;
    View view;
    // Leave false to render another view with unchanged parameters, which checks that the engine's
    // kept results still give the right picture.
    bool redo;   // parameters changed: small preview and colour redone
};

// Returns nothing and appends to out because the ASSERT macros need a void function. The steps
// share one opened file, so each render depends on what the earlier ones left in the engine, and
// reordering the steps tests something else.
void AddPreviewResults(const char* sampleName, int sample, std::initializer_list<PreviewStep> steps,
                       std::vector<Result>& out) {
    int32_t id = 0;
    ASSERT_EQ(EngOpenFile(SamplePath(kSamples[sample]).c_str(), &id), 0);
    auto p = Record(Params::DefaultColour, COLOUR_SPACE_ADOBE_RGB);
    // The file is prepared once with the default set, whatever set the first step uses; later
    // records reach the engine through EngRenderView alone.
    ASSERT_EQ(EngPrepareFile(id, p.get()), 0);
    bool first = true;
    for (const PreviewStep& step : steps) {
        auto next = Record(step.params, COLOUR_SPACE_ADOBE_RGB);
        // The condition groups as (first || step.redo). The first render must compute both parts,
        // since nothing has been rendered for this file yet.
        next->redoSmallPreview = first || step.redo ? 1 : 0;
        next->redoColour = first || step.redo ? 1 : 0;
        first = false;
        // A copy, because the call takes a pointer to changeable data and the shared views must
        // keep their values. The size is read back from this copy afterwards.
        VIEW_REQUEST req = step.view.request;
        // The buffer starts as null and is supplied by the engine; the test neither allocates nor
        // frees it.
        VIEW_OUTPUT o{step.view.bits, nullptr};
        const std::string name =
            std::string("preview/") + sampleName + "/" + ParamsName(step.params) + "/" + step.view.name;
        ASSERT_EQ(EngRenderView(id, next.get(), &req, &o), 0) << name;
        Result r;
        r.name = name;
        r.width = req.width;
        r.height = req.height;
        r.bits = step.view.bits;
        const size_t rowBytes = size_t(req.width) * 3 * (step.view.bits == 8 ? 1 : 2);
        // In 8-bit form the row is rounded up to four bytes; in 16-bit form the sample count is
        // rounded up to four and then doubled. For a width of 5, that is 15 to 16 bytes, or 15 to
        // 16 samples and so 32 bytes.
        const size_t stride = step.view.bits == 8 ? (rowBytes + 3) & ~size_t(3)
                                                  : ((3 * size_t(req.width) + 3) & ~size_t(3)) * 2;
        // Hashed before the next render asks the engine for a buffer again.
        r.AddRows(o.buffer, rowBytes, stride, req.height);
        out.push_back(r);

        HISTOGRAM_INFO* h = nullptr;
        ASSERT_EQ(EngGetHistogram(id, &h), 0);
        Result hist;
        hist.name = name + "/histogram";
        hist.width = h->binCount;
        // Not a picture height: the five rows are the four count tables and the scale pair, so
        // they share one band.
        hist.height = 5;
        hist.bits = 32;
        // Each table is hashed over its full 256 counts of four bytes, independent of binCount,
        // which is recorded as the width.
        for (const uint32_t* t : {h->luminance, h->red, h->green, h->blue}) hist.AddRows(t, 4 * 256, 0, 1);
        const uint32_t scale[2] = {h->scale, uint32_t(h->scaleSet)};
        hist.AddRows(scale, sizeof scale, 0, 1);
        out.push_back(hist);
    }
    EXPECT_EQ(EngReleaseFile(id), 0);
}

// Results are collected in a fixed order, which keeps the written file easy to compare as text;
// the test itself looks cases up by name. The batch cases run before a preview engine exists and
// so also show that they don't need one.
std::vector<Result> RunAll() {
    std::vector<Result> results;
    for (const BatchCase& c : kBatch) results.push_back(RunBatch(c));
    EXPECT_EQ(EngCreatePreviewEngine(), 0);
    // The second step changes just the view, so it relies on the results of the first. The third
    // goes back to the fit view with other parameters, and the last combines a quarter turn with
    // 16-bit output.
    AddPreviewResults("patches-be", 0,
                      {{Params::DefaultColour, kFit, true},
                       {Params::DefaultColour, k100, false},
                       {Params::BlackWhiteCurvesVignetting, kFit, true},
                       {Params::GrayPointExposure, k100Rotated16, true}},
                      results);
    AddPreviewResults("zoneplate-gc2", 2,
                      {{Params::VividNoise5, k100, true}, {Params::PresetExposure, kFit, true}}, results);
    EngDestroyPreviewEngine();
    return results;
}

std::string GoldenPath() {
    // Without the variable the path is relative to the current directory, so the test then has to
    // run from the source root.
    const char* dir = std::getenv("LUMIDESK_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/golden/developments.txt";
}

// Each line must begin with '#', because that is how ReadGolden recognises and skips it.
const char* const kHeader =
    "# Golden per-row hashes of whole developments (tests/engine/test_golden.cpp).\n"
    "# Regenerate only for a deliberate change of output bytes, and say why in the commit:\n"
    "#   LUMIDESK_GOLDEN_UPDATE=1 LUMIDESK_SOURCE_DIR=$PWD build/test_engine --gtest_filter='Golden.*'\n";

// A file that can't be opened gives an empty map, which the test reports as missing hashes. If a
// name occurs twice, the later line wins.
std::map<std::string, std::string> ReadGolden(const std::string& path) {
    std::map<std::string, std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        lines[line.substr(0, line.find(' '))] = line;
    }
    return lines;
}

// The first band of rows whose hashes differ, as "rows A..B".
std::string FirstDifference(const std::string& want, const std::string& got) {
    auto bandsOf = [](const std::string& line) {
        std::vector<std::string> out;
        const size_t at = line.find(" bands=");
        if (at == std::string::npos) return out;
        // The search for the colon starts at " bands=", since an earlier file=SIZE:H64 part
        // contains one too. It also skips the row count, leaving just the comma-separated hashes.
        std::stringstream ss(line.substr(line.find(':', at) + 1));
        std::string item;
        while (std::getline(ss, item, ',')) out.push_back(item);
        return out;
    };
    const auto a = bandsOf(want), b = bandsOf(got);
    // Runs to the longer list, so a band present on one side alone counts as a difference. If band
    // 3 is the first to differ, the answer is rows 48..63.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return "first differing rows " + std::to_string(i * kBandRows) + ".." +
                   std::to_string(i * kBandRows + kBandRows - 1);
    // Reached when the lines differ but the bands agree, for example when the pixels are the same
    // and the written file has another hash.
    return "same rows; size, depth or written file differ";
}

}  // namespace

TEST(Golden, DevelopmentsMatchTheCheckedInHashes) {
    const std::vector<Result> results = RunAll();
    std::string text = kHeader;
    for (const Result& r : results) text += r.Line() + "\n";
    const char* build = std::getenv("LUMIDESK_BUILD_DIR");
    // Written before any comparison, on passing and failing runs alike, so the complete hashes are
    // there even if the test stops early. The temporary stream is flushed and closed at the end of
    // the statement.
    std::ofstream(std::string(build ? build : ".") + "/golden-actual.txt") << text;

    const char* update = std::getenv("LUMIDESK_GOLDEN_UPDATE");
    if (update && std::string(update) == "1") {
        std::ofstream(GoldenPath()) << text;
        std::printf("wrote %s\n", GoldenPath().c_str());
        // Leaves before the comparison, so new hashes are accepted as they are. Engine calls that
        // failed in RunAll still fail the test, although the file has been replaced by then.
        return;
    }
    const auto golden = ReadGolden(GoldenPath());
    ASSERT_FALSE(golden.empty()) << "no golden hashes in " << GoldenPath();
    // The loop below walks the test's own results, so this count is what reveals golden lines
    // whose case no longer exists.
    EXPECT_EQ(golden.size(), results.size()) << "the golden file has other cases than the test";
    for (const Result& r : results) {
        const std::string got = r.Line();
        const auto it = golden.find(r.name);
        if (it == golden.end()) {
            ADD_FAILURE() << r.name << ": not in the golden file";
            continue;
        }
        // The whole line is compared, so a change in size, depth or written file is caught even
        // where the bands agree. The loop continues after a failure and reports all differing
        // cases in one run.
        if (it->second != got)
            ADD_FAILURE() << r.name << ": " << FirstDifference(it->second, got) << "\n  expected "
                          << it->second.substr(0, it->second.find(" bands=")) << "\n  got      "
                          << got.substr(0, got.find(" bands="));
    }
}
