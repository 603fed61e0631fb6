// Writes one output file of every kind (Exif JPEG, Exif TIFF, 16-bit TIFF;
// sRGB and Adobe RGB; with and without profile; with and without the raw
// file's Exif entries) and checks the embedded profiles with the colour
// management library. With LUMIDESK_SAMPLE_DIR set the files stay in that
// folder for the outside readers of tests/scripts/test_output_readers.sh.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/qrf_reader.h"
#include "output/icc_profiles.h"
#include "output/output_fixtures.h"
#include "output/output_writer.h"
#include "support/fixtures.h"

using namespace lumidesk;
using namespace lumidesk::test;

namespace {

// Picks the output folder for one test. A variable that is set but empty counts as not set. A
// folder given from outside is used as it is and never removed; one made here goes away with the
// object.
struct SampleDir {
    std::string path;
    bool keep = false;
    SampleDir() {
        if (const char* d = std::getenv("LUMIDESK_SAMPLE_DIR"); d && *d) {
            path = d;
            keep = true;
        } else {
            // mkdtemp replaces the six X characters in place, so the template must be a writable
            // array and not a string literal.
            char tmpl[] = "/tmp/lumidesk_samples_XXXXXX";
            path = mkdtemp(tmpl);
        }
    }
    ~SampleDir() {
        if (!keep) std::system(("rm -rf '" + path + "'").c_str());
    }
};

// The buffer starts zeroed, so a profile without a readable description gives an empty string and
// the comparison in the test fails plainly.
std::string Description(cmsHPROFILE h) {
    char buf[256] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", buf, sizeof buf);
    return buf;
}

// The profile embedded in a written file, found through its container.
std::vector<uint8_t> EmbeddedProfile(const std::vector<uint8_t>& f, bool jpeg) {
    if (jpeg) {
        // Starts behind the two-byte start marker and steps from segment to segment. The walk ends
        // at the scan marker 0xDA, since compressed data without segment lengths follows it.
        size_t p = 2;
        while (p + 4 <= f.size() && f[p] == 0xFF && f[p + 1] != 0xDA) {
            const size_t len = Be16(f, p + 2);
            // The profile starts after the marker (2), the length (2), the ICC_PROFILE name with
            // its zero (12) and the chunk number and count (2), 18 bytes in all. The length counts
            // itself but not the marker: 1016 means 1000 profile bytes. Only the first such
            // segment is returned, so the profile must fit in one.
            if (f[p + 1] == 0xE2) return std::vector<uint8_t>(f.begin() + long(p + 18), f.begin() + long(p + 2 + len));
            p += 2 + len;
        }
        return {};
    }
    const auto ifd0 = ReadIfd(f, 0, 10);
    const ParsedEntry* e = Find(ifd0, 34675);
    if (!e) return {};
    // A profile is longer than 4 bytes, so the entry holds its offset, counted from the start of
    // the file.
    return std::vector<uint8_t>(f.begin() + e->value, f.begin() + e->value + e->count);
}

}  // namespace

// Three kinds, two colour spaces, with and without profile, with and without Exif entries: 24
// files. Each is read back from disk, and its profile, if there should be one, is opened by the
// colour library.
TEST(OutputSamples, EveryKindIsWrittenAndItsProfileReads) {
    SampleDir dir;
    const int32_t w = 640, h = 432;
    std::vector<uint8_t> img8(size_t(w) * h * 3);
    std::vector<uint16_t> img16(img8.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * w + x) * 3;
            // Red rises from 0 to 255 across the width and green down the height, while blue
            // switches between 40 and 200 in squares of 40 pixels. Dividing by w - 1 lets the last
            // column reach 255 exactly.
            img8[i] = uint8_t(x * 255 / (w - 1));
            img8[i + 1] = uint8_t(y * 255 / (h - 1));
            img8[i + 2] = uint8_t(((x / 40 + y / 40) % 2) ? 200 : 40);
            // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255
            // becomes 65535.
            for (int c = 0; c < 3; ++c) img16[i + c] = uint16_t(img8[i + c] * 257);
        }
    struct Kind { const char* name; int32_t format; int32_t bits; const char* ext; };
    const Kind kinds[] = {{"jpeg", 1, 8, "jpg"}, {"tiff8", 2, 8, "tif"}, {"tiff16", 2, 16, "tif"}};
    for (const Kind& k : kinds)
        for (int32_t cs : {0, 2})
            for (int32_t icc : {0, 1})
                for (bool exif : {true, false}) {
                    std::unique_ptr<RawInfoFixture> raw(RawInfoFixture::Camera());
                    if (!exif) raw->clearExif();
                    // Every setting that varies goes into the name, so no combination meets the
                    // file of another one.
                    std::string path = dir.path + "/" + k.name + (cs == 2 ? "-adobe" : "-srgb") +
                                       (icc ? "-icc" : "") + (exif ? "" : "-noexif") + "." + k.ext;
                    OutputImage image;
                    image.width = w;
                    image.height = h;
                    image.bitsPerSample = k.bits;
                    // The two pointer types have no common type, so one side is cast to const
                    // void* for the conditional to compile.
                    image.pixels = k.bits == 8 ? static_cast<const void*>(img8.data()) : img16.data();
                    OutputSettings s;
                    s.format = k.format;
                    s.quality = 90;
                    s.embedProfile = icc;
                    s.resolution = 300;
                    s.colourSpace = cs;
                    ASSERT_EQ(WriteOutputFile(image, &raw->info, s, GivePath, &path), 0) << path;
                    const std::vector<uint8_t> f = ReadFile(path);
                    const std::vector<uint8_t> prof = EmbeddedProfile(f, k.format == 1);
                    // Checks both directions: a profile that was asked for must be found, and one
                    // that was not must be absent.
                    ASSERT_EQ(prof.empty(), icc == 0) << path;
                    if (!icc) continue;
                    cmsHPROFILE hp = cmsOpenProfileFromMem(prof.data(), cmsUInt32Number(prof.size()));
                    ASSERT_TRUE(hp) << path;
                    EXPECT_EQ(cmsGetDeviceClass(hp), cmsSigDisplayClass);
                    EXPECT_EQ(cmsGetColorSpace(hp), cmsSigRgbData);
                    EXPECT_EQ(cmsGetPCS(hp), cmsSigXYZData);
                    // The major version is in the top byte, so 0x02100000 gives 2.
                    EXPECT_EQ(cmsGetEncodedICCversion(hp) >> 24, 2u);
                    EXPECT_EQ(Description(hp), cs == 2 ? "Adobe RGB (1998)" : "ORVEL  sRGB Color Space");
                    EXPECT_TRUE(cmsIsMatrixShaper(hp));
                    cmsCloseProfile(hp);
                }
}

