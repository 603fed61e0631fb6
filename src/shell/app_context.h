// The process-wide state of the desktop program that lives from start-up to
// exit: the program folder, the configuration record, the localization
// manager and the colour profiles found at start-up. Start-up fills it before
// any window is created; windows read it. Plain C++ so that non-window code
// can use it too.
#pragma once

#include <string>

namespace lumidesk {

class CAppConfiguration;
class CAppLocalizeMgr;

struct AppContext {
    std::string programFolder;            // with a trailing '/'
    CAppConfiguration* configuration = nullptr;
    CAppLocalizeMgr* localize = nullptr;
    std::string monitorProfilePath;       // empty: the preview is drawn unmanaged
    std::string sourceProfilePath;        // "Setting/AdobeRGB1998.icc", empty when missing
    bool splashEnabled = false;
    bool previewEngineCreated = false;

    // "<programFolder>Setting/<name>"
    std::string SettingPath(const std::string& name) const;
};

// The one context of the process. Tests may fill it with their own objects.
AppContext& TheAppContext();

}  // namespace lumidesk
