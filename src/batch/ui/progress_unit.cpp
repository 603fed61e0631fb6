/*
 * Keeps a bar, a counter label and a button in step with a batch, working on widgets handed in by
 * the caller. It holds plain pointers and deletes none of them, so they must outlive its calls.
 * Set the range before the position, since QProgressBar ignores values outside its range.
 */
#include "batch/ui/progress_unit.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "shell/ui/ui_texts.h"

namespace lumidesk {

CProgressUnit::CProgressUnit(QProgressBar* bar, QLabel* counter, QPushButton* process, QObject* parent)
    : QObject(parent), bar_(bar), counter_(counter), process_(process) {
    bar_->setRange(0, 1);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    SetProcessButtonState(1);
}

void CProgressUnit::SetRange(int maximum) {
    // An empty range would make the bar busy-looking; keep it still at 0 of 1.
    bar_->setRange(0, maximum > 0 ? maximum : 1);
}

void CProgressUnit::SetPosition(int position) { bar_->setValue(position); }

int CProgressUnit::position() const { return bar_->value(); }

// Reads 1, not 0, after SetRange was given zero or less.
int CProgressUnit::maximum() const { return bar_->maximum(); }

void CProgressUnit::SetCounterText(const QString& text) { counter_->setText(text); }

QString CProgressUnit::counterText() const { return counter_->text(); }

void CProgressUnit::SetProcessButtonState(int state) {
    // Any value other than 0 counts as 1.
    state_ = state == 0 ? 0 : 1;
    process_->setText(CaptionText(state_ == 0 ? "CAP_MAIN_012" : "CAP_MAIN_011"));
}

}  // namespace lumidesk
