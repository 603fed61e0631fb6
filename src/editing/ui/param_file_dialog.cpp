/*
 * Asks for a parameter file path, remembers its folder in the application configuration and
 * refuses a path that fails the check of its kind. An empty result stands for both cancelled and
 * refused, so callers need just one test.
 */
#include "editing/ui/param_file_dialog.h"

#include <QFileDialog>

#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shell/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

constexpr int kMsgSaveFailed = 3;    // MSG003
constexpr int kMsgLoadFailed = 4;    // MSG004
constexpr int kMsgPathTooLong = 5;   // MSG005
constexpr int kMsgChooseOther = 6;   // MSG006

// The chooser is created empty on first use, and an empty std::function tests false, so the
// platform dialog is used until SetChooser stores one.
CParamFileDialog::Chooser& TestChooser() {
    static CParamFileDialog::Chooser chooser;
    return chooser;
}

// "KSF (*.ksf)|*.ksf||" as a Qt filter: "KSF (*.ksf)".
QString QtFilter(ParamFileKind kind) {
    const QString filter = QString::fromLatin1(ParamFileFilter(kind));
    return filter.left(filter.indexOf(QLatin1Char('|')));
}

}  // namespace

void CParamFileDialog::SetChooser(Chooser chooser) { TestChooser() = std::move(chooser); }

std::string CParamFileDialog::Choose(QWidget* parent, ParamFileKind kind, bool save) {
    CAppConfiguration* config = TheAppContext().configuration;
    const QString folder = config ? QString::fromStdString(config->paramFileFolder) : QString();
    QString chosen;
    if (TestChooser()) {
        chosen = TestChooser()(kind, save, folder);
    } else {
        QFileDialog dialog(parent, QString(), folder, QtFilter(kind));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QString::fromLatin1(ParamFileExtension(kind)).mid(1));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // A cancelled dialog returns before the folder is stored, so the remembered folder stays as it
    // was.
    if (chosen.isEmpty()) return {};
    const std::string path = chosen.toStdString();
    // The folder is stored before the path check, so even after a refused name the next dialog
    // opens where the user was.
    if (config) config->paramFileFolder = ParamFileFolderOf(path);
    if (!ParamFilePathAcceptable(path, kind)) {
        CMessageBox::Information(parent, MessageText(kMsgPathTooLong) + QLatin1Char('\n') + MessageText(kMsgChooseOther));
        return {};
    }
    return path;
}

void CParamFileDialog::ReportSaveFailure(QWidget* parent) { CMessageBox::Error(parent, MessageText(kMsgSaveFailed)); }

void CParamFileDialog::ReportLoadFailure(QWidget* parent) { CMessageBox::Error(parent, MessageText(kMsgLoadFailed)); }

}  // namespace lumidesk
