// The folder panel on the left of the main window: "Select Folder",
// "Select Multiple" and a one-column single-select grid of the folder's raw
// files. The folder choice itself (which also clears the preview) is run by
// the main window; the panel lists folders and reports clicks.
#pragma once

#include <QString>

#include <functional>

#include "shared/ui/dpi_dialog.h"

class QPushButton;

namespace lumidesk {

class CImageView;

class CFolderBrowsePanel : public CDpiDialog {
    Q_OBJECT
public:
    explicit CFolderBrowsePanel(QWidget* parent = nullptr);

    // Lists the folder's raw files into the grid (small cells, selection
    // frame, rotation 0, no engine id) and enables "Select Multiple" when
    // there are some. Returns the number of cells.
    int ListFolder(const QString& folder);
    const QString& folder() const { return folder_; }
    CImageView* grid() const { return grid_; }
    QPushButton* selectFolderButton() const { return selectFolder_; }
    QPushButton* selectMultipleButton() const { return selectMultiple_; }

    // Sets the captions from the localization table.
    void SetCaptions();

    // The folder chooser: returns the chosen folder, empty when cancelled.
    // Tests replace it; the default is the platform's folder dialog.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
    static void SetFolderChooser(FolderChooser chooser);
    static QString ChooseFolder(QWidget* parent, const QString& start);

    QSize sizeHint() const override;

signals:
    void selectFolderClicked();
    void selectMultipleClicked();
    // A click chose another file (cell index).
    void fileActivated(int index);

private:
    CImageView* grid_ = nullptr;
    QPushButton* selectFolder_ = nullptr;
    QPushButton* selectMultiple_ = nullptr;
    QString folder_;
};

}  // namespace lumidesk
