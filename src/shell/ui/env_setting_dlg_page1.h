// Preferences page "Startup Setting": the window at start-up (restore the
// last state or the default setting) and the splash screen (show or hide).
#pragma once

#include <QWidget>

class QPushButton;
class QRadioButton;

namespace lumidesk {

class CEnvSettingData;

class CEnvSettingDlgPage1 : public QWidget {
    Q_OBJECT
public:
    CEnvSettingDlgPage1(CEnvSettingData& settings, QWidget* parent = nullptr);

    QRadioButton* restoreLastState() const { return window_[0]; }
    QRadioButton* defaultSetting() const { return window_[1]; }
    QRadioButton* showSplash() const { return splash_[0]; }
    QRadioButton* hideSplash() const { return splash_[1]; }
    QPushButton* defaultButton() const { return default_; }

private:
    void Set(int index, int32_t value);

    CEnvSettingData& data_;
    QRadioButton* window_[2] = {};
    QRadioButton* splash_[2] = {};
    QPushButton* default_ = nullptr;
};

}  // namespace lumidesk
