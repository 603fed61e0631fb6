// The desktop program: start-up, the main window, shut-down.
#include <QApplication>

#include "shell/ui/app_startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEL Lumidesk"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    lumidesk::CBrightmoorBatchAppApp application(
        lumidesk::CBrightmoorBatchAppApp::DefaultPaths(QApplication::applicationDirPath()));
    return application.Run(arguments);
}
