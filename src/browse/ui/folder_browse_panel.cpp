/*
 * Puts two buttons above a single-select grid of raw files and passes their clicks on as the
 * panel's own signals. Listing a folder refills the grid from the names ListRawFiles returns and
 * settles whether the second button can be pressed. Choosing a folder is a separate static step
 * that goes through one replaceable function shared by all panels.
 */
#include "browse/ui/folder_browse_panel.h"

#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "batch/folder_listing.h"
#include "browse/ui/image_view.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

// Holds no function until SetFolderChooser stores one; while it is empty, ChooseFolder falls back
// to the platform dialog.
CFolderBrowsePanel::FolderChooser& Chooser() {
    static CFolderBrowsePanel::FolderChooser chooser;
    return chooser;
}

}  // namespace

CFolderBrowsePanel::CFolderBrowsePanel(QWidget* parent) : CDpiDialog(parent) {
    EmbedAsPanel(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    selectFolder_ = new QPushButton(this);
    selectMultiple_ = new QPushButton(this);
    selectMultiple_->setEnabled(false);
    grid_ = new CImageView(CImageView::SelectMode::Single, this);
    layout->addWidget(selectFolder_);
    layout->addWidget(selectMultiple_);
    layout->addWidget(grid_, 1);
    SetCaptions();
    connect(selectFolder_, &QPushButton::clicked, this, &CFolderBrowsePanel::selectFolderClicked);
    connect(selectMultiple_, &QPushButton::clicked, this, &CFolderBrowsePanel::selectMultipleClicked);
    connect(grid_, &CImageView::cellActivated, this, &CFolderBrowsePanel::fileActivated);
}

void CFolderBrowsePanel::SetCaptions() {
    selectFolder_->setText(CaptionText("CAP_MAIN_001"));
    selectMultiple_->setText(CaptionText("CAP_MAIN_002"));
}

QSize CFolderBrowsePanel::sizeHint() const {
    // One column of small cells and the scroll bar.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The gap counts on both sides of the column and the frame on both sides of the grid; the 8 is
    // the layout's left and right margins of 4 each.
    const int width = grid::CellWidth(CellSize::Small) + 2 * grid::kGap + scrollBar + 2 * grid_->frameWidth() + 8;
    return QSize(width, 300);
}

int CFolderBrowsePanel::ListFolder(const QString& folder) {
    // The trimmed path is stored, listed and given to each cell, so that folder() and the cells
    // agree on it.
    const std::string base = TrimTrailingSeparator(folder.toStdString());
    folder_ = QString::fromStdString(base);
    grid_->Clear();
    for (const std::string& name : ListRawFiles(base)) {
        grid_->AddCell(std::make_unique<CQRFImageFrame>(base, name, 0, CellSize::Small,
                                                        CQRFImageFrame::kStyleSelectionFrame));
    }
    selectMultiple_->setEnabled(grid_->count() > 0);
    return grid_->count();
}

void CFolderBrowsePanel::SetFolderChooser(FolderChooser chooser) { Chooser() = std::move(chooser); }

QString CFolderBrowsePanel::ChooseFolder(QWidget* parent, const QString& start) {
    if (Chooser()) return Chooser()(parent, start);
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

}  // namespace lumidesk
