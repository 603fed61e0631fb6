/*
 * Lays out image cells in rows, draws the visible ones and turns mouse gestures into selection
 * changes. Relayout gives each cell a rectangle in content coordinates; scrollOffset() converts
 * between those and the viewport, for drawing as well as for hit tests. Painting a cell whose
 * thumbnail is not loaded queues its index, and the load timer reads it later and asks for another
 * paint. cells_ and images_ run in parallel, and pending_ holds indices into both. In multi-select
 * grids a press starts a band, moves and scrolling stretch it, and FinishBand applies it on
 * release or loss of focus.
 */
#include "browse/ui/image_view.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

#include "shared/ui/dpi_dialog.h"

namespace lumidesk {

namespace {

const QColor kGridGray(133, 133, 133);
const QColor kNameOrange(255, 128, 0);
const QColor kSelectedRed(255, 0, 0);

QRect ToQRect(const GridRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

GridRect Offset(const GridRect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

CImageView::CImageView(SelectMode mode, QWidget* parent) : QAbstractScrollArea(parent), mode_(mode) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always visible keeps the viewport width, and with it the number of columns,
    // from changing as cells are added.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
    setFrameShape(QFrame::StyledPanel);
    // Single-shot with no delay: it fires once control is back in the event loop, and
    // LoadPendingThumbnails starts it again while cells remain.
    loadTimer_.setSingleShot(true);
    loadTimer_.setInterval(0);
    connect(&loadTimer_, &QTimer::timeout, this, [this] { LoadPendingThumbnails(); });
    autoScrollTimer_.setInterval(kAutoScrollMs);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &CImageView::AutoScrollTick);
    Relayout();
}

CImageView::~CImageView() = default;

// Drops the queue and the gesture state together with the cells, since both refer to cells by
// index.
void CImageView::Clear() {
    cells_.clear();
    images_.clear();
    pending_.clear();
    pressed_ = banding_ = false;
    pressedCell_ = -1;
    autoScrollTimer_.stop();
    verticalScrollBar()->setValue(0);
    Relayout();
}

int CImageView::AddCell(std::unique_ptr<CQRFImageFrame> cell) {
    cell->SetSize(cellSize_);
    cells_.push_back(std::move(cell));
    images_.emplace_back();
    Relayout();
    return count() - 1;
}

void CImageView::SetCellSize(CellSize size) {
    cellSize_ = size;
    for (auto& c : cells_) c->SetSize(size);
    Relayout();
}

void CImageView::SetAllSelected(bool selected) {
    for (auto& c : cells_) c->selected = selected;
    viewport()->update();
}

int CImageView::SelectedCount() const {
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](const auto& c) { return c->selected; }));
}

int CImageView::currentIndex() const {
    for (int i = 0; i < count(); ++i) {
        if (cells_[i]->selected) return i;
    }
    return -1;
}

void CImageView::ClearSelection() { SetAllSelected(false); }

void CImageView::SelectOnly(int index) {
    for (int i = 0; i < count(); ++i) cells_[i]->selected = i == index;
    viewport()->update();
}

void CImageView::TurnCell(int index) {
    if (index < 0 || index >= count()) return;
    cells_[index]->TurnClockwise();
    images_[index] = QImage();
    viewport()->update();
    emit cellRotated(index);
}

// The bar counts units, not pixels: value 25 with a unit of 4 means 100 pixels of content above
// the viewport.
int CImageView::scrollOffset() const { return verticalScrollBar()->value() * unit_; }

QPoint CImageView::ToContent(const QPoint& p) const { return QPoint(p.x(), p.y() + scrollOffset()); }

