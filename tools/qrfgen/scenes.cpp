/*
 * Patterns or a photo give linear light on the unit square, and two renderers sample it.
 * RenderMosaic takes one point per sensor position, keeps the single channel that CfaChannel names
 * and turns it into a 12-bit sample. RenderPicture averages nine points per pixel and encodes them
 * as sRGB bytes. The colour transform is built once and shared, while the noise state belongs to
 * one RenderMosaic call, so equal inputs give equal mosaics.
 */
#include "qrfgen/scenes.h"

#include <algorithm>
#include <cmath>

#include "qrfgen/camera_file_writer.h"

namespace lumidesk::qrfgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Inverse of the curve in EncodeSrgb8, for v in 0..1: an encoded 0.5 becomes about 0.214 linear.
double DecodeSrgb(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

class FlatGray : public Scene {
public:
    explicit FlatGray(double level) : level_(level) {}
    LinearRgb at(double, double) const override { return {level_, level_, level_}; }

private:
    double level_;
};

// Hue h in 0..1 to a fully saturated linear colour.
LinearRgb Hue(double h) {
    // h = 1 gives x = 6, sector 0 and f = 0, which is red again, so the circle closes without a
    // jump at the right edge.
    const double x = h * 6.0;
    const int sector = int(x) % 6;
    const double f = x - std::floor(x);
    switch (sector) {
    case 0: return {1, f, 0};
    case 1: return {1 - f, 1, 0};
    case 2: return {0, 1, f};
    case 3: return {0, 1 - f, 1};
    case 4: return {f, 0, 1};
    default: return {1, 0, 1 - f};
    }
}

class Ramps : public Scene {
public:
    LinearRgb at(double u, double v) const override {
        const double t = std::clamp(u, 0.0, 1.0);
        if (v < 2.0 / 3.0) {
            // Perceptually even steps: linear value of an sRGB ramp.
            const double g = DecodeSrgb(t);
            return {g, g, g};
        }
        LinearRgb c = Hue(t);
        // The strongest channel of the hue band peaks at 0.6 linear, below the white end of the
        // gray ramp.
        c.r *= 0.6; c.g *= 0.6; c.b *= 0.6;
        return c;
    }
};

class Patches : public Scene {
public:
    LinearRgb at(double u, double v) const override {
        // sRGB-encoded 8-bit colours of a 6 x 4 chart: naturals, primaries, grays.
        static const uint8_t kChart[24][3] = {
            {115, 82, 68}, {194, 150, 130}, {98, 122, 157}, {87, 108, 67}, {133, 128, 177}, {103, 189, 170},
            {214, 126, 44}, {80, 91, 166}, {193, 90, 99}, {94, 60, 108}, {157, 188, 64}, {224, 163, 46},
            {56, 61, 150}, {70, 148, 73}, {175, 54, 60}, {231, 199, 31}, {187, 86, 149}, {8, 133, 161},
            {243, 243, 242}, {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85}, {52, 52, 52}};
        // u = 1 would give column 6, outside the chart; the clamp keeps it in column 5. Rows work
        // alike.
        const int col = std::clamp(int(u * 6.0), 0, 5);
        const int row = std::clamp(int(v * 4.0), 0, 3);
        // A dark border between patches.
        const double fu = u * 6.0 - std::floor(u * 6.0), fv = v * 4.0 - std::floor(v * 4.0);
        // The border takes 6 % of a patch on each side. Its 0.02 is already linear, unlike the
        // chart bytes.
        if (fu < 0.06 || fu > 0.94 || fv < 0.06 || fv > 0.94) return {0.02, 0.02, 0.02};
        const uint8_t* c = kChart[row * 6 + col];
        return {DecodeSrgb(c[0] / 255.0), DecodeSrgb(c[1] / 255.0), DecodeSrgb(c[2] / 255.0)};
    }
};

class ZonePlate : public Scene {
public:
    LinearRgb at(double u, double v) const override {
        // Both axes are measured in picture widths, so the rings are round only on a 3:2 picture.
        const double x = u - 0.5, y = (v - 0.5) * 2.0 / 3.0;
        const double r2 = x * x + y * y;
        // The local frequency is 2400 r cycles per width. At the corners r is about 0.601, giving
        // 1442 cycles, just under the 1517 that 3034 columns can resolve.
        const double g = 0.5 + 0.5 * std::cos(kPi * 2400.0 * r2);
        const double lin = DecodeSrgb(g);
        return {lin, lin, lin};
    }
};

class Photo : public Scene {
public:
    // After the move only img_ may be read, not photo. The table holds linear values, so at()
    // interpolates light rather than encoded bytes.
    Photo(Image8 photo, double aspect) : img_(std::move(photo)) {
        for (int i = 0; i < 256; ++i) lut_[i] = DecodeSrgb(i / 255.0);
        // Centre crop to the target aspect.
        const double a = double(img_.width) / double(img_.height);
        // A 4000 x 3000 photo at aspect 1.5 takes the second branch: full width, ch_ = 2666.7 and
        // y0_ = 166.7.
        if (a > aspect) {
            cw_ = img_.height * aspect;
            ch_ = img_.height;
            x0_ = (img_.width - cw_) / 2.0;
        } else {
            cw_ = img_.width;
            ch_ = img_.width / aspect;
            y0_ = (img_.height - ch_) / 2.0;
        }
    }
    LinearRgb at(double u, double v) const override {
        // Pixel centres lie at half-integers, hence the 0.5. Points beyond the outermost centres
        // are clamped and repeat the edge pixel.
        const double x = std::clamp(x0_ + u * cw_ - 0.5, 0.0, double(img_.width - 1));
        const double y = std::clamp(y0_ + v * ch_ - 0.5, 0.0, double(img_.height - 1));
        // Stopping at width - 2 leaves a right-hand neighbour: at x = width - 1 the weight fx is 1
        // and the last pixel counts fully. A photo one pixel wide uses column 0 twice.
        const int ix = std::min(int(x), img_.width - 2 < 0 ? 0 : img_.width - 2);
        const int iy = std::min(int(y), img_.height - 2 < 0 ? 0 : img_.height - 2);
        const int ix1 = std::min(ix + 1, img_.width - 1), iy1 = std::min(iy + 1, img_.height - 1);
        const double fx = x - ix, fy = y - iy;
        double out[3];
        for (int c = 0; c < 3; ++c) {
            const double a = px(ix, iy, c), b = px(ix1, iy, c), d = px(ix, iy1, c), e = px(ix1, iy1, c);
            out[c] = (a * (1 - fx) + b * fx) * (1 - fy) + (d * (1 - fx) + e * fx) * fy;
        }
        return {out[0], out[1], out[2]};
    }

private:
    // Relies on three bytes per pixel, which MakePhotoScene checks, and on coordinates already
    // limited by at().
    double px(int x, int y, int c) const { return lut_[img_.pixels[(size_t(y) * img_.width + x) * 3 + c]]; }
    Image8 img_;
    double lut_[256];
    // Crop rectangle in photo pixels; the offset stays 0 on the axis that is not cropped.
    double x0_ = 0, y0_ = 0, cw_ = 1, ch_ = 1;
};

// linear sRGB (D65) -> XYZ
constexpr double kSrgbToXyz[9] = {0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522,
                                  0.0721750, 0.0193339, 0.1191920, 0.9503041};

struct Matrix3 {
    double m[9];
};

// Adjugate divided by the determinant, row-major. The matrix must be invertible, as every element
// is divided by det.
Matrix3 Inverse(const double a[9]) {
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    Matrix3 r;
    r.m[0] = (a[4] * a[8] - a[5] * a[7]) / det;
    r.m[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    r.m[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    r.m[3] = (a[5] * a[6] - a[3] * a[8]) / det;
    r.m[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    r.m[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    r.m[6] = (a[3] * a[7] - a[4] * a[6]) / det;
    r.m[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    r.m[8] = (a[0] * a[4] - a[1] * a[3]) / det;
    return r;
}

LinearRgb Apply(const double* m, const LinearRgb& v) {
    return {m[0] * v.r + m[1] * v.g + m[2] * v.b, m[3] * v.r + m[4] * v.g + m[5] * v.b,
            m[6] * v.r + m[7] * v.g + m[8] * v.b};
}

// XYZ -> camera RGB with the scene's white (sRGB 1, 1, 1) normalised to 1, 1, 1.
struct CameraTransform {
    double m[9];
    CameraTransform() {
        const Matrix3 inv = Inverse(kDefaultCameraMatrix);
        // Camera response to white before scaling. Dividing each row by its own response makes
        // SceneToCamera return 1, 1, 1 for white.
        const LinearRgb white = Apply(inv.m, Apply(kSrgbToXyz, LinearRgb{1, 1, 1}));
        const double scale[3] = {1.0 / white.r, 1.0 / white.g, 1.0 / white.b};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[3 * r + c] = scale[r] * inv.m[3 * r + c];
    }
};

const CameraTransform& TheCameraTransform() {
    // Built on the first call and constant afterwards; the language makes this initialisation
    // thread-safe.
    static const CameraTransform t;
    return t;
}

// Small deterministic generator for the optional sensor noise.
class NoiseSource {
public:
    // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit NoiseSource(uint64_t seed) : s_(seed ? seed : 1) {}
    double gaussian() {
        // Box-Muller on two uniform numbers in (0, 1].
        const double u1 = (double(next() >> 11) + 1.0) / 9007199254740993.0;
        // Drawn in a statement of its own, so the order of the two draws is fixed and a seed
        // reproduces its noise.
        const double u2 = double(next() >> 11) / 9007199254740992.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }

private:
    uint64_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    uint64_t s_;
};

}  // namespace

std::unique_ptr<Scene> MakeFlatGray(double level) { return std::make_unique<FlatGray>(level); }
std::unique_ptr<Scene> MakeRamps() { return std::make_unique<Ramps>(); }
std::unique_ptr<Scene> MakeColourPatches() { return std::make_unique<Patches>(); }
std::unique_ptr<Scene> MakeZonePlate() { return std::make_unique<ZonePlate>(); }
std::unique_ptr<Scene> MakePhotoScene(Image8 photo, double aspect) {
    // Must precede construction: Photo divides by the height and reads three components per pixel.
    if (photo.width < 1 || photo.height < 1 || photo.components != 3) return nullptr;
    return std::make_unique<Photo>(std::move(photo), aspect);
}

std::unique_ptr<Scene> MakeSceneByName(const std::string& name, double aspect, std::string* error) {
    if (name == "gray") return MakeFlatGray();
    if (name == "ramps") return MakeRamps();
    if (name == "patches") return MakeColourPatches();
    if (name == "zoneplate") return MakeZonePlate();
    // Prefix test: "photo:a.jpg" leaves the path "a.jpg" after six characters. Only this scene
    // uses the aspect.
    if (name.rfind("photo:", 0) == 0) {
        Image8 img;
        if (!DecodeJpegFile(name.substr(6), &img)) {
            if (error) *error = "cannot read the JPEG photo " + name.substr(6);
            return nullptr;
        }
        return MakePhotoScene(std::move(img), aspect);
    }
    if (error) *error = "unknown scene " + name;
    return nullptr;
}

// Only the parities of x and y matter. Arrangement 1 gives 1, 0 on even rows and 3, 2 on odd rows;
// any other value is handled as 0.
int CfaChannel(int arrangement, uint32_t x, uint32_t y) {
    const bool oddRow = y & 1, oddCol = x & 1;
    if (arrangement == 1) {
        if (!oddRow) return oddCol ? 0 : 1;   // G R
        return oddCol ? 2 : 3;                // B G
    }
    if (!oddRow) return oddCol ? 1 : 0;       // R G
    return oddCol ? 3 : 2;                    // G B
}

LinearRgb SceneToCamera(const LinearRgb& light) {
    return Apply(TheCameraTransform().m, Apply(kSrgbToXyz, light));
}

void XyzToRawMatrix(double out[9]) {
    const double* m = TheCameraTransform().m;
    // Scaling row r by balance r equals scaling the channel afterwards, as RenderMosaic does, so
    // the two must stay in step. Black and white level are not included.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[3 * r + c] = kSampleDaylightBalance[r] * m[3 * r + c];
}

std::vector<uint16_t> RenderMosaic(const Scene& scene, const CameraModel& camera) {
    const uint32_t w = camera.width, h = camera.height;
    // 3034 becomes 3040 and 3030 stays, because PackSensor12 needs rows in multiples of 10.
    const uint32_t l = w % 10 == 0 ? w : w - w % 10 + 10;
    std::vector<uint16_t> out(size_t(l) * h);
    NoiseSource noise(camera.noiseSeed);
    const double* balance = kSampleDaylightBalance;
    for (uint32_t y = 0; y < h; ++y) {
        const double v = (y + 0.5) / h;
        for (uint32_t x = 0; x < l; ++x) {
            const int ch = CfaChannel(camera.cfaArrangement, x, y);
            const double black = camera.black[ch];
            // Padding lies beyond u = 1, so the scene is not sampled there and no noise is drawn.
            if (x >= w) {
                out[size_t(y) * l + x] = uint16_t(black);
                continue;
            }
            const LinearRgb cam = SceneToCamera(scene.at((x + 0.5) / w, v));
            // Four mosaic channels share three balance factors: both greens use the middle one.
            const double c = ch == 0 ? cam.r * balance[0] : ch == 3 ? cam.b * balance[2] : cam.g * balance[1];
            // Saturated colours can turn negative in camera space; cutting them at 0 also keeps
            // the variance below from going negative. White in green gives 0.7 x 3967 = 2776.9,
            // which with black 128 is stored as 2905.
            double dn = std::max(0.0, c) * camera.whiteLevel * (4095.0 - black);
            if (camera.noiseSeed) {
                // Variances add: at dn = 2776.9 the defaults give 4 + 694.2, a sigma of about
                // 26.4.
                const double sigma = std::sqrt(camera.readNoise * camera.readNoise + camera.shotNoise * dn);
                dn += sigma * noise.gaussian();
            }
            const double s = std::floor(black + dn + 0.5);
            // Noise may take a sample below black, but the clamp must come before the cast, which
            // would wrap negative values.
            out[size_t(y) * l + x] = uint16_t(std::clamp(s, 0.0, 4095.0));
        }
    }
    return out;
}

// Light outside 0..1 is clipped first; 0.18 encodes to 118.
uint8_t EncodeSrgb8(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return uint8_t(std::floor(e * 255.0 + 0.5));
}

Image8 RenderPicture(const Scene& scene, int w, int h) {
    Image8 img;
    img.width = w;
    img.height = h;
    img.components = 3;
    img.pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            LinearRgb sum;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    // Sub-samples sit at 1/6, 1/2 and 5/6 of the pixel in each direction.
                    const LinearRgb c = scene.at((x + (sx + 0.5) / 3.0) / w, (y + (sy + 0.5) / 3.0) / h);
                    sum.r += c.r; sum.g += c.g; sum.b += c.b;
                }
            uint8_t* p = &img.pixels[(size_t(y) * w + x) * 3];
            // The mean is taken on linear light, then encoded: three white points among nine give
            // 156, where averaging encoded bytes would give 85.
            p[0] = EncodeSrgb8(sum.r / 9);
            p[1] = EncodeSrgb8(sum.g / 9);
            p[2] = EncodeSrgb8(sum.b / 9);
        }
    }
    return img;
}

}  // namespace lumidesk::qrfgen
