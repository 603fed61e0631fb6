// The Selection's grid: small cells with a selection frame and the three
// run marks, one per entry of the Selection model, each showing its entry's
// thumbnail finished with the entry's own parameters and rotation (rendered
// by a worker thread). Cells are selected as in every multi-select grid.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "batch/selection_model.h"
#include "browse/ui/image_view.h"

namespace lumidesk {

class CSelectionPictureWorker;

class CSelectionView : public CImageView {
    Q_OBJECT
public:
    explicit CSelectionView(CSelectionModel& model, QWidget* parent = nullptr);
    ~CSelectionView() override;

    // Adds a cell for the model's entry at index (the model holds it already).
    void AddEntryCell(int index);
    // Removes the cells at the given indices.
    void RemoveEntryCells(const std::vector<int>& indices);
    void RemoveAllCells();

    // Shows the entry's thumbnail as failed (its file is missing).
    void MarkPictureFailed(int index);
    // True when the entry's rendered picture has arrived.
    bool HasPicture(int index) const;
    QImage picture(int index) const;
    // Pictures still being rendered.
    int pendingPictures() const;

    // The pictures of the marks.
    static const QImage& ProcessingPicture();
    static const QImage& ProcessedPicture();
    static const QImage& ErrorPicture();

protected:
    bool DrawOwnPicture(QPainter& painter, int index, const QRect& box) override;
    void DrawCellOverlay(QPainter& painter, int index, const QRect& cellRect, const QRect& box) override;

private:
    void OnPicture(uint64_t serial, const QImage& picture);

    CSelectionModel& model_;
    std::unique_ptr<CSelectionPictureWorker> worker_;
    std::vector<uint64_t> serials_;                   // per cell
    std::unordered_map<uint64_t, QImage> pictures_;   // arrived pictures (null: failed)
    uint64_t nextSerial_ = 1;
};

}  // namespace lumidesk
