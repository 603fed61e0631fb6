/*
 * Builds the panel's widgets and keeps them in step with the preview. User actions go out as calls
 * on preview(), which is tested for null before use, and changes come back through the On...
 * handlers, which update the widgets. Using the zoom controls, histogram choices or exposure
 * control first ends a gray-point pick. lastNavigationTool_ remembers the hand or zoom tool to
 * return to after a pick or on a new image, while toolMode_ holds the last mode reported.
 */
#include "browse/ui/view_ctrl_panel.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "browse/preview_zoom.h"
#include "browse/ui/histogram_item.h"
#include "browse/ui/preview_view.h"
#include "editing/ui/custom_slider.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/slider_binder.h"
#include "editing/ui/spin_button.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

enum class Glyph { Hand, ZoomIn, ZoomOut, RotateCw, RotateCcw };

// Small pictures of the tool buttons, drawn once.
QIcon GlyphIcon(Glyph glyph) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    switch (glyph) {
    case Glyph::Hand: {
        p.setBrush(QColor(250, 230, 200));
        p.drawRoundedRect(QRectF(5, 9, 10, 9), 3, 3);
        // The four fingers start 2.6 pixels apart, and the outer two begin 2 pixels lower than the
        // middle ones.
        for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(5 + 2.6 * i, 3 + (i == 0 || i == 3 ? 2 : 0), 2.2, 8), 1, 1);
        break;
    }
    case Glyph::ZoomIn:
    case Glyph::ZoomOut:
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        p.drawLine(QPointF(12, 12), QPointF(18, 18));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        // The plus is the minus glyph with one vertical stroke added.
        if (glyph == Glyph::ZoomIn) p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        break;
    case Glyph::RotateCw:
    case Glyph::RotateCcw: {
        const bool cw = glyph == Glyph::RotateCw;
        QPainterPath arc;
        // Qt counts these angles anticlockwise from three o'clock. 150 - 240 is -90 and 30 + 240
        // is 270, so both arcs end at the bottom of the circle.
        arc.arcMoveTo(QRectF(3, 3, 14, 14), cw ? 150 : 30);
        arc.arcTo(QRectF(3, 3, 14, 14), cw ? 150 : 30, cw ? -240 : 240);
        p.drawPath(arc);
        const QPointF tip = arc.currentPosition();
        const double dx = cw ? -1 : 1;
        p.setBrush(QColor(40, 40, 40));
        const QPointF arrow[3] = {tip + QPointF(3 * dx, -3), tip + QPointF(3 * dx, 3), tip + QPointF(-2 * dx, 0)};
        p.drawPolygon(arrow, 3);
        break;
    }
    }
    // Painting ends here so that the icon takes the pixmap with no painter active on it.
    p.end();
    return QIcon(pm);
}

QToolButton* ToolButton(QWidget* parent, const QIcon& icon, const QString& tip, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    return b;
}

QString ZoomCaption(int index) {
    char key[24];
    // Caption keys count from 1: index 0 reads CAP_MAIN_ZOOM_01. The longest two-digit key takes
    // 17 bytes with its terminator.
    std::snprintf(key, sizeof key, "CAP_MAIN_ZOOM_%02d", index + 1);
    return CaptionText(key);
}

// Drops the "(&X)" mnemonic part and the ampersands of a menu caption for a tooltip.
QString PlainCaption(const char* key) {
    QString text = CaptionText(key);
    const qsizetype open = text.indexOf(QStringLiteral("(&"));
    // "Hand(&H)" becomes "Hand" here, and "&Hand" loses only its ampersand below. A caption that
    // starts with "(&" is not cut, as nothing would be left before it.
    if (open > 0) text.truncate(open);
    text.remove(QLatin1Char('&'));
    return text;
}

int InitialExposure() {
    const CAppConfiguration* config = TheAppContext().configuration;
    // Without a configuration or last parameters the control starts at 0.
    return config && config->lastParams ? config->lastParams->exposure : 0;
}

}  // namespace

CViewCtrlPanel::CViewCtrlPanel(QWidget* parent) : CPanelDlg(parent) {
    // The controls must exist before EnableControls, which uses their pointers without a test.
    BuildControls();
    EnableControls(false);
}

