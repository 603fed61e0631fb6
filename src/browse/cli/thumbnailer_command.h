// The command line of lumidesk-thumbnailer, the desktop's thumbnailer for
// raw files:
//   lumidesk-thumbnailer -s SIZE INPUT OUTPUT.png
// The picture is written to a temporary file beside OUTPUT and renamed to
// OUTPUT only when complete, so a failed or stopped run leaves no output.
// Exit status: 0 written; 1 INPUT is not a usable raw file; 2 wrong
// arguments; 3 OUTPUT cannot be written; 4 the time limit ran out.
#pragma once

#include <string>
#include <vector>

namespace lumidesk {

class CThumbnailerCommand {
public:
    enum Exit : int { kWritten = 0, kBadInput = 1, kUsage = 2, kCannotWrite = 3, kTimeOut = 4 };
    static constexpr unsigned kTimeLimitSeconds = 10;

    // Arguments without the program name. Messages go to standard error.
    static int Run(const std::vector<std::string>& arguments);

    // Ends the process with kTimeOut after the time limit, removing the
    // temporary file if one is being written.
    static void ArmTimeLimit(unsigned seconds = kTimeLimitSeconds);

    static const char* Usage();
};

}  // namespace lumidesk
