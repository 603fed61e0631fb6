// "Preferences": four pages (start-up, view, function, confirmations) that
// edit a working copy of the seven preferences. OK writes the copy back into
// the configuration; Cancel leaves everything as it was.
#pragma once

#include <memory>

#include "shell/env_setting_data.h"
#include "shared/ui/dpi_dialog.h"

class QPushButton;
class QTabWidget;

namespace lumidesk {

class CEnvSettingDlgPage1;
class CEnvSettingDlgPage2;
class CEnvSettingDlgPage3;
class CEnvSettingDlgPage4;

class CEnvSettingDlg : public CDpiDialog {
    Q_OBJECT
public:
    explicit CEnvSettingDlg(AppPreferences* preferences, QWidget* parent = nullptr);
    ~CEnvSettingDlg() override;

    CEnvSettingData& data() { return data_; }
    QTabWidget* tabs() const { return tabs_; }
    CEnvSettingDlgPage1* page1() const { return page1_; }
    CEnvSettingDlgPage2* page2() const { return page2_; }
    CEnvSettingDlgPage3* page3() const { return page3_; }
    CEnvSettingDlgPage4* page4() const { return page4_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    void done(int result) override;

private:
    CEnvSettingData data_;
    QTabWidget* tabs_ = nullptr;
    CEnvSettingDlgPage1* page1_ = nullptr;
    CEnvSettingDlgPage2* page2_ = nullptr;
    CEnvSettingDlgPage3* page3_ = nullptr;
    CEnvSettingDlgPage4* page4_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace lumidesk