void CViewCtrlPanel::BuildControls() {
    // Zoom list and navigation.
    zoomList_ = new QComboBox(this);
    zoomList_->setObjectName(QStringLiteral("zoomList"));
    int widest = 0;
    for (int i = 0; i < kZoomRateCount; ++i) {
        zoomList_->addItem(ZoomCaption(i));
        widest = std::max(widest, zoomList_->fontMetrics().horizontalAdvance(ZoomCaption(i)));
    }
    zoomList_->setCurrentIndex(kZoomFitIndex);
    // The open list is as wide as its widest item plus a scroll bar.
    zoomList_->view()->setMinimumWidth(widest + 40);
    // activated fires only for a pick by the user, so setting the index in OnZoomChanged does not
    // send a zoom back to the preview.
    connect(zoomList_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!preview()) return;
        EndGrayPoint();
        preview()->SetZoom(index);
    });

    hand_ = ToolButton(this, GlyphIcon(Glyph::Hand), PlainCaption("CAP_MENU_APP_018"), true);
    zoomIn_ = ToolButton(this, GlyphIcon(Glyph::ZoomIn), PlainCaption("CAP_MENU_APP_016"), true);
    zoomOut_ = ToolButton(this, GlyphIcon(Glyph::ZoomOut), PlainCaption("CAP_MENU_APP_017"), true);
    fit_ = ToolButton(this, QIcon(), PlainCaption("CAP_MENU_APP_013"), false);
    // These two buttons carry text instead of an icon, the same captions as their entries in the
    // zoom list.
    fit_->setText(ZoomCaption(kZoomFitIndex));
    zoom100_ = ToolButton(this, QIcon(), PlainCaption("CAP_MENU_APP_014"), false);
    zoom100_->setText(ZoomCaption(kZoom100Index));
    rotateCw_ = ToolButton(this, GlyphIcon(Glyph::RotateCw), PlainCaption("CAP_MENU_APP_008"), false);
    rotateCcw_ = ToolButton(this, GlyphIcon(Glyph::RotateCcw), PlainCaption("CAP_MENU_APP_009"), false);
    hand_->setChecked(true);
    connect(hand_, &QToolButton::clicked, this, [this] { ChooseTool(CQRFPreView::kToolHand); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { ChooseTool(CQRFPreView::kToolZoomIn); });
    connect(zoomOut_, &QToolButton::clicked, this, [this] { ChooseTool(CQRFPreView::kToolZoomOut); });
    connect(fit_, &QToolButton::clicked, this, [this] {
        if (!preview()) return;
        EndGrayPoint();
        preview()->SetZoom(kZoomFitIndex);
    });
    connect(zoom100_, &QToolButton::clicked, this, [this] {
        if (!preview()) return;
        EndGrayPoint();
        preview()->SetZoom(kZoom100Index);
    });
    connect(rotateCw_, &QToolButton::clicked, this, [this] {
        if (preview()) preview()->RotateClockwise();
    });
    connect(rotateCcw_, &QToolButton::clicked, this, [this] {
        if (preview()) preview()->RotateCounterClockwise();
    });

    // Histogram with its channel and scale choices.
    histogram_ = new CHistogramItem(this);
    histogram_->setFixedSize(256, 100);
    channelGroup_ = new QButtonGroup(this);
    // Exclusive check boxes behave like radio buttons: checking one clears the others. Each id is
    // the array index, which the click handler casts to HistogramChannel, so the order of
    // channelKeys must follow that enum.
    channelGroup_->setExclusive(true);
    const char* channelKeys[4] = {"CAP_MAIN_015", "CAP_MAIN_016", "CAP_MAIN_017", "CAP_MAIN_018"};
    for (int c = 0; c < 4; ++c) {
        channels_[c] = new QCheckBox(CaptionText(channelKeys[c]), this);
        channelGroup_->addButton(channels_[c], c);
    }
    channels_[0]->setChecked(true);
    connect(channelGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        EndGrayPoint();
        histogram_->SetChannel(static_cast<HistogramChannel>(id));
    });
    // Radio buttons with the same parent exclude each other by default, so this pair needs no
    // group. Another radio button placed directly on this panel would join them.
    linear_ = new QRadioButton(CaptionText("CAP_MAIN_019"), this);
    ev_ = new QRadioButton(CaptionText("CAP_MAIN_020"), this);
    linear_->setChecked(true);
    connect(linear_, &QRadioButton::clicked, this, [this] {
        EndGrayPoint();
        histogram_->SetScale(HistogramScale::Linear);
    });
    connect(ev_, &QRadioButton::clicked, this, [this] {
        EndGrayPoint();
        histogram_->SetScale(HistogramScale::Ev);
    });

    // Exposure compensation: -20..20 tenths, page 5, ticks every 5; the box
    // shows EV with one decimal; the spin moves one tenth.
    exposureCaption_ = new QLabel(CaptionText("CAP_MAIN_022"), this);
    exposureUnit_ = new QLabel(CaptionText("CAP_MAIN_020"), this);
    // With a scale of 10 the stored value 13 is shown as 1.3. The first callback passes a change
    // on and returns whether the preview took it, which is false when there is none; the second
    // commits the change.
    exposure_ = CSliderBinder::Bind(
        this, ParamId::Exposure, {.page = kExposurePage, .scale = 10, .decimals = 1, .editWidth = 48, .sliderWidth = 160},
        [this](ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
            return preview() && preview()->ApplyChange(kind, partial, pushUndo, clearRedo);
        },
        [this] {
            if (preview()) preview()->CommitChange();
        });
    // The binder made these widgets; the pointers are kept for the layout, the accessors and
    // EnableControls.
    exposureSlider_ = exposure_->slider();
    exposureEdit_ = exposure_->edit();
    exposureSpin_ = exposure_->spin();
    exposureSlider_->setObjectName(QStringLiteral("exposureSlider"));
    exposureEdit_->setObjectName(QStringLiteral("exposureEdit"));
    // Shows the last used exposure until ShowParameters brings a record.
    exposure_->ShowValue(InitialExposure());
    exposure_->SetOnUserAction([this] { EndGrayPoint(); });

    // Layout: navigation | histogram | exposure.
    auto* tools = new QGridLayout;
    tools->addWidget(zoomList_, 0, 0, 1, 4);
    tools->addWidget(hand_, 1, 0);
    tools->addWidget(zoomIn_, 1, 1);
    tools->addWidget(zoomOut_, 1, 2);
    tools->addWidget(fit_, 2, 0);
    tools->addWidget(zoom100_, 2, 1);
    tools->addWidget(rotateCcw_, 2, 2);
    tools->addWidget(rotateCw_, 2, 3);
    // The empty fourth row takes the spare height and keeps the tools together at the top.
    tools->setRowStretch(3, 1);

    auto* choices = new QVBoxLayout;
    for (QCheckBox* box : channels_) choices->addWidget(box);
    auto* scales = new QHBoxLayout;
    scales->addWidget(linear_);
    scales->addWidget(ev_);
    auto* histogramColumn = new QVBoxLayout;
    histogramColumn->addWidget(histogram_);
    histogramColumn->addLayout(scales);
    auto* histogramRow = new QHBoxLayout;
    histogramRow->addLayout(histogramColumn);
    histogramRow->addLayout(choices);

    auto* exposureRow = new QHBoxLayout;
    exposureRow->addWidget(exposureEdit_);
    exposureRow->addWidget(exposureSpin_);
    exposureRow->addWidget(exposureUnit_);
    exposureRow->addStretch(1);
    auto* exposureColumn = new QVBoxLayout;
    exposureColumn->addWidget(exposureCaption_);
    exposureColumn->addWidget(exposureSlider_);
    exposureColumn->addLayout(exposureRow);
    exposureColumn->addStretch(1);

    // Only this layout is given the panel as parent. The nested ones are created without a parent
    // and are owned once they are added.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(tools);
    layout->addSpacing(8);
    layout->addLayout(histogramRow);
    layout->addSpacing(8);
    layout->addLayout(exposureColumn);
    layout->addStretch(1);
}

