/*
 * Keeps a grid of cells in step with the Selection model and paints each cell's rendered picture.
 * serials_[i] is the picture number of cell i, and pictures_ maps that number to the image that
 * arrived. AddEntryCell queues a render, OnPicture stores the result and asks for a repaint, and
 * the drawing methods look it up. Results are matched by number because indices shift when cells
 * are removed. The run marks are not stored here but read from the model at each paint.
 */
#include "browse/ui/selection_view.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "browse/ui/selection_picture_worker.h"

namespace lumidesk {

CSelectionView::CSelectionView(CSelectionModel& model, QWidget* parent)
    : CImageView(SelectMode::Multiple, parent), model_(model) {
    SetCellSize(CellSize::Small);
    worker_ = std::make_unique<CSelectionPictureWorker>(
        this, [this](uint64_t serial, const QImage& picture) { OnPicture(serial, picture); });
}

// Members are destroyed in reverse order of declaration, which would end the worker after serials_
// and pictures_. The reset joins its thread while they still exist.
CSelectionView::~CSelectionView() { worker_.reset(); }

void CSelectionView::AddEntryCell(int index) {
    CSelectionEntry entry;
    if (!model_.EntryAt(index, &entry)) return;
    auto cell = std::make_unique<CQRFImageFrame>(entry.folder, entry.name, entry.rotation, CellSize::Small,
                                                 CQRFImageFrame::kStyleMarks | CQRFImageFrame::kStyleSelectionFrame);
    cell->fileId = entry.fileId;
    // The cell gets its own copy, so editing it cannot change the record that the entry shares
    // with the render job.
    if (entry.params) cell->params = std::make_shared<ENHANCE_PARAM>(*entry.params);
    AddCell(std::move(cell));
    // Numbers only count up and are not reused, so a late picture of a removed cell cannot land on
    // a newer one.
    const uint64_t serial = nextSerial_++;
    serials_.push_back(serial);
    worker_->Queue({serial, entry.Path(), entry.rotation, entry.params});
}

void CSelectionView::RemoveEntryCells(const std::vector<int>& indices) {
    std::vector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // A repeated index would otherwise erase a second, unrelated serial.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Highest index first, so that an erase does not shift those still to come: for 1 and 3, cell
    // 3 goes first and 1 keeps its place.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const int i = *it;
        if (i < 0 || i >= static_cast<int>(serials_.size())) continue;
        worker_->Cancel(serials_[i]);
        pictures_.erase(serials_[i]);
        serials_.erase(serials_.begin() + i);
    }
    RemoveCells(sorted);
}

void CSelectionView::RemoveAllCells() {
    // A render already under way cannot be cancelled; OnPicture refuses its result because
    // serials_ is empty by then.
    for (uint64_t s : serials_) worker_->Cancel(s);
    serials_.clear();
    pictures_.clear();
    Clear();
}

void CSelectionView::MarkPictureFailed(int index) {
    if (index < 0 || index >= static_cast<int>(serials_.size())) return;
    // A null image means failed, while a missing map entry means still pending. DrawOwnPicture
    // paints the placeholder only for the first.
    pictures_[serials_[index]] = QImage();
    viewport()->update();
}

bool CSelectionView::HasPicture(int index) const {
    if (index < 0 || index >= static_cast<int>(serials_.size())) return false;
    const auto it = pictures_.find(serials_[index]);
    return it != pictures_.end() && !it->second.isNull();
}

// Returns a null image for a bad index, a pending picture and a failed one alike.
QImage CSelectionView::picture(int index) const {
    if (index < 0 || index >= static_cast<int>(serials_.size())) return QImage();
    const auto it = pictures_.find(serials_[index]);
    return it == pictures_.end() ? QImage() : it->second;
}

int CSelectionView::pendingPictures() const { return worker_->pending(); }

void CSelectionView::OnPicture(uint64_t serial, const QImage& picture) {
    if (std::find(serials_.begin(), serials_.end(), serial) == serials_.end()) return;   // removed meanwhile
    pictures_[serial] = picture;
    viewport()->update();
}

// Returns true on every path, even where nothing is painted.
bool CSelectionView::DrawOwnPicture(QPainter& painter, int index, const QRect& box) {
    if (index < 0 || index >= static_cast<int>(serials_.size())) return true;
    const auto it = pictures_.find(serials_[index]);
    if (it == pictures_.end()) return true;   // still being rendered: an empty box
    const QImage& image = it->second;
    if (image.isNull()) {
        const QImage& placeholder = PlaceholderPicture();
        // The placeholder keeps its own size and is centred: 32 wide in a box of 80, it starts 24
        // from the left.
        painter.drawImage(box.left() + (box.width() - placeholder.width()) / 2,
                          box.top() + (box.height() - placeholder.height()) / 2, placeholder);
        return true;
    }
    // The right and bottom edges are passed as left + width and top + height, one more than
    // QRect::right() and bottom() would give.
    const GridRect fit = grid::FitInBox(GridRect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()},
                                        image.width(), image.height());
    painter.drawImage(QRect(fit.left, fit.top, fit.width(), fit.height()), image);
    return true;
}

void CSelectionView::DrawCellOverlay(QPainter& painter, int index, const QRect&, const QRect& box) {
    CSelectionEntry entry;
    if (!model_.EntryAt(index, &entry)) return;
    // The processing mark sits in the centre and can appear together with a corner mark.
    if (entry.marks & MARK_PROCESSING) {
        const QImage& p = ProcessingPicture();
        painter.drawImage(box.center().x() - p.width() / 2, box.center().y() - p.height() / 2, p);
    }
    // Both of these marks use the same corner, so an entry with both flags shows only the error.
    if (entry.marks & MARK_ERROR) painter.drawImage(box.left() + 1, box.top() + 1, ErrorPicture());
    else if (entry.marks & MARK_PROCESSED) painter.drawImage(box.left() + 1, box.top() + 1, ProcessedPicture());
}

namespace {

QImage Badge(QColor fill) {
    QImage img(14, 14, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(fill);
    // The inset of 0.6 is half the pen width, so the outline just fills the 14 pixel image from 0
    // to 14.
    p.drawEllipse(QRectF(0.6, 0.6, 12.8, 12.8));
    return img;
}

}  // namespace

const QImage& CSelectionView::ProcessingPicture() {
    // Painted on the first call and then kept, so the returned reference stays valid for later
    // paints.
    static const QImage picture = [] {
        QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(30, 90, 200, 220));
        p.drawEllipse(QRectF(1, 1, 18, 18));
        // Hourglass.
        QPainterPath glass;
        // The two slanted edges cross at (10, 10), which turns one closed path into two triangles
        // tip to tip.
        glass.moveTo(6, 5);
        glass.lineTo(14, 5);
        glass.lineTo(6, 15);
        glass.lineTo(14, 15);
        glass.closeSubpath();
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawPath(glass);
        return img;
    }();
    return picture;
}

const QImage& CSelectionView::ProcessedPicture() {
    static const QImage picture = [] {
        QImage img = Badge(QColor(20, 150, 40));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(6, 10), QPointF(10.5, 4)}));
        return img;
    }();
    return picture;
}

const QImage& CSelectionView::ErrorPicture() {
    static const QImage picture = [] {
        QImage img = Badge(QColor(200, 20, 20));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        // The strokes cross at (7, 7), the middle of the badge.
        p.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
        p.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
        return img;
    }();
    return picture;
}

}  // namespace lumidesk
