// The About box: its client area is the splash picture; a left click
// anywhere closes it.
#pragma once

#include "shared/ui/dpi_dialog.h"

namespace lumidesk {

class CAboutDlg : public CDpiDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lumidesk
