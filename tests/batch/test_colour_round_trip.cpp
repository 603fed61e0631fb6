// Colour round trip through the whole batch development: a generated raw file
// of known sRGB colour patches, white-balanced on one of its neutral patches
// (gray point), developed into an 8-bit sRGB TIFF must give the patches back
// close to their sRGB values; the same file developed into Adobe RGB and
// converted to sRGB from its embedded profile by the colour-management
// library must agree with the sRGB file.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "output/output_fixtures.h"
#include "qrfgen/camera_file_writer.h"
#include "qrfgen/ext_params_writer.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using namespace lumidesk;
using namespace lumidesk::test;

namespace {

// The generator's colour-patch scene: 6 x 4 patches, sRGB-encoded 8-bit
// colours, row after row from the top left. `before` is the CIEDE2000 of the
// developed sRGB file from the patch's own sRGB value while the colour pass
// still worked in Adobe RGB primaries for every output (the sRGB file then
// held the Adobe RGB file's numbers; mean 2.42, and 2.70 from the Adobe RGB
// file converted to sRGB); `after` is the figure with the colour pass
// working in the output's own primaries (mean 0.87, and 0.55 from the
// converted Adobe RGB file), for the record: the test checks that each
// coloured patch is now closer than before, not the exact figure.
struct Patch {
    const char* name;
    uint8_t srgb[3];
    bool neutral;
    double before, after;
};

const Patch kPatches[24] = {
    {"dark skin", {115, 82, 68}, false, 2.68, 0.75},
    {"light skin", {194, 150, 130}, false, 2.62, 1.21},
    {"sky blue", {98, 122, 157}, false, 2.75, 0.61},
    {"foliage green", {87, 108, 67}, false, 2.28, 0.69},
    {"blue flower", {133, 128, 177}, false, 0.86, 0.66},
    {"bluish green", {103, 189, 170}, false, 4.56, 0.36},
    {"orange", {214, 126, 44}, false, 4.15, 1.32},
    {"purplish blue", {80, 91, 166}, false, 1.96, 1.37},
    {"moderate red", {193, 90, 99}, false, 3.81, 0.61},
    {"purple", {94, 60, 108}, false, 2.30, 1.68},
    {"yellow green", {157, 188, 64}, false, 2.24, 0.74},
    {"orange yellow", {224, 163, 46}, false, 3.49, 1.28},
    {"blue", {56, 61, 150}, false, 2.15, 1.95},
    {"green", {70, 148, 73}, false, 4.15, 0.84},
    {"saturated red", {175, 54, 60}, false, 4.11, 0.77},
    {"yellow", {231, 199, 31}, false, 2.69, 0.81},
    {"magenta", {187, 86, 149}, false, 3.35, 1.83},
    {"cyan", {8, 133, 161}, false, 5.28, 0.76},
    {"white", {243, 243, 242}, true, 0.22, 0.28},
    {"light gray", {200, 200, 200}, true, 0.18, 0.23},
    {"mid-light gray", {160, 160, 160}, true, 0.19, 0.21},
    {"mid gray", {122, 122, 121}, true, 0.05, 0.07},
    {"dark gray", {85, 85, 85}, true, 0.62, 0.64},
    {"black", {52, 52, 52}, true, 1.27, 1.27},
};
constexpr int kGrayPointPatch = 20;   // the gray point is picked on "mid-light gray"
// The camera is exposed so that the chart's white (linear 0.90) nearly fills
// the raw range (about 4000 of 4095): the neutral patches then develop to
// their own values and the comparison measures colour, not exposure.
constexpr double kWhiteLevel = 1.1;

// --- Colour arithmetic (sRGB of IEC 61966-2-1, CIELAB with the D65 white) ---

struct Lab {
    double L, a, b;
};

double SrgbDecode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

Lab SrgbToLab(const double rgb8[3]) {
    const double r = SrgbDecode(rgb8[0] / 255.0), g = SrgbDecode(rgb8[1] / 255.0), b = SrgbDecode(rgb8[2] / 255.0);
    const double xyz[3] = {0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                           0.0193 * r + 0.1192 * g + 0.9505 * b};
    const double white[3] = {0.9505, 1.0, 1.0890};
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(xyz[0] / white[0]), fy = f(xyz[1] / white[1]), fz = f(xyz[2] / white[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Lab SrgbToLab(const uint8_t rgb8[3]) {
    const double d[3] = {double(rgb8[0]), double(rgb8[1]), double(rgb8[2])};
    return SrgbToLab(d);
}

// CIEDE2000 colour difference (kL = kC = kH = 1).
double Ciede2000(const Lab& p, const Lab& q) {
    constexpr double kPi = 3.14159265358979323846;
    auto deg = [](double r) { return r * 180.0 / kPi; };
    auto rad = [](double d) { return d * kPi / 180.0; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cm7 = std::pow((c1 + c2) / 2.0, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
    const double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dL = q.L - p.L, dC = cp2 - cp1;
    double dh = 0.0;
    if (cp1 * cp2 != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0) dh -= 360.0;
        else if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2.0));
    const double lm = (p.L + q.L) / 2.0, cm = (cp1 + cp2) / 2.0;
    double hm = h1 + h2;
    if (cp1 * cp2 != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0) hm = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0) hm = (h1 + h2 + 360.0) / 2.0;
        else hm = (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hm - 30.0)) + 0.24 * std::cos(rad(2.0 * hm)) +
                     0.32 * std::cos(rad(3.0 * hm + 6.0)) - 0.20 * std::cos(rad(4.0 * hm - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hm - 275.0) / 25.0, 2.0));
    const double cm7p = std::pow(cm, 7.0);
    const double rc = 2.0 * std::sqrt(cm7p / (cm7p + std::pow(25.0, 7.0)));
    const double sl = 1.0 + 0.015 * (lm - 50.0) * (lm - 50.0) / std::sqrt(20.0 + (lm - 50.0) * (lm - 50.0));
    const double sc = 1.0 + 0.045 * cm, sh = 1.0 + 0.015 * cm * t;
    const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
    return std::sqrt((dL / sl) * (dL / sl) + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh) +
                     rt * (dC / sc) * (dH / sh));
}

