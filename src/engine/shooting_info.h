// Filling the SHOOTING_INFO block of a file from its RAW_INFO record.
#pragma once

#include "engine/engine_api.h"

namespace lumidesk {

// Sets every item the raw file records (flag 1 and value); items the file
// lacks keep what the block held before. The date comes from Exif
// DateTimeOriginal with its ':' at text positions 4 and 7 replaced by '/';
// the model is the first 14 characters of the TIFF Model.
void FillShootingInfo(const RAW_INFO& raw, SHOOTING_INFO* out);

}  // namespace lumidesk
