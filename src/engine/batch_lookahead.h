// The next batch file, read and developed ahead: while the development
// thread colours, finishes and writes one file, a thread of its own creates the
// batch engine of the next job and runs its develop step. The next
// creation with the same job (byte for byte) takes the engine over; its
// create and develop steps then answer exactly what they would have
// answered, only sooner. Anything else discards the work.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/engine_api.h"

namespace lumidesk {

class BatchEngine;

class BatchLookahead {
public:
    explicit BatchLookahead(const BATCH_JOB& job);
    // Waits for the thread; frees an engine not taken over.
    ~BatchLookahead();
    BatchLookahead(const BatchLookahead&) = delete;
    BatchLookahead& operator=(const BatchLookahead&) = delete;

    // Starts the thread; false when it cannot start (nothing runs ahead).
    bool Start();
    bool Matches(const BATCH_JOB& job) const;
    // Waits for the create step; its engine status (raises what it threw).
    int WaitCreated();
    // After a successful create step: hands over the engine, which keeps
    // this object to wait for its develop step.
    BatchEngine* ReleaseEngine();
    // Waits for the develop step; its engine status (raises what it threw).
    int WaitDeveloped();
    // The develop step is not started when it has not started yet.
    void Stop();

private:
    void Run();

    std::unique_ptr<BATCH_JOB> job_;
    BatchEngine* engine_ = nullptr;
    bool ownsEngine_ = true;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool created_ = false;
    bool stop_ = false;
    int createStatus_ = ENG_OK;
    int developStatus_ = ENG_OK;
    std::exception_ptr createFailure_, developFailure_;
};

}  // namespace lumidesk
