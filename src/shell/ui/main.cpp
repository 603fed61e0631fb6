// The desktop program: start-up, the main window, shut-down.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/desktop_usage.h"
#include "shell/ui/app_startup.h"

// Returns 0 for the two informational requests and otherwise the result of Run.
int main(int argc, char** argv) {
    // --help and --version are answered without a display.
    const std::vector<std::string> raw(argv + 1, argv + argc);
    switch (lumidesk::CDesktopUsage::Classify(raw)) {
    case lumidesk::CDesktopUsage::Request::Help:
        std::fputs(lumidesk::CDesktopUsage::HelpText().c_str(), stdout);
        return 0;
    case lumidesk::CDesktopUsage::Request::Version:
        std::fputs(lumidesk::CDesktopUsage::VersionText().c_str(), stdout);
        return 0;
    case lumidesk::CDesktopUsage::Request::Run:
        break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEL Lumidesk"));
    // QApplication has already taken out the options it handles itself, such as -platform;
    // removing the first entry drops the program name.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // Built after app, because applicationDirPath needs the QApplication, and destroyed before it,
    // since locals go in reverse order.
    lumidesk::CBrightmoorBatchAppApp application(
        lumidesk::CBrightmoorBatchAppApp::DefaultPaths(QApplication::applicationDirPath()));
    return application.Run(arguments);
}
