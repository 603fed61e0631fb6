/*
 * Drives the white balance from a preset list, two sliders or a sampled gray point, and sends the
 * result to the change sink. User actions end in ApplyListWhiteBalance, ApplyCustom or
 * ApplyGrayPoint; records coming back arrive through ShowParameters and OnDeveloped, which fill
 * the controls under a Guard so that the handlers do not apply them again. The gray box decides
 * which source counts: while it is checked, the list and sliders are inert. gray_ holds the sample
 * and means something only once grayPicked_ is set. Code that changes the gray box, the list or
 * grayPicked_ must be followed by EnableControls(enabled_).
 */
#include "editing/ui/standard_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "editing/ui/custom_slider.h"
#include "editing/ui/param_file_dialog.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

constexpr int kMsgGrayPointMissing = 20;   // MSG020
constexpr int kTemperaturePage = 1000;
constexpr int kTemperatureSpin = 100;
constexpr int kTintPage = 2;
// Indexed by channel number, in the same order as readout_ and the channels of a pixel sample.
const char* const kReadoutKeys[3] = {"CAP_MAIN_016", "CAP_MAIN_017", "CAP_MAIN_018"};

// A remainder of 50 or less rounds down, 51 or more up.
int RoundTemperature(int kelvin) { return (kelvin + 49) / 100 * 100; }

QIcon EyedropperIcon() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.drawLine(QPointF(3, 17), QPointF(11, 9));
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(11, 3, 6, 8), 2, 2);
    // Painting ends before the pixmap is copied into the icon, so the copy is not taken from a
    // pixmap with an active painter.
    p.end();
    return QIcon(pm);
}

}  // namespace