// Matches a whole mode value, so the gray-point mode, which has no button here, gives nullptr.
QToolButton* CViewCtrlPanel::toolButton(int toolMode) const {
    switch (toolMode) {
    case CQRFPreView::kToolHand: return hand_;
    case CQRFPreView::kToolZoomIn: return zoomIn_;
    case CQRFPreView::kToolZoomOut: return zoomOut_;
    default: return nullptr;
    }
}

QCheckBox* CViewCtrlPanel::channelBox(HistogramChannel channel) const {
    // There is no range check: the channel must be one of the four boxes, values 0 to 3.
    return channels_[static_cast<int>(channel)];
}

void CViewCtrlPanel::EndGrayPoint() {
    // Clears only the gray-point mode. When the preview reports the new mode, OnToolModeChanged
    // brings the navigation tool back.
    if (preview()) preview()->ClearToolMode(CQRFPreView::kToolGrayPoint);
}

void CViewCtrlPanel::ChooseTool(int toolMode) {
    // Stored before the preview is told. If SetToolMode ends a gray-point pick and reports back at
    // once, OnToolModeChanged then compares with the new tool and does not restore the old one.
    lastNavigationTool_ = toolMode;
    if (preview()) preview()->SetToolMode(toolMode);
    // A click on a checked button unchecks it, so the check marks are set again here even when the
    // mode did not change. With no preview the chosen tool itself is shown.
    OnToolModeChanged(preview() ? preview()->toolMode() : toolMode);
}

