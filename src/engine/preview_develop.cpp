#include "engine/preview_develop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "engine/development_stages.h"
#include "engine/display_order.h"
#include "engine/rotate_stage.h"
#include "engine/view_cut_stage.h"
#include "pipeline/band_runner.h"
#include "pipeline/geometry.h"
#include "pipeline/iso_noise_filter.h"

namespace lumidesk {

namespace {

constexpr size_t kWorkingSamples = 9024u * 2000u;   // Stride16(3008) x 2000 = Stride16(2000) x 3008

size_t SmallStride16() { return Stride16(kSmallPreviewWidth); }
size_t SmallStride8() { return Stride8(kSmallPreviewWidth); }

// After the development (row-wise or one pass): the working image is kept
// bottom row first, the small preview is cut from it and the histogram
// tables exist (filled by the first render).
int CompleteDevelopment(PreviewFile& file) {
    PreviewDevelopState& dev = *file.dev;
    file.developed = true;
    file.workWidth = ENG_IMAGE_WIDTH;
    file.workHeight = ENG_IMAGE_HEIGHT;
    file.rotation = 0;

    if (!EnsureSize(dev.smallRaw, SmallStride16() * kSmallPreviewHeight) ||
        !EnsureSize(dev.smallColour, SmallStride16() * kSmallPreviewHeight) ||
        !EnsureSize(dev.smallFinished, SmallStride8() * kSmallPreviewHeight) ||
        !EnsureSize(dev.histogram.tables, 4 * size_t(kHistogramBins)))
        return ENG_OUT_OF_MEMORY;
    // The working image is new: nothing kept from the last one.
    dev.smallColouring.Forget();
    dev.view.Forget();
    // The top-first form on the bottom-up image: memory rows 0, 4, 8, ...,
    // so the small preview stays bottom row first.
    SCALE_REQUEST cut;
    cut.height = ENG_IMAGE_HEIGHT;
    cut.width = ENG_IMAGE_WIDTH;
    cut.dstHeight = kSmallPreviewHeight;
    cut.dstWidth = kSmallPreviewWidth;
    cut.srcStride = static_cast<int32_t>(Stride16(ENG_IMAGE_WIDTH));
    cut.dstStride = static_cast<int32_t>(SmallStride16());
    cut.pixelBits = 48;
    cut.zoom = 25;
    if (int rc = StatusFromGeometry(ScaleRegionNearest(&cut, file.working.data(), dev.smallRaw.data(), false),
                                    GeometryOp::Cut))
        return rc;
    dev.smallBuilt = true;
    dev.smallColourValid = false;

    PreviewHistogram& h = dev.histogram;
    std::fill(h.tables.begin(), h.tables.end(), 0u);
    h.info.binCount = kHistogramBins;
    h.info.luminance = h.tables.data();
    h.info.red = h.tables.data() + kHistogramBins;
    h.info.green = h.tables.data() + 2 * kHistogramBins;
    h.info.blue = h.tables.data() + 3 * kHistogramBins;
    return ENG_OK;
}

// A working image of the full size, reusing a released file's memory when
// there is one. The developments write every pixel, so a reused buffer is
// not cleared first (a cancelled row-wise development clears the rows it
// never reached when it ends).
int AllocateWorking(PreviewEngine& engine, PreviewFile& file) {
    if (file.working.size() < kWorkingSamples) {
        PageVector<uint16_t> spare = engine.takeSpareWorking();
        if (spare.size() >= kWorkingSamples) file.working = std::move(spare);
    }
    if (file.working.size() >= kWorkingSamples) return ENG_OK;
    return EnsureSize(file.working, kWorkingSamples) ? ENG_OK : ENG_OUT_OF_MEMORY;
}

// The develop stage of a render: the whole sensor in one pass, without progress.
int DevelopOnePass(PreviewEngine& engine, PreviewFile& file) {
    PreviewDevelopState& dev = *file.dev;
    if (dev.developing) {
        dev.developer.End();
        dev.developing = false;
    }
    RAW_DEVELOP_SETUP setup;
    if (int rc = MakeRawDevelopSetup(file.raw->info, file.sensor, dev.camera.data(), dev.tuning, true, &setup))
        return rc;
    setup.bottomUp = true;   // the working image is kept bottom row first
    if (int rc = AllocateWorking(engine, file)) return rc;
    int engineResult = 0;
    dev.gray.reset();
    const int rc = RawDevelopImage(setup, file.working.data(), Stride16(ENG_IMAGE_WIDTH), &dev.gray, 2,
                                   &engineResult);
    if (rc != kRawDevelopOk) return StatusFromRawDevelop(rc, engineResult);
    return CompleteDevelopment(file);
}

// The small preview stage, second half: finishing of the small preview (its colour
// version already made) and its histogram. Independent of the view's
// finishing, so it may run beside it.
int FinishSmallPreview(PreviewDevelopState& dev, const FinishSettings& settings, bool statisticsChanged) {
    const size_t s16 = SmallStride16();
    const FINISH_GEOMETRY g = WholeImageGeometry(kSmallPreviewWidth, kSmallPreviewHeight, true);
    try {
        if (int rc = ConfigureFinish(dev.smallFinish, settings, g, 8)) return rc;
        FINISH_IMAGE_VIEW stats{dev.smallColour.data(), kSmallPreviewWidth, kSmallPreviewHeight, s16, true};
        dev.smallFinish.SetStatisticsImage(stats, statisticsChanged);
        if (int32_t rc = dev.smallFinish.FinishRows(dev.smallColour.data(), s16, dev.smallFinished.data(),
                                                    SmallStride8()))
            return StatusFromFinish(rc);
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    FillHistogram(dev.smallFinished.data(), kSmallPreviewWidth, kSmallPreviewHeight, SmallStride8(),
                  dev.histogram);
    return ENG_OK;
}

}  // namespace

// --- Histogram -------------------------------------------------------------------

void SmoothHistogramTable(uint32_t* t, uint32_t scale) {
    const int64_t tenth = scale / 10;
    const int64_t low = (2 * tenth) / 3;
    const int64_t high = 7 * tenth;
    for (int i = 2; i <= 253; ++i) {
        const int64_t prev = t[i - 1], cur = t[i], next = t[i + 1];
        const int64_t e = (next + 4 * cur + prev) / 6;
        const int64_t d = std::llabs(cur - e);
        if (low < d && d < high) t[i] = static_cast<uint32_t>((prev + next) / 2);
    }
}

void FillHistogram(const uint8_t* rgb, int32_t width, int32_t height, size_t stride, PreviewHistogram& h) {
    uint32_t* lum = h.info.luminance;
    uint32_t* tables[3] = {h.info.red, h.info.green, h.info.blue};
    if (!lum || !tables[0] || !tables[1] || !tables[2]) return;
    // Counted in two sets, even and odd pixels, so that neighbours of equal
    // value do not wait on each other's count; summed afterwards.
    uint32_t counts[2][4][kHistogramBins] = {};
    auto count = [](uint32_t (&set)[4][kHistogramBins], const uint8_t* q) {
        ++set[0][q[0]];
        ++set[1][q[1]];
        ++set[2][q[2]];
        ++set[3][(306u * q[0] + 601u * q[1] + 117u * q[2]) / 1024u];
    };
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = rgb + size_t(y) * stride;
        int32_t x = 0;
        for (; x + 1 < width; x += 2, p += 6) {
            count(counts[0], p);
            count(counts[1], p + 3);
        }
        if (x < width) count(counts[0], p);
    }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kHistogramBins; ++i) tables[c][i] = counts[0][c][i] + counts[1][c][i];
    for (int i = 0; i < kHistogramBins; ++i) lum[i] = counts[0][3][i] + counts[1][3][i];
    if (!h.info.scaleSet) {
        uint32_t highest = 0;
        for (uint32_t* t : {lum, tables[0], tables[1], tables[2]})
            highest = std::max(highest, *std::max_element(t, t + kHistogramBins));
        const uint32_t pixels = static_cast<uint32_t>(int64_t(width) * height);
        h.info.scale = std::min(highest, pixels / 50);
        h.info.scaleSet = 1;
    }
    for (uint32_t* t : {lum, tables[0], tables[1], tables[2]}) SmoothHistogramTable(t, h.info.scale);
}

