/*
 * Turns queued jobs into pictures on one helper thread. Queue appends to jobs_, Loop takes the
 * front job, renders it without holding the lock and posts the result to the receiver's event
 * loop. mutex_ guards jobs_, busy_ and stop_, which both threads use. If the thread could not
 * start, Queue renders by itself but delivers in the same queued way.
 */
#include "browse/ui/selection_picture_worker.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

#include "browse/qrf_thumbnail.h"
#include "engine/engine_api.h"
#include "pipeline/band_runner.h"

namespace lumidesk {

CSelectionPictureWorker::CSelectionPictureWorker(QObject* receiver, Done done)
    : receiver_(receiver), done_(std::move(done)) {
    try {
        // Started in the body, when the mutex, the queue and the other members that Loop uses are
        // already constructed.
        thread_ = StartHelperThread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No thread to be had: Queue renders on the calling thread instead.
    }
}

CSelectionPictureWorker::~CSelectionPictureWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CSelectionPictureWorker::Queue(Job job) {
    if (!thread_.joinable()) {
        const QImage picture = Render(job);
        Done done = done_;
        const uint64_t serial = job.serial;
        // The lambda holds copies and never touches the worker, so it can run after the worker is
        // gone.
        QMetaObject::invokeMethod(receiver_, [done, serial, picture] { done(serial, picture); }, Qt::QueuedConnection);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void CSelectionPictureWorker::Cancel(uint64_t serial) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only waiting jobs are found here. One already being rendered still delivers, so the receiver
    // must ignore serials it no longer knows.
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [serial](const Job& j) { return j.serial == serial; }),
                jobs_.end());
}

int CSelectionPictureWorker::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(jobs_.size()) + busy_;
}

QImage CSelectionPictureWorker::Render(const Job& job) {
    // The thumbnail as stored (upright for the camera), then finished with
    // the entry's parameters and turned to its rotation by the engine.
    CQRFThumbnail thumb(job.path, 0);
    if (thumb.Load() != CQRFThumbnail::kLoaded) return QImage();
    const int angle = EngineAngleForItemRotation(job.itemRotation);
    // A quarter turn swaps the sides: 160 x 120 at 90 degrees becomes 120 x 160.
    const bool quarter = angle == 90 || angle == 270;
    const int w = quarter ? thumb.height() : thumb.width();
    const int h = quarter ? thumb.width() : thumb.height();
    std::vector<uint8_t> rendered;
    try {
        rendered.assign(static_cast<size_t>(CQRFThumbnail::Stride(w)) * h, 0);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    const int32_t size[2] = {thumb.width(), thumb.height()};
    bool ok = false;
    if (job.params) {
        ok = EngRenderThumbnail(job.path.c_str(), size, thumb.pixels().data(), rendered.data(), angle,
                                job.params.get()) == ENG_OK;
    }
    // Also taken when the job has no parameters, since ok then stays false.
    if (!ok) {
        // The camera's own picture, turned, rather than no picture at all.
        if (angle != 0 && !thumb.Rotate(angle, job.itemRotation)) return QImage();
        rendered = thumb.pixels();
    }
    // This image only borrows the buffer of rendered, which is freed on return.
    const QImage bottomUp(rendered.data(), w, h, CQRFThumbnail::Stride(w), QImage::Format_BGR888);
    return bottomUp.mirrored(false, true);   // a deep copy, top row first
}

void CSelectionPictureWorker::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the same lock as the pop, so pending() cannot miss the job between the
            // two.
            ++busy_;
        }
        const QImage picture = Render(job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
            // A picture finished during shutdown is dropped instead of posted.
            if (stop_) return;
        }
        QObject* receiver = receiver_;
        const uint64_t serial = job.serial;
        Done done = done_;
        QMetaObject::invokeMethod(receiver, [done, serial, picture] { done(serial, picture); }, Qt::QueuedConnection);
    }
}

}  // namespace lumidesk
