/*
 * Builds the dialog for the output settings, fills its controls from a COutputCondition and writes
 * them back when OK succeeds. The constructor creates the controls, loads the values through
 * DialogValuesFrom and connects the signals last. While the dialog is open the controls hold the
 * state, and the number boxes are normalised when they lose the focus. TryAccept normalises them
 * again, checks or creates the folder, gathers the values for AcceptDialogValues and closes the
 * dialog. Cancel leaves conditions_ as it was, but a folder picked with the folder button has been
 * remembered by then.
 */
#include "batch/ui/output_param_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/file_tools.h"
#include "shell/app_context.h"
#include "shared/localize_mgr.h"
#include "shell/machine_settings.h"
#include "shared/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

// Index 0 of the size list takes caption 5 and indexes 1 to 4 take captions 1 to 4. The index, not
// the caption number, is what goes in and out as sizeIndex.
constexpr int kOutputSizeCaptions[kOutputSizeCount] = {5, 1, 2, 3, 4};   // CAP_OUTPUT_SIZE_0n by index
// The rule behind each folder radio button, in button order. The captions in the constructor, the
// initial check there and folderRuleRadio depend on the same order. FOLDERS_BY_CD_SIZE has no
// button.
constexpr int kFolderRules[3] = {FOLDERS_SAME, FOLDERS_BY_DATE, FOLDERS_BY_USER_SIZE};

QString Caption(const char* key) { return CaptionText(key); }

QString Joined(const std::vector<int>& messages) {
    QStringList texts;
    for (int n : messages) texts << MessageText(n);
    return texts.join(QLatin1Char('\n'));
}

CMachineSettings Machine() {
    return CMachineSettings(CMachineSettings::DefaultPath(TheAppContext().programFolder));
}

}  // namespace

