/*
 * Turns command-line arguments into one PNG thumbnail and an exit status. Run reads the options,
 * renders the picture in memory, and only then creates a temporary file, fills it and renames it
 * to the output. The temporary name and its flag are globals because the alarm handler, which can
 * interrupt Run at any moment, needs them to clean up.
 */
#include "browse/cli/thumbnailer_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browse/cli/png_file.h"
#include "browse/cli/qrf_thumbnailer.h"

namespace lumidesk {

namespace {

// The temporary file being written, for the time-limit handler.
char gTemporary[4096];
// Nonzero only while gTemporary holds the name of a file that mkstemp created; the type can be
// read whole from a signal handler.
volatile std::sig_atomic_t gTemporaryActive = 0;

// Limited to unlink, write and _exit, which are allowed in a signal handler; stdio and destructors
// are not, as the interrupted code may be halfway through them.
void OnTimeLimit(int) {
    if (gTemporaryActive) ::unlink(gTemporary);
    static const char message[] = "lumidesk-thumbnailer: time limit exceeded\n";
    ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    ::_exit(CThumbnailerCommand::kTimeOut);
}

bool ParseSize(const std::string& text, int* size) {
    // At most six digits keep the value within int for atoi. "0256" gives 256, while "4097", "-5"
    // and "1 0" are refused and leave size unchanged.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int value = std::atoi(text.c_str());
    if (value < CQrfThumbnailer::kMinSize || value > CQrfThumbnailer::kMaxSize) return false;
    *size = value;
    return true;
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "lumidesk-thumbnailer: %s\n", message.c_str());
    return status;
}

}  // namespace

const char* CThumbnailerCommand::Usage() {
    // The limits, the default size and the seconds are written out as text here, so they must be
    // changed together with the constants and with Run.
    return "Usage: lumidesk-thumbnailer [-s SIZE] INPUT OUTPUT.png\n"
           "\n"
           "Writes the thumbnail of the raw file INPUT as a PNG file: the preview picture\n"
           "stored in the file (its small thumbnail when there is none), reduced to fit\n"
           "a square of SIZE pixels. File managers run it through its .thumbnailer entry.\n"
           "\n"
           "Options:\n"
           "  -s, --size SIZE        the longest side, 1 to 4096 (default 256); a smaller\n"
           "                         picture is not enlarged\n"
           "  -h, --help             this text\n"
           "\n"
           "Exit status:\n"
           "  0                      written\n"
           "  1                      INPUT is not a usable raw file\n"
           "  2                      wrong arguments\n"
           "  3                      OUTPUT cannot be written\n"
           "  4                      the time limit (10 seconds) ran out\n"
           "\n"
           "No output file is left behind unless the status is 0.\n";
}

void CThumbnailerCommand::ArmTimeLimit(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = OnTimeLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(seconds);
}

int CThumbnailerCommand::Run(const std::vector<std::string>& arguments) {
    int size = 256;
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Arguments are handled in order: a mistake before -h is reported instead of the help.
        if (a == "-h" || a == "--help") {
            std::fputs(Usage(), stdout);
            return kWritten;
        }
        if (a == "-s" || a == "--size") {
            if (i + 1 >= arguments.size() || !ParseSize(arguments[i + 1], &size)) {
                return Fail(kUsage, "-s needs a size from 1 to 4096");
            }
            // Steps over the value so that it is not taken as a file name. If -s is repeated, the
            // last one counts.
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is not an option and counts as a file name.
            return Fail(kUsage, "unknown option " + a + "\n" + Usage());
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return Fail(kUsage, std::string("needs INPUT and OUTPUT\n") + Usage());
    const std::string& input = files[0];
    const std::string& output = files[1];

    ThumbnailPicture picture;
    {
        // The inner block destroys the thumbnailer, and with it the engine, before any output is
        // created.
        CQrfThumbnailer thumbnailer;
        switch (thumbnailer.Render(input, size, &picture)) {
        case CQrfThumbnailer::kOk:
            break;
        // Shares exit status 1 with an unusable file; only the message differs.
        case CQrfThumbnailer::kNoMemory:
            return Fail(kBadInput, input + ": not enough memory");
        default:
            return Fail(kBadInput, input + ": not a usable raw file");
        }
    }

    // Written beside the output under a unique name, then renamed over it.
    const std::string pattern = output + ".XXXXXX";
    // The name and its terminator must fit the buffer, so 4095 characters is the longest allowed.
    // Staying in the output's folder keeps the rename on one file system.
    if (pattern.size() >= sizeof gTemporary) return Fail(kCannotWrite, output + ": path too long");
    std::memcpy(gTemporary, pattern.c_str(), pattern.size() + 1);
    // Replaces the X characters in place, so gTemporary then holds the real name for the handler
    // and the rename.
    const int fd = ::mkstemp(gTemporary);
    if (fd < 0) return Fail(kCannotWrite, output + ": " + std::strerror(errno));
    gTemporaryActive = 1;
    const bool written = CPngFile::WriteTo(fd, picture.width, picture.height, picture.rgb.data());
    const bool closed = ::close(fd) == 0;
    // The rename is tried only after a complete write and close, so an existing output is never
    // replaced by a partial picture.
    if (!written || !closed || ::rename(gTemporary, output.c_str()) != 0) {
        // Saved first because unlink may change errno.
        const int error = errno;
        ::unlink(gTemporary);
        gTemporaryActive = 0;
        return Fail(kCannotWrite, output + ": " + std::strerror(error));
    }
    // The temporary name is gone after the rename, so the handler has nothing left to remove.
    gTemporaryActive = 0;
    return kWritten;
}

}  // namespace lumidesk
