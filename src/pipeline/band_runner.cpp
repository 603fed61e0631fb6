/*
 * Shares row work between the calling thread and one helper, either as a single two-band run or
 * through a kept thread that is fed one job at a time. Both take their thread from
 * StartHelperThread, which goes through the replaceable gStarter, and do everything on the calling
 * thread if it throws std::system_error. Exceptions are caught where the job runs and rethrown to
 * the caller. In BandWorker the pending flag, guarded by the mutex, hands the single job slot back
 * and forth, so each Start needs a Wait before the next one.
 */
#include "pipeline/band_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace lumidesk {

namespace {

std::thread DefaultStarter(std::function<void()> work) { return std::thread(std::move(work)); }

std::atomic<ThreadStarter> gStarter{&DefaultStarter};

}  // namespace

void SetThreadStarter(ThreadStarter starter) { gStarter.store(starter ? starter : &DefaultStarter); }

std::thread StartHelperThread(std::function<void()> work) { return gStarter.load()(std::move(work)); }

int PlannedBands(int64_t height, int margin, int maxBands) {
    if (maxBands < 2) return 1;
    // Each band several windows of rows tall, so that the rows read twice
    // around the cut stay a small share.
    const int64_t minimum = std::max<int64_t>(2 * int64_t(kMinBandRows), 8 * (2 * int64_t(margin) + 1));
    // With margin 4 a window is 9 rows, so the limit is max(64, 72) = 72: 71 rows stay one band,
    // 72 are cut in two. Up to margin 3 the 64 rows decide.
    return height >= minimum ? 2 : 1;
}

namespace band_detail {

void RunTwo(const std::function<void(const Band&)>& fn, const Band bands[2]) {
    std::exception_ptr helperFailure;
    auto lower = [&] {
        try {
            fn(bands[1]);
        } catch (...) {
            // An exception that left the thread's function would end the process.
            helperFailure = std::current_exception();
        }
    };
    std::thread helper;
    try {
        helper = StartHelperThread(lower);
    } catch (const std::system_error&) {
        // No second thread: the lower band after the upper one, same bytes.
    }
    try {
        fn(bands[0]);
    } catch (...) {
        // The helper uses locals of this frame through lower's references, so it must end before
        // the stack unwinds. If both bands throw, the upper band's exception is the one raised.
        if (helper.joinable()) helper.join();
        throw;
    }
    if (helper.joinable()) helper.join();
    else lower();
    if (helperFailure) std::rethrow_exception(helperFailure);
}

}  // namespace band_detail

// --- BandWorker ----------------------------------------------------------------

struct BandWorker::Shared {
    std::mutex mutex;
    std::condition_variable cv;
    std::function<void()> job;
    std::exception_ptr failure;
    bool pending = false;
    bool quit = false;

    void Loop() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            cv.wait(lock, [this] { return pending || quit; });
            // Tested before quit, so a job handed over just before destruction still runs.
            if (pending) {
                auto j = std::move(job);
                lock.unlock();
                std::exception_ptr f;
                try {
                    j();
                } catch (...) {
                    f = std::current_exception();
                }
                lock.lock();
                failure = f;
                // Cleared only after the job has ended and its failure is stored, as Wait takes a
                // false pending to mean done.
                pending = false;
                cv.notify_all();
            } else if (quit) {
                return;
            }
        }
    }
};

BandWorker::BandWorker() : shared_(std::make_unique<Shared>()) {
    try {
        Shared* s = shared_.get();
        thread_ = StartHelperThread([s] { s->Loop(); });
    } catch (const std::system_error&) {
        // Jobs run on the calling thread.
    }
}

BandWorker::~BandWorker() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->quit = true;
    }
    shared_->cv.notify_all();
    thread_.join();
}

void BandWorker::Start(std::function<void()> job) {
    if (!thread_.joinable()) {
        try {
            job();
        } catch (...) {
            inlineFailure_ = std::current_exception();
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->job = std::move(job);
        shared_->failure = nullptr;
        shared_->pending = true;
    }
    shared_->cv.notify_all();
}

void BandWorker::Wait() {
    std::exception_ptr f;
    if (!thread_.joinable()) {
        f = inlineFailure_;
        inlineFailure_ = nullptr;
    } else {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->cv.wait(lock, [this] { return !shared_->pending; });
        f = shared_->failure;
        shared_->failure = nullptr;
    }
    if (f) std::rethrow_exception(f);
}

}  // namespace lumidesk