// --- Preparation and row-wise development ----------------------------------------

int PreviewPrepare(PreviewEngine& engine, PreviewFile& file, ENHANCE_PARAM* record) {
    engine.setCurrent(&file);
    if (file.dev) PreviewRelease(engine, file);   // a second preparation starts afresh
    try {
        file.dev = std::make_unique<PreviewDevelopState>();
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    PreviewDevelopState& dev = *file.dev;
    if (int rc = dev.camera.Select(*record)) return rc;
    dev.tuning = RawTuning::Of(*record);
    dev.coreReady = true;
    // A released file's sensor memory is already there (the reading writes
    // every sample it uses).
    if (file.sensor.empty()) file.sensor = engine.takeSpareSensor();
    if (int rc = ReadRawFile(engine.reader(), file.path, *record, &file.raw->info, file.sensor)) {
        file.sensor = PageVector<uint16_t>();
        return rc;
    }
    dev.picture = PictureValuesOf(file.raw->info);
    file.cameraContrast = dev.picture.contrast;
    file.cameraEdgeEnhance = dev.picture.edgeEnhance;
    file.cameraSaturation = dev.picture.saturation;
    file.cameraFilmTint = dev.picture.filmTint;
    file.cameraNoiseReduction = dev.picture.noiseReduction;
    WriteCameraSettings(dev.picture, record);
    file.cameraMonoFilter = record->monochromeFilter;
    file.cameraColourMode = record->cameraColourMode;
    return ENG_OK;
}

int PreviewBeginDevelop(PreviewEngine& engine, PreviewFile& file, int32_t* rows) {
    if (file.developed) return ENG_ALREADY_DEVELOPED;
    if (!file.dev || !file.dev->coreReady) return ENG_CORE_NOT_SET_UP;
    if (file.sensor.empty()) return ENG_FILE_ERROR;
    PreviewDevelopState& dev = *file.dev;
    if (dev.developing) {
        dev.developer.End();
        dev.developing = false;
    }
    RAW_DEVELOP_SETUP setup;
    if (int rc = MakeRawDevelopSetup(file.raw->info, file.sensor, dev.camera.data(), dev.tuning, true, &setup))
        return rc;
    setup.bottomUp = true;   // the working image is kept bottom row first
    if (int rc = AllocateWorking(engine, file)) return rc;
    const int rc = dev.developer.Begin(setup, file.working.data(), Stride16(ENG_IMAGE_WIDTH));
    if (rc != kRawDevelopOk) return StatusFromRawDevelop(rc, dev.developer.engineResult());
    dev.developing = true;
    *rows = static_cast<int32_t>(dev.developer.RowCount());
    return ENG_OK;
}

int PreviewDevelopRow(PreviewFile& file, int32_t row) {
    if (file.sensor.empty()) return ENG_FILE_ERROR;
    if (!file.dev || !file.dev->coreReady || !file.dev->developing) return ENG_CORE_NOT_SET_UP;
    PreviewDevelopState& dev = *file.dev;
    if (row < 0) return StatusFromRawDevelop(kRawDevelopOutOfOrder, 0);
    const int rc = dev.developer.DevelopRow(static_cast<uint32_t>(row));
    return rc == kRawDevelopOk ? ENG_OK : StatusFromRawDevelop(rc, dev.developer.engineResult());
}

int PreviewEndDevelop(PreviewFile& file) {
    if (!file.dev || !file.dev->coreReady || !file.dev->developing) return ENG_CORE_NOT_SET_UP;
    PreviewDevelopState& dev = *file.dev;
    // A cancelled or failed row loop ends here too; the caller then releases
    // the file, so the incomplete image is never shown.
    dev.developer.End();
    dev.developing = false;
    dev.gray = dev.developer.grayStats();
    // Rows never reached are black: output rows written .. 1999, memory rows
    // 0 .. 1999 - written (bottom row first).
    const uint32_t written = dev.developer.OutputRowsWritten();
    const size_t stride = Stride16(ENG_IMAGE_WIDTH);
    std::fill(file.working.begin(), file.working.begin() + ptrdiff_t(stride * (ENG_IMAGE_HEIGHT - written)),
              uint16_t(0));
    return CompleteDevelopment(file);
}

int PreviewRelease(PreviewEngine& engine, PreviewFile& file) {
    const bool hadCore = file.dev && file.dev->coreReady;
    if (file.dev && file.dev->developing) file.dev->developer.End();
    file.dev.reset();
    if (file.working.size() >= kWorkingSamples) engine.keepSpareWorking(std::move(file.working));
    file.working = PageVector<uint16_t>();
    file.display = PageVector<uint8_t>();
    file.displayBits = 0;
    if (!file.sensor.empty()) engine.keepSpareSensor(std::move(file.sensor));
    file.sensor = PageVector<uint16_t>();
    RawInfoFreeLists(&file.raw->info);
    std::memset(&file.raw->info, 0, sizeof file.raw->info);
    file.developed = false;
    file.rotation = 0;
    file.workWidth = ENG_IMAGE_WIDTH;
    file.workHeight = ENG_IMAGE_HEIGHT;
    file.lastView = VIEW_REQUEST{};
    return hadCore ? ENG_OK : ENG_CORE_NOT_SET_UP;
}

// --- Render --------------------------------------------------------------------------

namespace {

// One render: the preview configuration of the stage table. The
// development runs once per file (its own slice, as the colour pass reads
// the development's gray statistics); the rest runs on the view.
class PreviewRun {
public:
    PreviewRun(PreviewEngine& engine, PreviewFile& file, ENHANCE_PARAM* record, VIEW_REQUEST* request, int32_t bits)
        : engine_(engine), file_(file), dev_(*file.dev), record_(record), request_(request), bits_(bits) {}
    // A failed render still waits for the small preview's helper.
    ~PreviewRun() { JoinSmall(ENG_OK); }

    int Prepare(StageId id) {
        switch (id) {
        case StageId::Develop:
            // The record may bring its own camera data and raw tuning block
            // (they reach the development when it has not been done yet).
            if (int rc = dev_.camera.TakeOverride(*record_)) return rc;
            if (record_->rawTuningPresent) dev_.tuning = RawTuning::Of(*record_);
            return ENG_OK;
        case StageId::Rotate:
            // From the turn the working image has to the view's.
            rotate_.Prepare(file_.rotation, request_->rotation);
            return ENG_OK;
        case StageId::ViewCut:
            cut_.Prepare(*request_);
            return ENG_OK;
        case StageId::Colour:
            // What the white balance used is written back into the record.
            return PrepareColourPass(dev_.colour, *dev_.colourParams, record_, file_.raw->info, dev_.camera.data(),
                                     dev_.gray);
        case StageId::SmallPreview:
            // Redone when flagged (or when it was never made); recoloured
            // when the colour changed too.
            settings_ = FinishSettingsFrom(*record_, dev_.picture);
            firstSmall_ = !dev_.smallColourValid;
            redoSmall_ = record_->redoSmallPreview == 1 || firstSmall_;
            recolourSmall_ = (record_->redoSmallPreview == 1 && record_->redoColour == 1) || firstSmall_;
            return ENG_OK;
        default:
            return ENG_OK;
        }
    }

    int Run(StageId id) {
        const int32_t vw = request_->width, vh = request_->height;
        const size_t cutStride = Stride16(vw);
        switch (id) {
        case StageId::Develop:
            return file_.developed ? ENG_OK : DevelopOnePass(engine_, file_);
        case StageId::Rotate:
            if (rotate_.turn() == 0) return ENG_OK;
            dev_.view.Forget();
            if (int rc = rotate_.Run(file_.working, dev_.rotated, &file_.workWidth, &file_.workHeight)) return rc;
            file_.rotation = request_->rotation;
            return ENG_OK;
        case StageId::ViewCut:
            // Nearest neighbour, bottom row first.
            // Nothing to cut or colour when the kept coloured view is this
            // very view with an equal colour pass (a change of the finishing
            // alone, or the same view again); the colour pass is prepared.
            if (int rc = cut_.Start(file_.workWidth, file_.workHeight, &startRow_, &startColumn_)) return rc;
            // Nor is a cut needed when the kept lookup values of the colour
            // table are this very view's (an exposure or white-balance change).
            viewKept_ = dev_.view.Reuse(dev_.colour, vw, vh, request_->zoom, startRow_, startColumn_);
            if (viewKept_ || dev_.view.CutNotNeeded(dev_.colour, vw, vh, request_->zoom, startRow_, startColumn_))
                return ENG_OK;
            return cut_.Run(file_.working.data(), file_.workWidth, file_.workHeight, dev_.view.next());
        case StageId::Colour:
            // What the last view showed of this view is taken from it.
            if (!viewKept_) dev_.view.Colour(dev_.colour, vw, vh, request_->zoom, startRow_, startColumn_, 2);
            return ENG_OK;
        case StageId::SmallPreview:
            // Its colour version first, as the view's finishing reads it; its
            // finishing and histogram then run on a helper thread beside the
            // view's finishing (the two share nothing but that read-only
            // colour image).
            if (recolourSmall_) {
                dev_.smallColourValid = false;
                dev_.smallColouring.Colour(dev_.colour, dev_.smallRaw.data(), SmallStride16(),
                                           dev_.smallColour.data(), SmallStride16(), kSmallPreviewWidth,
                                           kSmallPreviewHeight, 2);
            }
            if (redoSmall_) {
                smallWorker_.emplace();   // without a helper thread the job runs in Start
                smallWorker_->Start([this] { smallRc_ = FinishSmallPreview(dev_, settings_, recolourSmall_); });
            }
            return ENG_OK;
        case StageId::Finish: {
            // The view's finishing to the requested depth, the small preview's
            // colour image as the whole-image statistics.
            FINISH_GEOMETRY g;
            g.imageHeight = file_.workHeight;
            g.imageWidth = file_.workWidth;
            g.regionX = request_->x;
            g.regionY = request_->y;
            g.zoom = request_->zoom;
            g.regionWidth = vw;
            g.regionHeight = vh;
            g.bottomUp = true;
            if (int rc = ConfigureFinish(dev_.viewFinish, settings_, g, bits_)) return JoinSmall(rc);
            FINISH_IMAGE_VIEW stats{dev_.smallColour.data(), kSmallPreviewWidth, kSmallPreviewHeight,
                                    SmallStride16(), true};
            dev_.viewFinish.SetStatisticsImage(stats, recolourSmall_);
            outStride_ = bits_ == 8 ? Stride8(vw) : Stride16(vw);
            const size_t outBytes = outStride_ * size_t(vh) * (bits_ == 8 ? 1 : 2);
            if (!EnsureSize(dev_.nextDisplay, outBytes)) return JoinSmall(ENG_OUT_OF_MEMORY);
            int viewRc = ENG_OK;
            try {
                viewRc = StatusFromFinish(dev_.viewFinish.FinishRows(dev_.view.current().data(), cutStride,
                                                                     dev_.nextDisplay.data(), outStride_));
            } catch (const std::bad_alloc&) {
                viewRc = ENG_OUT_OF_MEMORY;
            }
            return JoinSmall(viewRc);
        }
        case StageId::IsoNoise: {
            // Only for files recorded with GainControl 2.
            const RAW_INFO& info = file_.raw->info;
            if (!IsoNoiseFilterApplies(*record_, info.exif.gainControl.present != 0, info.exif.gainControl.value))
                return ENG_OK;
            return StatusFromNoiseFilter(ApplyIsoNoiseFilter(*record_, dev_.nextDisplay.data(), vw, vh,
                                                             outStride_ * (bits_ == 8 ? 1 : 2), bits_));
        }
        case StageId::Write:
            // Blue-green-red, in place of the previous display buffer.
            if (bits_ == 8) SwapRedBlue(dev_.nextDisplay.data(), vw, vh, outStride_);
            else SwapRedBlue(reinterpret_cast<uint16_t*>(dev_.nextDisplay.data()), vw, vh, outStride_);
            std::swap(file_.display, dev_.nextDisplay);
            file_.displayBits = bits_;
            file_.lastView = *request_;
            return ENG_OK;
        default:
            return ENG_OK;
        }
    }

private:
    int JoinSmall(int rc) {
        if (!smallWorker_) return rc;
        smallWorker_->Wait();
        smallWorker_.reset();
        if (rc == ENG_OK && smallRc_ != ENG_OK) rc = smallRc_;
        if (rc == ENG_OK && redoSmall_) dev_.smallColourValid = true;
        return rc;
    }

    PreviewEngine& engine_;
    PreviewFile& file_;
    PreviewDevelopState& dev_;
    ENHANCE_PARAM* record_;
    VIEW_REQUEST* request_;
    int32_t bits_;
    RotateStage rotate_;
    ViewCutStage cut_;
    int64_t startRow_ = 0, startColumn_ = 0;   // where the view cut starts
    bool viewKept_ = false;                    // the kept coloured view is this view
    FinishSettings settings_;
    bool firstSmall_ = false, redoSmall_ = false, recolourSmall_ = false;
    std::optional<BandWorker> smallWorker_;
    int smallRc_ = ENG_OK;
    size_t outStride_ = 0;
};

}  // namespace

int PreviewRender(PreviewEngine& engine, PreviewFile& file, ENHANCE_PARAM* record, VIEW_REQUEST* request,
                  VIEW_OUTPUT* output) {
    if (!file.dev || !file.dev->coreReady || file.sensor.empty()) return ENG_FILE_ERROR;
    PreviewRun run(engine, file, record, request, output->bitsPerSample);
    auto prepare = [&](StageId id) { return run.Prepare(id); };
    auto stage = [&](StageId id) { return run.Run(id); };
    // The development once, then the view; what the white balance wrote
    // into the record is taken back when the render fails after it.
    if (int rc = RunStages(Configuration::Preview, StageId::Develop, StageId::Develop, prepare, stage)) return rc;
    const int32_t keepTemperature = record->colourTemperature, keepTint = record->tint;
    if (int rc = RunStages(Configuration::Preview, StageId::Rotate, StageId::Write, prepare, stage)) {
        record->colourTemperature = keepTemperature;
        record->tint = keepTint;
        return rc;
    }
    output->buffer = file.display.data();
    return ENG_OK;
}

// --- Pixel read-out --------------------------------------------------------------------

int PreviewPixelAverage(const PreviewFile& file, const int32_t point[2], const int32_t half[2], uint16_t rgb[3]) {
    if (file.working.empty() || !file.developed) return ENG_FILE_ERROR;
    const int64_t w = file.workWidth, h = file.workHeight;
    const int64_t hx = int64_t(half[0]) - 1, hy = int64_t(half[1]) - 1;
    if (hx < 0 || hy < 0) return ENG_BAD_ARGUMENT;
    // The image is stored bottom row first: picture row y is memory row h - 1 - y.
    const int64_t cx = point[0], cy = h - 1 - int64_t(point[1]);
    const int64_t x0 = std::max<int64_t>(cx - hx, 0), x1 = std::min<int64_t>(cx + hx, w - 1);
    const int64_t y0 = std::max<int64_t>(cy - hy, 0), y1 = std::min<int64_t>(cy + hy, h - 1);
    if (x0 > x1 || y0 > y1) return ENG_BAD_ARGUMENT;
    const size_t stride = Stride16(file.workWidth);
    uint64_t sum[3] = {0, 0, 0};
    for (int64_t y = y0; y <= y1; ++y) {
        const uint16_t* p = file.working.data() + size_t(y) * stride + size_t(x0) * 3;
        for (int64_t x = x0; x <= x1; ++x, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    const uint64_t n = uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint16_t>(sum[c] / n);
    return ENG_OK;
}

}  // namespace lumidesk
