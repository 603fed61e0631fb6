// The application object: start-up and shut-down of the desktop program.
//
// Start-up, in order (a refused step ends the program and the configuration
// is then not saved): program folder; configuration; the documents folder
// as current directory; splash decision; single-instance check (session
// lock, bring the running window to the front; machine-wide lock, refuse
// while another session runs the program); language file; authority check
// against the machine-wide settings; monitor profile; tool parameters;
// preview engine; main window. At the end the configuration is saved and the
// preview engine destroyed.
//
// Each step is a public method so that tests can run the steps they need
// against a private program folder and private lock files.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include "shell/app_configuration.h"
#include "shell/instance_lock.h"
#include "shared/install_layout.h"
#include "shared/localize_mgr.h"

namespace lumidesk {

class CInstanceChannel;
class CMainWindow;

struct StartupPaths {
    std::string programFolder;      // with a trailing '/'
    std::string sessionLockPath;
    std::string machineLockPath;
    QString channelName;
    std::string documentsFolder;    // current directory while running
    CInstallLayout layout;          // empty: portable in programFolder
};

class CBrightmoorBatchAppApp {
public:
    static constexpr const char* kLanguageFile = "localizeBatch.def";
    static constexpr const char* kToolParameterFile = "ExtParameters.bin";
    static constexpr const char* kDefaultMonitorProfile = "ORVEL DefaultMnt Win.icm";
    static constexpr const char* kSourceProfile = "AdobeRGB1998.icc";
    static constexpr int kMsgLanguageMissing = 1;     // MSG001
    static constexpr int kMsgLanguageInvalid = 2;     // MSG002
    static constexpr int kMsgNoAuthority = 39;        // MSG039
    static constexpr int kMsgAnotherUser = 40;        // MSG040

    explicit CBrightmoorBatchAppApp(StartupPaths paths);
    ~CBrightmoorBatchAppApp();
    CBrightmoorBatchAppApp(const CBrightmoorBatchAppApp&) = delete;
    CBrightmoorBatchAppApp& operator=(const CBrightmoorBatchAppApp&) = delete;

    // The paths of a normal run: the program file's folder and the layout
    // found there, the session's and the machine's lock files, the Documents
    // folder.
    static StartupPaths DefaultPaths(const QString& programFolder);

    // The whole start, run and end; returns the process exit code (0).
    int Run(const QStringList& arguments);

    // The steps, in their order.
    void LoadConfiguration();
    void EnterDocumentsFolder();
    void DecideSplash(const QStringList& arguments);
    // False: the start ends (silently, or after MSG040).
    bool CheckSingleInstance();
    // False: MSG002 was shown and the start ends. A missing file shows
    // MSG001 and continues with the compiled texts and default fonts.
    bool LoadLanguage();
    // False: MSG039 was shown and the start ends.
    bool CheckAuthority();
    void FindMonitorProfile();
    void LoadToolParameters();
    // False: the engine could not be created; the start ends silently.
    bool CreatePreviewEngine();
    // Creates, places and runs the main window until it closes.
    int RunMainWindow(const QStringList& arguments);
    void SaveConfiguration();

    // True when the arguments ask for no splash ("-nosplash" or "--no-splash").
    static bool AsksForNoSplash(const QStringList& arguments);
    // The first argument that is not an option: the folder argument.
    static QString FolderArgument(const QStringList& arguments);

    CAppConfiguration& configuration() { return configuration_; }
    CAppLocalizeMgr& localize() { return localize_; }
    const StartupPaths& paths() const { return paths_; }
    bool splashEnabled() const { return splashEnabled_; }
    // True when the session lock showed another running instance and the
    // request to come to the front was sent.
    bool notifiedRunningInstance() const { return notifiedRunning_; }

    std::string SettingPath(const char* name) const;

private:
    StartupPaths paths_;
    CAppConfiguration configuration_;
    CAppLocalizeMgr localize_;
    CInstanceLock sessionLock_;
    CInstanceLock machineLock_;
    std::unique_ptr<CInstanceChannel> channel_;
    bool splashEnabled_ = false;
    bool notifiedRunning_ = false;
    bool engineCreated_ = false;
};

}  // namespace lumidesk
