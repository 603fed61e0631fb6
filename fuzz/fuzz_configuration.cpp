// libFuzzer target: the configuration files. The same bytes go to the
// program's recollection file reader (a complete record is saved and read
// again to the same bytes) and to the settings-text reader used for the
// machine settings and the language files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/app_configuration.h"
#include "shared/localize_mgr.h"

using namespace lumidesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        CAppConfiguration config("/documents");
        if (config.Parse(data, size) == CAppConfiguration::LoadResult::Loaded) {
            const std::vector<uint8_t> saved = config.Serialize();
            CAppConfiguration again("/documents");
            if (again.Parse(saved.data(), saved.size()) != CAppConfiguration::LoadResult::Loaded) std::abort();
            if (again.Serialize() != saved) std::abort();
        }
    }
    CIniFile ini;
    ini.Parse(std::string(reinterpret_cast<const char*>(data), size));
    std::string value;
    ini.Find("Folder", "BatchOutput", &value);
    ini.HasSection("Message");
    return 0;
}
