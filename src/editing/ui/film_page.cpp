/*
 * Shows and edits the film type with its sliders and monochrome filter, and passes edits through
 * the base page to the change sink. Choosing a film or loading a file builds a full film record
 * and applies it as one FilmType change, while the filter list changes a single field. Display
 * updates run under Guard so that values being shown do not come back as edits. EnableControls
 * reads the film type from the list, so the list has to be set before it is called.
 */
#include "editing/ui/film_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

#include "editing/ui/param_file_dialog.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

// The order is that of the Slider enum, which indexes sliders_, and the captions below follow it
// too. Moving an entry in one place alone would put a value beside the wrong label.
const ParamId kSliderParams[CFilmPage::kSliderCount] = {ParamId::Saturation, ParamId::FilmTint, ParamId::EdgeEnhance,
                                                        ParamId::Contrast, ParamId::NoiseReduction};
const char* const kSliderCaptions[CFilmPage::kSliderCount] = {"CAP_FILM_004", "CAP_FILM_006", "CAP_FILM_005",
                                                              "CAP_FILM_007", "CAP_FILM_008"};
// The film list in its display order (the parameter table's choice order).
const char* const kFilmCaptions[] = {"CAP_FILM_FILM_01", "CAP_FILM_FILM_02", "CAP_FILM_FILM_06",
                                     "CAP_FILM_FILM_03", "CAP_FILM_FILM_04", "CAP_FILM_FILM_05"};

// Records hold film codes while the list holds rows; this finds the row whose choice has the code.
// An unknown code gives row 0, so the list still has a selection.
int FilmPosition(int filmType) {
    const auto choices = Param(ParamId::FilmType).choices;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].code == filmType) return static_cast<int>(i);
    return 0;
}

}  // namespace

