// Renders the pictures of Selection entries on a worker thread: each entry's
// thumbnail is read from its raw file and finished with the entry's own
// parameters and rotation (EngRenderThumbnail), so that the window never
// waits for file reads. Results come back to the receiver through queued
// calls on the receiver's thread.
#pragma once

#include <QImage>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shared/enhance_param.h"

namespace lumidesk {

class CSelectionPictureWorker {
public:
    struct Job {
        uint64_t serial = 0;                       // the entry's picture number
        std::string path;
        int itemRotation = 0;
        std::shared_ptr<const ENHANCE_PARAM> params;
    };
    // Called on the receiver's thread: the picture (top row first), or a null
    // image when the thumbnail cannot be read.
    using Done = std::function<void(uint64_t serial, const QImage& picture)>;

    CSelectionPictureWorker(QObject* receiver, Done done);
    ~CSelectionPictureWorker();   // drops queued jobs and waits for the worker
    CSelectionPictureWorker(const CSelectionPictureWorker&) = delete;
    CSelectionPictureWorker& operator=(const CSelectionPictureWorker&) = delete;

    void Queue(Job job);
    // Forgets queued jobs of a serial (the entry was removed).
    void Cancel(uint64_t serial);
    // Jobs waiting or being rendered.
    int pending() const;

    // The picture of one job, rendered on the calling thread.
    static QImage Render(const Job& job);

private:
    void Loop();

    QObject* receiver_;   // owns this worker, so it outlives the thread
    Done done_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    int busy_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace lumidesk
