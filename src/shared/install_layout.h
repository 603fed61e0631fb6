// Where the programs find their files.
//
// A "Setting" folder beside the program makes a portable program: everything
// (the shipped files, the configuration, the favourites, "machine.ini") lives
// in that folder, as in a build tree. Without one the program is installed
// in <prefix>/bin, and <prefix> is the folder above the program's own:
//   shipped files   <prefix>/share/lumidesk/Setting
//   user files      $XDG_CONFIG_HOME/lumidesk (default ~/.config/lumidesk);
//                   a shipped file copied there (a language file, say) is
//                   used in place of the shipped one
//   machine.ini     <sysconfdir>/lumidesk/machine.ini: /etc for the prefix
//                   /usr, /etc/opt/NAME for /opt/NAME, else <prefix>/etc
//   manual          <prefix>/share/lumidesk/Manual
// No environment variable is needed for either form.
#pragma once

#include <string>

namespace lumidesk {

class CInstallLayout {
public:
    // Folders end with '/'.
    std::string settingFolder;        // shipped, read-only files
    std::string userFolder;           // configuration, favourites
    std::string machineSettingsPath;  // the machine-wide settings file
    std::string manualFolder;         // "INDEX.HTM" and its pages
    bool portable = true;

    // Everything in "<programFolder>Setting/", the manual in "<programFolder>Manual/".
    static CInstallLayout Portable(const std::string& programFolder);
    // The installed layout of a program in programFolder; configHome is the
    // user's configuration folder (see UserConfigHome).
    static CInstallLayout Installed(const std::string& programFolder, const std::string& configHome);
    // Portable when a "Setting" folder is beside the program, else installed.
    static CInstallLayout Find(const std::string& programFolder);

    // The system configuration folder of an installation prefix.
    static std::string SystemConfigFolder(const std::string& prefix);
    // $XDG_CONFIG_HOME when it is an absolute path, else "<home>/.config"
    // (home from $HOME, else the password database).
    static std::string UserConfigHome();
    // The folder of the running program file, with a trailing '/'.
    static std::string ExecutableFolder();

    // A shipped file: the user's own copy first when installed.
    std::string SettingFile(const std::string& name) const;
    std::string UserFile(const std::string& name) const { return userFolder + name; }
    // Creates the user folder (and its parents) when missing.
    bool MakeUserFolder() const;
};

}  // namespace lumidesk
