// The file choice of the parameter-file commands: the Open or Save As dialog
// of a kind (its default extension and filter), starting in the remembered
// parameter-file folder, then the path check (the kind's extension, shorter
// than 256 characters; otherwise MSG005 and MSG006 together). The folder of
// the chosen path is remembered for the next dialog of any kind.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "editing/param_files.h"

class QWidget;

namespace lumidesk {

class CParamFileDialog {
public:
    // The chosen path, or empty (cancelled, or refused by the check after
    // its message).
    static std::string Choose(QWidget* parent, ParamFileKind kind, bool save);

    // The Load command's file part: chooses a file of the kind and reads it
    // into `block` with `read` (0 = read); MSG004 when it cannot be read.
    // False when nothing was read (cancelled, refused or failed).
    template <class Block, class Read>
    static bool LoadChosen(QWidget* parent, ParamFileKind kind, Read read, Block* block) {
        const std::string path = Choose(parent, kind, false);
        if (path.empty()) return false;
        if (read(path, block) == 0) return true;
        ReportLoadFailure(parent);
        return false;
    }

    // MSG003 after a failed save, MSG004 after a failed load.
    static void ReportSaveFailure(QWidget* parent);
    static void ReportLoadFailure(QWidget* parent);

    // Replaces the platform dialog (tests): given the kind, save and the
    // start folder, returns the chosen path or an empty string.
    using Chooser = std::function<QString(ParamFileKind kind, bool save, const QString& folder)>;
    static void SetChooser(Chooser chooser);
};

}  // namespace lumidesk