COutputParamDlg::COutputParamDlg(const COutputCondition& conditions, QWidget* parent)
    : CDpiDialog(parent), conditions_(conditions) {
    setWindowTitle(Caption("CAP_OUTPUT_001"));
    // Must be set before the folder text is worked out further down, since the constructor calls
    // readRemembered_ there.
    readRemembered_ = [] { return Machine().ReadFolder(CMachineSettings::kOutFolderName); };
    writeRemembered_ = [](const std::string& folder) {
        // A folder longer than kMaxValue is silently not remembered, and the earlier one stays.
        if (folder.size() <= CMachineSettings::kMaxValue) Machine().WriteFolder(CMachineSettings::kOutFolderName, folder);
    };
    // A cancelled folder dialog returns an empty text, which ChooseFolder takes as "no choice".
    chooser_ = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
    };

    auto* grid = new QGridLayout(this);

    auto* spaceGroup = new QGroupBox(Caption("CAP_OUTPUT_002"), this);
    // The row number is the value that is loaded and saved, so the order of the items matters,
    // here as in the size and format boxes.
    colourSpace_ = new QComboBox(spaceGroup);
    colourSpace_->addItem(Caption("CAP_OUTPUT_COLOR_SPACE_01"));
    colourSpace_->addItem(Caption("CAP_OUTPUT_COLOR_SPACE_02"));
    (new QVBoxLayout(spaceGroup))->addWidget(colourSpace_);
    grid->addWidget(spaceGroup, 0, 0);

    auto* sizeGroup = new QGroupBox(Caption("CAP_OUTPUT_003"), this);
    size_ = new QComboBox(sizeGroup);
    for (int i = 0; i < kOutputSizeCount; ++i) {
        // The number is padded to two digits, so index 0 asks for "CAP_OUTPUT_SIZE_05". The
        // temporary byte array lives until the whole expression ends, which keeps constData()
        // valid during the call to Caption.
        size_->addItem(Caption(QStringLiteral("CAP_OUTPUT_SIZE_%1").arg(kOutputSizeCaptions[i], 2, 10, QLatin1Char('0'))
                                   .toLatin1().constData()));
    }
    (new QVBoxLayout(sizeGroup))->addWidget(size_);
    grid->addWidget(sizeGroup, 1, 0);

    auto* resGroup = new QGroupBox(Caption("CAP_OUTPUT_004"), this);
    auto* resRow = new QHBoxLayout(resGroup);
    resolution_ = new QLineEdit(resGroup);
    // Limits the typing to four characters; the value itself is put right by
    // NormalizeResolutionText.
    resolution_->setMaxLength(4);
    resolution_->setFixedWidth(60);
    resRow->addWidget(resolution_);
    resRow->addWidget(new QLabel(QStringLiteral("dpi"), resGroup));
    resRow->addWidget(new QLabel(Caption("CAP_OUTPUT_RESO_LIMIT"), resGroup));
    resRow->addStretch(1);
    grid->addWidget(resGroup, 2, 0);

    auto* formatGroup = new QGroupBox(Caption("CAP_OUTPUT_005"), this);
    auto* formatBox = new QVBoxLayout(formatGroup);
    format_ = new QComboBox(formatGroup);
    format_->addItem(Caption("CAP_OUTPUT_SAVE_TYPE_01"));
    format_->addItem(Caption("CAP_OUTPUT_SAVE_TYPE_02"));
    format_->addItem(Caption("CAP_OUTPUT_SAVE_TYPE_03"));
    profile_ = new QCheckBox(Caption("CAP_OUTPUT_009"), formatGroup);
    formatBox->addWidget(format_);
    formatBox->addWidget(profile_);
    grid->addWidget(formatGroup, 3, 0);

    levelGroup_ = new QGroupBox(Caption("CAP_OUTPUT_006"), this);
    auto* levelBox = new QGridLayout(levelGroup_);
    levelSmall_ = new QLabel(Caption("CAP_OUTPUT_007"), levelGroup_);
    levelQuality_ = new QLabel(Caption("CAP_OUTPUT_008"), levelGroup_);
    level_ = new QSlider(Qt::Horizontal, levelGroup_);
    // The slider keeps 5 to 10, while the label beside it shows ten times that, 50 to 100.
    level_->setRange(5, 10);
    level_->setPageStep(1);
    level_->setSingleStep(1);
    level_->setTickInterval(1);
    level_->setTickPosition(QSlider::TicksBelow);
    levelValue_ = new QLabel(levelGroup_);
    levelValue_->setMinimumWidth(30);
    levelUp_ = new QToolButton(levelGroup_);
    levelDown_ = new QToolButton(levelGroup_);
    levelUp_->setArrowType(Qt::UpArrow);
    levelDown_->setArrowType(Qt::DownArrow);
    levelUp_->setFixedSize(18, 12);
    levelDown_->setFixedSize(18, 12);
    auto* updown = new QVBoxLayout();
    updown->setSpacing(0);
    updown->addWidget(levelUp_);
    updown->addWidget(levelDown_);
    levelBox->addWidget(levelSmall_, 0, 0);
    levelBox->addWidget(levelQuality_, 0, 2, Qt::AlignRight);
    levelBox->addWidget(level_, 1, 0, 1, 3);
    levelBox->addWidget(levelValue_, 1, 3);
    levelBox->addLayout(updown, 1, 4);
    grid->addWidget(levelGroup_, 4, 0);

    auto* locGroup = new QGroupBox(Caption("CAP_OUTPUT_010"), this);
    auto* locRow = new QHBoxLayout(locGroup);
    folderButton_ = new QPushButton(Caption("CAP_OUTPUT_011"), locGroup);
    folder_ = new QLineEdit(locGroup);
    folder_->setMinimumWidth(260);
    locRow->addWidget(folderButton_);
    locRow->addWidget(folder_, 1);
    grid->addWidget(locGroup, 0, 1, 2, 1);

    auto* nameGroup = new QGroupBox(Caption("CAP_OUTPUT_012"), this);
    auto* nameBox = new QVBoxLayout(nameGroup);
    // Each set of radio buttons has its own group, so choosing a naming rule never unchecks a
    // folder rule. The button index is the naming rule itself.
    auto* nameButtons = new QButtonGroup(this);
    const char* const nameKeys[3] = {"CAP_OUTPUT_013", "CAP_OUTPUT_014", "CAP_OUTPUT_015"};
    for (int i = 0; i < 3; ++i) {
        naming_[i] = new QRadioButton(Caption(nameKeys[i]), nameGroup);
        nameButtons->addButton(naming_[i], i);
        nameBox->addWidget(naming_[i]);
    }
    grid->addWidget(nameGroup, 2, 1, 2, 1);

    auto* folderGroup = new QGroupBox(Caption("CAP_OUTPUT_016"), this);
    auto* folderBox = new QVBoxLayout(folderGroup);
    auto* folderButtons = new QButtonGroup(this);
    const char* const folderKeys[3] = {"CAP_OUTPUT_017", "CAP_OUTPUT_018", "CAP_OUTPUT_020"};
    for (int i = 0; i < 3; ++i) {
        folderRules_[i] = new QRadioButton(Caption(folderKeys[i]), folderGroup);
        folderButtons->addButton(folderRules_[i], i);
        folderBox->addWidget(folderRules_[i]);
    }
    auto* sizeRow = new QHBoxLayout();
    userSize_ = new QLineEdit(folderGroup);
    userSize_->setMaxLength(5);
    userSize_->setFixedWidth(60);
    sizeRow->addSpacing(24);
    sizeRow->addWidget(userSize_);
    sizeRow->addWidget(new QLabel(Caption("CAP_OUTPUT_023"), folderGroup));
    sizeRow->addStretch(1);
    folderBox->addLayout(sizeRow);
    grid->addWidget(folderGroup, 4, 1);

    auto* buttons = new QHBoxLayout();
    ok_ = new QPushButton(Caption("CAP_OUTPUT_021"), this);
    cancel_ = new QPushButton(Caption("CAP_OUTPUT_022"), this);
    ok_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // The conditions into the controls.
    const std::string folderText =
        InitialFolderText(conditions_.outputFolder, readRemembered_(), CFileTools::DocumentsFolder());
    const OutputDialogValues v = DialogValuesFrom(conditions_, folderText);
    colourSpace_->setCurrentIndex(v.colourSpaceItem);
    size_->setCurrentIndex(v.sizeIndex);
    resolution_->setText(QString::number(v.resolution));
    format_->setCurrentIndex(v.saveFormatItem);
    profile_->setChecked(v.embedProfile);
    level_->setValue(v.saveLevel);
    folder_->setText(QString::fromStdString(v.folder));
    // namingRule is used directly as an array index, so DialogValuesFrom has to deliver 0 to 2.
    naming_[v.namingRule]->setChecked(true);
    // The reverse of kFolderRules: user size checks the third button, date the second, and any
    // other rule falls back to the first.
    folderRules_[v.folderRuleShown == FOLDERS_BY_USER_SIZE ? 2 : v.folderRuleShown == FOLDERS_BY_DATE ? 1 : 0]
        ->setChecked(true);
    userSize_->setText(QString::number(v.userSize));
    // No signal is connected yet, so setting the values above updated nothing. These two calls set
    // the first level text and enabled states.
    UpdateSaveLevel();
    UpdateUserSize();

    connect(format_, &QComboBox::currentIndexChanged, this, [this] { UpdateSaveLevel(); });
    connect(level_, &QSlider::valueChanged, this, [this] { UpdateSaveLevel(); });
    // setValue clamps to the slider's range, and a real change emits valueChanged, which refreshes
    // the label through UpdateSaveLevel.
    connect(levelUp_, &QToolButton::clicked, this, [this] { level_->setValue(StepSaveLevel(level_->value(), true)); });
    connect(levelDown_, &QToolButton::clicked, this, [this] { level_->setValue(StepSaveLevel(level_->value(), false)); });
    // toggled comes from the button going off as well as from the one going on. UpdateUserSize
    // reads the third button instead of the signal's argument, so it does not matter which of them
    // called.
    for (QRadioButton* r : folderRules_) connect(r, &QRadioButton::toggled, this, [this] { UpdateUserSize(); });
    connect(folderButton_, &QPushButton::clicked, this, &COutputParamDlg::ChooseFolder);
    // The result can be dropped because TryAccept closes the dialog itself on success and leaves
    // it open otherwise.
    connect(ok_, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resolution_->installEventFilter(this);
    userSize_->installEventFilter(this);
}

