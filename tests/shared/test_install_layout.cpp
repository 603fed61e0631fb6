// Where the programs look for their files: portable beside the program, or
// installed under a prefix with the user's files in the configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shared/install_layout.h"
#include "support/scoped_temp_dir.h"

namespace lumidesk {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is saved first and the new one set after, so the destructor can undo the
    // change. A null value removes the variable for the scope, which is different from setting it
    // to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The text is copied into old_ at once, because the pointer from getenv may become invalid
        // when setenv or unsetenv changes the same variable.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // had_ separates a variable that was unset from one that was set but empty. Without it, an
        // unset variable would come back as an empty one.
        if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

TEST(InstallLayout, SettingFolderBesideTheProgramMakesItPortable) {
    test::ScopedTempDir dir("layout");
    // Just the folder is made. The ini, dat and def files named below do not exist, so these
    // expectations are about how paths are composed, not about what is on disk.
    fs::create_directories(dir.path() + "/Setting");
    const CInstallLayout layout = CInstallLayout::Find(dir.path());
    const std::string p = dir.path() + "/";
    EXPECT_TRUE(layout.portable);
    EXPECT_EQ(layout.settingFolder, p + "Setting/");
    EXPECT_EQ(layout.userFolder, p + "Setting/");
    EXPECT_EQ(layout.machineSettingsPath, p + "Setting/machine.ini");
    EXPECT_EQ(layout.manualFolder, p + "Manual/");
    EXPECT_EQ(layout.UserFile("recollection.dat"), p + "Setting/recollection.dat");
    // A portable program takes no file from the user's folder.
    EXPECT_EQ(layout.SettingFile("localizeBatch.def"), p + "Setting/localizeBatch.def");
}

TEST(InstallLayout, WithoutSettingFolderTheInstalledTreeIsFoundFromTheProgram) {
    test::ScopedTempDir dir("layout");
    const std::string prefix = dir.path() + "/prefix";
    // The program folder is prefix/bin and has no Setting folder beside it, which rules out the
    // portable case. The shipped Setting folder lies one level up, under share/lumidesk.
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/lumidesk/Setting");
    // This must stay in scope until Find has run. It points the user's folder into the temporary
    // directory, so the result does not depend on the account running the test.
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir.path() + "/config").c_str());
    // The program folder has a trailing slash here and none in the portable test. Both forms must
    // give paths without a doubled slash.
    const CInstallLayout layout = CInstallLayout::Find(prefix + "/bin/");
    EXPECT_FALSE(layout.portable);
    EXPECT_EQ(layout.settingFolder, prefix + "/share/lumidesk/Setting/");
    EXPECT_EQ(layout.manualFolder, prefix + "/share/lumidesk/Manual/");
    EXPECT_EQ(layout.userFolder, dir.path() + "/config/lumidesk/");
    EXPECT_EQ(layout.UserFile("recollection.dat"), dir.path() + "/config/lumidesk/recollection.dat");
    EXPECT_EQ(layout.machineSettingsPath, prefix + "/etc/lumidesk/machine.ini");
}

TEST(InstallLayout, SystemConfigFolderOfAPrefix) {
    // A prefix of /usr maps to /etc, with or without a trailing slash, and one under /opt maps to
    // /etc/opt plus its name. The other prefixes keep their own etc folder, so /usr/local gives
    // /usr/local/etc.
    const struct { const char* prefix; const char* folder; } cases[] = {
        {"/usr", "/etc"},
        {"/usr/", "/etc"},
        {"/usr/local", "/usr/local/etc"},
        {"/opt/lumidesk", "/etc/opt/lumidesk"},
        {"/home/a/.local", "/home/a/.local/etc"},
    };
    for (const auto& c : cases) EXPECT_EQ(CInstallLayout::SystemConfigFolder(c.prefix), c.folder) << c.prefix;
    // The program in /usr/bin uses /etc/lumidesk/machine.ini.
    EXPECT_EQ(CInstallLayout::Installed("/usr/bin/", "/home/a/.config").machineSettingsPath,
              "/etc/lumidesk/machine.ini");
    EXPECT_EQ(CInstallLayout::Installed("/usr/bin/", "/home/a/.config").settingFolder,
              "/usr/share/lumidesk/Setting/");
}

TEST(InstallLayout, UserCopyOfAShippedFileWinsWhenInstalled) {
    test::ScopedTempDir dir("layout");
    const CInstallLayout layout = CInstallLayout::Installed(dir.path() + "/bin", dir.path() + "/config");
    fs::create_directories(dir.path() + "/config/lumidesk");
    // The user folder exists but is still empty, so the shipped path is returned. After the touch
    // below, the same layout object gives the user's path, so the lookup is made on each call and
    // not fixed when the layout is built.
    EXPECT_EQ(layout.SettingFile("localizeBatch.def"), layout.settingFolder + "localizeBatch.def");
    dir.touch("config/lumidesk/localizeBatch.def");
    EXPECT_EQ(layout.SettingFile("localizeBatch.def"), dir.path() + "/config/lumidesk/localizeBatch.def");
    // The choice is made per file: a user copy of one file leaves the others coming from the
    // shipped folder.
    EXPECT_EQ(layout.SettingFile("ExtParameters.bin"), layout.settingFolder + "ExtParameters.bin");
}

TEST(InstallLayout, UserConfigHomeFollowsTheBaseDirectoryRules) {
    // HOME stays fixed for the whole test. Each inner block restores XDG_CONFIG_HOME before the
    // next one sets it.
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/cfg");
        EXPECT_EQ(CInstallLayout::UserConfigHome(), "/srv/cfg");
    }
    {
        // A relative value is not valid and is ignored, like an empty one.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/cfg");
        EXPECT_EQ(CInstallLayout::UserConfigHome(), "/home/someone/.config");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(CInstallLayout::UserConfigHome(), "/home/someone/.config");
}

TEST(InstallLayout, MakeUserFolderCreatesTheMissingFolders) {
    test::ScopedTempDir dir("layout");
    // Neither a nor a/b exists yet, so MakeUserFolder has to create the whole chain, not just the
    // last folder.
    const CInstallLayout layout = CInstallLayout::Installed(dir.path() + "/bin", dir.path() + "/a/b");
    EXPECT_TRUE(layout.MakeUserFolder());
    EXPECT_TRUE(fs::is_directory(dir.path() + "/a/b/lumidesk"));
}

}  // namespace
}  // namespace lumidesk
