// "Register to Favorite Parameters": the picture of the image(s) the current
// set is registered from, a comment, the set as a parameter list, and the
// favourites read from the file. Register appends the set (or, with an entry
// selected, overwrites it after asking), Delete removes the selected entry
// after asking; OK writes the whole list to the file, Cancel forgets every
// change made since the dialog opened.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editing/favorite_edit_list.h"
#include "editing/favorite_picture.h"
#include "shared/enhance_param.h"
#include "shared/ui/dpi_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumidesk {

class CInfoListCtrl;
class CParamListCtrl;

class CFavoriteAddDlg : public CDpiDialog {
    Q_OBJECT
public:
    // sources: 1 to 3 images; record: the set to register; filePath: the
    // favourites file, read at once (MSG048 when it cannot be read).
    CFavoriteAddDlg(const std::vector<FavoriteSource>& sources, const ENHANCE_PARAM& record,
                    const std::string& filePath, QWidget* parent = nullptr);
    ~CFavoriteAddDlg() override;

    // The date text of a registration made now (the local date).
    static std::string Today();

    // The buttons' actions (also reached by clicking them).
    void Register();
    void Delete();
    // Writes the list (MSG049 on failure) and closes the dialog either way.
    void Ok();

    const CFavoriteEditList& list() const { return list_; }
    bool pictureMade() const { return pictureMade_; }
    const FavoritePicture& picture() const { return picture_; }
    // True after OK wrote the file.
    bool saved() const { return saved_; }

    QLineEdit* commentBox() const { return comment_; }
    QLabel* pictureLabel() const { return pictureLabel_; }
    CParamListCtrl* parameterList() const { return params_; }
    CInfoListCtrl* favoriteList() const { return favorites_; }
    QPushButton* registerButton() const { return register_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Refill();
    void UpdateButtons();

    std::string path_;
    std::unique_ptr<ENHANCE_PARAM> record_;
    FavoritePicture picture_;
    bool pictureMade_ = false;
    bool saved_ = false;
    CFavoriteEditList list_;

    QLabel* pictureLabel_ = nullptr;
    QLineEdit* comment_ = nullptr;
    CParamListCtrl* params_ = nullptr;
    CInfoListCtrl* favorites_ = nullptr;
    QPushButton* register_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace lumidesk