// write is later called without a test, so it must hold a function; calling an empty std::function
// throws std::bad_function_call.
void COutputParamDlg::SetRememberedFolder(std::function<std::string()> read,
                                          std::function<void(const std::string&)> write) {
    readRemembered_ = std::move(read);
    writeRemembered_ = std::move(write);
}

QRadioButton* COutputParamDlg::namingRadio(int rule) const { return rule >= 0 && rule <= 2 ? naming_[rule] : nullptr; }

// Returns null for a rule without a button, FOLDERS_BY_CD_SIZE among them, so callers must test
// the result.
QRadioButton* COutputParamDlg::folderRuleRadio(int rule) const {
    switch (rule) {
    case FOLDERS_SAME: return folderRules_[0];
    case FOLDERS_BY_DATE: return folderRules_[1];
    case FOLDERS_BY_USER_SIZE: return folderRules_[2];
    default: return nullptr;
    }
}

void COutputParamDlg::UpdateSaveLevel() {
    const bool on = SaveLevelEnabled(format_->currentIndex());
    for (QWidget* w : std::initializer_list<QWidget*>{levelGroup_, levelSmall_, levelQuality_, level_, levelValue_,
                                                      levelUp_, levelDown_})
        w->setEnabled(on);
    // Refreshed even while the controls are disabled, so the text is right when a format with a
    // level is chosen again; a level of 7 shows as 70.
    levelValue_->setText(QString::number(level_->value() * 10));
}

