// The parameter list of the favourites dialogs: two columns, "Name" (one
// third of the width) and "Parameter" (two thirds), one row per setting of
// a parameter set as CParamListRows gives them. Read only.
#pragma once

#include <QTreeWidget>

#include "shared/enhance_param.h"

namespace lumidesk {

class CParamListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CParamListCtrl(QWidget* parent = nullptr);

    // Shows the rows of a set; null empties the list.
    void ShowParameters(const ENHANCE_PARAM* record);

    // Name and value of row i (tests, screenshots).
    QString nameAt(int row) const;
    QString valueAt(int row) const;
    int rowCount() const { return topLevelItemCount(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();
};

}  // namespace lumidesk
