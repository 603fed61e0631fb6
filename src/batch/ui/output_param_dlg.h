// "Output Parameters": edits a copy of the output conditions before a batch
// starts (colour space, size, resolution, format, save level, profile,
// folder, naming and folder rules). The batch starts only when it is closed
// with OK; the accepted conditions are then read back with conditions().
#pragma once

#include <functional>

#include "batch/output_condition.h"
#include "shared/ui/dpi_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

namespace lumidesk {

class COutputParamDlg : public CDpiDialog {
    Q_OBJECT
public:
    explicit COutputParamDlg(const COutputCondition& conditions, QWidget* parent = nullptr);

    // The conditions as accepted (valid after OK).
    const COutputCondition& conditions() const { return conditions_; }

    // The folder browser (start folder -> chosen folder, empty for none);
    // the default opens the platform's folder chooser.
    void SetFolderChooser(std::function<QString(const QString& start)> chooser) { chooser_ = std::move(chooser); }
    // The remembered output folder (read and written); default: the
    // machine-wide settings file.
    void SetRememberedFolder(std::function<std::string()> read, std::function<void(const std::string&)> write);

    // The OK button's checks; true when the dialog closed with OK.
    bool TryAccept();
    void ChooseFolder();

    QComboBox* colourSpaceList() const { return colourSpace_; }
    QComboBox* sizeList() const { return size_; }
    QLineEdit* resolutionBox() const { return resolution_; }
    QComboBox* formatList() const { return format_; }
    QCheckBox* profileCheck() const { return profile_; }
    QSlider* saveLevelSlider() const { return level_; }
    QLabel* saveLevelValue() const { return levelValue_; }
    QToolButton* saveLevelUp() const { return levelUp_; }
    QToolButton* saveLevelDown() const { return levelDown_; }
    QGroupBox* saveLevelGroup() const { return levelGroup_; }
    QLineEdit* folderBox() const { return folder_; }
    QPushButton* folderButton() const { return folderButton_; }
    QRadioButton* namingRadio(int rule) const;       // 0, 1, 2
    QRadioButton* folderRuleRadio(int rule) const;   // 0, 1, 3
    QLineEdit* userSizeBox() const { return userSize_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The focus rules of the two number boxes.
    void NormalizeResolution();
    void NormalizeUserSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateSaveLevel();
    void UpdateUserSize();

    COutputCondition conditions_;
    std::function<QString(const QString&)> chooser_;
    std::function<std::string()> readRemembered_;
    std::function<void(const std::string&)> writeRemembered_;

    QComboBox* colourSpace_ = nullptr;
    QComboBox* size_ = nullptr;
    QLineEdit* resolution_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* profile_ = nullptr;
    QGroupBox* levelGroup_ = nullptr;
    QLabel* levelSmall_ = nullptr;
    QLabel* levelQuality_ = nullptr;
    QSlider* level_ = nullptr;
    QLabel* levelValue_ = nullptr;
    QToolButton* levelUp_ = nullptr;
    QToolButton* levelDown_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QRadioButton* naming_[3] = {};
    QRadioButton* folderRules_[3] = {};   // rules 0, 1, 3
    QLineEdit* userSize_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace lumidesk
