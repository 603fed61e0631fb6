/*
 * Answers path questions by passing them to the install layout in effect, and holds the single
 * context object.
 */
#include "shell/app_context.h"

namespace lumidesk {

namespace {

// Evaluated on each call, so filling in the layout later takes effect at once; an empty
// settingFolder selects the portable layout.
CInstallLayout LayoutOf(const AppContext& context) {
    return context.layout.settingFolder.empty() ? CInstallLayout::Portable(context.programFolder) : context.layout;
}

}  // namespace

std::string AppContext::SettingPath(const std::string& name) const {
    return LayoutOf(*this).SettingFile(name);
}

std::string AppContext::UserPath(const std::string& name) const {
    return LayoutOf(*this).UserFile(name);
}

bool AppContext::MakeUserFolder() const {
    return LayoutOf(*this).MakeUserFolder();
}

std::string AppContext::MachineSettingsPath() const {
    return LayoutOf(*this).machineSettingsPath;
}

std::string AppContext::ManualPath() const {
    // No separator is added, so manualFolder must already end with one.
    return LayoutOf(*this).manualFolder + "INDEX.HTM";
}

AppContext& TheAppContext() {
    static AppContext context;
    return context;
}

}  // namespace lumidesk
