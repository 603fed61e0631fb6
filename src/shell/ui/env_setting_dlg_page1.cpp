/*
 * Lets the user choose between two start-up windows and between showing and hiding the splash
 * screen. The constructor builds both radio pairs, ticks them from the working copy and then
 * connects them. From there a click goes through Set, which copies the working preferences,
 * changes one field and hands the result back with that field's index.
 */
#include "shell/ui/env_setting_dlg_page1.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/env_setting_data.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

// The caller's two-element array receives the new buttons; the group box owns them together with
// their QButtonGroup, which keeps the pair exclusive.
QGroupBox* PairGroup(QWidget* parent, const char* title, const char* first, const char* second, QRadioButton* out[2]) {
    auto* group = new QGroupBox(CaptionText(title), parent);
    auto* box = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    out[0] = new QRadioButton(CaptionText(first), group);
    out[1] = new QRadioButton(CaptionText(second), group);
    buttons->addButton(out[0]);
    buttons->addButton(out[1]);
    box->addWidget(out[0]);
    box->addWidget(out[1]);
    return group;
}

}  // namespace

CEnvSettingDlgPage1::CEnvSettingDlgPage1(CEnvSettingData& settings, QWidget* parent) : QWidget(parent), data_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PairGroup(this, "CAP_PREFERENCES_003", "CAP_PREFERENCES_004", "CAP_PREFERENCES_005", window_));
    layout->addWidget(PairGroup(this, "CAP_PREFERENCES_006", "CAP_PREFERENCES_007", "CAP_PREFERENCES_008", splash_));
    layout->addStretch(1);
    auto* row = new QHBoxLayout();
    default_ = new QPushButton(CaptionText("CAP_PREFERENCES_027"), this);
    row->addStretch(1);
    row->addWidget(default_);
    layout->addLayout(row);

    // A stored value other than 1 ticks the second button, so a 0 looks like a 2; ticking alone
    // does not write the 2 back to the working copy.
    const AppPreferences& w = data_.working();
    (w.startupWindow == 1 ? window_[0] : window_[1])->setChecked(true);
    (w.splashScreen == 1 ? splash_[0] : splash_[1])->setChecked(true);

    connect(window_[0], &QRadioButton::clicked, this, [this] { Set(1, 1); });
    connect(window_[1], &QRadioButton::clicked, this, [this] { Set(1, 2); });
    connect(splash_[0], &QRadioButton::clicked, this, [this] { Set(2, 1); });
    connect(splash_[1], &QRadioButton::clicked, this, [this] { Set(2, 2); });
    // setChecked does not emit clicked, so the two Set calls do the storing and the setChecked
    // calls just move the marks.
    connect(default_, &QPushButton::clicked, this, [this] {
        Set(1, 1);
        Set(2, 1);
        window_[0]->setChecked(true);
        splash_[0]->setChecked(true);
    });
}

void CEnvSettingDlgPage1::Set(int index, int32_t value) {
    AppPreferences v = data_.working();
    if (index == 1) v.startupWindow = value;
    else v.splashScreen = value;
    data_.SetValue(index, v);
}

}  // namespace lumidesk