// Disabling the box keeps its text, and TryAccept still reads it under the other folder rules.
void COutputParamDlg::UpdateUserSize() { userSize_->setEnabled(folderRules_[2]->isChecked()); }

void COutputParamDlg::NormalizeResolution() {
    resolution_->setText(QString::number(NormalizeResolutionText(resolution_->text().toStdString())));
}

void COutputParamDlg::NormalizeUserSize() {
    userSize_->setText(QString::number(NormalizeUserSizeText(userSize_->text().toStdString())));
}

// Normalises on the way and then passes the event on, so the line edit still does its own handling
// of the lost focus. The focus also goes when another window is activated, so the text may be
// rewritten then too.
bool COutputParamDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == resolution_) NormalizeResolution();
        else if (watched == userSize_) NormalizeUserSize();
    }
    return CDpiDialog::eventFilter(watched, event);
}

void COutputParamDlg::ChooseFolder() {
    QString start = folder_->text();
    if (start.isEmpty()) start = QString::fromStdString(CFileTools::DocumentsFolder());
    // A missing chooser counts as a cancelled one: the text and the remembered folder stay
    // unchanged.
    const QString chosen = chooser_ ? chooser_(start) : QString();
    if (chosen.isEmpty()) return;
    folder_->setText(chosen);
    writeRemembered_(chosen.toStdString());
}

// Returns false with the dialog still open when the folder is refused, the user declines to create
// it or creating it fails; conditions_ is untouched in those cases.
bool COutputParamDlg::TryAccept() {
    // The focus moves to OK first, so the number boxes' rules run.
    ok_->setFocus();
    // Called directly as well, because no FocusOut arrives if neither box had the focus. Both run
    // before the texts are read, so toInt() below gets a number written by QString::number.
    NormalizeResolution();
    NormalizeUserSize();
    std::string folder = folder_->text().toStdString();
    const FolderCheck check = CheckOutputFolder(folder);
    switch (check) {
    case FolderCheck::Accepted:
        break;
    case FolderCheck::AskCreate:
        if (!CMessageBox::AskOkCancel(this, Joined({msg::kFolderDoesNotExist, msg::kCreateFolder}),
                                      MessageIcon::Question))
            return false;
        // The folder is passed by pointer, so whatever text the call leaves in it is shown in the
        // box and used for the values below.
        if (!CreateOutputFolder(&folder)) {
            CMessageBox::Information(this, Joined({msg::kCouldNotCreateFolder, msg::kConfirmFolderName}));
            return false;
        }
        folder_->setText(QString::fromStdString(folder));
        break;
    // Any other result of the check refuses the folder, with the messages FolderCheckMessages
    // gives for it.
    default:
        CMessageBox::Information(this, Joined(FolderCheckMessages(check)));
        return false;
    }
    OutputDialogValues v;
    v.colourSpaceItem = colourSpace_->currentIndex();
    v.sizeIndex = size_->currentIndex();
    v.resolution = resolution_->text().toInt();
    v.saveFormatItem = format_->currentIndex();
    v.embedProfile = profile_->isChecked();
    v.saveLevel = level_->value();
    v.folder = folder;
    for (int i = 0; i < 3; ++i)
        if (naming_[i]->isChecked()) v.namingRule = i;
    // Unlike the naming rule, the button index has to be translated: the third button gives
    // FOLDERS_BY_USER_SIZE, not 2.
    for (int i = 0; i < 3; ++i)
        if (folderRules_[i]->isChecked()) v.folderRuleShown = kFolderRules[i];
    v.userSize = userSize_->text().toInt();
    // The first write to conditions_, reached only with a folder that was accepted or has just
    // been created.
    AcceptDialogValues(v, &conditions_);
    writeRemembered_(folder);
    accept();
    return true;
}

}  // namespace lumidesk
