// Scenes for generated raw files and how the camera records them.
//
// A scene gives linear sRGB light (1.0 = diffuse white) at every point of the
// unit square (u to the right, v downward). The camera model turns it into
// what the sensor would have recorded:
//   linear sRGB -> CIE XYZ (D65) -> camera RGB through the inverse of the
//   default camera matrix (camera RGB -> XYZ), normalised so that the scene's
//   white gives camera (1, 1, 1), then the daylight channel balance
//   kSampleDaylightBalance (red 0.5, green 1.0, blue 0.7; the sample camera
//   file's gains undo it), then
//   sample = black + value x whiteLevel x (4095 - black), optional seeded
//   Gaussian noise, rounded and clamped to 0..4095,
// laid out as a Bayer mosaic. The thumbnail and the JPEG preview show the
// scene as the camera's own rendering would: sRGB-encoded 8-bit pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qrfgen/jpeg_io.h"

namespace lumidesk::qrfgen {

struct LinearRgb {
    double r = 0, g = 0, b = 0;
};

class Scene {
public:
    virtual ~Scene() = default;
    virtual LinearRgb at(double u, double v) const = 0;
};

// Uniform gray of the given linear level.
std::unique_ptr<Scene> MakeFlatGray(double level = 0.18);
// Gray ramp from black (left) to white (right), with a colour ramp band in the
// bottom third (hue across, full saturation).
std::unique_ptr<Scene> MakeRamps();
// 6 x 4 colour patches in the manner of a colour chart.
std::unique_ptr<Scene> MakeColourPatches();
// Circular zone plate: gray level 0.5 + 0.5 cos(k r^2), frequency rising outward.
std::unique_ptr<Scene> MakeZonePlate();
// A photo (sRGB 8-bit) centre-cropped to the given aspect (width / height),
// sampled bilinearly on linear values.
std::unique_ptr<Scene> MakePhotoScene(Image8 photo, double aspect);
// Builds a scene by name: "gray", "ramps", "patches", "zoneplate", or
// "photo:PATH" (JPEG). Null when unknown or the photo cannot be read.
std::unique_ptr<Scene> MakeSceneByName(const std::string& name, double aspect, std::string* error);

// How the camera records a scene.
struct CameraModel {
    uint32_t width = 3034;           // sensor width W
    uint32_t height = 2024;          // sensor height H
    int cfaArrangement = 0;          // 0: R G / G B; 1: G R / B G
    uint16_t black[4] = {128, 128, 128, 128};  // per channel: R, G on R rows, G on B rows, B
    double whiteLevel = 0.7;         // fraction of the range a white surface's green reaches
    uint64_t noiseSeed = 0;          // 0: no noise
    double readNoise = 2.0;          // DN, when noise is on
    double shotNoise = 0.25;         // DN per DN of signal (variance), when noise is on
};

// Channel of sensor position (x, y): 0 red, 1 green on red rows, 2 green on
// blue rows, 3 blue.
int CfaChannel(int arrangement, uint32_t x, uint32_t y);

// Camera RGB (before the channel balance) for linear sRGB light.
LinearRgb SceneToCamera(const LinearRgb& light);

// CIE XYZ (D65) -> the sensor's raw channel values (red, green, blue) the
// mosaic records, channel balance included; row-major 3 x 3.
void XyzToRawMatrix(double out[9]);

// The mosaic: H rows of L = W rounded up to a multiple of 10 samples; the
// padding columns hold the black level.
std::vector<uint16_t> RenderMosaic(const Scene& scene, const CameraModel& camera);

// The scene as an sRGB-encoded RGB image of w x h pixels, rows top first,
// each pixel averaged over 3 x 3 sub-samples.
Image8 RenderPicture(const Scene& scene, int w, int h);

// sRGB encoding of a linear value to 0..255.
uint8_t EncodeSrgb8(double linear);

}  // namespace lumidesk::qrfgen
