// "Restore to Preview Area": asks what "List to View" applies to the
// preview (the image, its processing parameters, or both) and offers to stop
// asking.
#pragma once

#include "shared/ui/dpi_dialog.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace lumidesk {

class CReloadQueryDlg : public CDpiDialog {
    Q_OBJECT
public:
    explicit CReloadQueryDlg(QWidget* parent = nullptr);

    // 1 image, 2 processing parameters, 3 both (anything else checks 3).
    void SetChoice(int choice);
    int choice() const;
    bool doNotAskAgain() const;

    QRadioButton* radio(int choice) const;
    QCheckBox* checkBox() const { return check_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QRadioButton* radios_[3] = {};
    QCheckBox* check_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace lumidesk
