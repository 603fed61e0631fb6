/*
 * Answers the command line before any window exists. The argument list is sorted into one request,
 * and fixed texts are supplied for help and version. The functions are static and share no state,
 * so they can be called in any order and without an object.
 */
#include "shell/desktop_usage.h"

namespace lumidesk {

// The first recognised option wins: "--version -h" gives Version, "-h --version" gives Help.
// Matching is exact, so a misspelt option, a path or an empty list ends as Run.
CDesktopUsage::Request CDesktopUsage::Classify(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
        if (a == "--help" || a == "-h") return Request::Help;
        if (a == "--version") return Request::Version;
    }
    return Request::Run;
}

std::string CDesktopUsage::VersionText() {
    return "ORVEL Lumidesk 1.21\n";
}

std::string CDesktopUsage::HelpText() {
    // A raw string: blanks and line breaks reach the user as typed here, so the columns are
    // aligned by hand. A closing parenthesis directly followed by a double quote would end the
    // text early.
    return R"(Usage: lumidesk [options] [FILE|FOLDER]

Opens the main window of the raw image developer. The folder given, or the
folder of the raw file given, is listed at start-up. One window is kept per
login session: a second start brings the first window to the front. While
another user runs the program on this machine it does not start.

Options:
  --no-splash            start without the splash window (also -nosplash)
  -h, --help             this text
  --version              the program's name and version

Files:
  Setting/               a "Setting" folder beside the program makes it a
                         portable program: the shipped files, the
                         configuration and machine.ini are all read and
                         written there
  PREFIX/share/lumidesk/Setting
                         the shipped files of an installed program (language
                         file, colour profiles, tool and camera parameters);
                         PREFIX is the folder above the program's
  ~/.config/lumidesk/    the user's files of an installed program
                         ($XDG_CONFIG_HOME/lumidesk): recollection.dat, the
                         favourites, and copies of shipped files that are
                         used in their place (a language file, say)
  /etc/lumidesk/machine.ini
                         the machine-wide settings of a program installed in
                         /usr (PREFIX/etc/lumidesk for other prefixes); only
                         people who may write it may run the program
  PREFIX/share/lumidesk/Manual/INDEX.HTM
                         the manual, opened with F1
)";
}

}  // namespace lumidesk
