#include "batch/console_interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace lumidesk {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int) {
    gInterrupted = 1;
    // Only async-signal-safe calls here.
    static const char kNote[] =
        "\nlumidesk-batch: stopping after the current step (Ctrl+C again ends at once)\n";
    ssize_t ignored = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
    (void)ignored;
}

}  // namespace

CConsoleInterrupt::CConsoleInterrupt() {
    gInterrupted = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    // One-shot: after the first signal the default action (ending the
    // program) is back. Interrupted system calls resume.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    installed_ = ::sigaction(SIGINT, &action, &previous_) == 0;
}

CConsoleInterrupt::~CConsoleInterrupt() {
    if (installed_) ::sigaction(SIGINT, &previous_, nullptr);
}

bool CConsoleInterrupt::Requested() { return gInterrupted != 0; }

void CConsoleInterrupt::Clear() { gInterrupted = 0; }

}  // namespace lumidesk
