// The sensor data of a .qrf file: rows of 16-byte groups, each holding ten
// 12-bit samples, unpacked into L x H samples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/qrf_reader.h"

namespace lumidesk::qrf {

// Zero-fills dst (L x H samples) and unpacks the sensor data at the place info gives.
int ReadSensorData(RawSource& src, const RAW_INFO& info, uint16_t* dst, size_t dstSamples);

}  // namespace lumidesk::qrf