// --- Images ---

struct Picture {
    int width = 0, height = 0;
    std::vector<double> rgb;   // row after row from the top, three samples per pixel
    std::vector<uint8_t> profile;
};

// The 16-bit stage image of --dump-stages (binary PPM, maxval 65535).
Picture ReadPpm16(const std::string& path) {
    Picture p;
    const std::vector<uint8_t> f = ReadFile(path);
    int maxval = 0, consumed = 0;
    if (std::sscanf(reinterpret_cast<const char*>(f.data()), "P6 %d %d %d%n", &p.width, &p.height, &maxval,
                    &consumed) != 3 || maxval != 65535)
        return {};
    const size_t at = size_t(consumed) + 1;
    const size_t n = size_t(p.width) * size_t(p.height) * 3;
    if (f.size() < at + 2 * n) return {};
    p.rgb.resize(n);
    for (size_t i = 0; i < n; ++i) p.rgb[i] = double(f[at + 2 * i] << 8 | f[at + 2 * i + 1]);
    return p;
}

// An uncompressed 8-bit RGB TIFF as the writer makes it, with its embedded
// profile.
Picture ReadTiff8(const std::string& path) {
    Picture p;
    const std::vector<uint8_t> f = ReadFile(path);
    if (f.size() < 8 || f[0] != 'I' || f[1] != 'I') return {};
    const std::vector<ParsedEntry> ifd = ReadIfd(f, 0, Le32(f, 4));
    auto value = [&](uint16_t tag, uint32_t index) -> uint32_t {
        const ParsedEntry* e = Find(ifd, tag);
        if (!e) return 0;
        const size_t size = e->type == 3 ? 2 : 4;
        if (e->count * size <= 4) return e->type == 3 ? Le16(f, e->pos + 8 + 2 * index) : e->value;
        return e->type == 3 ? Le16(f, e->value + 2 * index) : Le32(f, e->value + 4 * index);
    };
    p.width = int(value(256, 0));
    p.height = int(value(257, 0));
    if (value(259, 0) != 1 || value(258, 0) != 8 || value(277, 0) != 3) return {};
    const ParsedEntry* strips = Find(ifd, 273);
    const uint32_t rowsPerStrip = Find(ifd, 278) ? value(278, 0) : uint32_t(p.height);
    if (!strips || rowsPerStrip == 0) return {};
    const size_t rowBytes = size_t(p.width) * 3;
    p.rgb.resize(rowBytes * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        const uint32_t strip = uint32_t(y) / rowsPerStrip;
        const size_t at = value(273, strip) + size_t(uint32_t(y) % rowsPerStrip) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) p.rgb[size_t(y) * rowBytes + i] = f.at(at + i);
    }
    if (const ParsedEntry* icc = Find(ifd, 34675))
        p.profile.assign(f.begin() + icc->value, f.begin() + icc->value + icc->count);
    return p;
}

