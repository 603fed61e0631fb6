// The favourites list of both favourites dialogs: two columns, "Image in
// Registration" (two fifths of the width) with the entry's picture and
// "Information" (three fifths) with "Registration Date:<date>" and
// "Comment:<comment>" on two lines. One entry can be selected; a click
// beside the rows clears the selection.
#pragma once

#include <QImage>
#include <QTreeWidget>

#include <vector>

#include "editing/favourites_file.h"

namespace lumidesk {

class CInfoListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Height of a row; pictures are scaled down to fit it.
    static constexpr int kRowHeight = 64;

    explicit CInfoListCtrl(QWidget* parent = nullptr);

    // Fills the list (the selection is cleared).
    void SetEntries(const std::vector<CFavoriteInfo>& entries);
    // Selects row index (-1 clears) without emitting selectedChanged.
    void SetSelected(int index);
    // The selected row, -1 for none.
    int selected() const;

    // The entry's picture, top row first; a null image when it has none.
    static QImage PictureOf(const CFavoriteInfo& entry);
    // The text of the Information column.
    static QString InfoText(const CFavoriteInfo& entry);

signals:
    // The user selected a row (-1: the selection was cleared).
    void selectedChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FitColumns();
    bool filling_ = false;
};

}  // namespace lumidesk
