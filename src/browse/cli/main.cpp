// lumidesk-thumbnailer: file-manager thumbnails of raw files.
#include <string>
#include <vector>

#include "browse/cli/thumbnailer_command.h"

int main(int argc, char** argv) {
    // Armed before anything else, so that the limit also covers reading the arguments and the
    // engine's start.
    lumidesk::CThumbnailerCommand::ArmTimeLimit();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return lumidesk::CThumbnailerCommand::Run(arguments);
}
