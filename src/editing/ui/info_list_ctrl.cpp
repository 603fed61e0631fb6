/*
 * Fills a two-column tree with one row per favourite: the picture is kept as item data and painted
 * by a delegate, the information is ordinary item text. Rows keep the order of the entries, so a
 * row number is also an index into the caller's vector. filling_ is raised while code refills the
 * list or sets the selection, which keeps selectedChanged for the user's own actions.
 */
#include "editing/ui/info_list_ctrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

// With a role of its own, the picture is not also drawn by the base delegate as a decoration.
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kMargin = 4;

// Draws the picture of the first column, scaled down to the cell and centred.
class PictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base goes first, because it paints the background and selection that the picture
        // must lie on.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != 0) return;
        const QImage picture = index.data(kPictureRole).value<QImage>();
        if (picture.isNull()) return;
        const QRect box = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        QSize size = picture.size();
        // Pictures are shrunk but not enlarged. A row 64 high leaves a box 56 high; in a box of
        // 100 x 56, a 160 x 120 picture becomes 74 x 56 and starts 13 pixels from the left.
        if (size.width() > box.width() || size.height() > box.height()) size.scale(box.size(), Qt::KeepAspectRatio);
        const QRect target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                           size.width(), size.height());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, picture);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), CInfoListCtrl::kRowHeight));
        return size;
    }
};

}  // namespace

CInfoListCtrl::CInfoListCtrl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({CaptionText("CAP_FAVORITE_003"), CaptionText("CAP_FAVORITE_008")});
    setRootIsDecorated(false);
    setIndentation(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view measures one row and uses that height for the rest, so a longer text further down
    // does not make its row taller.
    setUniformRowHeights(true);
    setWordWrap(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    setItemDelegate(new PictureDelegate(this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!filling_) emit selectedChanged(selected());
    });
}

QImage CInfoListCtrl::PictureOf(const CFavoriteInfo& entry) {
    const size_t stride = CFavoriteInfo::Stride(entry.width);
    // QImage trusts the size it is told, so a buffer too short for the rows must be turned away
    // here.
    if (entry.width <= 0 || entry.height <= 0 || entry.pixels.size() < stride * static_cast<size_t>(entry.height)) {
        return QImage();
    }
    // This image borrows entry.pixels without copying, so it must not be returned itself.
    const QImage bottomUp(entry.pixels.data(), entry.width, entry.height, static_cast<qsizetype>(stride),
                          QImage::Format_BGR888);
    return bottomUp.mirrored(false, true);   // a deep copy, top row first
}

QString CInfoListCtrl::InfoText(const CFavoriteInfo& entry) {
    return CaptionText("CAP_FAVORITE_009") + QLatin1Char(':') + QString::fromStdString(entry.date) +
           QLatin1Char('\n') + CaptionText("CAP_FAVORITE_004") + QLatin1Char(':') +
           QString::fromStdString(entry.comment);
}

void CInfoListCtrl::SetEntries(const std::vector<CFavoriteInfo>& entries) {
    // clear() can change the selection; without the flag the dialog would hear of it in the middle
    // of refilling.
    filling_ = true;
    clear();
    for (const CFavoriteInfo& entry : entries) {
        auto* item = new QTreeWidgetItem(this);
        item->setData(0, kPictureRole, PictureOf(entry));
        item->setText(1, InfoText(entry));
        item->setToolTip(1, item->text(1));
    }
    filling_ = false;
}

void CInfoListCtrl::SetSelected(int index) {
    filling_ = true;
    // An index past the last row finds no item and clears the selection, just as -1 does.
    QTreeWidgetItem* item = index >= 0 ? topLevelItem(index) : nullptr;
    if (item) {
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    filling_ = false;
}

int CInfoListCtrl::selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void CInfoListCtrl::mousePressEvent(QMouseEvent* event) {
    // filling_ stays false here, so clearing an existing selection reports -1 to the dialog.
    if (!itemAt(event->position().toPoint())) {
        // A click beside the rows: no favourite selected.
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CInfoListCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

// The viewport width leaves out a visible vertical scroll bar. At 500 pixels the pictures get 200,
// and the stretched last column takes the other 300.
void CInfoListCtrl::FitColumns() {
    // Two fifths for the pictures, the rest for the information.
    setColumnWidth(0, viewport()->width() * 2 / 5);
}

}  // namespace lumidesk