CFilmPage::CFilmPage(QWidget* parent) : CPageBase(parent) {
    film_ = new QComboBox(this);
    film_->setObjectName(QStringLiteral("filmList"));
    for (const char* key : kFilmCaptions) film_->addItem(CaptionText(key));
    filter_ = new QComboBox(this);
    filter_->setObjectName(QStringLiteral("filterList"));
    for (int i = 1; i <= 5; ++i) {
        char key[32];
        // Caption keys count from 01, but the filter code is the row itself: CAP_FILM_FILTER_03
        // stands in row 2 and is stored as 2.
        std::snprintf(key, sizeof key, "CAP_FILM_FILTER_%02d", i);
        filter_->addItem(CaptionText(key));
    }
    for (int i = 0; i < kSliderCount; ++i) sliders_[i] = BindSlider(kSliderParams[i]);
    save_ = new QPushButton(CaptionText("CAP_FILM_010"), this);
    load_ = new QPushButton(CaptionText("CAP_FILM_011"), this);
    // activated is sent for a choice by the user and not for setCurrentIndex, so SelectFilm and
    // ShowSettings do not start a change through the two lists.
    connect(film_, qOverload<int>(&QComboBox::activated), this, &CFilmPage::OnFilmChosen);
    connect(filter_, qOverload<int>(&QComboBox::activated), this, [this](int code) {
        ApplyField(ChangeKind::MonochromeFilter, [code](ENHANCE_PARAM& p) { p.monochromeFilter = code; });
    });
    connect(save_, &QPushButton::clicked, this, &CFilmPage::SaveFile);
    connect(load_, &QPushButton::clicked, this, &CFilmPage::LoadFile);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(CaptionText("CAP_FILM_002"), this));
    top->addWidget(film_, 1);
    auto* custom = new QGroupBox(CaptionText("CAP_FILM_003"), this);
    auto* grid = new QGridLayout(custom);
    for (int i = 0; i < kSliderCount; ++i) {
        grid->addWidget(new QLabel(CaptionText(kSliderCaptions[i]), custom), i, 0);
        grid->addLayout(SliderRow(sliders_[i]), i, 1);
    }
    grid->addWidget(new QLabel(CaptionText("CAP_FILM_009"), custom), kSliderCount, 0);
    grid->addWidget(filter_, kSliderCount, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(load_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(custom);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // The configuration's last film settings.
    const CAppConfiguration* config = TheAppContext().configuration;
    if (config && config->lastParams) {
        Guard guard(this);
        SelectFilm(config->lastParams->filmType);
        ShowSettings(config->lastParams->filmType, *config->lastParams);
    }
    // This also stores false in enabled_, so later display updates keep the page disabled until
    // EnableControls(true) is called.
    EnableControls(false);
}

int CFilmPage::filmType() const {
    const auto choices = Param(ParamId::FilmType).choices;
    const int position = film_->currentIndex();
    // No selection, or a row beyond the table's choices, reads as As Shot.
    return position >= 0 && position < static_cast<int>(choices.size()) ? choices[position].code : FILM_AS_SHOT;
}

void CFilmPage::SelectFilm(int filmType) { film_->setCurrentIndex(FilmPosition(filmType)); }

// The five sliders and the filter; a filter shows only for Black & White.
void CFilmPage::ShowSettings(int filmType, const ENHANCE_PARAM& values) {
    for (int i = 0; i < kSliderCount; ++i) sliders_[i]->ShowValue(ParamValue(values, Param(kSliderParams[i])));
    const int filter = values.monochromeFilter;
    // As Shot keeps the filter as well, since the values shown are then the camera's. For other
    // films, or a code outside 0 to MONO_FILTER_RED, row 0 is shown.
    filter_->setCurrentIndex(filmType == FILM_BLACK_WHITE || filmType == FILM_AS_SHOT
                                 ? (filter >= 0 && filter <= MONO_FILTER_RED ? filter : 0)
                                 : 0);
}

void CFilmPage::ShowParameters(bool reset, const ENHANCE_PARAM& record) {
    Guard guard(this);
    // The film values inside an As Shot record are not used. The camera settings of the shown
    // image take their place, or zeros when there are none, because CameraSettings clears its
    // output on failure.
    if (reset || record.filmType == FILM_AS_SHOT) {
        auto camera = std::make_unique<ENHANCE_PARAM>();
        CameraSettings(camera.get());
        SelectFilm(FILM_AS_SHOT);
        ShowSettings(FILM_AS_SHOT, *camera);
    } else {
        SelectFilm(record.filmType);
        ShowSettings(record.filmType, record);
    }
    // The film type may have changed above, so the controls are set again with the stored state.
    EnableControls(enabled_);
}

void CFilmPage::OnDeveloped(int flags, const ENHANCE_PARAM& record) {
    // Without this flag the values on display stay as they are. With it, the sliders and filter
    // take the record's values, but the film list is not moved.
    if (!(flags & kDevelopedOpened)) return;
    Guard guard(this);
    ShowSettings(filmType(), record);
    EnableControls(enabled_);
}

void CFilmPage::EnableControls(bool enable) {
    enabled_ = enable;
    film_->setEnabled(enable);
    save_->setEnabled(enable);
    load_->setEnabled(enable);
    const int type = filmType();
    // As Shot leaves just the film list and the file buttons usable. Black & White opens the
    // filter and locks saturation and tint; the other films do the reverse.
    const bool custom = enable && type != FILM_AS_SHOT;
    const bool bw = type == FILM_BLACK_WHITE;
    sliders_[kSaturation]->setEnabled(custom && !bw);
    sliders_[kTint]->setEnabled(custom && !bw);
    sliders_[kEdge]->setEnabled(custom);
    sliders_[kContrast]->setEnabled(custom);
    sliders_[kNoise]->setEnabled(custom);
    filter_->setEnabled(custom && bw);
}

void CFilmPage::OnFilmChosen(int position) {
    if (guarded()) return;
    auto record = std::make_unique<ENHANCE_PARAM>();
    // Any film but As Shot starts with its sliders and filter at zero, so the customisation of the
    // previous film is dropped.
    std::memset(record.get(), 0, sizeof *record);
    const int type = Param(ParamId::FilmType).choices[static_cast<size_t>(position)].code;
    if (type == FILM_AS_SHOT) CameraSettings(record.get());
    // Set after CameraSettings, which overwrites the whole record, film type included.
    record->filmType = type;
    {
        // The guard has to end with this block: ApplyPartial returns false without applying
        // anything while the page is guarded.
        Guard guard(this);
        ShowSettings(type, *record);
        EnableControls(enabled_);
    }
    ApplyPartial(ChangeKind::FilmType, *record);
}

void CFilmPage::SaveFile() {
    const std::string path = CParamFileDialog::Choose(this, ParamFileKind::Film, true);
    if (path.empty()) return;
    FilmBlock b;
    // The block is taken from the controls, so under As Shot it holds the camera values on
    // display.
    b.filmType = static_cast<uint8_t>(filmType());
    b.saturation = static_cast<int8_t>(sliders_[kSaturation]->value());
    b.tint = static_cast<int8_t>(sliders_[kTint]->value());
    b.edgeEnhance = static_cast<int8_t>(sliders_[kEdge]->value());
    b.contrast = static_cast<int8_t>(sliders_[kContrast]->value());
    b.noiseReduction = static_cast<int8_t>(sliders_[kNoise]->value());
    b.monochromeFilter = static_cast<uint8_t>(filter_->currentIndex());
    if (WriteFsf(path, b) != 0) CParamFileDialog::ReportSaveFailure(this);
}

void CFilmPage::LoadFile() {
    FilmBlock b;
    if (!CParamFileDialog::LoadChosen(this, ParamFileKind::Film, ReadFsf, &b)) return;
    if (!FilmBlockInRange(b)) return;   // refused without a message
    auto record = std::make_unique<ENHANCE_PARAM>();
    std::memset(record.get(), 0, sizeof *record);
    // The slider values of an As Shot file are ignored, and the settings of the image now shown
    // are read instead. The same file can therefore give different values on different images.
    if (b.filmType == FILM_AS_SHOT) {
        CameraSettings(record.get());
    } else {
        record->saturation = b.saturation;
        record->filmTint = b.tint;
        record->edgeEnhance = b.edgeEnhance;
        record->contrast = b.contrast;
        record->noiseReduction = b.noiseReduction;
        record->monochromeFilter = b.monochromeFilter;
    }
    record->filmType = b.filmType;
    {
        // As in OnFilmChosen, the guard covers the display update and is released before the
        // change is applied.
        Guard guard(this);
        SelectFilm(b.filmType);
        ShowSettings(b.filmType, *record);
        EnableControls(enabled_);
    }
    ApplyPartial(ChangeKind::FilmType, *record);
}

}  // namespace lumidesk