// The mean colour of the middle of patch i (the middle 40 % of its cell in
// each direction, well clear of the borders and of the development's crop).
std::array<double, 3> PatchMean(const Picture& p, int i) {
    const int col = i % 6, row = i / 6;
    const double cw = p.width / 6.0, ch = p.height / 4.0;
    const int x0 = int((col + 0.3) * cw), x1 = int((col + 0.7) * cw);
    const int y0 = int((row + 0.3) * ch), y1 = int((row + 0.7) * ch);
    std::array<double, 3> sum{};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) sum[size_t(c)] += p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)];
    const double n = double(x1 - x0) * double(y1 - y0);
    for (double& s : sum) s /= n;
    return sum;
}

// The picture's pixels converted from its embedded profile to sRGB by the
// colour-management library (relative colorimetric, 8 bits a sample).
Picture ConvertedToSrgb(const Picture& in) {
    Picture out = in;
    cmsHPROFILE source = cmsOpenProfileFromMem(in.profile.data(), cmsUInt32Number(in.profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (!source || !srgb) {
        if (source) cmsCloseProfile(source);
        if (srgb) cmsCloseProfile(srgb);
        return {};
    }
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(source);
    cmsCloseProfile(srgb);
    if (!t) return {};
    std::vector<uint8_t> src(in.rgb.size()), dst(in.rgb.size());
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(in.rgb[i]);
    cmsDoTransform(t, src.data(), dst.data(), cmsUInt32Number(src.size() / 3));
    cmsDeleteTransform(t);
    for (size_t i = 0; i < dst.size(); ++i) out.rgb[i] = dst[i];
    return out;
}

class ColourRoundTrip : public ::testing::Test {
protected:
    // The sample camera and tool-parameter files, and the colour-patch scene
    // as the camera records it.
    static void SetUpTestSuite() {
        setting_ = fixtures::TempPath("Setting");
        raws_ = fixtures::TempPath("raws");
        fs::create_directories(setting_);
        fs::create_directories(raws_);
        auto camera = std::make_unique<CAMERA_DATA>();
        qrfgen::BuildSampleCameraData(camera.get());
        ASSERT_TRUE(qrfgen::WriteCameraParamFile(setting_ + "/ORVEL_T-Q9.dat", *camera));
        ASSERT_TRUE(qrfgen::WriteExtParametersFile(setting_ + "/ExtParameters.bin",
                                                   *qrfgen::BuildDefaultToolParameterTree()));
        auto scene = qrfgen::MakeColourPatches();
        qrfgen::CameraModel model;
        model.whiteLevel = kWhiteLevel;
        ASSERT_TRUE(qrfgen::WriteQrf(raws_ + "/patches.qrf", qrfgen::MakeCameraQrf(*scene, model)));
    }

    // One batch run of the patches file with the given options; true when
    // every file was written.
    static bool Develop(std::vector<std::string> args) {
        args.insert(args.begin(), "lumidesk-batch");
        args.insert(args.end(), {"--setting", setting_, raws_ + "/patches.qrf"});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        BatchOptions options;
        std::string error;
        if (!ParseBatchOptions(int(argv.size()), argv.data(), &options, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        CBatchRun run(options);
        run.SetProgressStream(nullptr);
        run.SetOutputStream(nullptr);
        run.SetInterruptQuery([] { return false; });
        return run.Run().exitCode == BATCH_EXIT_OK;
    }

    static std::string setting_, raws_;
};

std::string ColourRoundTrip::setting_, ColourRoundTrip::raws_;

}  // namespace

TEST(ColourArithmetic, Ciede2000OfPublishedPairs) {
    // Pairs from the published CIEDE2000 test data (Sharma, Wu and Dalal).
    const struct { Lab p, q; double de; } cases[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.0, 2.0}, {50.0, 0.0, 0.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    };
    for (const auto& c : cases) EXPECT_NEAR(Ciede2000(c.p, c.q), c.de, 5e-5) << c.de;
}

TEST_F(ColourRoundTrip, SrgbFileGivesThePatchesBackAndAgreesWithAdobeRgbConverted) {
    // The raw stage (the same for every white balance) gives the gray point:
    // the mean camera RGB of the chosen neutral patch.
    const std::string dump = fixtures::TempPath("dump");
    ASSERT_TRUE(Develop({"--dump-stages", dump}));
    const Picture raw = ReadPpm16(dump + "/patches-raw.ppm");
    ASSERT_GT(raw.width, 0);
    const std::array<double, 3> gray = PatchMean(raw, kGrayPointPatch);
    const std::string grayArg = "gray:" + std::to_string(std::lround(gray[0])) + "," +
                                std::to_string(std::lround(gray[1])) + "," + std::to_string(std::lround(gray[2]));

    const std::string srgbDir = fixtures::TempPath("srgb"), adobeDir = fixtures::TempPath("adobe");
    const std::vector<std::string> common = {"--wb", grayArg, "--format", "tiff", "--size", "640x432", "--icc"};
    std::vector<std::string> srgbArgs = common, adobeArgs = common;
    srgbArgs.insert(srgbArgs.end(), {"--colour-space", "srgb", "-o", srgbDir});
    adobeArgs.insert(adobeArgs.end(), {"--colour-space", "adobe-rgb", "-o", adobeDir});
    ASSERT_TRUE(Develop(srgbArgs));
    ASSERT_TRUE(Develop(adobeArgs));
    const Picture srgb = ReadTiff8(srgbDir + "/patches.tif");
    const Picture adobe = ReadTiff8(adobeDir + "/patches.tif");
    ASSERT_EQ(srgb.width, 640);
    ASSERT_EQ(srgb.height, 432);
    ASSERT_EQ(adobe.width, 640);
    ASSERT_FALSE(adobe.profile.empty());
    const Picture converted = ConvertedToSrgb(adobe);
    EXPECT_NE(srgb.rgb, adobe.rgb);   // the two files hold different numbers
    ASSERT_EQ(converted.width, 640);

    double sum = 0.0, sumAgreement = 0.0;
    for (int i = 0; i < 24; ++i) {
        const Patch& patch = kPatches[i];
        const std::array<double, 3> got = PatchMean(srgb, i);
        const Lab lab = SrgbToLab(got.data());
        const double de = Ciede2000(SrgbToLab(patch.srgb), lab);
        const double agreement = Ciede2000(lab, SrgbToLab(PatchMean(converted, i).data()));
        sum += de;
        sumAgreement += agreement;
        std::printf("%-15s sRGB %3d %3d %3d  got %6.1f %6.1f %6.1f  dE00 %5.2f (before %5.2f)  "
                    "C* %5.2f  Adobe RGB converted dE00 %5.2f\n",
                    patch.name, patch.srgb[0], patch.srgb[1], patch.srgb[2], got[0], got[1], got[2], de,
                    patch.before, std::hypot(lab.a, lab.b), agreement);
        if (patch.neutral) {
            // Neutral stays neutral.
            EXPECT_LT(std::hypot(lab.a, lab.b), 2.0) << patch.name;
        } else {
            EXPECT_LT(de, patch.before) << patch.name;
        }
    }
    std::printf("mean dE00 %.2f, mean Adobe RGB converted against sRGB %.2f\n", sum / 24.0, sumAgreement / 24.0);
    EXPECT_LT(sum / 24.0, 3.0);
    EXPECT_LT(sumAgreement / 24.0, 2.0);
}
