// The process-wide state of the desktop program that lives from start-up to
// exit: the program folder, the configuration record, the localization
// manager and the colour profiles found at start-up. Start-up fills it before
// any window is created; windows read it. Plain C++ so that non-window code
// can use it too.
#pragma once

#include <string>

#include "shared/install_layout.h"

namespace lumidesk {

class CAppConfiguration;
class CAppLocalizeMgr;

struct AppContext {
    std::string programFolder;            // with a trailing '/'
    CInstallLayout layout;                // where the files are; empty: portable in programFolder
    CAppConfiguration* configuration = nullptr;
    CAppLocalizeMgr* localize = nullptr;
    std::string monitorProfilePath;       // empty: the preview is drawn unmanaged
    std::string sourceProfilePath;        // "Setting/AdobeRGB1998.icc", empty when missing
    bool splashEnabled = false;
    bool previewEngineCreated = false;

    // A shipped file of the Setting folder ("<programFolder>Setting/<name>"
    // when portable).
    std::string SettingPath(const std::string& name) const;
    // A file of the user's own ("<programFolder>Setting/<name>" when
    // portable): the configuration, the favourites.
    std::string UserPath(const std::string& name) const;
    // Creates the folder of the user's files when it is missing.
    bool MakeUserFolder() const;
    // The machine-wide settings file.
    std::string MachineSettingsPath() const;
    // The manual's first page.
    std::string ManualPath() const;
};

// The one context of the process. Tests may fill it with their own objects.
AppContext& TheAppContext();

}  // namespace lumidesk
