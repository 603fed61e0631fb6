// The Selection's picture worker: pictures come back through the receiver's
// event loop, with or without a worker thread.
#include <QObject>
#include <QTest>

#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "browse/ui/selection_picture_worker.h"
#include "engine/engine_api.h"
#include "pipeline/band_runner.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

using namespace lumidesk;

namespace {

std::thread RefuseThreads(std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

struct Result {
    uint64_t serial;
    bool isNull;
    QSize size;
    Qt::HANDLE thread;
};

}  // namespace

class SelectionPictureWorkerTest : public QObject {
    Q_OBJECT

    // Queues a readable file (serial 1, its thumbnail) and a missing one
    // (serial 2, no picture); returns what reached the receiver.
    std::vector<Result> RunTwoJobs() {
        static const std::string path = [] {
            auto scene = qrfgen::MakeColourPatches();
            return fixtures::WriteQrfFixture("selection_picture.qrf",
                                             qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{}));
        }();
        QObject receiver;
        std::vector<Result> results;
        CSelectionPictureWorker worker(&receiver, [&](uint64_t serial, const QImage& picture) {
            results.push_back({serial, picture.isNull(), picture.size(), QThread::currentThreadId()});
        });
        worker.Queue({1, path, 0, nullptr});
        worker.Queue({2, fixtures::TempPath("no such file.qrf"), 0, nullptr});
        // Nothing is delivered inside Queue: the receiver hears in its event loop.
        const size_t atOnce = results.size();
        [&] { QCOMPARE(atOnce, size_t(0)); }();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(results.size(), size_t(2), 10000); }();
        return results;
    }

    void CheckResults(const std::vector<Result>& results) {
        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(results[0].serial, uint64_t(1));
        QVERIFY(!results[0].isNull);
        QVERIFY(results[0].size.width() > 0);
        QCOMPARE(results[1].serial, uint64_t(2));
        QVERIFY(results[1].isNull);
        for (const Result& r : results) QCOMPARE(r.thread, QThread::currentThreadId());
    }

private slots:
    void initTestCase() { QVERIFY(EngCreatePreviewEngine() == ENG_OK); }
    void cleanupTestCase() { EngDestroyPreviewEngine(); }

    void picturesArriveOnTheReceiversThread() { CheckResults(RunTwoJobs()); }

    // A worker thread that cannot be started leaves the work on the calling
    // thread; the pictures still arrive the same way.
    void noThreadRendersOnTheCallingThread() {
        SetThreadStarter(&RefuseThreads);
        const std::vector<Result> results = RunTwoJobs();
        SetThreadStarter(nullptr);
        CheckResults(results);
    }
};

QTEST_MAIN(SelectionPictureWorkerTest)
#include "test_selection_picture_worker.moc"
