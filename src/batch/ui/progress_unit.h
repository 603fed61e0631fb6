// The development panel's progress display: the progress bar, the "%d/%d"
// counter and the Process button, which shows "Process" while no batch runs
// and "Cancel" during a run.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumidesk {

class CProgressUnit : public QObject {
    Q_OBJECT
public:
    CProgressUnit(QProgressBar* bar, QLabel* counter, QPushButton* process, QObject* parent = nullptr);

    void SetRange(int maximum);        // 0 .. maximum
    void SetPosition(int position);
    int position() const;
    int maximum() const;
    void SetCounterText(const QString& text);
    QString counterText() const;
    // 0 shows the button as "Cancel", 1 as "Process".
    void SetProcessButtonState(int state);
    int processButtonState() const { return state_; }

private:
    QProgressBar* bar_;
    QLabel* counter_;
    QPushButton* process_;
    int state_ = 1;
};

}  // namespace lumidesk
