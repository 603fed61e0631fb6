/*
 * Shows a file's shooting information as lines of text, scrolled sideways when they need more
 * width than the page has. OnImageChanged and EnableControls lead to Rebuild, which fetches the
 * lines and sets up the scroll bar. Painting then places the lines again with the same font
 * metrics and height, so both must keep using the same placement inputs.
 */
#include "browse/ui/exif_info_page.h"

#include <QPainter>
#include <QScrollBar>

#include <vector>

#include "browse/shooting_info_lines.h"
#include "browse/ui/preview_view.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {
constexpr int kInset = 3;
}

CExifInfoPage::CExifInfoPage(QWidget* parent) : CPageBase(parent) {
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->hide();
    // Scrolling only repaints; paintEvent reads the bar's value.
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
}

void CExifInfoPage::OnImageChanged(int32_t fileId, const QString& path) {
    fileId_ = fileId;
    path_ = path;
    Rebuild(fileId, path);
}

void CExifInfoPage::EnableControls(bool enable) {
    // The preview is hidden in the multiple browsing mode.
    const bool previewShown = !changeSink() || changeSink()->IsImageShown();
    // Id 0 empties the page, while fileId_ keeps the real id so that enabling brings the text
    // back.
    Rebuild(enable && previewShown ? fileId_ : 0, path_);
}

// With id 0, or when the engine gives no information, the lines stay empty and the page is blank.
void CExifInfoPage::Rebuild(int32_t fileId, const QString& path) {
    lines_.clear();
    SHOOTING_INFO* info = nullptr;
    if (fileId != 0 && EngGetShootingInfo(fileId, &info) == ENG_OK && info) {
        for (const std::string& line : ShootingInfoLines(info, path.toStdString(), Localize())) {
            lines_ << QString::fromStdString(line);
        }
    }
    UpdateScrollBar();
    update();
}

QRect CExifInfoPage::TextArea() const {
    QRect area = rect().adjusted(kInset, kInset, -kInset, -kInset);
    // Must match the reduced height UpdateScrollBar used for its second placement.
    if (scroll_->isVisible()) area.setBottom(area.bottom() - scroll_->height());
    return area;
}

void CExifInfoPage::UpdateScrollBar() {
    const QFontMetrics metrics(font());
    std::vector<int> widths;
    for (const QString& line : lines_) widths.push_back(metrics.horizontalAdvance(line));
    const int barHeight = scroll_->sizeHint().height();
    const QRect full = rect().adjusted(kInset, kInset, -kInset, -kInset);
    int total = 0;
    PlaceShootingInfoLines(widths, metrics.height(), full.left(), full.top(), full.height(), &total);
    bool needed = total > full.width();
    // The bar takes height from the text, which can change the placement and so the total width.
    if (needed) {
        // Placed again above the scroll bar.
        PlaceShootingInfoLines(widths, metrics.height(), full.left(), full.top(), full.height() - barHeight, &total);
        needed = total > full.width();
    }
    scroll_->setVisible(needed);
    if (needed) {
        scroll_->setGeometry(0, height() - barHeight, width(), barHeight);
        // With a text width of 200 and a total of 260 the bar runs from 0 to 60, which just brings
        // the right end into view.
        scroll_->setRange(0, total - full.width());
        scroll_->setPageStep(full.width());
    } else {
        // Back to the left edge, so a later, wider text doesn't start scrolled.
        scroll_->setValue(0);
    }
}

void CExifInfoPage::resizeEvent(QResizeEvent* event) {
    CPageBase::resizeEvent(event);
    UpdateScrollBar();
}

void CExifInfoPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    if (lines_.isEmpty()) return;
    const QFontMetrics metrics(font());
    std::vector<int> widths;
    for (const QString& line : lines_) widths.push_back(metrics.horizontalAdvance(line));
    const QRect area = TextArea();
    const std::vector<LinePlacement> placed =
        PlaceShootingInfoLines(widths, metrics.height(), area.left(), area.top(), area.height(), nullptr);
    p.setClipRect(area);
    p.setPen(palette().color(QPalette::ButtonText));
    const int shift = scroll_->isVisible() ? scroll_->value() : 0;
    for (int i = 0; i < lines_.size(); ++i) {
        // drawText expects the baseline, so the ascent is added to the line's top: top 3 and
        // ascent 12 give 15.
        p.drawText(placed[i].x - shift, placed[i].y + metrics.ascent(), lines_[i]);
    }
}

}  // namespace lumidesk
