#include "shell/ui/main_window_setup.h"

#include "browse/ui/main_window.h"

namespace lumidesk {

void InstallPanels(CMainWindow& window) {
    (void)window;
}

}  // namespace lumidesk
