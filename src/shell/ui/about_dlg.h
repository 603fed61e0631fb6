// The About box: the splash picture with an OK button below it; the button,
// a left click on the picture or Escape closes it.
#pragma once

#include "shared/ui/dpi_dialog.h"

namespace lumidesk {

class CAboutDlg : public CDpiDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    class QPushButton* okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class QPushButton* ok_ = nullptr;
};

}  // namespace lumidesk
