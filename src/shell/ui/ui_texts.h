// Texts of the user interface, looked up in the process-wide localization
// manager. Without a manager (a test that builds a window alone) the
// compiled English defaults of a private manager are used.
#pragma once

#include <QString>

namespace lumidesk {

class CAppLocalizeMgr;

// The manager in use: the context's, or a built-in one with the defaults.
const CAppLocalizeMgr& Localize();

// Message n (1..49) and caption n (1..316).
QString MessageText(int n);
QString CaptionText(int n);
// Caption by key ("CAP_MENU_APP_002"); empty when the key is unknown.
QString CaptionText(const char* key);

}  // namespace lumidesk
