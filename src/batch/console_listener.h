// The development thread's listener for a console: progress lines on a
// stream (files done of total and the file being developed), Ctrl+C turned
// into the thread's cancel request, and the cancel question answered "yes".
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "batch/develop_thread.h"
#include "batch/selection_model.h"

namespace lumidesk {

class CConsoleListener : public IDevelopListener {
public:
    // interrupted: polled after every step; true asks the thread to cancel.
    CConsoleListener(const CSelectionModel& selection, std::FILE* progress, std::function<bool()> interrupted);

    // Names shown for the entries (by index) instead of their paths, for
    // example the files as the command line named them.
    void SetDisplayNames(std::vector<std::string> names) { names_ = std::move(names); }

    // The thread whose cancel request an interrupt sets.
    void Attach(CDevelopThread* thread) { thread_ = thread; }

    void OnCounterText(const std::string& text) override { counter_ = text; }
    void OnCurrentItem(int index) override;
    void OnProgressPosition(int position) override;
    // Nobody is asked on a console: an interrupt is the user's answer.
    bool ConfirmCancel() override;
    void OnFinished(int status) override;

    // The entry being developed, -1 outside a file.
    int currentIndex() const { return current_; }
    bool cancelConfirmed() const { return cancelConfirmed_; }
    int finishedStatus() const { return finished_; }

private:
    const CSelectionModel& selection_;
    std::FILE* progress_;
    std::function<bool()> interrupted_;
    CDevelopThread* thread_ = nullptr;
    std::vector<std::string> names_;
    std::string counter_;
    int current_ = -1;
    bool cancelForwarded_ = false;
    bool cancelConfirmed_ = false;
    int finished_ = -1;
};

}  // namespace lumidesk
