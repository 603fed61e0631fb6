// Preferences page "Confirmation Dialog": whether "Restore to Preview Area"
// asks what to apply, and whether removing from the Selection asks first.
#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace lumidesk {

class CEnvSettingData;

class CEnvSettingDlgPage4 : public QWidget {
    Q_OBJECT
public:
    CEnvSettingDlgPage4(CEnvSettingData& settings, QWidget* parent = nullptr);

    QCheckBox* confirmRestore() const { return checks_[0]; }
    QCheckBox* confirmRemove() const { return checks_[1]; }
    QCheckBox* confirmRemoveAll() const { return checks_[2]; }
    QPushButton* defaultButton() const { return default_; }

private:
    void Set(int which, bool on);

    CEnvSettingData& data_;
    QCheckBox* checks_[3] = {};
    QPushButton* default_ = nullptr;
};

}  // namespace lumidesk
