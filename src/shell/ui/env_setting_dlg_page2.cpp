/*
 * Keeps a slider, a number box and two arrow buttons on one overexposure level and stores accepted
 * changes in the working copy. The slider is the reference: the arrows move it, and its
 * valueChanged signal stores the level and refreshes the box. Typing takes the opposite path, from
 * the box to the slider, with the slider's signal blocked. Text that is no level in range changes
 * nothing and gives way to the slider's value when the box loses focus.
 */
#include "shell/ui/env_setting_dlg_page2.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/env_setting_data.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

CEnvSettingDlgPage2::CEnvSettingDlgPage2(CEnvSettingData& settings, QWidget* parent) : QWidget(parent), data_(settings) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(CaptionText("CAP_PREFERENCES_010"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(CaptionText("CAP_PREFERENCES_011"), group));
    slider_ = new QSlider(Qt::Horizontal, group);
    slider_->setRange(CEnvSettingData::kLevelMin, CEnvSettingData::kLevelMax);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setTickInterval(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    box_ = new QLineEdit(group);
    box_->setMaxLength(3);
    box_->setFixedWidth(44);
    up_ = new QToolButton(group);
    down_ = new QToolButton(group);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setFixedSize(18, 12);
    down_->setFixedSize(18, 12);
    auto* updown = new QVBoxLayout();
    updown->setSpacing(0);
    updown->addWidget(up_);
    updown->addWidget(down_);
    row->addWidget(slider_, 1);
    row->addWidget(box_);
    row->addLayout(updown);
    row->addWidget(new QLabel(QStringLiteral("%"), group));
    layout->addWidget(group);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout();
    default_ = new QPushButton(CaptionText("CAP_PREFERENCES_027"), this);
    buttons->addStretch(1);
    buttons->addWidget(default_);
    layout->addLayout(buttons);

    // A stored value outside the range shows as its nearer end.
    const int shown = CEnvSettingData::ClampLevel(data_.working().overexposureLevel);
    // Set before the signals are connected, so a clamped value is just shown and the stored one
    // stays as it was until the user changes the level.
    slider_->setValue(shown);
    box_->setText(QString::number(shown));

    connect(slider_, &QSlider::valueChanged, this, [this](int v) { SetLevel(v, true); });
    connect(up_, &QToolButton::clicked, this, [this] { slider_->setValue(slider_->value() + 1); });
    connect(down_, &QToolButton::clicked, this, [this] { slider_->setValue(slider_->value() - 1); });
    connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        // While 95 is typed, the first key gives 9, which is below the minimum and leaves slider
        // and data alone; the second gives 95 and passes.
        if (!ok || v < CEnvSettingData::kLevelMin || v > CEnvSettingData::kLevelMax) return;   // ignored
        // Without the block, valueChanged would run SetLevel with updateBox true and rewrite the
        // text under the user's cursor, turning a typed 095 into 95.
        const QSignalBlocker block(slider_);
        slider_->setValue(v);
        SetLevel(v, false);
    });
    // With the slider already at 95, setValue emits nothing, so the direct SetLevel call is what
    // stores 95 and clears half-typed text from the box.
    connect(default_, &QPushButton::clicked, this, [this] { slider_->setValue(95); SetLevel(95, true); });
    box_->installEventFilter(this);
}

void CEnvSettingDlgPage2::SetLevel(int level, bool updateBox) {
    AppPreferences v = data_.working();
    v.overexposureLevel = level;
    data_.SetValue(3, v);
    if (updateBox) box_->setText(QString::number(level));
}

bool CEnvSettingDlgPage2::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the box shows the slider's position again.
    if (watched == box_ && event->type() == QEvent::FocusOut) box_->setText(QString::number(slider_->value()));
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumidesk
