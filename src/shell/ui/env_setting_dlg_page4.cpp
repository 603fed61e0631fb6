/*
 * Presents three confirmation switches as check boxes and stores them as 0 or 1 in the working
 * copy. The boxes are filled before their toggled signals are connected, so building the page
 * writes nothing. Afterwards a toggle reaches Set, which maps the box's position to a field and
 * passes the changed copy on. The position is shared by checks_, Set and the preference index, so
 * the order of the boxes matters.
 */
#include "shell/ui/env_setting_dlg_page4.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/env_setting_data.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CEnvSettingDlgPage4::CEnvSettingDlgPage4(CEnvSettingData& settings, QWidget* parent) : QWidget(parent), data_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* preview = new QGroupBox(CaptionText("CAP_PREFERENCES_021"), this);
    auto* previewBox = new QVBoxLayout(preview);
    checks_[0] = new QCheckBox(CaptionText("CAP_PREFERENCES_022"), preview);
    auto* note = new QLabel(CaptionText("CAP_PREFERENCES_023"), preview);
    note->setContentsMargins(24, 0, 0, 0);
    previewBox->addWidget(checks_[0]);
    previewBox->addWidget(note);
    auto* selection = new QGroupBox(CaptionText("CAP_PREFERENCES_024"), this);
    auto* selectionBox = new QVBoxLayout(selection);
    checks_[1] = new QCheckBox(CaptionText("CAP_PREFERENCES_025"), selection);
    checks_[2] = new QCheckBox(CaptionText("CAP_PREFERENCES_026"), selection);
    selectionBox->addWidget(checks_[1]);
    selectionBox->addWidget(checks_[2]);
    layout->addWidget(preview);
    layout->addWidget(selection);
    layout->addStretch(1);
    auto* row = new QHBoxLayout();
    default_ = new QPushButton(CaptionText("CAP_PREFERENCES_027"), this);
    row->addStretch(1);
    row->addWidget(default_);
    layout->addLayout(row);

    const AppPreferences& w = data_.working();
    checks_[0]->setChecked(w.confirmRestore != 0);
    checks_[1]->setChecked(w.confirmRemove != 0);
    checks_[2]->setChecked(w.confirmRemoveAll != 0);
    for (int i = 0; i < 3; ++i)
        connect(checks_[i], &QCheckBox::toggled, this, [this, i](bool on) { Set(i, on); });
    connect(default_, &QPushButton::clicked, this, [this] {
        for (QCheckBox* c : checks_) c->setChecked(true);
        // setChecked emits toggled just for boxes that were off. This loop also writes a plain 1
        // for a box that was already ticked, for example one whose stored value was 2.
        for (int i = 0; i < 3; ++i) Set(i, true);
    });
}

void CEnvSettingDlgPage4::Set(int which, bool on) {
    AppPreferences v = data_.working();
    const int32_t value = on ? 1 : 0;
    if (which == 0) v.confirmRestore = value;
    else if (which == 1) v.confirmRemove = value;
    else v.confirmRemoveAll = value;
    // Positions 0, 1 and 2 become the preference indexes 5, 6 and 7.
    data_.SetValue(5 + which, v);
}

}  // namespace lumidesk