// Nothing in this panel follows a developed record; the exposure is filled in by ShowParameters.
void CViewCtrlPanel::OnDeveloped(int, const ENHANCE_PARAM&) {}

void CViewCtrlPanel::ShowParameters(bool reset, const ENHANCE_PARAM& record) {
    // On a reset the record is ignored and 0 is shown.
    exposure_->ShowValue(reset ? 0 : record.exposure);
}

void CViewCtrlPanel::OnImageChanged(int32_t fileId, const QString&) {
    // An id of 0 means no image: the histogram is emptied and the tool is left as it is.
    if (fileId == 0) {
        histogram_->Clear();
        return;
    }
    // A new image starts with the navigation tool chosen last.
    if (preview() && preview()->toolMode() != lastNavigationTool_) preview()->SetToolMode(lastNavigationTool_);
}

void CViewCtrlPanel::OnHistogramChanged(bool valid, const HISTOGRAM_INFO* histogram) {
    // An invalid histogram is passed on as null, whatever the pointer holds.
    histogram_->SetHistogram(valid ? histogram : nullptr);
}

void CViewCtrlPanel::OnToolModeChanged(int toolMode) {
    // Must be worked out before toolMode_ is overwritten, as it compares the old mode with the new
    // one. Gray point is tested as a bit, so it is also found when combined with other modes.
    const bool grayEnded = (toolMode_ & CQRFPreView::kToolGrayPoint) && !(toolMode & CQRFPreView::kToolGrayPoint);
    toolMode_ = toolMode;
    const bool gray = toolMode & CQRFPreView::kToolGrayPoint;
    // During a gray-point pick none of the three buttons is checked.
    hand_->setChecked(!gray && toolMode == CQRFPreView::kToolHand);
    zoomIn_->setChecked(!gray && toolMode == CQRFPreView::kToolZoomIn);
    zoomOut_->setChecked(!gray && toolMode == CQRFPreView::kToolZoomOut);
    // Runs only on the change from gray point to another mode. If SetToolMode calls back into this
    // method, toolMode_ has already lost the gray-point bit, so the restore does not repeat.
    if (grayEnded && preview() && toolMode != lastNavigationTool_) preview()->SetToolMode(lastNavigationTool_);
}

void CViewCtrlPanel::OnZoomChanged(int rateIndex, int) {
    // An index outside the list leaves the shown entry unchanged.
    if (rateIndex >= 0 && rateIndex < kZoomRateCount) zoomList_->setCurrentIndex(rateIndex);
}

void CViewCtrlPanel::EnableControls(bool enable) {
    // The channel and scale choices are not in this list, so they stay usable while the rest is
    // disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{zoomList_, hand_, zoomIn_, zoomOut_, fit_, zoom100_, rotateCw_,
                                                      rotateCcw_, exposureSlider_, exposureEdit_, exposureSpin_}) {
        w->setEnabled(enable);
    }
    // A disabled histogram draws only its background but keeps its tables
    // (they are cleared when the preview shows no image).
    histogram_->setEnabled(enable);
}

}  // namespace lumidesk
