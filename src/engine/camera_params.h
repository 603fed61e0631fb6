// The camera parameter file ("Setting/ORVEL_T-Q9.dat"): the camera's colour
// science (channel gains, linearisation curves, colour matrices, two
// three-dimensional colour tables and a tone table), decoded into a
// CAMERA_DATA block for the raw development core.
//
// File layout (all numbers big-endian):
//   0   header word (not checked)
//   2   seven 12-byte directory entries (tag, type, count, offset); only the
//       offset of the first entry is used: the position of the data section
//   data section, in order:
//     camera name (18-byte text), camera identifier (12-byte text),
//     4 rationals: channel gains,
//     4 curves of 4096 16-bit values,
//     4 ignored bytes + 9 rationals: matrix 1,   3 rationals: vector 1,
//     4 ignored bytes + 9 rationals: matrix 2,   3 rationals: vector 2,
//     colour table 1, colour table 2 (each: 4 ignored bytes, 16-bit grid
//       size n in 1..17, n 16-bit positions, n*n*n entries of three 16-bit
//       values, first index outermost),
//     tone table of 32768 16-bit values.
//   A rational is two signed 32-bit numbers (numerator, denominator), each
//   made of two 16-bit halves, high half first.
//
// Value scrambling: every 16-bit quantity of the data section that is read as
// a number (curve, table and tone entries, grid sizes and positions, the
// halves of rational terms) is stored with its bits rearranged. The writer
// moves bit i of a value to bit (7 i + 3) mod 16; the reader moves them back.
// (7 is odd, so i -> 7 i + 3 visits every position of 0..15 once.) Texts,
// the ignored fields, the header and the directory are stored plainly.
//
// When the file is missing, short, for another camera, or has a grid size
// outside 1..17, the core uses its built-in camera data; this is not an
// error of the development.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/camera_data.h"
#include "shared/enhance_param.h"

namespace lumidesk {

// Internal result of the identity check: the file could not be read or
// belongs to another camera.
constexpr int kCameraIdentityFailed = 855;

// Results of reading a camera parameter file.
constexpr int kCameraFileOk = 0;
constexpr int kCameraFileOpenFailed = -1;   // missing or unreadable
constexpr int kCameraFileShort = -2;        // ends before an item is complete
constexpr int kCameraFileBadGrid = -3;      // a colour table's grid size outside 1..17

extern const char* const kCameraName;         // "ORVEL_T-Q9"
extern const char* const kCameraIdentifier;   // "K37219-5300"

// Layout constants of the file.
constexpr size_t kCameraFileHeaderSize = 2 + 7 * 12;     // header word and directory
constexpr int kCameraGridMax = 17;
// Longest possible data section (both tables at grid size 17).
constexpr size_t kCameraSectionMaxSize =
    18 + 12 + 4 * 8 + 4 * 4096 * 2 + 2 * (4 + 9 * 8 + 3 * 8) +
    2 * (4 + 2 + 17 * 2 + 17 * 17 * 17 * 3 * 2) + 32768 * 2;

// The fixed 16-bit bit arrangement: Scramble is applied by the writer,
// Unscramble by the reader; Unscramble(Scramble(v)) == v.
uint16_t ScrambleCameraValue(uint16_t v);
uint16_t UnscrambleCameraValue(uint16_t v);

// Value of a rational: 0.0 for numerator 0, the largest finite double for
// denominator 0 with a nonzero numerator, else numerator / denominator.
double CameraRationalValue(int32_t numerator, int32_t denominator);

// Decodes a whole camera parameter file held in memory into the block
// (zero-filled first; unused table entries stay zero). kCameraFileOk or a
// negative result above.
int ParseCameraParamFile(const uint8_t* data, size_t size, CAMERA_DATA* block);
// The same, reading the file at `path`.
int ReadCameraParamFile(const char* path, CAMERA_DATA* block);

// 0 when the block's camera name and identifier (zero-terminated texts within
// their fields) are those of the camera, else kCameraIdentityFailed.
int CheckCameraIdentity(const CAMERA_DATA& block);

// Where the raw development core takes its camera data from.
enum class CameraDataSource { BuiltIn, File, Override };

// Chooses the camera data for one development: the record's override block
// when its flag is set; else the file at `path` when it reads and passes the
// identity check; else the built-in data (the block is then zero-filled and
// must not be used). A null path means no camera parameter file.
CameraDataSource SelectCameraData(const char* path, const ENHANCE_PARAM* record, CAMERA_DATA* block);

}  // namespace lumidesk
