// The machine-wide settings shared by every user of the program: the login
// name of the last user and the last input and output folders. They live in
// an initialization-style text file, by default "Setting/machine.ini" beside
// the program, in the section "SOFTWARE\ORVEL\ORVEL Lumidesk":
//
//   [SOFTWARE\ORVEL\ORVEL Lumidesk]
//   LOGIN_NAME="jane"
//   IN_FOLDER_NAME="/home/jane/raw"
//   OUT_FOLDER_NAME="/home/jane/out"
//
// Values are written in double quotes so that leading or trailing blanks
// survive. Writing the login name is the start-up's authority check: a user
// who cannot write the file may not run the program.
#pragma once

#include <string>

namespace lumidesk {

class CMachineSettings {
public:
    static constexpr const char* kSection = "SOFTWARE\\ORVEL\\ORVEL Lumidesk";
    static constexpr const char* kLoginName = "LOGIN_NAME";
    static constexpr const char* kInFolderName = "IN_FOLDER_NAME";
    static constexpr const char* kOutFolderName = "OUT_FOLDER_NAME";
    static constexpr size_t kMaxValue = 256;      // longest value written
    static constexpr size_t kReadBuffer = 256;    // bytes read back, terminator included

    explicit CMachineSettings(std::string path);
    // "<programFolder>/Setting/machine.ini"
    static std::string DefaultPath(const std::string& programFolder);
    const std::string& path() const { return path_; }

    // A folder value; empty when the file, the section or the value is
    // missing, or when the value does not fit the 256-byte read buffer.
    std::string ReadFolder(const std::string& valueName) const;
    // Writes a folder value of at most 256 characters (false otherwise, or
    // when the file cannot be written; callers ignore the failure).
    bool WriteFolder(const std::string& valueName, const std::string& folder);
    // Writes the login name (cut to 256 characters); false means the user has
    // no authority to run the program.
    bool WriteLoginName(const std::string& loginName);
    // True when the file can be written (or created in its folder).
    bool HasWriteAuthority() const;

    // The name of the user running the program.
    static std::string CurrentLoginName();

private:
    bool WriteValue(const std::string& valueName, const std::string& value);
    std::string path_;
};

}  // namespace lumidesk
