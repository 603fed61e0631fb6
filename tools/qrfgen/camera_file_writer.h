// Writer of camera parameter files (the format is described in
// engine/camera_params.h), and the camera data of the sample camera.
//
// Usage:
//   CAMERA_DATA cam;
//   lumidesk::qrfgen::BuildSampleCameraData(&cam);
//   lumidesk::qrfgen::WriteCameraParamFile("Setting/ORVEL_T-Q9.dat", cam);
// Fault fixtures: CameraFileOptions (another identifier, a cut file, a grid
// size the reader refuses).
//
// The sample camera. The generator's raw data carries a daylight channel
// balance relative to green of
//     red 0.5, green 1.0, blue 0.7          (kSampleDaylightBalance)
// i.e. a neutral daylit surface gives camera red = 0.5 x green and camera
// blue = 0.7 x green. The sample camera file carries the channel gains that
// undo it, stored as exact rationals:
//     red 2/1, green (both) 1/1, blue 10/7  (kSampleChannelGains)
// so a neutral surface develops neutral. The rest of the sample camera data
// is the built-in colour science: identity linearisation curves, the default
// camera matrix (matrix 1, normal light) and incandescent matrix (matrix 2),
// and the two colour tables built from those matrices as the core builds its
// own: a 2-node grid at positions 0 and 4096 whose node values are the matrix
// times the node's (R, G, B) position, each component truncated toward zero
// (stored as signed 16-bit values). The two vectors are zero.
//
// Tone table: with a camera file loaded the colour pass switches its own
// gamma off and the camera tone table carries the tone response, so the
// sample tone table holds the 0.45 gamma the colour pass would otherwise
// apply: entry e = 32767 when 32768 (e / 32767)^0.45 >= 32768, else the
// integer part of 32768 (e / 32767)^0.45. Developing with the sample file
// therefore differs from the built-in data only by the channel gains.
// SampleToneTable::Identity gives entry e = e instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/camera_data.h"

namespace lumidesk::qrfgen {

// Daylight balance of the generated raw data (red, green, blue, relative to green).
constexpr double kSampleDaylightBalance[3] = {0.5, 1.0, 0.7};
// Channel gains of the sample camera file as rationals (numerator, denominator),
// in channel order red, green on red rows, green on blue rows, blue.
constexpr int32_t kSampleChannelGains[4][2] = {{2, 1}, {1, 1}, {1, 1}, {10, 7}};

// Camera matrices (camera RGB to XYZ, row after row).
extern const double kDefaultCameraMatrix[9];
extern const double kDefaultIncandescentMatrix[9];

enum class SampleToneTable { Gamma045, Identity };

// Fills a colour table as a 2-node grid (positions 0 and 4096) whose node
// values are `matrix` times the node position, truncated toward zero.
void BuildMatrixColourTable(const double matrix[9], CAM_COLOUR_TABLE* table);

// The sample camera's data block (see above).
void BuildSampleCameraData(CAMERA_DATA* block, SampleToneTable tone = SampleToneTable::Gamma045);

// Options for fault fixtures.
struct CameraFileOptions {
    const char* cameraName = nullptr;        // null: the block's own name
    const char* cameraIdentifier = nullptr;  // null: the block's own identifier
    size_t truncateTo = 0;                   // nonzero: cut the file to this many bytes
    int gridSize1 = 0;                       // nonzero: write this grid size for table 1
    int gridSize2 = 0;                       // nonzero: the same for table 2
    uint16_t headerWord = 0x4D4D;
    uint32_t sectionPadding = 0;             // bytes of zeros between directory and section
};

// Rational approximation of a double for the file: the first continued-
// fraction convergent whose quotient is exactly the double, or the last one
// that fits in 32 bits. 0 gives 0/1; infinities and NaN give 1/0.
void ToRational(double v, int32_t* numerator, int32_t* denominator);

// The file bytes for a block. Doubles are written with ToRational (10.0 / 7.0
// becomes 10/7). A grid size from the options that differs from the block's
// is written with zero positions and entries for the declared size (at most
// 18 per axis, enough for the reader to refuse 18).
std::vector<uint8_t> BuildCameraParamFile(const CAMERA_DATA& block, const CameraFileOptions& options = {});
// Writes the file; false when it cannot be written.
bool WriteCameraParamFile(const std::string& path, const CAMERA_DATA& block,
                          const CameraFileOptions& options = {});

}  // namespace lumidesk::qrfgen