// Divides the content into slots of a cell plus one gap to get column and row, then tests the
// cell's own rectangle, because a slot also takes in the gap beside and below the cell.
int CImageView::CellAt(const QPoint& viewportPoint) const {
    const QPoint c = ToContent(viewportPoint);
    const int cw = grid::CellWidth(cellSize_);
    const int ch = grid::CellHeight(cellSize_);
    if (c.x() < grid::kGap || c.y() < grid::kGap) return -1;
    const int column = (c.x() - grid::kGap) / (cw + grid::kGap);
    const int row = (c.y() - grid::kGap) / (ch + grid::kGap);
    // Space right of the last column must not count as the next row: with 3 columns, column 3 of
    // row 0 would give index 3, the first cell of row 1.
    if (column >= columns_) return -1;
    const int index = row * columns_ + column;
    if (index < 0 || index >= count()) return -1;
    return cells_[index]->rect.Contains(c.x(), c.y()) ? index : -1;
}

QRect CImageView::CellViewportRect(int index) const {
    return ToQRect(Offset(cells_.at(index)->rect, 0, -scrollOffset()));
}

// Needed after a change to the number of cells, the cell size or the viewport width. The
// rectangles are in content coordinates, so scrolling needs no new layout.
void CImageView::Relayout() {
    const int cw = grid::CellWidth(cellSize_);
    const int ch = grid::CellHeight(cellSize_);
    columns_ = grid::Columns(viewport()->width(), cw);
    for (int i = 0; i < count(); ++i) {
        const int x = grid::CellX(i, columns_, cw);
        const int y = grid::CellY(i, columns_, ch);
        cells_[i]->rect = {x, y, x + cw, y + ch};
    }
    contentHeight_ = grid::ContentHeight(count(), columns_, ch);
    UpdateScrollBar();
    viewport()->update();
}

void CImageView::UpdateScrollBar() {
    const int previousUnit = unit_;
    // The pixel offset is taken with the old unit, before the new range can clamp the value and
    // before unit_ changes. An offset of 102 under a new unit of 4 gives value 25, so the view
    // lands at 100; the bar then limits the value to its range.
    const int offset = verticalScrollBar()->value() * previousUnit;
    unit_ = grid::ScrollUnit(contentHeight_);
    const int clientHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, grid::MaxScrollUnits(contentHeight_, clientHeight, unit_));
    bar->setSingleStep(grid::LineStepUnits(grid::CellHeight(cellSize_), unit_));
    bar->setPageStep(std::max(1, clientHeight / unit_));
    bar->setValue(offset / unit_);
}

void CImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void CImageView::scrollContentsBy(int, int) {
    // The pointer stands still while the content moves beneath it, so the loose end of the band
    // gets new content coordinates.
    if (banding_) currentContent_ = ToContent(lastViewportPoint_);
    viewport()->update();
}

// Returns a half-open range made of whole rows. With 4 columns and 22 cells, rows 2 to 5 give 8
// and 24, cut to 8 and 22.
std::pair<int, int> CImageView::VisibleRange() const {
    if (cells_.empty()) return {0, 0};
    const int ch = grid::CellHeight(cellSize_) + grid::kGap;
    const int top = scrollOffset();
    const int bottom = top + viewport()->height();
    const int firstRow = std::max(0, (top - grid::kGap) / ch);
    const int lastRow = std::max(0, (bottom - grid::kGap) / ch);
    const int first = std::min(count(), firstRow * columns_);
    const int last = std::min(count(), (lastRow + 1) * columns_);
    return {first, last};
}

// Called at each draw of a cell not yet loaded, so an index already waiting must not be added
// twice.
void CImageView::QueueThumbnail(int index) {
    if (std::find(pending_.begin(), pending_.end(), index) == pending_.end()) pending_.push_back(index);
    if (!loadTimer_.isActive()) loadTimer_.start();
}

