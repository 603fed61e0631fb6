/*
 * Connects the curve control, the two number boxes and the reset buttons to the tone curves of the
 * parameter record. Finished edits, box entries, spin steps and resets go through ApplyCurves,
 * while a running drag is rendered through OnLiveIdle without an undo entry. liveQueued_ marks a
 * pending live render and liveChanged_ one that took effect, so that the end of the drag can still
 * commit it. ShowParameters runs the other way, from record to lists, under a Guard.
 */
#include "editing/ui/tone_curve_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

#include "editing/ui/num_filter_edit.h"
#include "editing/ui/spin_button.h"
#include "editing/ui/tone_curve_ctrl.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

TONE_CURVE& CurveOf(ENHANCE_PARAM& p, int channel) {
    switch (channel) {
    case CToneCurveCtrl::kRed: return p.redCurve;
    case CToneCurveCtrl::kGreen: return p.greenCurve;
    case CToneCurveCtrl::kBlue: return p.blueCurve;
    default: return p.masterCurve;
    }
}

const TONE_CURVE& CurveOf(const ENHANCE_PARAM& p, int channel) {
    // The cast lets both overloads share one switch; the result is const again, and nothing is
    // written through it.
    return CurveOf(const_cast<ENHANCE_PARAM&>(p), channel);
}

}  // namespace

// The editor flags are stored in the order red, green, blue, master, unlike the channel enum:
// channels 1, 2, 3 map to blocks 0, 1, 2, and channel 0 to block 3. Loading and storing must both
// use this mapping.
int CToneCurvePage::FlagBlock(int channel) { return channel == CToneCurveCtrl::kMaster ? 3 : channel - 1; }

CToneCurvePage::CToneCurvePage(QWidget* parent) : CPageBase(parent) {
    channel_ = new QComboBox(this);
    channel_->setObjectName(QStringLiteral("channelList"));
    // The item order has to match CToneCurveCtrl::Channel, because OnChannelChosen passes the list
    // index straight to SetChannel.
    for (const char* key : {"CAP_TONE_CHANEL_01", "CAP_TONE_CHANEL_02", "CAP_TONE_CHANEL_03", "CAP_TONE_CHANEL_04"})
        channel_->addItem(CaptionText(key));
    ctrl_ = new CToneCurveCtrl(this);
    input_ = new CNumFilterEdit(this);
    input_->setObjectName(QStringLiteral("inputEdit"));
    output_ = new CNumFilterEdit(this);
    output_->setObjectName(QStringLiteral("outputEdit"));
    for (CNumFilterEdit* e : {input_, output_}) {
        e->SetRange(0, 255, 0);
        e->setFixedWidth(44);
        e->ShowNumber(0);
    }
    inputSpin_ = new CSpinButton(this);
    inputSpin_->setObjectName(QStringLiteral("inputSpin"));
    outputSpin_ = new CSpinButton(this);
    outputSpin_->setObjectName(QStringLiteral("outputSpin"));
    resetAll_ = new QPushButton(CaptionText("CAP_TONE_006"), this);
    resetAll_->setObjectName(QStringLiteral("resetAll"));
    resetChannel_ = new QPushButton(CaptionText("CAP_TONE_008"), this);
    resetChannel_->setObjectName(QStringLiteral("resetChannel"));

    connect(ctrl_, &CToneCurveCtrl::edited, this, &CToneCurvePage::OnEdited);
    connect(channel_, qOverload<int>(&QComboBox::activated), this, &CToneCurvePage::OnChannelChosen);
    connect(input_, &CNumFilterEdit::focusLost, this, &CToneCurvePage::OnBoxDone);
    connect(output_, &CNumFilterEdit::focusLost, this, &CToneCurvePage::OnBoxDone);
    connect(input_, &CNumFilterEdit::returnPressed, this, &CToneCurvePage::OnBoxDone);
    connect(output_, &CNumFilterEdit::returnPressed, this, &CToneCurvePage::OnBoxDone);
    connect(inputSpin_, &CSpinButton::stepped, this, [this](int d) { OnSpin(true, d); });
    connect(outputSpin_, &CSpinButton::stepped, this, [this](int d) { OnSpin(false, d); });
    connect(resetAll_, &QPushButton::clicked, this, [this] { ResetCurves(true); });
    connect(resetChannel_, &QPushButton::clicked, this, [this] { ResetCurves(false); });

    // Channel above the curve; the boxes and the reset group beside it.
    auto* left = new QVBoxLayout;
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(new QLabel(CaptionText("CAP_TONE_007"), this));
    channelRow->addWidget(channel_, 1);
    left->addLayout(channelRow);
    left->addWidget(ctrl_, 1);

    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(CaptionText("CAP_TONE_003"), this), 0, 0);
    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(2);
    inputRow->addWidget(input_);
    inputRow->addWidget(inputSpin_);
    boxes->addLayout(inputRow, 0, 1);
    boxes->addWidget(new QLabel(CaptionText("CAP_TONE_004"), this), 1, 0);
    auto* outputRow = new QHBoxLayout;
    outputRow->setSpacing(2);
    outputRow->addWidget(output_);
    outputRow->addWidget(outputSpin_);
    boxes->addLayout(outputRow, 1, 1);

    auto* reset = new QGroupBox(CaptionText("CAP_TONE_005"), this);
    auto* resetLayout = new QVBoxLayout(reset);
    resetLayout->addWidget(resetAll_);
    resetLayout->addWidget(resetChannel_);

    auto* right = new QVBoxLayout;
    right->addLayout(boxes);
    right->addWidget(reset);
    right->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // The configuration's last settings.
    const CAppConfiguration* config = TheAppContext().configuration;
    if (config && config->lastParams) ShowParameters(false, *config->lastParams);
    EnableControls(false);
}

