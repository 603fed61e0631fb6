/*
 * Edits the vignetting correction (lens and intensity) and the highlight and shadow levels, and
 * saves or loads the vignetting pair as a file. The sliders apply through their binders, while the
 * lens list and a loaded file build their records here with ApplyField. Entry 0 of the lens list
 * means no lens, and the intensity slider is usable just with another entry chosen. ShowParameters
 * and EnableControls share enabled_, so filling the page brings the intensity slider in line with
 * the lens without changing whether the page is enabled.
 */
#include "editing/ui/special_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "editing/ui/param_file_dialog.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {
constexpr int kSliderPage = 5;
}

CSpecialPage::CSpecialPage(QWidget* parent) : CPageBase(parent) {
    lens_ = new QComboBox(this);
    lens_->setObjectName(QStringLiteral("lensList"));
    // The caption keys count from 1 but the list counts from 0, so key 01 is entry 0 and the last
    // key is entry VIGNETTING_LENS_COUNT. An entry's index is thus the lens number stored in the
    // record.
    for (int i = 1; i <= VIGNETTING_LENS_COUNT + 1; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "CAP_SPECIAL_LENS_%02d", i);
        lens_->addItem(CaptionText(key));
    }
    intensity_ = BindSlider(ParamId::VignettingIntensity, {.page = kSliderPage});
    highlight_ = BindSlider(ParamId::Highlight, {.page = kSliderPage});
    shadow_ = BindSlider(ParamId::Shadow, {.page = kSliderPage});
    save_ = new QPushButton(CaptionText("CAP_SPECIAL_005"), this);
    load_ = new QPushButton(CaptionText("CAP_SPECIAL_006"), this);
    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // page does not run OnLensChosen.
    connect(lens_, qOverload<int>(&QComboBox::activated), this, &CSpecialPage::OnLensChosen);
    connect(save_, &QPushButton::clicked, this, &CSpecialPage::SaveFile);
    connect(load_, &QPushButton::clicked, this, &CSpecialPage::LoadFile);

    auto* vignetting = new QGroupBox(CaptionText("CAP_SPECIAL_002"), this);
    auto* vg = new QGridLayout(vignetting);
    vg->addWidget(new QLabel(CaptionText("CAP_SPECIAL_003"), vignetting), 0, 0);
    vg->addWidget(lens_, 0, 1);
    vg->addWidget(new QLabel(CaptionText("CAP_SPECIAL_004"), vignetting), 1, 0);
    vg->addLayout(SliderRow(intensity_), 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(load_);
    vg->addLayout(buttons, 2, 0, 1, 2);
    vg->setColumnStretch(1, 1);

    auto* levels = new QGroupBox(CaptionText("CAP_SPECIAL_007"), this);
    auto* lg = new QGridLayout(levels);
    lg->addWidget(new QLabel(CaptionText("CAP_SPECIAL_008"), levels), 0, 0);
    lg->addLayout(SliderRow(highlight_), 0, 1);
    lg->addWidget(new QLabel(CaptionText("CAP_SPECIAL_009"), levels), 1, 0);
    lg->addLayout(SliderRow(shadow_), 1, 1);
    lg->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vignetting);
    layout->addWidget(levels);
    layout->addStretch(1);

    // The configuration's last settings.
    const CAppConfiguration* config = TheAppContext().configuration;
    if (config && config->lastParams) ShowParameters(false, *config->lastParams);
    // The page starts disabled, though already filled, until EnableControls is called with true.
    EnableControls(false);
}

void CSpecialPage::ShowParameters(bool reset, const ENHANCE_PARAM& record) {
    Guard guard(this);
    const int lens = reset ? 0 : record.vignettingLens;
    // A lens number outside the list, such as VIGNETTING_LENS_COUNT + 1, is shown as entry 0.
    lens_->setCurrentIndex(lens >= 1 && lens <= VIGNETTING_LENS_COUNT ? lens : 0);
    intensity_->ShowValue(reset ? 0 : record.vignettingIntensity);
    highlight_->ShowValue(reset ? 0 : record.levelsHighlight);
    shadow_->ShowValue(reset ? 0 : record.levelsShadow);
    // Called again with the unchanged state because the intensity slider depends on the lens entry
    // that was just set; it must come after setCurrentIndex.
    EnableControls(enabled_);
}

void CSpecialPage::EnableControls(bool enable) {
    enabled_ = enable;
    for (QWidget* w : {static_cast<QWidget*>(lens_), static_cast<QWidget*>(save_), static_cast<QWidget*>(load_)})
        w->setEnabled(enable);
    highlight_->setEnabled(enable);
    shadow_->setEnabled(enable);
    intensity_->setEnabled(enable && lens_->currentIndex() != 0);
}

void CSpecialPage::OnLensChosen(int index) {
    if (guarded()) return;
    intensity_->setEnabled(enabled_ && index != 0);
    // The old lens is read before ApplyField, since afterwards the set may already hold the new
    // one and the comparison below would find no change.
    const int before = changeSink() ? changeSink()->CurrentSet().vignettingLens : 0;
    // Lens and intensity go into one record, so a new lens starts at intensity 0 in the same
    // change.
    ApplyField(ChangeKind::FocalLength, [index](ENHANCE_PARAM& p) {
        p.vignettingLens = index;
        p.vignettingIntensity = 0;
    });
    if (index != before) {
        Guard guard(this);
        // ShowValue moves the slider to 0 without a second apply and also makes 0 the binder's
        // last applied value, so later moves are compared with it.
        intensity_->ShowValue(0);
    }
}

void CSpecialPage::SaveFile() {
    const std::string path = CParamFileDialog::Choose(this, ParamFileKind::Vignetting, true);
    if (path.empty()) return;
    // The block is filled from the controls, so the file gets what the page shows.
    VignettingBlock b;
    b.lens = static_cast<uint8_t>(lens_->currentIndex());
    b.intensity = static_cast<int8_t>(intensity_->value());
    if (WriteSef(path, b) != 0) CParamFileDialog::ReportSaveFailure(this);
}

void CSpecialPage::LoadFile() {
    VignettingBlock b;
    // When the choice is cancelled or the file cannot be read, the controls and the set stay as
    // they were.
    if (!CParamFileDialog::LoadChosen(this, ParamFileKind::Vignetting, ReadSef, &b)) return;
    {
        // The guard has its own block because ApplyField does nothing while it is held. It must be
        // released before the call below, or the loaded values would appear in the controls
        // without reaching the set.
        Guard guard(this);
        lens_->setCurrentIndex(b.lens <= VIGNETTING_LENS_COUNT ? b.lens : 0);
        intensity_->ShowValue(b.intensity);
        intensity_->setEnabled(enabled_ && b.lens != 0);
    }
    // Both values travel in one record, so loading a file is a single change and not one for the
    // lens and another for the intensity.
    ApplyField(ChangeKind::Vignetting, [&b](ENHANCE_PARAM& p) {
        p.vignettingLens = b.lens;
        p.vignettingIntensity = b.intensity;
    });
}

}  // namespace lumidesk
