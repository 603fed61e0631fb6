/*
 * Creates a batch engine and runs its develop step on a helper thread, so that a later request for
 * the same job finds the work done or under way. The create result passes to the waiting thread
 * under mutex_ with cv_, the develop result through the join. After a successful Start,
 * WaitCreated, ReleaseEngine and WaitDeveloped follow in that order.
 */
#include "engine/batch_lookahead.h"

#include <cstring>
#include <new>
#include <system_error>

#include "engine/batch_engine.h"
#include "pipeline/band_runner.h"

namespace lumidesk {

BatchLookahead::BatchLookahead(const BATCH_JOB& job) : job_(std::make_unique<BATCH_JOB>(job)) {}

BatchLookahead::~BatchLookahead() {
    Stop();
    if (thread_.joinable()) thread_.join();
    // Must come after the join, since Run uses the engine until the thread ends.
    if (ownsEngine_) delete engine_;
}

bool BatchLookahead::Start() {
    engine_ = new (std::nothrow) BatchEngine();
    if (!engine_) return false;
    try {
        thread_ = StartHelperThread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool BatchLookahead::Matches(const BATCH_JOB& job) const {
    return std::memcmp(job_.get(), &job, sizeof job) == 0;
}

void BatchLookahead::Run() {
    int status = ENG_OK;
    std::exception_ptr failure;
    try {
        status = engine_->Create(*job_);
    } catch (const std::bad_alloc&) {
        status = ENG_OUT_OF_MEMORY;
    } catch (...) {
        failure = std::current_exception();
    }
    bool develop = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        createStatus_ = status;
        createFailure_ = failure;
        created_ = true;
        // stop_ is read under the lock that Stop takes, so the choice is made once: a later Stop
        // no longer holds the develop step back.
        develop = status == ENG_OK && !failure && !stop_;
    }
    cv_.notify_all();
    if (!develop) return;
    try {
        developStatus_ = engine_->DevelopAhead();
    } catch (const std::bad_alloc&) {
        developStatus_ = ENG_OUT_OF_MEMORY;
    } catch (...) {
        developFailure_ = std::current_exception();
    }
}

int BatchLookahead::WaitCreated() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return created_; });
    if (createFailure_) std::rethrow_exception(createFailure_);
    return createStatus_;
}

BatchEngine* BatchLookahead::ReleaseEngine() {
    ownsEngine_ = false;
    return engine_;
}

int BatchLookahead::WaitDeveloped() {
    // The develop results are written without the lock; the join is what makes them readable here.
    if (thread_.joinable()) thread_.join();
    if (developFailure_) std::rethrow_exception(developFailure_);
    return developStatus_;
}

void BatchLookahead::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
}

}  // namespace lumidesk