int CImageView::LoadPendingThumbnails(int maxCells) {
    const auto [first, last] = VisibleRange();
    QElapsedTimer clock;
    clock.start();
    int loaded = 0;
    std::vector<int> rest;
    for (size_t k = 0; k < pending_.size(); ++k) {
        const int index = pending_[k];
        if (index < first || index >= last || index >= count()) continue;   // drawn again when visible
        // A positive maxCells limits by number and ignores the clock. Otherwise the first read is
        // made whatever the time, so the queue shrinks even when one read outlasts the budget:
        // after a first read of 20 ms, 20 < 15 fails and the other visible cells wait for the next
        // tick.
        const bool budgetLeft = (maxCells <= 0 || loaded < maxCells) &&
                                (maxCells > 0 || loaded == 0 || clock.elapsed() < kLoadBudgetMs);
        if (!budgetLeft) {
            rest.push_back(index);
            continue;
        }
        cells_[index]->thumbnail().Load();
        images_[index] = QImage();
        ++loaded;
    }
    pending_ = std::move(rest);
    if (loaded > 0) viewport()->update();
    if (!pending_.empty() && !loadTimer_.isActive()) loadTimer_.start();
    return loaded;
}

// Converts a loaded thumbnail on first use and keeps the result until images_ is reset for that
// cell.
const QImage& CImageView::CellImage(int index) {
    QImage& image = images_[index];
    const CQRFThumbnail& thumb = cells_[index]->thumbnail();
    if (image.isNull() && thumb.state() == CQRFThumbnail::kLoaded) {
        // This image borrows the thumbnail's buffer, whose rows run from the bottom up; mirrored()
        // flips them into the upright copy that is kept.
        const QImage bottomUp(thumb.pixels().data(), thumb.width(), thumb.height(),
                              CQRFThumbnail::Stride(thumb.width()), QImage::Format_BGR888);
        image = bottomUp.mirrored(false, true);
    }
    return image;
}

const QImage& CImageView::PlaceholderPicture() {
    static const QImage picture = [] {
        QImage img(grid::kPlaceholderSize, grid::kPlaceholderSize, QImage::Format_RGB32);
        img.fill(QColor(200, 200, 200));
        QPainter p(&img);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRect(0, 0, img.width() - 1, img.height() - 1);
        p.setPen(QPen(QColor(200, 0, 0), 3));
        p.drawLine(8, 8, 23, 23);
        p.drawLine(23, 8, 8, 23);
        return img;
    }();
    return picture;
}

