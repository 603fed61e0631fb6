// The scrolling grid of image cells used by the folder list, the
// multi-select browser and the Selection.
//
// Cells flow into as many columns as the width allows (see grid_geometry.h)
// and scroll vertically, in units of several pixels when the content is
// taller than the scroll range can count. Only visible cells are drawn.
// Thumbnails are read lazily: a cell drawn before its thumbnail is loaded
// joins a queue that a zero-delay timer works off a few cells at a time, so
// that scrolling never waits for file reads.
//
// Single-select grids (the folder list) choose one cell with a click inside
// its thumbnail box. Multi-select grids toggle a cell with a click, select
// or deselect every cell a rubber band meets, scroll by a page every 200 ms
// while the pointer is dragged above or below the grid, and turn a cell a
// quarter clockwise with its rotate button.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

class QPainter;

#include <memory>
#include <vector>

#include "browse/grid_geometry.h"
#include "browse/qrf_image_frame.h"

namespace lumidesk {

class CImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class SelectMode { Single, Multiple };

    static constexpr int kAutoScrollMs = 200;
    static constexpr int kLoadBudgetMs = 15;     // thumbnail reading per timer tick

    explicit CImageView(SelectMode mode, QWidget* parent = nullptr);
    ~CImageView() override;

    SelectMode selectMode() const { return mode_; }

    void Clear();
    // Adds a cell at the end; returns its index.
    int AddCell(std::unique_ptr<CQRFImageFrame> cell);
    // Removes the cells at the given indices and re-flows the grid.
    void RemoveCells(std::vector<int> indices);
    int count() const { return static_cast<int>(cells_.size()); }
    CQRFImageFrame& cell(int index) { return *cells_.at(index); }
    const CQRFImageFrame& cell(int index) const { return *cells_.at(index); }

    // Size of every cell; re-flows the grid.
    void SetCellSize(CellSize size);
    CellSize cellSize() const { return cellSize_; }

    // Select All / Cancel All.
    void SetAllSelected(bool selected);
    int SelectedCount() const;
    // Single-select grids: the selected cell, -1 for none.
    int currentIndex() const;
    void ClearSelection();
    // Makes index the only selected cell without notifying anyone.
    void SelectOnly(int index);

    // Draws a cell's thumbnail as failed (its file has gone).
    void MarkCellFailed(int index);

    // Turns a cell a quarter clockwise (its rotate button).
    void TurnCell(int index);

    // Geometry as laid out for the current viewport width.
    int columns() const { return columns_; }
    int64_t contentHeight() const { return contentHeight_; }
    int scrollUnit() const { return unit_; }
    // Pixels of content above the viewport.
    int scrollOffset() const;
    // The cell under a viewport point, -1 for none.
    int CellAt(const QPoint& viewportPoint) const;
    // A cell's rectangle in viewport coordinates.
    QRect CellViewportRect(int index) const;

    // Reads the queued thumbnails of visible cells, at most maxCells of them
    // (all when maxCells <= 0) or until the time budget runs out; returns the
    // number read. Called by the load timer.
    int LoadPendingThumbnails(int maxCells = 0);
    int pendingThumbnails() const { return static_cast<int>(pending_.size()); }

    // The 32 x 32 placeholder of a failed thumbnail and the rotate button.
    static const QImage& PlaceholderPicture();
    static const QImage& RotateButtonPicture();

signals:
    // Single-select: a click chose a cell other than the selected one.
    void cellActivated(int index);
    // Multi-select: a gesture ended; the number of selected cells.
    void selectionReleased(int selectedCount);
    void cellRotated(int index);
    void focusChanged(bool hasFocus);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    // A grid whose cells carry pictures of their own (the Selection) draws
    // them here and returns true; the thumbnail is then neither read nor drawn.
    virtual bool DrawOwnPicture(QPainter& painter, int index, const QRect& box);
    // Drawn over a cell after everything else (the Selection's marks).
    virtual void DrawCellOverlay(QPainter& painter, int index, const QRect& cellRect, const QRect& box);

private:
    void Relayout();
    void UpdateScrollBar();
    QPoint ToContent(const QPoint& viewportPoint) const;
    GridRect BandRect() const;
    bool DisplayedSelected(int index) const;
    void FinishBand();
    void AutoScrollTick();
    void DrawCell(QPainter& painter, int index);
    const QImage& CellImage(int index);
    void QueueThumbnail(int index);
    std::pair<int, int> VisibleRange() const;

    SelectMode mode_;
    CellSize cellSize_ = CellSize::Small;
    std::vector<std::unique_ptr<CQRFImageFrame>> cells_;
    std::vector<QImage> images_;     // display copies of loaded thumbnails
    std::vector<int> pending_;
    QTimer loadTimer_;
    int columns_ = 1;
    int64_t contentHeight_ = grid::kGap;
    int unit_ = 1;

    // Gesture state.
    bool pressed_ = false;
    bool banding_ = false;
    int pressedCell_ = -1;
    bool pressedWasSelected_ = false;
    QPoint pressContent_;
    QPoint currentContent_;
    QPoint lastViewportPoint_;
    int autoScrollDirection_ = 0;
    QTimer autoScrollTimer_;
};

}  // namespace lumidesk
