// Plugs the preview, the parameter panel, the view control panel and the
// Selection panel into a new main window and connects the window's command
// hooks to them.
#pragma once

namespace lumidesk {

class CMainWindow;

void InstallPanels(CMainWindow& window);

}  // namespace lumidesk
