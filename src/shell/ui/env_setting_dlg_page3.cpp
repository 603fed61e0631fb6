/*
 * Offers three exclusive choices for what a restore applies, each a radio button with a label
 * under it. Choice numbers run from 1 to 3 while radios_ is indexed from 0, and the constructor
 * converts between the two in both directions. Clicks and the default button go through Set, which
 * edits a copy of the working preferences and returns it under index 4.
 */
#include "shell/ui/env_setting_dlg_page3.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/env_setting_data.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CEnvSettingDlgPage3::CEnvSettingDlgPage3(CEnvSettingData& settings, QWidget* parent) : QWidget(parent), data_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(CaptionText("CAP_PREFERENCES_013"), this);
    auto* box = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    static const char* const kKeys[3][2] = {{"CAP_PREFERENCES_014", "CAP_PREFERENCES_015"},
                                            {"CAP_PREFERENCES_016", "CAP_PREFERENCES_017"},
                                            {"CAP_PREFERENCES_018", "CAP_PREFERENCES_019"}};
    for (int i = 0; i < 3; ++i) {
        radios_[i] = new QRadioButton(CaptionText(kKeys[i][0]), group);
        buttons->addButton(radios_[i]);
        box->addWidget(radios_[i]);
        auto* note = new QLabel(CaptionText(kKeys[i][1]), group);
        note->setContentsMargins(24, 0, 0, 4);
        box->addWidget(note);
        // The lambda copies i, so the third button, with i = 2, still stores 3 after the loop has
        // ended.
        connect(radios_[i], &QRadioButton::clicked, this, [this, i] { Set(i + 1); });
    }
    layout->addWidget(group);
    layout->addStretch(1);
    auto* row = new QHBoxLayout();
    default_ = new QPushButton(CaptionText("CAP_PREFERENCES_027"), this);
    row->addStretch(1);
    row->addWidget(default_);
    layout->addLayout(row);

    const int32_t v = data_.working().restoreApplies;
    // A stored 1 or 2 picks the first or second button; whatever else is stored, 0 included, shows
    // as the third.
    radios_[v == 1 ? 0 : v == 2 ? 1 : 2]->setChecked(true);
    connect(default_, &QPushButton::clicked, this, [this] {
        Set(3);
        radios_[2]->setChecked(true);
    });
}

void CEnvSettingDlgPage3::Set(int choice) {
    AppPreferences v = data_.working();
    v.restoreApplies = choice;
    data_.SetValue(4, v);
}

}  // namespace lumidesk
