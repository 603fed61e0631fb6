// The multi-select browser: "Back", "Select All", "Cancel All", the
// "Small" / "Large" cell size and a multi-select grid of the folder's files
// with rotate buttons. It takes the place of the folder panel and the
// preview in multiple mode.
#pragma once

#include "browse/grid_geometry.h"
#include "shared/ui/dpi_dialog.h"

class QPushButton;
class QRadioButton;

namespace lumidesk {

class CImageView;
class CAppConfiguration;

class CBrowseMultiPanel : public CDpiDialog {
    Q_OBJECT
public:
    explicit CBrowseMultiPanel(QWidget* parent = nullptr);

    // Refills the grid from the folder list: same folder, name, engine id
    // and rotation, rotate button and selection frame, at the size the
    // configuration remembers (0 small, 1 large).
    void Fill(const CImageView& folderList, CellSize size);

    // "Small" / "Large": every cell changes size; the choice is stored in
    // the configuration when one is given.
    void SetCellSize(CellSize size);
    void SetConfiguration(CAppConfiguration* configuration) { configuration_ = configuration; }

    CImageView* grid() const { return grid_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* cancelAllButton() const { return cancelAll_; }
    QRadioButton* smallButton() const { return small_; }
    QRadioButton* largeButton() const { return large_; }

    void SetCaptions();

signals:
    void backClicked();
    void selectedCountChanged(int count);

private:
    CImageView* grid_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* cancelAll_ = nullptr;
    QRadioButton* small_ = nullptr;
    QRadioButton* large_ = nullptr;
    CAppConfiguration* configuration_ = nullptr;
};

}  // namespace lumidesk
