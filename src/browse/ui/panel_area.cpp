/*
 * Lays out the client area by cutting pieces off one rectangle. Relayout takes the right-hand
 * panel first, then the bottom strip, then the folder panel, and gives what is left to the preview
 * or the multi-select browser, depending on the mode. Replacing a panel, setting the mode and
 * resizing all lead to Relayout, while NeededSize adds up the same natural sizes without moving
 * anything. An empty slot takes no room.
 */
#include "browse/ui/panel_area.h"

#include <algorithm>

namespace lumidesk {

namespace {

constexpr int kMinimumPreviewWidth = 160;
constexpr int kMinimumPreviewHeight = 200;

// Takes the larger of hint and minimum size in each direction, so an invalid hint of -1 x -1 comes
// out as 0 x 0. Null counts as 0 x 0 too, which spares the callers a check.
QSize Natural(const QWidget* w) {
    if (!w) return QSize(0, 0);
    QSize s = w->sizeHint().expandedTo(w->minimumSize());
    return s.expandedTo(QSize(0, 0));
}

}  // namespace

CPanelArea::CPanelArea(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(133, 133, 133));
    setPalette(p);
}

void CPanelArea::Replace(QWidget** slot, QWidget* widget) {
    if (*slot == widget) return;
    // The old widget is deleted only once control is back in the event loop, so it may be replaced
    // from within one of its own signals.
    if (*slot) (*slot)->deleteLater();
    *slot = widget;
    if (widget) {
        // setParent hides a widget, hence the show() after it. Relayout may hide it again to suit
        // the mode.
        widget->setParent(this);
        widget->show();
    }
    Relayout();
}

void CPanelArea::SetPreview(QWidget* widget) { Replace(&preview_, widget); }
void CPanelArea::SetSelectionPanel(QWidget* widget) { Replace(&selection_, widget); }
void CPanelArea::SetParameterPanel(QWidget* widget) { Replace(&parameter_, widget); }
void CPanelArea::SetFolderPanel(QWidget* widget) { Replace(&folder_, widget); }
void CPanelArea::SetViewControlPanel(QWidget* widget) { Replace(&viewControl_, widget); }
void CPanelArea::SetMultiPanel(QWidget* widget) { Replace(&multi_, widget); }

void CPanelArea::SetMultipleMode(bool multiple) {
    multiple_ = multiple;
    Relayout();
}

QSize CPanelArea::NeededSize() const {
    const QSize sel = Natural(selection_);
    const QSize par = Natural(parameter_);
    const QSize fol = Natural(folder_);
    const QSize view = Natural(viewControl_);
    const int tabRow = tabRowWidth_ ? tabRowWidth_() : 0;
    const int bottomHeight = std::max(par.height(), view.height());
    // The bottom strip holds the tab row and the view control panel side by
    // side; the middle keeps the folder panel and a strip of preview.
    const int width = sel.width() + std::max(fol.width() + kMinimumPreviewWidth, tabRow + view.width());
    const int height = std::max(sel.height(), bottomHeight + std::max(fol.height(), kMinimumPreviewHeight));
    return QSize(width, height);
}

void CPanelArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CPanelArea::Relayout() {
    QRect rest = rect();
    if (selection_) {
        const int w = std::min(Natural(selection_).width(), rest.width());
        // QRect::right() is left + width - 1, hence the + 1: in a rest of 0..799 a panel 200 wide
        // starts at 600, and the rest then ends at 599.
        selection_->setGeometry(rest.right() - w + 1, rest.top(), w, rest.height());
        rest.setRight(rest.right() - w);
    }
    const QSize par = Natural(parameter_);
    const QSize view = Natural(viewControl_);
    const int bottomHeight = std::min(std::max(par.height(), view.height()), rest.height());
    const QRect bottom(rest.left(), rest.bottom() - bottomHeight + 1, rest.width(), bottomHeight);
    int parWidth = 0;
    if (parameter_) {
        // At least as wide as its tab row, so that every tab shows.
        const int tabRow = tabRowWidth_ ? tabRowWidth_() : 0;
        parWidth = std::min(std::max(par.width(), tabRow), bottom.width());
        // The parameter panel stretches over the strip when the view control
        // panel cannot sit beside it.
        overlaid_ = viewControl_ && parWidth + view.width() > bottom.width();
        const int w = overlaid_ || !viewControl_ ? bottom.width() : parWidth;
        parameter_->setGeometry(bottom.left(), bottom.top(), w, bottomHeight);
    } else {
        overlaid_ = false;
    }
    if (viewControl_) {
        if (overlaid_) {
            // Right-aligned, but never over the tab row.
            const int tabRow = tabRowWidth_ ? tabRowWidth_() : 0;
            // In a strip of 0..499 with a panel 250 wide, a tab row of 220 gives x = 250 and the
            // full width; a tab row of 300 pushes x to 300 and leaves 200.
            const int x = std::max(bottom.left() + tabRow, bottom.right() - view.width() + 1);
            const int w = std::max(0, bottom.right() - x + 1);
            viewControl_->setGeometry(x, bottom.top(), w, std::min(view.height(), bottomHeight));
            viewControl_->setVisible(!multiple_);
        } else {
            const int w = bottom.width() - parWidth;
            viewControl_->setGeometry(bottom.left() + parWidth, bottom.top(), w, bottomHeight);
            viewControl_->setVisible(true);
        }
        viewControl_->raise();
    }
    if (parameter_ || viewControl_) rest.setBottom(bottom.top() - 1);

    if (folder_) {
        const int w = std::min(Natural(folder_).width(), rest.width());
        folder_->setGeometry(rest.left(), rest.top(), w, rest.height());
        folder_->setVisible(!multiple_);
        // In multiple mode the folder panel is hidden, so its width stays in the rest for the
        // browser.
        if (!multiple_) rest.setLeft(rest.left() + w);
    }
    if (multi_) {
        multi_->setGeometry(rest);
        multi_->setVisible(multiple_);
    }
    if (preview_) {
        preview_->setGeometry(rest);
        preview_->setVisible(!multiple_);
    }
}

}  // namespace lumidesk
