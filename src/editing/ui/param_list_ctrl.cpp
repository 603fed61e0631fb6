/*
 * Shows a parameter set as rows of name and value text and keeps the list large enough to hold
 * them. The constructor derives the minimum size from the font and the possible names,
 * ShowParameters rebuilds the rows, and each resize divides the width between the columns again.
 */
#include "editing/ui/param_list_ctrl.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>

#include "editing/param_list_rows.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CParamListCtrl::CParamListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({CaptionText("CAP_FAVORITE_005"), CaptionText("CAP_FAVORITE_006")});
    setRootIsDecorated(false);
    setIndentation(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    setTextElideMode(Qt::ElideRight);
    // The name column (a third of the width) holds the longest name of the
    // language, and the list holds the most rows a set can give.
    int nameWidth = 0;
    for (const std::string& name : CParamListRows::AllNames(Localize())) {
        nameWidth = std::max(nameWidth, fontMetrics().horizontalAdvance(QString::fromStdString(name)));
    }
    const int frame = 2 * frameWidth();
    // The name column gets a third of the width, so the padded name is tripled: a longest name of
    // 100 pixels gives 3 * 116 = 348 plus the frame.
    setMinimumWidth(3 * (nameWidth + 16) + frame);
    setMinimumHeight(header()->sizeHint().height() + CParamListRows::kMaxRows * (fontMetrics().height() + 3) + frame);
}

void CParamListCtrl::ShowParameters(const ENHANCE_PARAM* record) {
    // Clearing comes before the null test, so null leaves an empty list and not the previous set.
    clear();
    if (!record) return;
    for (const ParamListRow& row : CParamListRows::Build(*record, Localize())) {
        // Constructing the item with the tree as parent appends it as the last row and lets the
        // tree own it.
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QString::fromStdString(row.name));
        item->setText(1, QString::fromStdString(row.value));
        item->setToolTip(0, item->text(0));
    }
}

QString CParamListCtrl::nameAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

QString CParamListCtrl::valueAt(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(1) : QString();
}

void CParamListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

void CParamListCtrl::FitColumns() {
    // One third for the names, the rest for the values.
    setColumnWidth(0, viewport()->width() / 3);
}

}  // namespace lumidesk
