// The one way row stages use a second core: an image of `height` rows is
// cut into bands (at most kMaxBands, the cut at height / 2), the lower band
// runs on a helper thread and the upper one on the calling thread. A stage
// declares its row margin: how many rows across a band's edge each output
// row reads. The runner then
//   - keeps one band unless each band is several margins tall (and at least
//     kMinBandRows rows),
//   - for in-place stages, copies the rows within the margin of every cut
//     before any band starts (Band::Row reads them, as the other band may
//     already have written its results over the image),
//   - runs the band on the calling thread when a helper thread cannot be
//     started (std::system_error): the same bytes, one core,
//   - raises on the calling thread an exception a band threw, after every
//     band has ended.
// The bytes never depend on the number of bands: a stage splits only work
// whose rows come out the same however they are shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace lumidesk {

constexpr int kMaxBands = 2;        // the machines have two cores
constexpr int kMinBandRows = 32;    // fewer rows per band are not worth a thread

// How helper threads are started; tests put in one that throws
// std::system_error to check the one-thread fall-back. nullptr restores the
// default (std::thread).
using ThreadStarter = std::thread (*)(std::function<void()> work);
void SetThreadStarter(ThreadStarter starter);
// Starts a helper thread through the current starter (may throw std::system_error).
std::thread StartHelperThread(std::function<void()> work);

// The number of bands the policy gives `height` rows with a row margin
// `margin`, at most maxBands (1 or 2).
int PlannedBands(int64_t height, int margin, int maxBands = kMaxBands);

// One band of rows.
struct Band {
    int64_t begin = 0;    // rows this band writes: begin .. end - 1
    int64_t end = 0;
    int index = 0;        // 0 the top band

    // In-place runs: row r as it was before any band started (the seam copy
    // for rows of another band within the margin of the cut), else the
    // image's row. T is the sample type; pitch in samples.
    template <typename T>
    const T* Row(const T* image, size_t pitch, int64_t r) const {
        if ((r < begin || r >= end) && r >= seamBegin && r < seamEnd)
            return reinterpret_cast<const T*>(seam) + size_t(r - seamBegin) * seamRowSamples;
        return image + size_t(r) * pitch;
    }

    // Set by the runner.
    const uint8_t* seam = nullptr;
    int64_t seamBegin = 0, seamEnd = 0;
    size_t seamRowSamples = 0;
};

namespace band_detail {
// Runs fn(bands[1]) on a helper thread (or here when none starts) beside
// fn(bands[0]) here; an exception is raised after both have ended.
void RunTwo(const std::function<void(const Band&)>& fn, const Band bands[2]);
}  // namespace band_detail

// Runs fn(const Band&) over rows 0 .. height - 1 of a stage whose output
// rows are independent of each other or read only unchanged input
// (margin: rows read across a band's edge; no seam copies are made).
template <typename Fn>
void RunBands(int64_t height, int margin, Fn&& fn, int maxBands = kMaxBands) {
    if (PlannedBands(height, margin, maxBands) < 2) {
        fn(Band{0, height, 0});
        return;
    }
    const int64_t cut = height / 2;
    const Band bands[2] = {Band{0, cut, 0}, Band{cut, height, 1}};
    band_detail::RunTwo(std::function<void(const Band&)>(std::ref(fn)), bands);
}

// Runs fn(const Band&) over an image filtered in place: the rows within
// `margin` of the cut (rowSamples samples of type T each, rows of `pitch`
// samples) are copied to `seam` first and reached through Band::Row. `seam`
// is kept by the caller between images. False when the seam copy cannot be
// allocated.
template <typename T, typename Fn>
bool RunBandsInPlace(const T* image, size_t pitch, size_t rowSamples, int64_t height, int margin,
                     std::vector<uint8_t>& seam, Fn&& fn, int maxBands = kMaxBands) {
    if (PlannedBands(height, margin, maxBands) < 2) {
        fn(Band{0, height, 0});
        return true;
    }
    const int64_t cut = height / 2;
    const int64_t lo = cut - margin < 0 ? 0 : cut - margin;
    const int64_t hi = cut + margin > height ? height : cut + margin;
    const size_t rowBytes = rowSamples * sizeof(T);
    try {
        if (seam.size() < rowBytes * size_t(hi - lo)) seam.resize(rowBytes * size_t(hi - lo));
    } catch (...) {
        return false;
    }
    for (int64_t r = lo; r < hi; ++r)
        std::memcpy(seam.data() + size_t(r - lo) * rowBytes, image + size_t(r) * pitch, rowBytes);
    Band bands[2] = {Band{0, cut, 0}, Band{cut, height, 1}};
    for (Band& b : bands) {
        b.seam = seam.data();
        b.seamBegin = lo;
        b.seamEnd = hi;
        b.seamRowSamples = rowSamples;
    }
    band_detail::RunTwo(std::function<void(const Band&)>(std::ref(fn)), bands);
    return true;
}

// A helper thread kept for a run of many small jobs (one at a time): Start
// hands it a job, Wait waits for it. When the thread cannot be started the
// jobs run inside Start on the calling thread.
class BandWorker {
public:
    BandWorker();
    ~BandWorker();
    BandWorker(const BandWorker&) = delete;
    BandWorker& operator=(const BandWorker&) = delete;

    void Start(std::function<void()> job);
    // Waits for the job; raises an exception it threw.
    void Wait();
    bool threaded() const { return thread_.joinable(); }

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
    std::thread thread_;
    std::exception_ptr inlineFailure_;
};

}  // namespace lumidesk
