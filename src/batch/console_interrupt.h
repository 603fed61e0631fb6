// Ctrl+C for the headless batch program. The first SIGINT only sets a flag
// that the run reads between two engine steps (a step in progress is never
// interrupted, so no half-written file is left behind); the handler then
// resets itself, so a second Ctrl+C ends the program at once.
#pragma once

#include <signal.h>

namespace lumidesk {

class CConsoleInterrupt {
public:
    // Installs the handler and clears the flag; the previous handling of
    // SIGINT comes back when the object is destroyed.
    CConsoleInterrupt();
    ~CConsoleInterrupt();
    CConsoleInterrupt(const CConsoleInterrupt&) = delete;
    CConsoleInterrupt& operator=(const CConsoleInterrupt&) = delete;

    bool installed() const { return installed_; }

    // True once Ctrl+C was pressed (since the last Clear).
    static bool Requested();
    static void Clear();

private:
    bool installed_ = false;
    struct sigaction previous_ {};
};

}  // namespace lumidesk