void CToneCurvePage::ShowParameters(bool reset, const ENHANCE_PARAM& record) {
    Guard guard(this);
    // Clearing the flag makes a live render that is still queued return without sending curves, so
    // it cannot follow the refill.
    liveQueued_ = false;
    liveChanged_ = false;
    // The drag refers to the old points and must be dropped before the lists are replaced.
    ctrl_->CancelGesture();
    for (int c = 0; c < CToneCurveCtrl::kChannelCount; ++c) {
        if (reset) ctrl_->que(c).Reset();
        else ctrl_->que(c).Load(CurveOf(record, c), record.curveEditorFlags[FlagBlock(c)]);
    }
    ctrl_->Refresh();
    ShowBoxes();
    // Keeps the page's enabled state; the call passes on the value set last.
    EnableControls(enabled_);
}

void CToneCurvePage::EnableControls(bool enable) {
    enabled_ = enable;
    channel_->setEnabled(enable);
    ctrl_->setEnabled(enable);
    resetAll_->setEnabled(enable);
    resetChannel_->setEnabled(enable);
    EnableBoxes();
}

void CToneCurvePage::EnableBoxes() {
    // The boxes edit one point, so they are disabled when none or several are selected;
    // SingleSelected is negative then.
    const bool one = enabled_ && ctrl_->current().SingleSelected() >= 0;
    for (QWidget* w : {static_cast<QWidget*>(input_), static_cast<QWidget*>(output_),
                       static_cast<QWidget*>(inputSpin_), static_cast<QWidget*>(outputSpin_)})
        w->setEnabled(one);
}

void CToneCurvePage::ShowBoxes() {
    const CToneCurvePointQue& q = ctrl_->current();
    const int i = q.SingleSelected();
    // Without a single selected point both boxes show 0, which is a placeholder and not a
    // coordinate.
    input_->ShowNumber(i >= 0 ? q.points()[i].x : 0);
    output_->ShowNumber(i >= 0 ? q.points()[i].y : 0);
    EnableBoxes();
}

void CToneCurvePage::FillRecord(ENHANCE_PARAM* partial) const {
    // Stores the four channels, not just the one on view, since the change replaces the curves as
    // a set.
    for (int c = 0; c < CToneCurveCtrl::kChannelCount; ++c)
        ctrl_->que(c).Store(&CurveOf(*partial, c), partial->curveEditorFlags[FlagBlock(c)]);
}

