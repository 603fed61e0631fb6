// Preferences page "Function Setting": what "Restore to Preview Area"
// applies (the image, its processing parameters, or both).
#pragma once

#include <QWidget>

class QPushButton;
class QRadioButton;

namespace lumidesk {

class CEnvSettingData;

class CEnvSettingDlgPage3 : public QWidget {
    Q_OBJECT
public:
    CEnvSettingDlgPage3(CEnvSettingData& settings, QWidget* parent = nullptr);

    // 1 image, 2 processing parameters, 3 both.
    QRadioButton* radio(int choice) const { return choice >= 1 && choice <= 3 ? radios_[choice - 1] : nullptr; }
    QPushButton* defaultButton() const { return default_; }

private:
    void Set(int choice);

    CEnvSettingData& data_;
    QRadioButton* radios_[3] = {};
    QPushButton* default_ = nullptr;
};

}  // namespace lumidesk
