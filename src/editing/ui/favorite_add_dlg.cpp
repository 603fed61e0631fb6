/*
 * Lets the user add the current parameter set to the favourites, with a picture and a comment, and
 * edit that list before it is saved. The constructor makes the picture, builds the controls and
 * reads the file into list_. Register and Delete change only list_ and then call Refill, which
 * copies it to the list control; the control reports selection changes back to list_. Nothing
 * reaches the file until Ok writes the whole list, so leaving by Cancel or Escape needs no
 * undoing.
 */
#include "editing/ui/favorite_add_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>
#include <new>

#include "editing/ui/info_list_ctrl.h"
#include "editing/ui/param_list_ctrl.h"
#include "shared/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

constexpr int kMsgInsufficientMemory = 28;   // MSG028
constexpr int kMsgRemove = 45;               // MSG045
constexpr int kMsgOverwrite = 46;            // MSG046
constexpr int kMsgListFull = 47;             // MSG047
constexpr int kMsgCannotOpen = 48;           // MSG048
constexpr int kMsgCannotSave = 49;           // MSG049

// The picture box holds a camera thumbnail (160 x 120) at its own size.
constexpr int kPictureBoxWidth = 164;
constexpr int kPictureBoxHeight = 124;

QString Label(const char* key) { return CaptionText(key) + QStringLiteral(" :"); }

}  // namespace

CFavoriteAddDlg::CFavoriteAddDlg(const std::vector<FavoriteSource>& sources, const ENHANCE_PARAM& record,
                                 const std::string& filePath, QWidget* parent)
    : CDpiDialog(parent), path_(filePath), record_(std::make_unique<ENHANCE_PARAM>(record)) {
    setWindowTitle(CaptionText("CAP_FAVORITE_001"));
    // Must come before BuildControls, which uses pictureMade_ and picture_ to fill the picture
    // box. The list is read after the controls exist because Refill writes to them.
    pictureMade_ = CFavoritePicture::Make(sources, *record_, &picture_);
    BuildControls();

    std::vector<CFavoriteInfo> entries;
    if (CFavoritesFile::Read(path_, &entries) == CFavoritesFile::ReadResult::Failed) {
        // What was read before the failure stays in the list.
        CMessageBox::Error(parent, MessageText(kMsgCannotOpen));
    }
    list_ = CFavoriteEditList(std::move(entries));
    Refill();
}

CFavoriteAddDlg::~CFavoriteAddDlg() = default;

