/*
 * Lays out three exclusive radio choices with a note under each, a check box and two closing
 * buttons. A choice is a number from 1 to 3 and lives at radios_[choice - 1]. Nothing is saved
 * here: the answers are read straight from the widgets through choice() and doNotAskAgain().
 */
#include "browse/ui/reload_query_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/ui/ui_texts.h"

namespace lumidesk {

CReloadQueryDlg::CReloadQueryDlg(QWidget* parent) : CDpiDialog(parent) {
    setWindowTitle(CaptionText("CAP_CONF_DIALOG_TITLE"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    static const char* const kKeys[3][2] = {{"CAP_PREFERENCES_014", "CAP_PREFERENCES_015"},
                                            {"CAP_PREFERENCES_016", "CAP_PREFERENCES_017"},
                                            {"CAP_PREFERENCES_018", "CAP_PREFERENCES_019"}};
    for (int i = 0; i < 3; ++i) {
        radios_[i] = new QRadioButton(CaptionText(kKeys[i][0]), this);
        // Group ids are the choice numbers, so radios_[0] has id 1.
        group->addButton(radios_[i], i + 1);
        layout->addWidget(radios_[i]);
        auto* note = new QLabel(CaptionText(kKeys[i][1]), this);
        note->setContentsMargins(24, 0, 0, 6);
        layout->addWidget(note);
    }
    check_ = new QCheckBox(CaptionText("CAP_CONF_DIALOG_CHECK"), this);
    layout->addWidget(check_);
    auto* buttons = new QHBoxLayout();
    ok_ = new QPushButton(CaptionText("CAP_PREFERENCES_028"), this);
    cancel_ = new QPushButton(CaptionText("CAP_PREFERENCES_029"), this);
    ok_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Checks radios_[2], so one choice is set before the dialog is first shown.
    SetChoice(3);
}

void CReloadQueryDlg::SetChoice(int choice) {
    // Choice 2 gives index 1, while 0, 3 or 7 give index 2, so the index stays inside the array.
    const int i = choice == 1 || choice == 2 ? choice - 1 : 2;
    radios_[i]->setChecked(true);
}

int CReloadQueryDlg::choice() const {
    for (int i = 0; i < 3; ++i)
        if (radios_[i]->isChecked()) return i + 1;
    // Reached only when no radio is checked; the fallback matches SetChoice.
    return 3;
}

bool CReloadQueryDlg::doNotAskAgain() const { return check_->isChecked(); }

QRadioButton* CReloadQueryDlg::radio(int choice) const {
    return choice >= 1 && choice <= 3 ? radios_[choice - 1] : nullptr;
}

}  // namespace lumidesk
