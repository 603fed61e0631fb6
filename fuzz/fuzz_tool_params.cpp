// Fuzz target: the tool-parameter file loader and the application of the
// loaded tree to a parameter record.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "shared/data_base_item.h"
#include "shared/enhance_param.h"
#include "engine/tool_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto record = std::make_unique<ENHANCE_PARAM>();
    lumidesk::SetEnhanceParamDefaults(record.get());
    lumidesk::CDataBaseItem tree;
    if (tree.LoadFromMemory(data, size) == 0) {
        lumidesk::ApplyToolParameters(record.get(), &tree);
        tree.GetInt("ISONoise.ISONoiseParamItem_Radius");
    }
    return 0;
}