const QImage& CImageView::RotateButtonPicture() {
    static const QImage picture = [] {
        QImage img(grid::kRotateButtonSize, grid::kRotateButtonSize, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(235, 235, 235));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        // A clockwise arrow: three quarters of a circle and a head at its end.
        p.setPen(QPen(QColor(20, 20, 20), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(4, 4, 8, 8), 90 * 16, -270 * 16);
        QPainterPath head;
        head.moveTo(8, 1.8);
        head.lineTo(11.2, 4);
        head.lineTo(8, 6.2);
        head.closeSubpath();
        p.setBrush(QColor(20, 20, 20));
        p.drawPath(head);
        return img;
    }();
    return picture;
}

// Previews during a drag what FinishBand will store, without touching the cells. The two must
// follow the same rules, or the frames would change on release.
bool CImageView::DisplayedSelected(int index) const {
    const bool selected = cells_[index]->selected;
    if (!banding_ || mode_ != SelectMode::Multiple) return selected;
    const GridRect band = BandRect();
    if (pressedCell_ >= 0 && cells_[pressedCell_]->rect.Contains(band)) {
        return index == pressedCell_ ? !selected : selected;
    }
    // The cells met take the state opposite to the pressed cell's old one: a band begun on a
    // selected cell deselects, one begun on an unselected cell or on empty space selects.
    if (cells_[index]->rect.Intersects(band)) return !pressedWasSelected_;
    return selected;
}

// Works in viewport coordinates: the cell's rectangle is shifted up by the scroll offset, and the
// box, name band and button are placed relative to its corner.
void CImageView::DrawCell(QPainter& painter, int index) {
    CQRFImageFrame& cell = *cells_[index];
    const GridRect cellRect = Offset(cell.rect, 0, -scrollOffset());
    const int rotation = cell.rotation();
    const GridRect box = Offset(grid::ThumbnailBox(cellSize_, rotation), cellRect.left, cellRect.top);

    const CQRFThumbnail& thumb = cell.thumbnail();
    if (thumb.state() == CQRFThumbnail::kNotLoaded) {
        // No picture is painted this time, but the rest of the cell is; the file is read later
        // from the timer.
        QueueThumbnail(index);
    } else if (thumb.state() == CQRFThumbnail::kFailed) {
        const QImage& placeholder = PlaceholderPicture();
        painter.drawImage(box.left + (box.width() - placeholder.width()) / 2,
                          box.top + (box.height() - placeholder.height()) / 2, placeholder);
    } else {
        const QImage& image = CellImage(index);
        const GridRect fit = grid::FitInBox(box, image.width(), image.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(ToQRect(fit), image);
    }

    if (cell.style() & CQRFImageFrame::kStyleSelectionFrame) {
        painter.setPen(QPen(DisplayedSelected(index) ? kSelectedRed : QColor(Qt::black), 1));
        painter.setBrush(Qt::NoBrush);
        // One pixel just outside the box.
        painter.drawRect(box.left - 1, box.top - 1, box.width() + 1, box.height() + 1);
    }

    const bool hasButton = (cell.style() & CQRFImageFrame::kStyleRotateButton) != 0;
    const GridRect band = Offset(grid::NameBand(cellSize_, rotation, hasButton), cellRect.left, cellRect.top);
    if (band.width() > 0 && band.height() > 0) {
        const QFont font = CDpiDialog::SmallFont();
        painter.setFont(font);
        painter.setPen(kNameOrange);
        const QString name = QString::fromStdString(cell.fileName());
        const QString shown = painter.fontMetrics().elidedText(name, Qt::ElideRight, band.width());
        painter.drawText(ToQRect(band), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    if (hasButton) {
        const GridRect button = Offset(grid::RotateButton(cellSize_), cellRect.left, cellRect.top);
        painter.drawImage(button.left, button.top, RotateButtonPicture());
    }
}

void CImageView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kGridGray);
    const auto [first, last] = VisibleRange();
    for (int i = first; i < last; ++i) DrawCell(painter, i);
    if (banding_ && mode_ == SelectMode::Multiple) {
        const GridRect band = Offset(BandRect(), 0, -scrollOffset());
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band.left, band.top, std::max(0, band.width() - 1), std::max(0, band.height() - 1));
    }
}

// The right and bottom edges lie one past the last pixel, so a press at (10, 20) without movement
// gives {10, 20, 11, 21} and not an empty rectangle.
GridRect CImageView::BandRect() const {
    const int left = std::min(pressContent_.x(), currentContent_.x());
    const int right = std::max(pressContent_.x(), currentContent_.x());
    const int top = std::min(pressContent_.y(), currentContent_.y());
    const int bottom = std::max(pressContent_.y(), currentContent_.y());
    return {left, top, right + 1, bottom + 1};
}

void CImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint vp = event->position().toPoint();
    const QPoint c = ToContent(vp);
    const int index = CellAt(vp);
    if (mode_ == SelectMode::Single) {
        pressed_ = true;
        // A press outside the thumbnail box leaves this at -1, and the release then selects
        // nothing.
        pressedCell_ = -1;
        if (index >= 0) {
            const GridRect& r = cells_[index]->rect;
            const GridRect box = Offset(grid::ThumbnailBox(cellSize_, cells_[index]->rotation()), r.left, r.top);
            if (box.Contains(c.x(), c.y())) pressedCell_ = index;
        }
        return;
    }
    if (index >= 0 && (cells_[index]->style() & CQRFImageFrame::kStyleRotateButton)) {
        const GridRect& r = cells_[index]->rect;
        const GridRect button = Offset(grid::RotateButton(cellSize_), r.left, r.top);
        if (button.Contains(c.x(), c.y())) {
            // The gesture ends here, before pressed_ and banding_ are set, so the release does not
            // toggle the cell as well.
            TurnCell(index);
            return;
        }
    }
    pressed_ = true;
    banding_ = true;
    pressedCell_ = index;
    // Remembered at the press, because it decides for the whole gesture whether the band selects
    // or deselects.
    pressedWasSelected_ = index >= 0 && cells_[index]->selected;
    pressContent_ = currentContent_ = c;
    lastViewportPoint_ = vp;
    viewport()->update();
}

