#include "batch/console_listener.h"

#include <utility>

namespace lumidesk {

CConsoleListener::CConsoleListener(const CSelectionModel& selection, std::FILE* progress,
                                   std::function<bool()> interrupted)
    : selection_(selection), progress_(progress), interrupted_(std::move(interrupted)) {}

void CConsoleListener::OnCurrentItem(int index) {
    current_ = index;
    if (index < 0 || !progress_) return;
    std::string name;
    if (size_t(index) < names_.size()) {
        name = names_[size_t(index)];
    } else {
        CSelectionEntry entry;
        if (!selection_.EntryAt(index, &entry)) return;
        name = entry.Path();
    }
    // The counter shows the files done so far; this file is the next one.
    std::fprintf(progress_, "[%d/%d] %s\n", index, selection_.Count(), name.c_str());
    std::fflush(progress_);
}

void CConsoleListener::OnProgressPosition(int /*position*/) {
    // Called after every step: the moment the thread looks at its cancel
    // request next.
    if (cancelForwarded_ || !thread_ || !interrupted_ || !interrupted_()) return;
    cancelForwarded_ = true;
    thread_->RequestCancel();
}

bool CConsoleListener::ConfirmCancel() {
    cancelConfirmed_ = true;
    return true;
}

void CConsoleListener::OnFinished(int status) {
    finished_ = status;
    current_ = -1;
}

}  // namespace lumidesk