void CToneCurvePage::OnEdited(bool finished) {
    if (guarded()) return;
    if (!finished) {
        // Render the working curve once the queue is idle: the newest one wins.
        if (!liveQueued_) {
            liveQueued_ = true;
            // A zero timeout fires when the event loop gets back to it, and moves arriving before
            // that are covered by the same call, which reads the lists as they are then.
            QTimer::singleShot(0, this, &CToneCurvePage::OnLiveIdle);
        }
        return;
    }
    // The timer itself is not stopped; with the flag cleared, OnLiveIdle returns at once and
    // cannot render after the finished edit.
    liveQueued_ = false;
    ApplyCurves();
    ShowBoxes();
}

void CToneCurvePage::OnLiveIdle() {
    if (!liveQueued_) return;
    liveQueued_ = false;
    // The drag may have ended, or a refill may be running, between queueing and this call.
    if (guarded() || !ctrl_->dragging()) return;
    auto partial = std::make_unique<ENHANCE_PARAM>();
    std::memset(partial.get(), 0, sizeof *partial);
    FillRecord(partial.get());
    // Passing false twice leaves the undo and redo lists alone, so a drag does not fill them with
    // intermediate curves.
    if (ApplyPartial(ChangeKind::ToneCurves, *partial, false, false)) liveChanged_ = true;
}

// Sends the curves as a finished change. If a drag was rendered live at an offset of 5 and is
// released at 5, ApplyPartial finds nothing new, but liveChanged_ is set and CommitChange records
// the step. The flag is cleared afterwards, so the next edit starts fresh.
void CToneCurvePage::ApplyCurves() {
    auto partial = std::make_unique<ENHANCE_PARAM>();
    std::memset(partial.get(), 0, sizeof *partial);
    FillRecord(partial.get());
    const bool changed = ApplyPartial(ChangeKind::ToneCurves, *partial);
    // A drag whose last working curve was already rendered still leaves its
    // undo entry.
    if (!changed && liveChanged_ && changeSink()) changeSink()->CommitChange();
    liveChanged_ = false;
}

// Applies typed coordinates to the one selected point. A box without a valid number keeps that
// coordinate of the point, so an empty input box and an output of 90 move it vertically only.
// ShowBoxes runs even if nothing changed, replacing rejected text with the point's real position.
void CToneCurvePage::OnBoxDone() {
    if (guarded()) return;
    CToneCurvePointQue& q = ctrl_->current();
    const int i = q.SingleSelected();
    if (i < 0) return;
    double in = 0, out = 0;
    const bool inOk = input_->HasValidNumber() && input_->Number(&in);
    const bool outOk = output_->HasValidNumber() && output_->Number(&out);
    const CToneCurvePoint p = q.points()[i];
    const bool changed = q.SetPoint(i, inOk ? static_cast<int>(in) : p.x, outOk ? static_cast<int>(out) : p.y);
    if (changed) {
        ctrl_->Refresh();
        ApplyCurves();
    }
    ShowBoxes();
}

void CToneCurvePage::OnSpin(bool inputBox, int direction) {
    if (guarded()) return;
    CToneCurvePointQue& q = ctrl_->current();
    const int i = q.SingleSelected();
    if (i < 0) return;
    const CToneCurvePoint p = q.points()[i];
    // Steps start from the stored point, not from the text in the box: at (100, 120), a step down
    // on the input side asks for (99, 120). SetPoint decides whether that position is accepted.
    const bool changed = inputBox ? q.SetPoint(i, p.x + direction, p.y) : q.SetPoint(i, p.x, p.y + direction);
    if (changed) {
        ctrl_->Refresh();
        ApplyCurves();
    }
    ShowBoxes();
}

void CToneCurvePage::OnChannelChosen(int index) {
    // This may finish a gesture on the old channel first; the boxes are then filled from the new
    // channel's selection.
    ctrl_->SetChannel(index);
    ShowBoxes();
}

void CToneCurvePage::ResetCurves(bool all) {
    if (guarded()) return;
    for (int c = 0; c < CToneCurveCtrl::kChannelCount; ++c)
        if (all || c == ctrl_->channel()) ctrl_->que(c).Reset();
    // The lists are reset first and applied once, so resetting the four channels makes one change
    // rather than four.
    ctrl_->Refresh();
    ApplyCurves();
    ShowBoxes();
}

}  // namespace lumidesk