void CImageView::mouseMoveEvent(QMouseEvent* event) {
    if (!banding_) return;
    lastViewportPoint_ = event->position().toPoint();
    currentContent_ = ToContent(lastViewportPoint_);
    int direction = 0;
    if (lastViewportPoint_.y() < 0) direction = -1;
    else if (lastViewportPoint_.y() >= viewport()->height()) direction = 1;
    // The timer is touched just on a change of direction: start() on a running timer begins its
    // interval anew, and steady movement outside the grid would keep putting off the scrolling.
    if (direction != autoScrollDirection_) {
        autoScrollDirection_ = direction;
        if (direction == 0) autoScrollTimer_.stop();
        else autoScrollTimer_.start();
    }
    viewport()->update();
}

void CImageView::AutoScrollTick() {
    if (!banding_ || autoScrollDirection_ == 0) {
        autoScrollTimer_.stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // The bar holds the value within its range, so the ticks at either end of the content scroll
    // no further.
    bar->setValue(bar->value() + autoScrollDirection_ * bar->pageStep());
    currentContent_ = ToContent(lastViewportPoint_);
    viewport()->update();
}

void CImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    const QPoint vp = event->position().toPoint();
    if (mode_ == SelectMode::Single) {
        const int index = CellAt(vp);
        if (index < 0 || index != pressedCell_) return;
        const QPoint c = ToContent(vp);
        const GridRect& r = cells_[index]->rect;
        const GridRect box = Offset(grid::ThumbnailBox(cellSize_, cells_[index]->rotation()), r.left, r.top);
        if (!box.Contains(c.x(), c.y())) return;
        // Read before SelectOnly overwrites it; a click on the cell already selected sends no
        // signal.
        const int previous = currentIndex();
        SelectOnly(index);
        if (index != previous) emit cellActivated(index);
        return;
    }
    lastViewportPoint_ = vp;
    currentContent_ = ToContent(vp);
    FinishBand();
}

// Runs on release and on loss of focus. Both flags are cleared, so a release that follows a loss
// of focus finds pressed_ false and does not apply the band a second time.
void CImageView::FinishBand() {
    if (!banding_) return;
    banding_ = false;
    pressed_ = false;
    autoScrollTimer_.stop();
    // Back to 0, or the next drag in the same direction would see no change and leave the timer
    // stopped.
    autoScrollDirection_ = 0;
    const GridRect band = BandRect();
    // A band lying wholly inside the pressed cell counts as a click and toggles that one cell.
    if (pressedCell_ >= 0 && cells_[pressedCell_]->rect.Contains(band)) {
        cells_[pressedCell_]->selected = !cells_[pressedCell_]->selected;
    } else {
        for (auto& c : cells_) {
            if (c->rect.Intersects(band)) c->selected = !pressedWasSelected_;
        }
    }
    pressedCell_ = -1;
    viewport()->update();
    emit selectionReleased(SelectedCount());
}

void CImageView::wheelEvent(QWheelEvent* event) {
    // One page per notch, in the wheel's direction.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - notches * bar->pageStep());
    event->accept();
}

void CImageView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    emit focusChanged(true);
}

void CImageView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Ending the band first sends selectionReleased before focusChanged.
    if (banding_) FinishBand();
    emit focusChanged(false);
}

bool CImageView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = CellAt(help->pos());
        if (index >= 0) {
            // Qt hides the tip when the pointer leaves the rectangle given here, so a name does
            // not linger over a neighbouring cell.
            QToolTip::showText(help->globalPos(), QString::fromStdString(cells_[index]->fileName()), viewport(),
                               CellViewportRect(index));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace lumidesk
