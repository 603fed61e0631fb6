// lumidesk-batch: develops raw files, or folders of raw files, without a
// window, through the same Selection, development thread, naming and
// placement rules as the desktop program (see BatchUsage()).
#include <cstdio>
#include <string>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/console_interrupt.h"

using namespace lumidesk;

int main(int argc, char** argv) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "lumidesk-batch: %s\nTry 'lumidesk-batch --help'.\n", error.c_str());
        return BATCH_EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(BatchUsage().c_str(), stdout);
        return BATCH_EXIT_OK;
    }
    CConsoleInterrupt interrupt;   // Ctrl+C: stop between steps
    CBatchRun run(options);
    return run.Run().exitCode;
}
