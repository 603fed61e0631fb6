// "Apply from Favorite Parameters": the favourites read from the file and
// the parameter list of the selected one. "Apply" closes the dialog with
// the selected entry's set as its result; the first entry is selected when
// the dialog opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editing/favourites_file.h"
#include "shared/enhance_param.h"
#include "shared/ui/dpi_dialog.h"

class QPushButton;

namespace lumidesk {

class CInfoListCtrl;
class CParamListCtrl;

class CFavoriteApplyDlg : public CDpiDialog {
    Q_OBJECT
public:
    // Reads the favourites file at once: an absent file gives an empty list,
    // one that cannot be read MSG048 (and the entries read before the failure).
    explicit CFavoriteApplyDlg(const std::string& filePath, QWidget* parent = nullptr);
    ~CFavoriteApplyDlg() override;

    // The set of the selected entry (the result of "Apply"); null while none
    // is selected.
    const ENHANCE_PARAM* chosen() const;
    int selected() const { return selected_; }
    void Select(int index);

    const std::vector<CFavoriteInfo>& entries() const { return entries_; }
    CInfoListCtrl* favoriteList() const { return favorites_; }
    CParamListCtrl* parameterList() const { return params_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnSelected(int index);

    std::vector<CFavoriteInfo> entries_;
    int selected_ = -1;
    CInfoListCtrl* favorites_ = nullptr;
    CParamListCtrl* params_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace lumidesk
