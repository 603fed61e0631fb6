// Fuzz target: the camera parameter file decoder and the identity check.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/camera_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto block = std::make_unique<CAMERA_DATA>();
    if (lumidesk::ParseCameraParamFile(data, size, block.get()) == lumidesk::kCameraFileOk)
        lumidesk::CheckCameraIdentity(*block);
    return 0;
}
