#include "shell/app_context.h"

namespace lumidesk {

std::string AppContext::SettingPath(const std::string& name) const {
    return programFolder + "Setting/" + name;
}

AppContext& TheAppContext() {
    static AppContext context;
    return context;
}

}  // namespace lumidesk