void CFavoriteAddDlg::BuildControls() {
    pictureLabel_ = new QLabel(this);
    pictureLabel_->setFixedSize(kPictureBoxWidth, kPictureBoxHeight);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setFrameShape(QFrame::StyledPanel);
    if (pictureMade_) {
        // PictureOf takes a favourites entry, so the picture is wrapped in a temporary one that
        // holds just the size and the pixels.
        CFavoriteInfo shown;
        shown.width = picture_.width;
        shown.height = picture_.height;
        shown.pixels = picture_.pixels;
        QImage image = CInfoListCtrl::PictureOf(shown);
        // The 4 taken off each side leaves 160 x 120 for the image. Larger pictures are scaled
        // down with their proportions kept: 320 x 200 becomes 160 x 100. Smaller ones are shown at
        // their own size.
        if (image.width() > kPictureBoxWidth - 4 || image.height() > kPictureBoxHeight - 4) {
            image = image.scaled(kPictureBoxWidth - 4, kPictureBoxHeight - 4, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        }
        pictureLabel_->setPixmap(QPixmap::fromImage(image));
    }
    comment_ = new QLineEdit(this);
    params_ = new CParamListCtrl(this);
    params_->ShowParameters(record_.get());
    favorites_ = new CInfoListCtrl(this);
    register_ = new QPushButton(CaptionText("CAP_FAVORITE_010"), this);
    delete_ = new QPushButton(CaptionText("CAP_FAVORITE_012"), this);
    ok_ = new QPushButton(CaptionText("CAP_FAVORITE_013"), this);
    cancel_ = new QPushButton(CaptionText("CAP_FAVORITE_014"), this);
    for (QPushButton* b : {register_, delete_, ok_, cancel_}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    ok_->setDefault(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(Label("CAP_FAVORITE_003"), this));
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(pictureLabel_);
    pictureRow->addStretch(1);
    left->addLayout(pictureRow);
    left->addWidget(new QLabel(Label("CAP_FAVORITE_004"), this));
    left->addWidget(comment_);
    left->addWidget(params_, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(register_);
    middle->addWidget(delete_);
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(Label("CAP_FAVORITE_007"), this));
    right->addWidget(favorites_, 1);

    auto* columns = new QHBoxLayout;
    // The left and right columns share the spare width 5 to 6; the buttons between them get no
    // stretch and keep their own width.
    columns->addLayout(left, 5);
    columns->addLayout(middle);
    columns->addLayout(right, 6);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(buttons);
    // Leaves height for five rows of the list, plus 32 pixels.
    favorites_->setMinimumSize(440, 5 * CInfoListCtrl::kRowHeight + 32);

    connect(register_, &QPushButton::clicked, this, &CFavoriteAddDlg::Register);
    connect(delete_, &QPushButton::clicked, this, &CFavoriteAddDlg::Delete);
    connect(ok_, &QPushButton::clicked, this, &CFavoriteAddDlg::Ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // list_ has to know the selection because Register and Delete act on it and CanDelete decides
    // whether the Delete button is enabled.
    connect(favorites_, &CInfoListCtrl::selectedChanged, this, [this](int index) {
        list_.Select(index);
        UpdateButtons();
    });
}

std::string CFavoriteAddDlg::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local struct instead of the static buffer localtime shares between callers. tm_year
    // counts from 1900 and tm_mon from 0, hence the + 1900 and + 1 below.
    localtime_r(&now, &local);
    return CFavoritesFile::DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// To be called after each change to list_. The entries are set before the selection because the
// selected index refers to the new rows.
void CFavoriteAddDlg::Refill() {
    favorites_->SetEntries(list_.entries());
    favorites_->SetSelected(list_.selected());
    UpdateButtons();
}

void CFavoriteAddDlg::UpdateButtons() {
    // Registering depends on the picture alone. It stays possible with an entry selected, where it
    // leads to the overwrite question.
    register_->setEnabled(pictureMade_);
    delete_->setEnabled(list_.CanDelete());
}

void CFavoriteAddDlg::Register() {
    // Register is public and can be called without the button, so disabling the button is not
    // enough to keep out a set with no picture.
    if (!pictureMade_) return;
    CFavoriteInfo entry;
    // The pixels and texts are copied into a local entry first. If memory runs out here, the user
    // is told and list_ is unchanged.
    try {
        entry.width = picture_.width;
        entry.height = picture_.height;
        entry.pixels = picture_.pixels;
        entry.date = Today();
        entry.comment = comment_->text().toStdString();
        *entry.params = *record_;
    } catch (const std::bad_alloc&) {
        CMessageBox::Error(this, MessageText(kMsgInsufficientMemory));
        return;
    }
    // The list decides which case applies. Only an append or a confirmed overwrite reaches Refill;
    // a full list or a declined question returns before it.
    switch (list_.Register(entry)) {
    case CFavoriteEditList::RegisterStep::Appended:
        break;
    case CFavoriteEditList::RegisterStep::ListFull:
        CMessageBox::Warning(this, MessageText(kMsgListFull));
        return;
    case CFavoriteEditList::RegisterStep::AskOverwrite:
        if (!CMessageBox::AskOkCancel(this, MessageText(kMsgOverwrite))) return;
        // The replacement happens here, after the user agreed, with the same entry that was
        // offered to Register.
        list_.Overwrite(entry);
        break;
    }
    Refill();
}

void CFavoriteAddDlg::Delete() {
    // Tested before the question so that the user is not asked to confirm a removal that cannot
    // take place.
    if (!list_.CanDelete()) return;
    if (!CMessageBox::AskOkCancel(this, MessageText(kMsgRemove))) return;
    list_.Delete();
    Refill();
}

void CFavoriteAddDlg::Ok() {
    // The dialog result is Accepted whether or not the write succeeds, so a caller that needs to
    // know if the file was written must check saved().
    saved_ = CFavoritesFile::Write(path_, list_.entries());
    if (!saved_) CMessageBox::Error(this, MessageText(kMsgCannotSave));
    accept();
}

void CFavoriteAddDlg::keyPressEvent(QKeyEvent* event) {
    // Escape is Cancel; Enter does not close the dialog by itself.
    if (event->key() == Qt::Key_Escape) {
        // Closes without writing, which drops the changes held in list_. The return keeps the base
        // class from handling the same key again.
        reject();
        return;
    }
    CDpiDialog::keyPressEvent(event);
}

}  // namespace lumidesk
