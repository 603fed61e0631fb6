/*
 * Builds the preferences dialog as four tab pages that edit one shared working copy, data_, handed
 * to each page by reference. The pages write their edits into it as they happen, and OK merely
 * marks it accepted. Both OK and Cancel then end in done(), which calls Commit before the base
 * class closes the dialog.
 */
#include "shell/ui/env_setting_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/ui/env_setting_dlg_page1.h"
#include "shell/ui/env_setting_dlg_page2.h"
#include "shell/ui/env_setting_dlg_page3.h"
#include "shell/ui/env_setting_dlg_page4.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CEnvSettingDlg::CEnvSettingDlg(AppPreferences* preferences, QWidget* parent)
    : CDpiDialog(parent), data_(preferences) {
    setWindowTitle(CaptionText("CAP_PREFERENCES_001"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    page1_ = new CEnvSettingDlgPage1(data_, tabs_);
    page2_ = new CEnvSettingDlgPage2(data_, tabs_);
    page3_ = new CEnvSettingDlgPage3(data_, tabs_);
    page4_ = new CEnvSettingDlgPage4(data_, tabs_);
    tabs_->addTab(page1_, CaptionText("CAP_PREFERENCES_002").trimmed());
    tabs_->addTab(page2_, CaptionText("CAP_PREFERENCES_009").trimmed());
    tabs_->addTab(page3_, CaptionText("CAP_PREFERENCES_012").trimmed());
    tabs_->addTab(page4_, CaptionText("CAP_PREFERENCES_020").trimmed());
    layout->addWidget(tabs_);
    auto* buttons = new QHBoxLayout();
    ok_ = new QPushButton(CaptionText("CAP_PREFERENCES_028"), this);
    cancel_ = new QPushButton(CaptionText("CAP_PREFERENCES_029"), this);
    ok_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // SetAccepted must come before accept(), because accept() runs done() and with it Commit()
        // straight away; the other way round, the commit would run before the mark is set.
        data_.SetAccepted();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CEnvSettingDlg::~CEnvSettingDlg() = default;

void CEnvSettingDlg::done(int result) {
    // The working copy goes back only after OK.
    data_.Commit();
    CDpiDialog::done(result);
}

}  // namespace lumidesk
