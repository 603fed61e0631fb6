// The small progress dialog the preview shows while it develops one image
// row by row ("Reading file..."). Modeless; the parent window is disabled
// while the dialog exists. Step() lets pending window events through, so
// that Cancel can be clicked between rows; the caller checks canceled()
// after each step.
#pragma once

#include "shared/ui/dpi_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumidesk {

class CProgressDlg : public CDpiDialog {
    Q_OBJECT
public:
    static constexpr int kStepSize = 10;

    // Creates the dialog over parent (which it disables until destroyed).
    explicit CProgressDlg(QWidget* parent);
    ~CProgressDlg() override;

    void SetRange(int minimum, int maximum);
    // Dispatches pending events, moves the bar to position and updates the
    // percentage label.
    void Step(int position);
    bool canceled() const { return canceled_; }
    // What the Cancel button does.
    void Cancel() { canceled_ = true; }

    // The percentage of position in minimum..maximum: (position - minimum) x
    // 100 / (maximum - minimum), taken modulo 100 unless it is 100. An empty
    // range counts as complete (100).
    static int Percent(int position, int minimum, int maximum);
    // The label text for a percentage ("45%").
    static QString PercentText(int percent);

    QString labelText() const;
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* bar() const { return bar_; }

private:
    QWidget* disabledParent_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    bool canceled_ = false;
};

}  // namespace lumidesk
