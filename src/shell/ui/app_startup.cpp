/*
 * Takes the desktop program from its paths to a running main window and back. Run calls the steps
 * in a fixed order, and a step that returns false ends the start before the configuration is
 * saved. The steps share the configuration, the texts and the two locks as members, and publish
 * what other code needs through the application context. The destructor withdraws those pointers
 * and destroys the preview engine if it was created.
 */
#include "shell/ui/app_startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "browse/ui/main_window.h"
#include "shared/data_base_item.h"
#include "engine/engine_api.h"
#include "engine/tool_params.h"
#include "shell/app_context.h"
#include "shell/machine_settings.h"
#include "shared/ui/dpi_dialog.h"
#include "shell/ui/instance_channel.h"
#include "shell/ui/main_window_setup.h"
#include "shared/ui/message_box.h"
#include "shell/ui/splash_window.h"
#include "shell/ui/screen_profile.h"

namespace lumidesk {

namespace {

// Follows links and reports a file system error as false instead of throwing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Present at all: a file, a folder or anything else under that name.
bool EntryExists(const std::string& path) {
    // The link itself is examined, not its target, so a dangling link counts as present here while
    // FileExists returns false for it. LoadLanguage relies on that difference to tell an unusable
    // file from a missing one.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !ec;
}

QString Text(const CAppLocalizeMgr& localize, int message) {
    return QString::fromStdString(localize.Message(message));
}

}  // namespace

// The configuration reads paths_ after the move, which works because paths_ is declared first and
// so initialised first. The context receives pointers to members, so this object must outlive
// their use.
CBrightmoorBatchAppApp::CBrightmoorBatchAppApp(StartupPaths paths)
    : paths_(std::move(paths)), configuration_(paths_.documentsFolder) {
    if (paths_.layout.settingFolder.empty()) paths_.layout = CInstallLayout::Portable(paths_.programFolder);
    AppContext& context = TheAppContext();
    context.programFolder = paths_.programFolder;
    context.layout = paths_.layout;
    context.configuration = &configuration_;
    context.localize = &localize_;
}

CBrightmoorBatchAppApp::~CBrightmoorBatchAppApp() {
    if (engineCreated_) EngDestroyPreviewEngine();
    AppContext& context = TheAppContext();
    // Cleared only while they still point here, so the pointers of another object registered since
    // then are left alone.
    if (context.configuration == &configuration_) context.configuration = nullptr;
    if (context.localize == &localize_) context.localize = nullptr;
    context.previewEngineCreated = false;
}

StartupPaths CBrightmoorBatchAppApp::DefaultPaths(const QString& programFolder) {
    StartupPaths paths;
    QString folder = programFolder;
    // "/opt/app" becomes "/opt/app/", the form StartupPaths asks for.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    paths.programFolder = folder.toStdString();
    paths.layout = CInstallLayout::Find(paths.programFolder);
    paths.sessionLockPath = CInstanceLock::SessionLockPath();
    paths.machineLockPath = CInstanceLock::MachineLockPath();
    paths.channelName = QString::fromStdString(CInstanceLock::SessionChannelName());
    paths.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    return paths;
}

std::string CBrightmoorBatchAppApp::SettingPath(const char* name) const {
    return paths_.layout.SettingFile(name);
}

void CBrightmoorBatchAppApp::LoadConfiguration() {
    // A missing or damaged file gives the defaults; nothing is shown.
    if (!configuration_.Load(paths_.layout.UserFile(CAppConfiguration::kFileName))) {
        configuration_.ResetToDefaults();
    }
}

void CBrightmoorBatchAppApp::EnterDocumentsFolder() {
    if (paths_.documentsFolder.empty()) return;
    // Created first, because changing into a missing folder would fail.
    QDir().mkpath(QString::fromStdString(paths_.documentsFolder));
    QDir::setCurrent(QString::fromStdString(paths_.documentsFolder));
}

bool CBrightmoorBatchAppApp::AsksForNoSplash(const QStringList& arguments) {
    for (const QString& a : arguments) {
        if (a == QStringLiteral("-nosplash") || a == QStringLiteral("--no-splash") ||
            a == QStringLiteral("-Embedding") || a == QStringLiteral("-Automation")) {
            return true;
        }
    }
    return false;
}

// The list must not include the program's own name, which would be taken for the folder. An empty
// result means no folder was given.
QString CBrightmoorBatchAppApp::FolderArgument(const QStringList& arguments) {
    for (const QString& a : arguments) {
        if (!a.startsWith(QLatin1Char('-'))) return a;
    }
    return QString();
}

void CBrightmoorBatchAppApp::DecideSplash(const QStringList& arguments) {
    // Needs the loaded configuration. Only the stored value 1 enables the splash, and an option
    // can suppress it but not force it.
    splashEnabled_ = configuration_.preferences.splashScreen == 1 && !AsksForNoSplash(arguments);
    TheAppContext().splashEnabled = splashEnabled_;
}

// The session lock is tried first, so a second start in the same session raises the running window
// instead of reporting another user. Both locks are members and stay held after this returns true.
bool CBrightmoorBatchAppApp::CheckSingleInstance() {
    switch (sessionLock_.TryAcquire(paths_.sessionLockPath)) {
    case CInstanceLock::Result::Failed:
        return false;
    case CInstanceLock::Result::HeldByOther:
        // This user already runs the program in this session: bring its
        // window to the front and end without a word.
        notifiedRunning_ = CInstanceChannel::NotifyRunning(paths_.channelName);
        return false;
    case CInstanceLock::Result::Acquired:
        break;
    }
    if (machineLock_.TryAcquire(paths_.machineLockPath) != CInstanceLock::Result::Acquired) {
        // Given back before the message is shown: if it were kept, a further start in this session
        // would find it held and signal a channel this process never opened.
        sessionLock_.Release();
        // Before the language file is read: always the compiled text.
        const CAppLocalizeMgr compiled;
        CMessageBox::Error(nullptr, Text(compiled, kMsgAnotherUser));
        return false;
    }
    return true;
}

bool CBrightmoorBatchAppApp::LoadLanguage() {
    const std::string path = SettingPath(kLanguageFile);
    if (EntryExists(path)) {
        // Something that is not a readable file (a folder, a dangling link)
        // is as unusable as a file that cannot be read.
        if (!FileExists(path) || !localize_.Load(path)) {
            const CAppLocalizeMgr compiled;
            CMessageBox::Error(nullptr, Text(compiled, kMsgLanguageInvalid));
            return false;
        }
    } else {
        CMessageBox::Information(nullptr, Text(localize_, kMsgLanguageMissing));
        // No file supplied any fonts, so they are made here before SetFonts below reads them.
        localize_.CreateDefaultFonts();
    }
    CDpiDialog::SetFonts(CDpiDialog::FontFromDescription(localize_.mainFont()),
                         CDpiDialog::FontFromDescription(localize_.smallFont()));
    return true;
}

bool CBrightmoorBatchAppApp::CheckAuthority() {
    CMachineSettings settings(paths_.layout.machineSettingsPath);
    // The write is itself the test, so a successful check also replaces the stored name of the
    // last user. It runs after LoadLanguage so that the refusal appears in the loaded language.
    if (!settings.WriteLoginName(CMachineSettings::CurrentLoginName())) {
        CMessageBox::Error(nullptr, Text(localize_, kMsgNoAuthority));
        return false;
    }
    return true;
}

void CBrightmoorBatchAppApp::FindMonitorProfile() {
    // The screen's profile as the X server publishes it (the root window's
    // _ICC_PROFILE property, set by colour managers); without one, the default
    // monitor profile in the Setting folder stands for it. Neither need exist:
    // the preview is then drawn unmanaged.
    AppContext& context = TheAppContext();
    const std::string screen = ScreenProfileFile();
    // The fallback path is stored without looking for the file, whereas the source profile's path
    // below is left empty when its file is missing.
    context.monitorProfilePath = screen.empty() ? SettingPath(kDefaultMonitorProfile) : screen;
    const std::string source = SettingPath(kSourceProfile);
    context.sourceProfilePath = FileExists(source) ? source : std::string();
}

void CBrightmoorBatchAppApp::LoadToolParameters() {
    // Reset first, so that a parameter file that cannot be loaded leaves the defaults standing.
    ResetToolParameters(configuration_.lastParams.get());
    CDataBaseItem tree;
    const std::string path = SettingPath(kToolParameterFile);
    if (LoadToolParameterFile(path.c_str(), &tree) == 0) {
        EngLoadToolParameters(configuration_.lastParams.get(), 0, &tree);
    }
}

bool CBrightmoorBatchAppApp::CreatePreviewEngine() {
    if (EngCreatePreviewEngine() != ENG_OK) {
        // Cleans up after the failed creation here, since engineCreated_ stays false and the
        // destructor will not do it.
        EngDestroyPreviewEngine();
        return false;
    }
    engineCreated_ = true;
    TheAppContext().previewEngineCreated = true;
    return true;
}

int CBrightmoorBatchAppApp::RunMainWindow(const QStringList& arguments) {
    CMainWindow window;
    window.setFont(CDpiDialog::MainFont());
    InstallPanels(window);
    window.PlaceFromConfiguration(&configuration_);

    // Listening starts once the window exists, so a request from a second start has something to
    // raise.
    channel_ = std::make_unique<CInstanceChannel>();
    channel_->Listen(paths_.channelName);
    QObject::connect(channel_.get(), &CInstanceChannel::activateRequested, &window,
                     [&window] { BringToFront(&window); });

    const QString folder = FolderArgument(arguments);
    if (!folder.isEmpty()) window.OpenCommandLineArgument(folder);

    if (window.isMaximized()) window.showMaximized();
    else window.show();
    if (splashEnabled_) {
        auto* splash = new CSplashWindow(&window);
        splash->ShowCentred();
    }
    const int code = QApplication::exec();
    // The channel is a member and would outlive the local window, so it is closed before the
    // window is destroyed.
    channel_.reset();
    return code;
}

void CBrightmoorBatchAppApp::SaveConfiguration() {
    // The user folder may not exist yet on a first run, so it is made before the file is written
    // into it.
    paths_.layout.MakeUserFolder();
    configuration_.Save(paths_.layout.UserFile(CAppConfiguration::kFileName));
}

// A refused start also returns 0, and the event loop's code is dropped, so the exit code does not
// tell a refusal from a normal run. Each check has to pass before the next step starts, and the
// save comes last to include changes made while the window was open.
int CBrightmoorBatchAppApp::Run(const QStringList& arguments) {
    LoadConfiguration();
    EnterDocumentsFolder();
    DecideSplash(arguments);
    if (!CheckSingleInstance()) return 0;
    if (!LoadLanguage()) return 0;
    if (!CheckAuthority()) return 0;
    FindMonitorProfile();
    LoadToolParameters();
    if (!CreatePreviewEngine()) return 0;
    RunMainWindow(arguments);
    SaveConfiguration();
    return 0;
}

}  // namespace lumidesk
