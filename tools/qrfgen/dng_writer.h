// Writer of the same mosaic as an uncompressed DNG, so that general raw
// converters can develop exactly what a .qrf file holds (the speed
// comparison uses it):
//
//   little-endian TIFF, one IFD, one strip of W x H 16-bit CFA samples
//   (the sensor's W columns; the row padding of the .qrf file is left out),
//   the 2 x 2 CFA pattern, per-site black levels, white level 4095,
//   ColorMatrix1 (XYZ -> raw, D65) and the as-shot neutral of daylight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qrfgen/scenes.h"

namespace lumidesk::qrfgen {

// samples: rowLength x camera.height values as RenderMosaic makes them.
// Empty when the sizes do not fit.
std::vector<uint8_t> BuildDng(const std::vector<uint16_t>& samples, uint32_t rowLength,
                              const CameraModel& camera);
bool WriteDng(const std::string& path, const std::vector<uint16_t>& samples, uint32_t rowLength,
              const CameraModel& camera);

}  // namespace lumidesk::qrfgen
