// Preferences page "View": the overexposure warning level, 85 .. 100 %, with
// a slider, a number box and an up-down button that follow one another.
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace lumidesk {

class CEnvSettingData;

class CEnvSettingDlgPage2 : public QWidget {
    Q_OBJECT
public:
    CEnvSettingDlgPage2(CEnvSettingData& settings, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    QLineEdit* box() const { return box_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QPushButton* defaultButton() const { return default_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLevel(int level, bool updateBox);

    CEnvSettingData& data_;
    QSlider* slider_ = nullptr;
    QLineEdit* box_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QPushButton* default_ = nullptr;
};

}  // namespace lumidesk
