/*
 * A panel with a button row above a multiple-selection grid. Fill rebuilds the grid from another
 * list's cells, and the buttons then change selection or cell size. Selection changes made here or
 * released in the grid leave through selectedCountChanged, so a listener needs one signal. A size
 * chosen by the user goes through SetCellSize, which also stores it in the configuration when one
 * is set.
 */
#include "browse/ui/browse_multi_panel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "browse/ui/image_view.h"
#include "shell/app_configuration.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CBrowseMultiPanel::CBrowseMultiPanel(QWidget* parent) : CDpiDialog(parent) {
    EmbedAsPanel(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout();
    // The widgets get this panel as parent, so Qt deletes them with it.
    back_ = new QPushButton(this);
    selectAll_ = new QPushButton(this);
    cancelAll_ = new QPushButton(this);
    small_ = new QRadioButton(this);
    large_ = new QRadioButton(this);
    // The group makes the two sizes exclusive: checking one unchecks the other.
    auto* sizes = new QButtonGroup(this);
    sizes->addButton(small_);
    sizes->addButton(large_);
    row->addWidget(back_);
    row->addSpacing(12);
    row->addWidget(selectAll_);
    row->addWidget(cancelAll_);
    row->addSpacing(12);
    row->addWidget(small_);
    row->addWidget(large_);
    // The stretch takes the spare width and keeps the buttons together at the leading edge.
    row->addStretch(1);
    layout->addLayout(row);
    grid_ = new CImageView(CImageView::SelectMode::Multiple, this);
    // Stretch factor 1 gives the grid the height the button row does not need.
    layout->addWidget(grid_, 1);
    SetCaptions();

    connect(back_, &QPushButton::clicked, this, &CBrowseMultiPanel::backClicked);
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        // Select first, then count: the signal must carry the number after the change.
        grid_->SetAllSelected(true);
        emit selectedCountChanged(grid_->SelectedCount());
    });
    connect(cancelAll_, &QPushButton::clicked, this, [this] {
        grid_->SetAllSelected(false);
        emit selectedCountChanged(grid_->SelectedCount());
    });
    // Uses clicked, which setChecked does not emit, so the setChecked calls in SetCellSize and
    // Fill cannot trigger another size change.
    connect(small_, &QRadioButton::clicked, this, [this] { SetCellSize(CellSize::Small); });
    connect(large_, &QRadioButton::clicked, this, [this] { SetCellSize(CellSize::Large); });
    connect(grid_, &CImageView::selectionReleased, this, &CBrowseMultiPanel::selectedCountChanged);
}

// Fetches the texts again on each call, so it can be repeated to refresh the captions.
void CBrowseMultiPanel::SetCaptions() {
    back_->setText(CaptionText("CAP_MAIN_003"));
    selectAll_->setText(CaptionText("CAP_MAIN_004"));
    cancelAll_->setText(CaptionText("CAP_MAIN_005"));
    small_->setText(CaptionText("CAP_MAIN_006"));
    large_->setText(CaptionText("CAP_MAIN_008"));
}

void CBrowseMultiPanel::Fill(const CImageView& folderList, CellSize size) {
    // Without this, a second Fill would append to the cells of the first.
    grid_->Clear();
    grid_->SetCellSize(size);
    for (int i = 0; i < folderList.count(); ++i) {
        const CQRFImageFrame& source = folderList.cell(i);
        // Builds new frames instead of sharing the source's: they start unselected and with an
        // unloaded thumbnail, so selecting here leaves the source list untouched. The current
        // rotation is carried over, and the rotate button and selection frame are set for this
        // grid whatever the source's style.
        auto cell = std::make_unique<CQRFImageFrame>(
            source.folder(), source.fileName(), source.rotation(), size,
            CQRFImageFrame::kStyleRotateButton | CQRFImageFrame::kStyleSelectionFrame);
        // The constructor leaves the id at 0, meaning not opened, so an id the source already has
        // is copied.
        cell->fileId = source.fileId;
        grid_->AddCell(std::move(cell));
    }
    // Brings the radio buttons in line with the given size. Unlike SetCellSize, Fill does not
    // write the configuration.
    small_->setChecked(size == CellSize::Small);
    large_->setChecked(size == CellSize::Large);
}

void CBrowseMultiPanel::SetCellSize(CellSize size) {
    grid_->SetCellSize(size);
    small_->setChecked(size == CellSize::Small);
    large_->setChecked(size == CellSize::Large);
    // The configuration may be null, and then the size is not stored. The enum's number is saved,
    // 0 for small and 1 for large, so those values must stay fixed.
    if (configuration_) configuration_->thumbnailSize = static_cast<int32_t>(size);
}

}  // namespace lumidesk