TEST(OutputSamples, FromAGeneratedRawFile) {
    // The entry lists as the raw reader leaves them, in both byte orders.
    SampleDir dir;
    const int32_t w = 640, h = 432;
    std::vector<uint8_t> img8(size_t(w) * h * 3);
    // The three samples of a pixel are equal, which makes gray steps from 0 to 250. The row length
    // is no multiple of 251, so the steps shift from row to row.
    for (size_t i = 0; i < img8.size(); ++i) img8[i] = uint8_t((i / 3) % 251);
    std::vector<uint16_t> img16(img8.size());
    for (size_t i = 0; i < img8.size(); ++i) img16[i] = uint16_t(img8[i] * 257);
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        qrfgen::QrfFile f = fixtures::SmallQrf();
        f.order = order;
        // The byte order goes into the names of the raw file and of the outputs, so the second
        // pass does not overwrite the first.
        const std::string tag = order == ByteOrder::Big ? "mm" : "ii";
        const std::string rawPath = fixtures::WriteQrfFixture("sample-" + tag + ".qrf", f);
        ASSERT_FALSE(rawPath.empty());
        RawInfoHolder raw;
        QrfReader reader;
        ASSERT_EQ(reader.readInfo(rawPath.c_str(), &raw.info), 0);
        struct Kind { const char* name; int32_t format; int32_t bits; const char* ext; };
        for (Kind k : {Kind{"jpeg", 1, 8, "jpg"}, Kind{"tiff8", 2, 8, "tif"}, Kind{"tiff16", 2, 16, "tif"}}) {
            std::string path = dir.path + "/" + k.name + "-srgb-icc-raw" + tag + "." + k.ext;
            OutputImage image;
            image.width = w;
            image.height = h;
            image.bitsPerSample = k.bits;
            image.pixels = k.bits == 8 ? static_cast<const void*>(img8.data()) : img16.data();
            OutputSettings s;
            s.format = k.format;
            s.embedProfile = 1;
            // Only the status is checked here; the files themselves are not read back in this
            // test.
            ASSERT_EQ(WriteOutputFile(image, &raw.info, s, GivePath, &path), 0) << path;
        }
    }
}

TEST(OutputSamples, ProfilesConvertKnownColours) {
    // Through each profile to Lab: white stays L = 100 and neutral; the sRGB
    // tone curve gives mid-gray 119 an L near 50, the Adobe curve gives 118
    // an L near 50 as well.
    struct Case { bool adobe; uint8_t gray; double l; };
    // For sRGB, 119 / 255 = 0.467 gives a luminance near 0.184; for Adobe RGB, 118 / 255 = 0.463
    // to the power 2.2 gives about the same. 116 times its cube root, less 16, is about 50.
    for (Case c : {Case{false, 255, 100.0}, Case{true, 255, 100.0}, Case{false, 119, 50.0}, Case{true, 118, 50.0}}) {
        const IccProfileBytes p = ProfileForColourSpace(c.adobe);
        cmsHPROFILE in = cmsOpenProfileFromMem(p.data, cmsUInt32Number(p.size));
        ASSERT_TRUE(in);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        // Relative colorimetric intent maps the profile's white to the Lab white, which is what
        // lets 255 come out at L = 100.
        cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_TRUE(t);
        const uint8_t rgb[3] = {c.gray, c.gray, c.gray};
        cmsCIELab out;
        // The count is in pixels, so 1 reads all three bytes of rgb.
        cmsDoTransform(t, rgb, &out, 1);
        EXPECT_NEAR(out.L, c.l, 1.0) << c.adobe << " " << int(c.gray);
        EXPECT_NEAR(out.a, 0.0, 0.5);
        EXPECT_NEAR(out.b, 0.0, 0.5);
        cmsDeleteTransform(t);
        cmsCloseProfile(lab);
        cmsCloseProfile(in);
    }
}
