/*
 * Draws the progress of work done on the calling thread as a bar and a percentage, both measured
 * against one stored range. The caller sets the range first and then reports positions, because
 * the percentage is worked out from the range in force at that step. A click on the button only
 * sets a flag; stopping the work and destroying the dialog stay with the caller.
 */
#include "batch/ui/progress_dlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {
constexpr int kReadingFileMessage = 35;   // MSG035 "Reading file..."
}

CProgressDlg::CProgressDlg(QWidget* parent) : CDpiDialog(parent) {
    setWindowTitle(CaptionText("CAP_PROGRESS_001"));
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    message_ = new QLabel(MessageText(kReadingFileMessage), this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setRange(minimum_, maximum_);
    bar_->setValue(minimum_);
    percentLabel_ = new QLabel(PercentText(0), this);
    // Room for the widest text keeps the bar from changing width as digits are added.
    percentLabel_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    percentLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cancel_ = new QPushButton(CaptionText("CAP_PROGRESS_002"), this);
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

    auto* barRow = new QHBoxLayout;
    barRow->addWidget(bar_, 1);
    barRow->addWidget(percentLabel_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(cancel_);
    buttonRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addLayout(barRow);
    layout->addLayout(buttonRow);
    setMinimumWidth(300);

    if (parent) {
        // The whole top-level window is disabled, even if parent is a widget inside it, and
        // remembered so that the destructor enables the same one.
        disabledParent_ = parent->window();
        disabledParent_->setEnabled(false);
        // The dialog itself must stay usable although its parent is disabled.
        setEnabled(true);
    }
}

CProgressDlg::~CProgressDlg() {
    if (disabledParent_) disabledParent_->setEnabled(true);
}

void CProgressDlg::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    bar_->setRange(minimum, std::max(minimum, maximum));
}

int CProgressDlg::Percent(int position, int minimum, int maximum) {
    if (maximum <= minimum) return 100;
    // Widened to 64 bits because the product with 100 could overflow int. Position 30 in 10..50
    // gives 20 * 100 / 40 = 50.
    const long long p = (static_cast<long long>(position) - minimum) * 100 / (static_cast<long long>(maximum) - minimum);
    const int percent = static_cast<int>(p);
    return percent == 100 ? 100 : percent % 100;
}

QString CProgressDlg::PercentText(int percent) {
    return QString::number(percent) + QLatin1Char('%');
}

QString CProgressDlg::labelText() const { return percentLabel_->text(); }

void CProgressDlg::Step(int position) {
    // Events run before the bar moves, so a click waiting since the last step is already recorded
    // when this returns.
    QCoreApplication::processEvents();
    bar_->setValue(position);
    const int percent = Percent(position, minimum_, maximum_);
    const QString text = PercentText(percent);
    // The label changes only at multiples of 5: in 0..200, position 90 shows 45%, and position 92
    // (46) leaves it standing.
    if (percent % 5 == 0 && text != percentLabel_->text()) percentLabel_->setText(text);
}

}  // namespace lumidesk
