/*
 * Lets the user pick one entry of a favourites file and keeps the list, the parameter view and the
 * Apply button in step. A change of selection, whether by the user or through Select, ends in
 * OnSelected, which stores the checked index that chosen() turns into a parameter set. The caller
 * reads chosen() once the dialog is accepted and while it still exists, because the pointer
 * belongs to entries_.
 */
#include "editing/ui/favorite_apply_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "editing/ui/info_list_ctrl.h"
#include "editing/ui/param_list_ctrl.h"
#include "shared/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {
constexpr int kMsgCannotOpen = 48;   // MSG048
}

CFavoriteApplyDlg::CFavoriteApplyDlg(const std::string& filePath, QWidget* parent) : CDpiDialog(parent) {
    setWindowTitle(CaptionText("CAP_FAVORITE_002"));
    favorites_ = new CInfoListCtrl(this);
    params_ = new CParamListCtrl(this);
    apply_ = new QPushButton(CaptionText("CAP_FAVORITE_015"), this);
    cancel_ = new QPushButton(CaptionText("CAP_FAVORITE_014"), this);
    for (QPushButton* b : {apply_, cancel_}) {
        // With auto-default on, a focused Cancel would take the Enter key; off, Enter stays with
        // Apply.
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    apply_->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(CaptionText("CAP_FAVORITE_007") + QLatin1Char(':'), this), 0, 0);
    grid->addWidget(new QLabel(CaptionText("CAP_FAVORITE_011"), this), 0, 1);
    grid->addWidget(favorites_, 1, 0);
    grid->addWidget(params_, 1, 1);
    grid->setColumnStretch(0, 6);
    grid->setColumnStretch(1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid, 1);
    all->addLayout(buttons);
    favorites_->setMinimumSize(440, 5 * CInfoListCtrl::kRowHeight + 32);

    connect(favorites_, &CInfoListCtrl::selectedChanged, this, &CFavoriteApplyDlg::OnSelected);
    // An entry may carry no parameter set, so chosen() is tested before closing; an accepted
    // dialog then has a result to give.
    connect(favorites_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (chosen()) accept();
    });
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (chosen()) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    if (CFavoritesFile::Read(filePath, &entries_) == CFavoritesFile::ReadResult::Failed) {
        // The box hangs on parent, since this dialog is not yet on screen inside its constructor.
        CMessageBox::Error(parent, MessageText(kMsgCannotOpen));
    }
    favorites_->SetEntries(entries_);
    Select(entries_.empty() ? -1 : 0);
}

CFavoriteApplyDlg::~CFavoriteApplyDlg() = default;

const ENHANCE_PARAM* CFavoriteApplyDlg::chosen() const {
    return selected_ >= 0 ? entries_[static_cast<size_t>(selected_)].params.get() : nullptr;
}

void CFavoriteApplyDlg::Select(int index) {
    // SetSelected emits no signal, so OnSelected is called by hand. It gets the row the list
    // really took: an index past the end arrives as -1.
    favorites_->SetSelected(index);
    OnSelected(favorites_->selected());
}

void CFavoriteApplyDlg::OnSelected(int index) {
    // chosen() indexes entries_ without a check of its own and relies on this test.
    selected_ = index >= 0 && index < static_cast<int>(entries_.size()) ? index : -1;
    params_->ShowParameters(chosen());
    // Nothing to apply without a chosen entry.
    apply_->setEnabled(selected_ >= 0);
}

void CFavoriteApplyDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    CDpiDialog::keyPressEvent(event);
}

}  // namespace lumidesk
