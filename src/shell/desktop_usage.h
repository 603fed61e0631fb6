// The command line of the desktop program "lumidesk": its --help text (also
// the source of its manual page) and the options answered before any window
// system is needed.
#pragma once

#include <string>
#include <vector>

namespace lumidesk {

class CDesktopUsage {
public:
    enum class Request { Run, Help, Version };

    // Help when --help or -h is among the arguments, Version for --version,
    // otherwise Run.
    static Request Classify(const std::vector<std::string>& arguments);
    static std::string HelpText();
    static std::string VersionText();
};

}  // namespace lumidesk