CStandardPage::CStandardPage(QWidget* parent) : CPageBase(parent) {
    preset_ = new QComboBox(this);
    preset_->setObjectName(QStringLiteral("presetList"));
    // The list is built so that an item's position equals its preset code: the caption numbered 17
    // sits at position 0, captions 01 to 16 at positions 1 to 16, and caption 18 at position 17,
    // which is kCustomPosition. Reordering the items would change what is stored as
    // whiteBalancePreset.
    preset_->addItem(CaptionText("CAP_BASIC_WB_17"));
    for (int i = 1; i <= 16; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "CAP_BASIC_WB_%02d", i);
        preset_->addItem(CaptionText(key));
    }
    preset_->addItem(CaptionText("CAP_BASIC_WB_18"));
    // Both sliders share this callback, so a move of either one sends temperature and tint
    // together.
    auto apply = [this](ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
        return ApplyCustom(kind, partial, pushUndo, clearRedo);
    };
    auto commit = [this] {
        if (changeSink()) changeSink()->CommitChange();
    };
    temperature_ = CSliderBinder::Bind(this, ParamId::Temperature,
                                       {.page = kTemperaturePage, .spinStep = kTemperatureSpin, .editWidth = 52},
                                       apply, commit);
    tint_ = CSliderBinder::Bind(this, ParamId::Tint, {.page = kTintPage, .editWidth = 52}, apply, commit);
    // While the temperature slider has the keyboard focus (a drag, the keys)
    // its position goes by 100 K, so the box never shows an odd value.
    connect(temperature_->slider(), &QSlider::valueChanged, this, [this](int value) {
        // Without the focus test, a value shown from a record would be rounded as well. The nested
        // setValue comes back here once with a value that no longer changes: 5251 becomes 5300,
        // and 5300 rounds to itself. The clamp keeps a rounded value inside the slider's limits.
        CCustomSlider* slider = temperature_->slider();
        const int rounded = std::clamp(RoundTemperature(value), slider->minimum(), slider->maximum());
        if (slider->hasFocus() && rounded != value) slider->setValue(rounded);
    });
    grayBox_ = new QCheckBox(CaptionText("CAP_BASIC_007"), this);
    grayBox_->setObjectName(QStringLiteral("grayPointBox"));
    eyedropper_ = new QToolButton(this);
    eyedropper_->setObjectName(QStringLiteral("eyedropper"));
    eyedropper_->setIcon(EyedropperIcon());
    eyedropper_->setCheckable(true);
    for (int c = 0; c < 3; ++c) readout_[c] = new QLabel(CaptionText(kReadoutKeys[c]) + QStringLiteral(" : ---"), this);
    save_ = new QPushButton(CaptionText("CAP_BASIC_005"), this);
    load_ = new QPushButton(CaptionText("CAP_BASIC_006"), this);

    // QComboBox::activated fires for a user's choice but not for setCurrentIndex, whereas toggled
    // also fires for setChecked. Code that sets the gray box or the eyedropper therefore needs a
    // Guard to avoid applying a change.
    connect(preset_, qOverload<int>(&QComboBox::activated), this, &CStandardPage::OnPresetChosen);
    connect(grayBox_, &QCheckBox::toggled, this, &CStandardPage::OnGrayBoxToggled);
    connect(eyedropper_, &QToolButton::toggled, this, [this](bool on) {
        if (guarded() || !changeSink()) return;
        if (on) {
            changeSink()->StartGrayPointTool();
        } else {
            EndGrayPointTool();
        }
    });
    connect(save_, &QPushButton::clicked, this, &CStandardPage::SaveFile);
    connect(load_, &QPushButton::clicked, this, &CStandardPage::LoadFile);

    auto* group = new QGroupBox(CaptionText("CAP_BASIC_002"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(preset_, 0, 0, 1, 2);
    grid->addWidget(new QLabel(CaptionText("CAP_BASIC_003"), group), 1, 0);
    grid->addLayout(SliderRow(temperature_, new QLabel(QStringLiteral("K"), group)), 1, 1);
    grid->addWidget(new QLabel(CaptionText("CAP_BASIC_004"), group), 2, 0);
    // A blank as wide as the "K" keeps both sliders the same length.
    auto* unitBlank = new QLabel(QStringLiteral("K"), group);
    // sizePolicy() returns a copy, so the changed policy has to be set back on the label.
    QSizePolicy blankPolicy = unitBlank->sizePolicy();
    blankPolicy.setRetainSizeWhenHidden(true);
    unitBlank->setSizePolicy(blankPolicy);
    unitBlank->hide();
    grid->addLayout(SliderRow(tint_, unitBlank), 2, 1);
    auto* grayRow = new QHBoxLayout;
    grayRow->addWidget(grayBox_);
    grayRow->addWidget(eyedropper_);
    grayRow->addStretch(1);
    for (QLabel* l : readout_) grayRow->addWidget(l);
    grid->addLayout(grayRow, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(load_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The configuration's last white balance.
    const CAppConfiguration* config = TheAppContext().configuration;
    if (config && config->lastParams) {
        const ENHANCE_PARAM& last = *config->lastParams;
        // The signals are already connected here; the guard keeps the restored state from being
        // applied as if the user had entered it.
        Guard guard(this);
        if (last.whiteBalanceMode == WB_MODE_GRAY_POINT) {
            preset_->setCurrentIndex(0);
            temperature_->ShowValue(WB_TEMPERATURE_MIN);
            tint_->ShowValue(0);
            gray_[0] = last.grayRed;
            gray_[1] = last.grayGreen;
            gray_[2] = last.grayBlue;
            // Set before the box is checked, because checking it runs EnableControls, which reads
            // this flag.
            grayPicked_ = true;
            grayBox_->setChecked(true);
        } else {
            const bool custom = last.whiteBalanceMode == WB_MODE_CUSTOM;
            const int preset = last.whiteBalancePreset;
            // A preset code outside the list falls back to position 0 instead of selecting
            // nothing.
            preset_->setCurrentIndex(custom ? kCustomPosition : (preset >= 0 && preset <= WB_PRESET_AUTO ? preset : 0));
            temperature_->ShowValue(last.colourTemperature);
            tint_->ShowValue(last.tint);
        }
    }
    // The page starts disabled, whatever was restored, until EnableControls(true) is called.
    EnableControls(false);
}

// Without a change sink this is false, which also keeps the eyedropper disabled.
bool CStandardPage::singleMode() const { return changeSink() && changeSink()->InSingleMode(); }

// The one incomplete state is a checked gray box with no sample behind it.
bool CStandardPage::IsComplete() const { return !grayBox_->isChecked() || grayPicked_; }

// Derives the state of the controls from enable, the gray box, the list position and the mode. The
// argument is remembered in enabled_, so handlers can call this again after changing one of those
// inputs without altering whether the page as a whole is enabled.
void CStandardPage::EnableControls(bool enable) {
    enabled_ = enable;
    const bool gray = grayBox_->isChecked();
    const bool listed = enable && !gray;
    preset_->setEnabled(listed);
    // Auto leaves the sliders disabled, since the user sets no temperature or tint for it.
    temperature_->setEnabled(listed && preset_->currentIndex() != WB_PRESET_AUTO);
    tint_->setEnabled(listed && preset_->currentIndex() != WB_PRESET_AUTO);
    // A checked box stays enabled even outside single mode, so that the user can always leave the
    // gray point. Checking it there needs a sample picked earlier, because the eyedropper works in
    // single mode only.
    grayBox_->setEnabled(enable && (singleMode() || grayPicked_ || gray));
    eyedropper_->setEnabled(enable && gray && singleMode());
    save_->setEnabled(enable);
    load_->setEnabled(enable);
}

// Shows a record without applying it. For a reset or a preset, the sliders are filled here just
// when no image is shown; with an image they keep their values until OnDeveloped delivers those of
// the rendered record. A custom record carries its own numbers, so they are shown in both cases.
void CStandardPage::ShowParameters(bool reset, const ENHANCE_PARAM& record) {
    Guard guard(this);
    const bool noImage = !imageShown();
    if (reset) {
        preset_->setCurrentIndex(0);
        if (noImage) {
            temperature_->ShowValue(WB_TEMPERATURE_MIN);
            tint_->ShowValue(0);
        }
        // A reset forgets the sample. The custom and preset branches below keep it, so checking
        // the box again can reuse the earlier gray point.
        grayPicked_ = false;
        grayBox_->setChecked(false);
    } else if (record.whiteBalanceMode == WB_MODE_GRAY_POINT) {
        // The list and sliders keep what they showed, and that is what unchecking the box goes
        // back to.
        gray_[0] = record.grayRed;
        gray_[1] = record.grayGreen;
        gray_[2] = record.grayBlue;
        grayPicked_ = true;
        grayBox_->setChecked(true);
    } else if (record.whiteBalanceMode == WB_MODE_CUSTOM) {
        preset_->setCurrentIndex(kCustomPosition);
        temperature_->ShowValue(record.colourTemperature);
        tint_->ShowValue(record.tint);
        grayBox_->setChecked(false);
    } else {
        const int preset = record.whiteBalancePreset;
        preset_->setCurrentIndex(preset >= 0 && preset <= WB_PRESET_AUTO ? preset : 0);
        if (noImage) {
            temperature_->ShowValue(record.colourTemperature);
            tint_->ShowValue(record.tint);
        }
        grayBox_->setChecked(false);
    }
    EnableControls(enabled_);
}

// Fills in the temperature and tint that a preset led to once the image has been rendered. Custom
// and gray point records are left out, as their controls already show what the user set. A value
// outside its parameter's range is replaced by the default instead of being forced onto the
// slider.
void CStandardPage::OnDeveloped(int flags, const ENHANCE_PARAM& record) {
    if (!(flags & kDevelopedRendered) || record.whiteBalanceMode != WB_MODE_PRESET) return;
    Guard guard(this);
    const ParamDef& t = Param(ParamId::Temperature);
    const ParamDef& n = Param(ParamId::Tint);
    temperature_->ShowValue(ParamInRange(t, record.colourTemperature) ? record.colourTemperature : t.defaultValue);
    tint_->ShowValue(ParamInRange(n, record.tint) ? record.tint : n.defaultValue);
}

void CStandardPage::OnPixelHover(bool inside, const PixelSample& sample) {
    for (int c = 0; c < 3; ++c) {
        const QString key = CaptionText(kReadoutKeys[c]);
        if (!inside) {
            readout_[c]->setText(key + QStringLiteral(" : ---"));
            continue;
        }
        // Deeper samples are reduced to their high byte, so the read-out stays on the 8-bit scale:
        // a 16-bit 51400 shows as 200.
        const int value = sample.displayedBits > 8 ? sample.displayed[c] >> 8 : sample.displayed[c];
        readout_[c]->setText(QStringLiteral("%1 : %2").arg(key).arg(value));
    }
}

// Takes the sample's average rather than the displayed pixel as the gray point, and applies it at
// once. A click outside the image keeps the previous sample. The tool stays active, so the user
// can pick again.
void CStandardPage::OnPixelPicked(bool inside, const PixelSample& sample) {
    if (!inside) return;
    for (int c = 0; c < 3; ++c) gray_[c] = sample.average[c];
    grayPicked_ = true;
    ApplyGrayPoint();
    EnableControls(enabled_);
}

// Releases the eyedropper button when the new mode no longer includes the gray point tool. The
// guard matters: without it the button's toggled handler would call EndGrayPointTool and ask the
// sink to end a tool that has already been left.
void CStandardPage::OnToolModeChanged(int toolMode) {
    if ((toolMode & IParamChangeSink::kToolModeGrayPoint) || !grayBox_->isChecked()) return;
    Guard guard(this);
    eyedropper_->setChecked(false);
    eyedropper_->setEnabled(enabled_ && grayBox_->isEnabled() && singleMode());
}

void CStandardPage::hideEvent(QHideEvent* event) {
    // The tool must not outlive the visible page, but the box stays checked and the sample is
    // kept.
    if (grayBox_->isChecked()) EndGrayPointTool();
    CPageBase::hideEvent(event);
}

// The sink is told first, then the button is released under a guard so that its toggled handler
// does not call this method a second time. When the call comes from that handler the button is
// already up, and setChecked changes nothing.
void CStandardPage::EndGrayPointTool() {
    if (changeSink()) changeSink()->EndGrayPointTool();
    Guard guard(this);
    eyedropper_->setChecked(false);
}

void CStandardPage::ApplyGrayPoint() {
    // The mode field is not written here; the change kind is what marks this as a gray point.
    ApplyField(ChangeKind::GrayPoint, [this](ENHANCE_PARAM& p) {
        p.grayRed = gray_[0];
        p.grayGreen = gray_[1];
        p.grayBlue = gray_[2];
    });
}

// The list's white balance with the displayed temperature and tint.
void CStandardPage::ApplyListWhiteBalance() {
    // The values are read before anything is applied, so the lambdas below do not depend on
    // sliders that an update might refill.
    const int position = preset_->currentIndex();
    const int temperature = temperature_->value();
    const int tint = tint_->value();
    if (position == kCustomPosition) {
        ApplyField(ChangeKind::CustomWhiteBalance, [&](ENHANCE_PARAM& p) {
            p.colourTemperature = temperature;
            p.tint = tint;
        });
        return;
    }
    ApplyField(ChangeKind::WhiteBalancePreset, [&](ENHANCE_PARAM& p) {
        p.whiteBalanceMode = WB_MODE_PRESET;
        p.whiteBalancePreset = position;
        p.colourTemperature = temperature;
        p.tint = tint;
    });
}

void CStandardPage::OnPresetChosen(int position) {
    if (guarded()) return;
    // Runs before the early return because choosing or leaving Auto changes whether the sliders
    // are enabled.
    EnableControls(enabled_);
    if (grayBox_->isChecked()) return;
    int temperature = 0, tint = 0;
    // With no image nothing will be rendered to supply numbers, so the preset's nominal values are
    // shown. If there are none for this position, the sliders keep their values and those are
    // sent.
    if (!imageShown() && PresetNominal(position, &temperature, &tint)) {
        Guard guard(this);
        temperature_->ShowValue(temperature);
        tint_->ShowValue(tint);
    }
    ApplyListWhiteBalance();
}

// The temperature and tint controls: inert with Gray Point checked; the
// temperature goes by 100 K; a new value switches the list to "Custom".
bool CStandardPage::ApplyCustom(ChangeKind, const ENHANCE_PARAM&, bool pushUndo, bool clearRedo) {
    if (guarded() || grayBox_->isChecked()) return false;
    // The incoming kind and partial record are ignored; the new record is built from both sliders.
    // For example, a typed 5250 is shown and sent as 5200, while 5251 becomes 5300.
    const int rounded = RoundTemperature(temperature_->value());
    if (rounded != temperature_->value()) temperature_->ShowValue(rounded);
    {
        Guard guard(this);
        preset_->setCurrentIndex(kCustomPosition);
    }
    // Leaving Auto for Custom changes which controls are usable.
    EnableControls(enabled_);
    auto partial = std::make_unique<ENHANCE_PARAM>();
    // Zeroed first, so no field besides the two set below holds leftover memory.
    std::memset(partial.get(), 0, sizeof *partial);
    partial->colourTemperature = rounded;
    partial->tint = tint_->value();
    return ApplyPartial(ChangeKind::CustomWhiteBalance, *partial, pushUndo, clearRedo);
}

// The controls are refreshed even under a guard, so code that sets the box gets matching enabled
// states, but nothing is applied then. Unchecking ends the tool and returns to the list's white
// balance. Checking applies the sample if there is one; otherwise the image stays as it is until
// OnPixelPicked.
void CStandardPage::OnGrayBoxToggled(bool checked) {
    EnableControls(enabled_);
    if (guarded()) return;
    if (!checked) {
        EndGrayPointTool();
        ApplyListWhiteBalance();
    } else if (grayPicked_) {
        ApplyGrayPoint();
    }
}

void CStandardPage::SaveFile() {
    // Checked before the dialog opens, so the user is not asked for a file name when there is no
    // gray point to write.
    if (grayBox_->isChecked() && !grayPicked_) {
        CMessageBox::Information(this, MessageText(kMsgGrayPointMissing));
        return;
    }
    const std::string path = CParamFileDialog::Choose(this, ParamFileKind::WhiteBalance, true);
    if (path.empty()) return;
    WhiteBalanceBlock b;
    if (grayBox_->isChecked()) {
        EndGrayPointTool();
        b.kind = WB_FILE_GRAY_POINT;
        for (int c = 0; c < 3; ++c) b.gray[c] = gray_[c];
    } else {
        const int position = preset_->currentIndex();
        b.kind = position == kCustomPosition ? WB_FILE_CUSTOM : WB_FILE_PRESET;
        // File numbers are not list positions, so the position is translated before it is written.
        if (b.kind == WB_FILE_PRESET) b.preset = PresetToFileNumber(position);
        // The casts keep 16 and 8 bits, so the slider ranges have to stay within 0 to 65535 and
        // -128 to 127.
        b.temperature = static_cast<uint16_t>(temperature_->value());
        b.tint = static_cast<int8_t>(tint_->value());
    }
    if (WriteKsf(path, b) != 0) CParamFileDialog::ReportSaveFailure(this);
}

// A cancelled or failed load returns before the page is touched. Otherwise the plan decides which
// controls change; they are set under a guard, the enabled states are refreshed, and the result is
// applied once.
void CStandardPage::LoadFile() {
    WhiteBalanceBlock b;
    if (!CParamFileDialog::LoadChosen(this, ParamFileKind::WhiteBalance, ReadKsf, &b)) return;
    const KsfLoadPlan plan = PlanKsfLoad(b);
    switch (plan.action) {
    case KsfLoadPlan::GrayPoint:
        for (int c = 0; c < 3; ++c) gray_[c] = plan.gray[c];
        grayPicked_ = true;
        {
            // Unguarded, checking the box would apply the gray point here and again below.
            Guard guard(this);
            grayBox_->setChecked(true);
        }
        EnableControls(enabled_);
        ApplyGrayPoint();
        break;
    case KsfLoadPlan::Preset: {
        const ENHANCE_PARAM* current = changeSink() ? &changeSink()->CurrentSet() : nullptr;
        {
            Guard guard(this);
            // If the shown image already uses this very preset, the sliders hold the values it led
            // to and are kept; ApplyListWhiteBalance then sends them unchanged. In the other cases
            // the plan's numbers replace them.
            if (!imageShown() || !current || current->whiteBalanceMode != WB_MODE_PRESET ||
                current->whiteBalancePreset != plan.listPosition) {
                temperature_->ShowValue(plan.temperature);
                tint_->ShowValue(plan.tint);
            }
            preset_->setCurrentIndex(plan.listPosition);
            grayBox_->setChecked(false);
        }
        EnableControls(enabled_);
        ApplyListWhiteBalance();
        break;
    }
    case KsfLoadPlan::Custom:
        {
            Guard guard(this);
            temperature_->ShowValue(plan.temperature);
            tint_->ShowValue(plan.tint);
            preset_->setCurrentIndex(kCustomPosition);
            grayBox_->setChecked(false);
        }
        EnableControls(enabled_);
        ApplyListWhiteBalance();
        break;
    case KsfLoadPlan::Nothing:
        break;
    }
}

}  // namespace lumidesk
