/*
 * Turns rows of 15-bit working samples into finished 8- or 16-bit RGB rows: entry conversion,
 * vignetting correction, sharpening, film colour, film noise reduction, then tone curves. SetFilm
 * and SetGeometry must succeed before Begin, which derives the run's parameters, tables and
 * windows. After that a caller pushes rows, pulls finished ones, flushes the windows and applies
 * the tone curves itself, or calls FinishRows, which does the whole region in bands and runs Begin
 * and End on its own. Both routes share the parameters, channel tables and sharpener, and a Vivid
 * analysis is kept in Impl from one run to the next.
 */
#include "pipeline/finish_stage.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>

#include "pipeline/film_colour.h"
#include "pipeline/film_noise_reduction.h"
#include "pipeline/row_pass_target.h"
#include "pipeline/vignetting.h"
#include "pipeline/vivid.h"

namespace lumidesk {

namespace {

// Codes not listed here, including ones added later to the vignetting step, come out as a
// processing failure and so cannot pass for success.
int32_t FromVignetting(int32_t rc) {
    switch (rc) {
    case kVignettingOk: return kFinishOk;
    case kVignettingBadArgument: return kFinishErrBadArgument;
    case kVignettingOutOfMemory: return kFinishErrOutOfMemory;
    case kVignettingNotReady: return kFinishErrNotReady;
    default: return kFinishErrProcessing;
    }
}

// Entry conversion of n samples: 15-bit working values to 8 bits (v >> 7)
// or 16 bits (2 v). Returns the OR of the inputs: bit 15 set means one was
// not a 15-bit working value (dst is then of no use).
LUMIDESK_ROW_PASS
uint16_t EntryRow(const uint16_t* __restrict src, size_t n, uint8_t* __restrict dst) {
    // Collecting the bits lets the caller test a whole row once instead of branching per sample.
    // The largest valid input, 32767, gives 255 here and 65534 in the 16-bit overload.
    uint16_t seen = 0;
    for (size_t i = 0; i < n; ++i) {
        seen |= src[i];
        dst[i] = static_cast<uint8_t>(src[i] >> 7);
    }
    return seen;
}
LUMIDESK_ROW_PASS
uint16_t EntryRow(const uint16_t* __restrict src, size_t n, uint16_t* __restrict dst) {
    uint16_t seen = 0;
    for (size_t i = 0; i < n; ++i) {
        seen |= src[i];
        dst[i] = static_cast<uint16_t>(src[i] << 1);
    }
    return seen;
}

// A window of rows for a window stage: keeps the last `n` rows in a ring,
// each padded with `pad` repeated pixels on both sides, and the luminance of
// each row when asked. Output row y sees rows y - n/2 .. y + n/2, clamped to
// the first and last row pushed, so edge rows repeat.
template <typename T>
class RowRing {
public:
    // Must run with n above 0 before a row is pushed, because slots are found modulo n_. Reset
    // with n = 0 drops the row storage, which is how End gives the memory back.
    void Reset(int n, int width, int pad, bool withLuma) {
        n_ = n;
        half_ = n / 2;
        width_ = width;
        pad_ = pad;
        withLuma_ = withLuma;
        pushed_ = 0;
        emitted_ = 0;
        const size_t padded = static_cast<size_t>(width + 2 * pad);
        rows_.resize(n);
        luma_.resize(withLuma ? n : 0);
        for (auto& r : rows_) r.assign(3 * padded, 0);
        for (auto& l : luma_) l.assign(padded, 0);
    }
    // Pixel 0 of the slot that takes the next row.
    T* NextSlot() { return rows_[pushed_ % n_].data() + 3 * pad_; }
    // Completes the row just written to NextSlot().
    void Commit() {
        // The order matters: the side padding is filled first because the luminance pass reads the
        // padded row, and pushed_ moves last because it selects the slot being completed.
        T* base = rows_[pushed_ % n_].data();
        T* p0 = base + 3 * pad_;
        for (int i = 0; i < pad_; ++i) {
            std::memcpy(base + 3 * i, p0, 3 * sizeof(T));
            std::memcpy(p0 + 3 * (width_ + i), p0 + 3 * (width_ - 1), 3 * sizeof(T));
        }
        if (withLuma_) {
            int32_t* l = luma_[pushed_ % n_].data();
            if constexpr (sizeof(T) == 1)
                Sharpener::Luma8(base, width_ + 2 * pad_, l);
            else
                Sharpener::Luma16(base, width_ + 2 * pad_, l);
        }
        ++pushed_;
    }
    // True when output row Emitted() has its whole window (or, when
    // flushing, whatever rows remain).
    bool Ready(bool flushing) const {
        // With n = 5, half_ is 2, so row 0 becomes ready at the third push (0 + 2 < 3). While
        // flushing, the rows below are no longer waited for and Window repeats the last one
        // instead.
        return flushing ? emitted_ < pushed_ : emitted_ + half_ < pushed_;
    }
    int64_t Emitted() const { return emitted_; }
    // Window of the next output row: padded row starts and luminance rows.
    void Window(const T** rows, const int32_t** luma) const {
        // With n = 5 and three rows pushed, output row 0 sees rows 0, 0, 0, 1, 2; the last row of
        // ten sees 7, 8, 9, 9, 9. The window spans exactly the n rows the ring holds, so ready
        // rows must be drained after each Commit, or the next push overwrites a row still needed.
        for (int i = 0; i < n_; ++i) {
            const int64_t r = std::clamp<int64_t>(emitted_ - half_ + i, 0, pushed_ - 1);
            rows[i] = rows_[r % n_].data();
            if (withLuma_) luma[i] = luma_[r % n_].data();
        }
    }
    int Pad() const { return pad_; }
    void Advance() { ++emitted_; }
    // A band's ring: its first `rows` pushed rows are only read by the
    // windows of later rows (they belong to the band above).
    void SkipOutput(int64_t rows) { emitted_ = rows; }

private:
    int n_ = 0, half_ = 0, width_ = 0, pad_ = 0;
    bool withLuma_ = false;
    int64_t pushed_ = 0, emitted_ = 0;
    std::vector<std::vector<T>> rows_;
    std::vector<std::vector<int32_t>> luma_;
};

}  // namespace

// The parameters and the sharpener are kept as plain pointers, so they must outlive the
// processor's use and later changes to them are seen here. The tables are held by shared
// ownership, which Begin has to release before it can reuse their memory.
void FinishProcessor::Configure(int32_t code, const FILM_PARAMS* params,
                                std::shared_ptr<const CHANNEL_TABLES> tables, const Sharpener* sharpener) {
    code_ = code;
    params_ = params;
    tables_ = std::move(tables);
    sharpener_ = sharpener;
}

void FinishProcessor::FilmRow(const uint8_t* in, uint8_t* out, int width) const {
    FilmColourRow8(*params_, *tables_, in, out, width);
}

void FinishProcessor::FilmRow(const uint16_t* in, uint16_t* out, int width) const {
    FilmColourRow16(*params_, *tables_, in, out, width);
}

// The per-band state of FinishRows: its own vignetting row position, window
// ring and row buffers.
struct FinishStage::BandState {
    VignettingCorrection vignetting;
    RowRing<uint8_t> sharp8;
    RowRing<uint16_t> sharp16;
    std::vector<uint8_t> entry8, film8;
    std::vector<uint16_t> entry16, film16;

    template <typename T>
    RowRing<T>& Sharp() {
        if constexpr (sizeof(T) == 1) return sharp8; else return sharp16;
    }
    template <typename T>
    std::vector<T>& Entry() {
        if constexpr (sizeof(T) == 1) return entry8; else return entry16;
    }
    template <typename T>
    std::vector<T>& Film() {
        if constexpr (sizeof(T) == 1) return film8; else return film16;
    }
};

// The row-by-row protocol keeps one band's state of its own (the base).
struct FinishStage::Impl : BandState {
    bool begun = false;
    int width = 0;
    int64_t rowsIn = 0;
    FilmNoiseReduction noise;
    bool noiseOn = false;
    // FinishRows: the noise step over the whole finished region, in bands.
    FilmNoiseInPlace wholeNoise;
    // FinishRows: the other steps in bands, and the rows around the cut.
    VIGNETTING_BLOCK vignettingBlock{};
    // FinishBand picks its entry by band.index, so two bands do not write to the same ring, row
    // buffer or vignetting position.
    BandState bands[kMaxBands];
    std::vector<uint8_t> seam;
    RowRing<uint8_t> noise8;
    RowRing<uint16_t> noise16;
    // Finished rows waiting to be pulled, and spare buffers.
    std::deque<std::vector<uint8_t>> ready;
    // PullRow puts emptied buffers here and NewReadyRow takes them back, so a steady push and pull
    // does not allocate for each row.
    std::vector<std::vector<uint8_t>> spare;
    // The Vivid analysis and its corrections, kept until the next analysis.
    bool analysed = false;
    // The vignetting settings the stored correction was measured with; AnalyseStatistics compares
    // them with the current ones to tell whether the correction still applies.
    FINISH_VIGNETTING analysedVignetting{};
    VIVID_CORRECTION correction{};
    uint8_t gammaTable[256] = {};

    template <typename T>
    RowRing<T>& Noise() {
        if constexpr (sizeof(T) == 1) return noise8; else return noise16;
    }
    template <typename T>
    T* NewReadyRow() {
        // Rows are stored as bytes at either depth and sized by sizeof(T). The row counts as ready
        // as soon as it is queued, and a reused buffer still holds old pixels, so the caller must
        // fill the full width before returning. Growing the deque at its end does not move earlier
        // rows, so the pointer stays good.
        std::vector<uint8_t> buf;
        if (!spare.empty()) {
            buf = std::move(spare.back());
            spare.pop_back();
        }
        buf.resize(static_cast<size_t>(width) * 3 * sizeof(T));
        ready.push_back(std::move(buf));
        return reinterpret_cast<T*>(ready.back().data());
    }
};

FinishStage::FinishStage() : impl_(std::make_unique<Impl>()) {
    // The default inputs give usable parameters from the start, but filmSet_ is not set here, so
    // Begin still waits for a SetFilm call.
    DeriveFilmParams(FILM_INPUTS{}, &baseParams_);
    params_ = baseParams_;
}

FinishStage::~FinishStage() = default;

int32_t FinishStage::SetFilm(const FILM_INPUTS& film) {
    // Deriving into a local keeps the previous film whole when the new inputs are refused. The
    // film table is used up here; Begin later reads film_ just for the film type, and takes its
    // parameters from baseParams_.
    FILM_PARAMS p;
    if (const int32_t rc = DeriveFilmParams(film, &p)) return rc;
    film_ = film;
    baseParams_ = p;
    params_ = p;
    filmSet_ = true;
    return kFinishOk;
}

int32_t FinishStage::SetGeometry(const FINISH_GEOMETRY& geometry, int bitsPerSample) {
    if (bitsPerSample != 8 && bitsPerSample != 16) return kFinishErrBadArgument;
    if (geometry.regionWidth <= 0 || geometry.regionHeight <= 0 || geometry.zoom <= 0)
        return kFinishErrBadArgument;
    geometry_ = geometry;
    bits_ = bitsPerSample;
    geometrySet_ = true;
    return kFinishOk;
}

int32_t FinishStage::SetVignetting(const FINISH_VIGNETTING& vignetting) {
    // The focal length is looked up when the correction is on; when it is off, an unknown lens is
    // accepted because the value is not used.
    if (vignetting.onCode != kVignettingOn && vignetting.onCode != kVignettingOff)
        return kFinishErrBadArgument;
    if (vignetting.onCode == kVignettingOn && FindVignettingLens(vignetting.focalLength) == nullptr)
        return kFinishErrBadArgument;
    vignetting_ = vignetting;
    return kFinishOk;
}

int32_t FinishStage::SetToneCurves(const std::array<TONE_CURVE, 4>& curves) {
    // A count of 0 is accepted as an unset curve, while a single point is refused.
    for (const TONE_CURVE& c : curves)
        if (c.count != 0 && (c.count < 2 || c.count > 10)) return kFinishErrBadCurve;
    curves_ = curves;
    return kFinishOk;
}

// Only the view is stored, so its pixels must stay alive until Begin has run the analysis. That
// happens for films whose parameters ask for automatic correction.
void FinishStage::SetStatisticsImage(const FINISH_IMAGE_VIEW& image, bool forceAnalysis) {
    stats_ = image;
    forceAnalysis_ = forceAnalysis;
}

const FinishProcessor& FinishStage::ActiveProcessor() const {
    return processors_[params_.processor == kProcessorAdobeRgb ? 1 : 0];
}

int32_t FinishStage::AnalyseStatistics() {
    Impl& s = *impl_;
    // The analysis sees rows after vignetting correction, so a change in those settings makes the
    // stored result stale. A new image alone does not start a new analysis: it takes a first run,
    // changed vignetting or forceAnalysis_. With no image, a stored correction is used as it is.
    const bool sameVignetting = s.analysedVignetting.onCode == vignetting_.onCode &&
                                s.analysedVignetting.focalLength == vignetting_.focalLength &&
                                s.analysedVignetting.intensity == vignetting_.intensity;
    const bool haveImage = stats_.pixels != nullptr && stats_.width > 0 && stats_.height > 0;
    if (haveImage && (!s.analysed || !sameVignetting || forceAnalysis_)) {
        // The statistics rows take the same road as the stage's own rows up
        // to the film steps: entry conversion and vignetting, the latter with
        // the statistics image's own geometry (the whole image, zoom 100).
        if (stats_.pitch < static_cast<size_t>(stats_.width) * 3) return kFinishErrBadArgument;
        VividAnalysis analysis;
        if (!analysis.Start(stats_.width, stats_.height)) return kFinishErrBadArgument;
        VignettingCorrection vig;
        if (vignetting_.onCode == kVignettingOn) {
            VIGNETTING_BLOCK vb;
            vb.onFlag = kVignettingOn;
            vb.focalLength = vignetting_.focalLength;
            vb.intensity = vignetting_.intensity;
            vb.imageHeight = stats_.height;
            vb.imageWidth = stats_.width;
            vb.zoom = 100;
            vb.bottomUp = stats_.bottomUp ? 1 : 0;
            vb.regionWidth = stats_.width;
            vb.regionHeight = stats_.height;
            vb.bitsPerSample = bits_;
            if (const int32_t rc = vig.Setup(vb)) return FromVignetting(rc);
        }
        const size_t samples = static_cast<size_t>(stats_.width) * 3;
        std::vector<uint8_t> row8(bits_ == 8 ? samples : 0);
        std::vector<uint16_t> row16(bits_ == 16 ? samples : 0);
        for (int32_t y = 0; y < stats_.height; ++y) {
            // The pitch counts 16-bit samples, not bytes, since it is added to a uint16_t pointer;
            // the check above asks for at least three per pixel.
            const uint16_t* src = stats_.pixels + static_cast<size_t>(y) * stats_.pitch;
            for (size_t i = 0; i < samples; ++i)
                if (src[i] > 32767) return kFinishErrBadArgument;
            if (bits_ == 8) {
                for (size_t i = 0; i < samples; ++i) row8[i] = static_cast<uint8_t>(src[i] >> 7);
                if (vig.Active())
                    if (const int32_t rc = vig.CorrectRow(row8.data(), row8.data())) return FromVignetting(rc);
                analysis.PushRow8(row8.data(), y);
            } else {
                for (size_t i = 0; i < samples; ++i) row16[i] = static_cast<uint16_t>(2 * src[i]);
                if (vig.Active())
                    if (const int32_t rc = vig.CorrectRow(row16.data(), row16.data())) return FromVignetting(rc);
                analysis.PushRow16(row16.data(), y);
            }
        }
        analysis.End();
        // Stored only after the whole image went through. An early return above leaves the
        // previous correction in place and the force flag set, so the next Begin tries again.
        s.correction = analysis.Correction();
        s.analysed = true;
        s.analysedVignetting = vignetting_;
        forceAnalysis_ = false;
    }
    // Forgetting the view keeps a later Begin from reading pixels the caller may have released by
    // then; that Begin uses the stored correction instead.
    stats_ = FINISH_IMAGE_VIEW{};
    if (!s.analysed || !s.correction.valid) return kFinishOk;  // fixed Vivid offsets only
    // These are added to the film's own values, which is right only because Begin has just copied
    // baseParams_ into params_; without that copy a second run would add the correction twice.
    // Threshold and gamma are replaced, not added.
    const VIVID_CORRECTION& c = s.correction;
    params_.masterBlack += c.blackPoint;
    params_.masterWhite += c.whiteReduction;
    params_.contrast += c.contrast;
    for (int i = 0; i < 3; ++i) params_.colourBalance[i] += c.balance[i];
    params_.sharpAmount += c.sharpAmount;
    params_.sharpThreshold = c.sharpThreshold;
    params_.gamma = c.gamma;
    if (params_.gamma != 0) VividGammaTable(params_.gamma, s.gammaTable);
    return kFinishOk;
}

int32_t FinishStage::Begin() {
    if (!filmSet_ || !geometrySet_) return kFinishErrNotReady;
    Impl& s = *impl_;
    // Cleared first and set again on the last step, so a Begin that fails part way leaves PushRow,
    // Flush and PullRow answering kFinishErrNotReady.
    s.begun = false;
    params_ = baseParams_;
    try {
        if (params_.autoCorrection) {
            if (const int32_t rc = AnalyseStatistics()) return rc;
        }
        // Reuse the previous tables' memory when nothing else holds them
        // (fresh memory is costly to touch; 16-bit tables are about 1 MiB).
        processors_[0].Configure(kProcessorSrgb, &params_, nullptr, &sharpener_);
        processors_[1].Configure(kProcessorAdobeRgb, &params_, nullptr, &sharpener_);
        std::shared_ptr<CHANNEL_TABLES> tables;
        // The processors have just let go of their tables, so a count of 1 means tables_ is the
        // sole owner and the block can be rewritten. With another holder a new block is made, so
        // that holder's tables do not change under it. Casting const away is valid because the
        // object was created non-const.
        if (tables_ && tables_.use_count() == 1)
            tables = std::const_pointer_cast<CHANNEL_TABLES>(tables_);
        else
            tables = std::make_shared<CHANNEL_TABLES>();
        // With tables_ emptied before the build, a failed build leaves no half-written tables
        // behind for the stage to use.
        tables_.reset();
        if (const int32_t rc = BuildChannelTables(params_, bits_, params_.gamma != 0 ? s.gammaTable : nullptr,
                                                  tables.get()))
            return rc;
        tables_ = std::move(tables);
        // This has to follow AnalyseStatistics, which may change the amount and threshold. Whether
        // the sharpener is active then decides which ring is set up below and which way rows take.
        sharpener_.Configure(params_.sharpAmount, params_.sharpThreshold);
        processors_[0].Configure(kProcessorSrgb, &params_, tables_, &sharpener_);
        processors_[1].Configure(kProcessorAdobeRgb, &params_, tables_, &sharpener_);
        if (const int32_t rc = toneCurves_.Prepare(curves_, film_.filmType == kFilmBlackWhite, bits_))
            return rc;

        VIGNETTING_BLOCK vb;
        vb.onFlag = vignetting_.onCode;
        vb.focalLength = vignetting_.focalLength;
        vb.intensity = vignetting_.intensity;
        vb.imageHeight = geometry_.imageHeight;
        vb.imageWidth = geometry_.imageWidth;
        vb.regionX = geometry_.regionX;
        vb.regionY = geometry_.regionY;
        vb.zoom = geometry_.zoom;
        vb.bottomUp = geometry_.bottomUp ? 1 : 0;
        vb.regionWidth = geometry_.regionWidth;
        vb.regionHeight = geometry_.regionHeight;
        vb.bitsPerSample = bits_;
        // Kept so that FinishBand can set up a separate correction per band from the same values.
        s.vignettingBlock = vb;
        if (vignetting_.onCode == kVignettingOn) {
            if (const int32_t rc = s.vignetting.Setup(vb)) return FromVignetting(rc);
        } else {
            // Ends a correction left from an earlier run, since PushTyped and FinishBand go by
            // Active() and not by the setting.
            s.vignetting.End();
        }

        s.width = geometry_.regionWidth;
        s.rowsIn = 0;
        s.ready.clear();
        const size_t samples = static_cast<size_t>(s.width) * 3;
        s.noiseOn = params_.noiseLevel > 0;
        if (s.noiseOn) {
            const int rc = s.noise.Prepare(params_.noiseLevel, bits_, s.width);
            if (rc == kFilmNoiseOutOfMemory) return kFinishErrOutOfMemory;
            if (rc != kFilmNoiseOk) return kFinishErrBadArgument;
        }
        // The noise ring needs no side padding and no luminance, unlike the sharpening ring. Just
        // the rings of the current bit depth are prepared, which matches the type PushRow and
        // Flush choose from bits_.
        const int noiseRows = s.noiseOn ? s.noise.WindowRows() : 0;
        if (bits_ == 8) {
            s.entry8.assign(samples, 0);
            s.film8.assign(samples, 0);
            if (sharpener_.Active()) s.sharp8.Reset(Sharpener::kWindowRows, s.width, Sharpener::kPad, true);
            if (s.noiseOn) s.noise8.Reset(noiseRows, s.width, 0, false);
        } else {
            s.entry16.assign(samples, 0);
            s.film16.assign(samples, 0);
            if (sharpener_.Active()) s.sharp16.Reset(Sharpener::kWindowRows, s.width, Sharpener::kPad, true);
            if (s.noiseOn) s.noise16.Reset(noiseRows, s.width, 0, false);
        }
    } catch (const std::bad_alloc&) {
        return kFinishErrOutOfMemory;
    }
    s.begun = true;
    return kFinishOk;
}

template <typename T>
int32_t FinishStage::PushTyped(const uint16_t* row) {
    Impl& s = *impl_;
    const int w = s.width;
    // Entry conversion: 15-bit working values to 8 bits (v >> 7) or 16 bits (2 v).
    T* dst = sharpener_.Active() ? s.Sharp<T>().NextSlot() : s.Entry<T>().data();
    // With sharpening on, the row is converted straight into its ring slot, which saves a copy. A
    // refused row is not committed or counted, so the next push reuses the slot.
    if (EntryRow(row, 3 * static_cast<size_t>(w), dst) & 0x8000)
        return kFinishErrBadArgument;  // not a 15-bit working value
    if (s.vignetting.Active()) {
        if (const int32_t rc = s.vignetting.CorrectRow(dst, dst)) return FromVignetting(rc);
    }
    ++s.rowsIn;
    if (sharpener_.Active()) {
        s.Sharp<T>().Commit();
        return DrainSharpen<T>(false);
    }
    // No sharpening stage: the film colour step takes the row directly.
    T* film = s.noiseOn ? s.Noise<T>().NextSlot() : s.NewReadyRow<T>();
    // Writes into the noise ring's next slot when noise reduction is on, which AfterFilm then
    // commits; otherwise the result is already the queued output row.
    ActiveProcessor().FilmRow(dst, film, w);
    return AfterFilm<T>(false);
}

template <typename T>
int32_t FinishStage::DrainSharpen(bool flushing) {
    Impl& s = *impl_;
    RowRing<T>& ring = s.Sharp<T>();
    const T* rows[Sharpener::kWindowRows];
    const int32_t* luma[Sharpener::kWindowRows];
    // One push usually releases one row, but the first pushes release none and a flush releases
    // several. With the five-row window, the third push yields row 0 and a flush yields the last
    // two.
    while (ring.Ready(flushing)) {
        ring.Window(rows, luma);
        // Despite its name, this buffer holds the sharpened row before film colour; the film
        // result goes to the noise ring or the output queue.
        T* sharp = s.Film<T>().data();
        if constexpr (sizeof(T) == 1)
            ActiveProcessor().Sharpen()->Row8(rows, luma, s.width, sharp);
        else
            ActiveProcessor().Sharpen()->Row16(rows, luma, s.width, sharp);
        ring.Advance();
        T* film = s.noiseOn ? s.Noise<T>().NextSlot() : s.NewReadyRow<T>();
        ActiveProcessor().FilmRow(sharp, film, s.width);
        // AfterFilm returns the number of waiting rows on success, so a positive value must not be
        // taken as an error.
        if (const int32_t rc = AfterFilm<T>(false); rc < 0) return rc;
    }
    return static_cast<int32_t>(s.ready.size());
}

template <typename T>
int32_t FinishStage::AfterFilm(bool flushing) {
    Impl& s = *impl_;
    if (!s.noiseOn) return static_cast<int32_t>(s.ready.size());
    RowRing<T>& ring = s.Noise<T>();
    // A flush brings no new row, and committing then would add the stale contents of the next slot
    // to the window.
    if (!flushing) ring.Commit();
    const int n = s.noise.WindowRows();
    // Both arrays are fixed at 21 entries, so the noise window must not be taller than that.
    const T* rows[21];
    const T* pixels[21];
    while (ring.Ready(flushing)) {
        ring.Window(rows, nullptr);
        for (int i = 0; i < n; ++i) pixels[i] = rows[i];  // no padding in this ring
        T* out = s.NewReadyRow<T>();
        if constexpr (sizeof(T) == 1)
            s.noise.ProcessRow8(pixels, static_cast<int>(ring.Emitted()), out);
        else
            s.noise.ProcessRow16(pixels, static_cast<int>(ring.Emitted()), out);
        ring.Advance();
    }
    return static_cast<int32_t>(s.ready.size());
}

// Returns the number of finished rows waiting to be pulled, or a negative code. A result of 0 is
// normal while the windows fill.
int32_t FinishStage::PushRow(const uint16_t* row) {
    if (!impl_->begun) return kFinishErrNotReady;
    if (row == nullptr) return kFinishErrBadArgument;
    if (impl_->rowsIn >= geometry_.regionHeight) return kFinishErrBadArgument;  // past the region
    try {
        return bits_ == 8 ? PushTyped<uint8_t>(row) : PushTyped<uint16_t>(row);
    } catch (const std::bad_alloc&) {
        return kFinishErrOutOfMemory;
    }
}

// Call it after the last row of the region. The sharpener is emptied first because its final rows
// still have to enter the noise window; flushing noise first would repeat the wrong row at the
// bottom edge. The stage stays begun, so the remaining rows can be pulled.
int32_t FinishStage::Flush() {
    Impl& s = *impl_;
    if (!s.begun) return kFinishErrNotReady;
    try {
        if (bits_ == 8) {
            if (sharpener_.Active())
                if (const int32_t rc = DrainSharpen<uint8_t>(true); rc < 0) return rc;
            return AfterFilm<uint8_t>(true);
        }
        if (sharpener_.Active())
            if (const int32_t rc = DrainSharpen<uint16_t>(true); rc < 0) return rc;
        return AfterFilm<uint16_t>(true);
    } catch (const std::bad_alloc&) {
        return kFinishErrOutOfMemory;
    }
}

// Returns 1 when a row was copied, 0 when none is waiting and a negative code on error. The buffer
// must hold three samples per pixel at the chosen depth. Tone curves are not yet applied; the
// caller passes the row to ApplyToneCurves.
int32_t FinishStage::PullRow(void* out) {
    Impl& s = *impl_;
    if (!s.begun) return kFinishErrNotReady;
    if (out == nullptr) return kFinishErrBadArgument;
    if (s.ready.empty()) return 0;
    std::memcpy(out, s.ready.front().data(), s.ready.front().size());
    s.spare.push_back(std::move(s.ready.front()));
    s.ready.pop_front();
    return 1;
}

void FinishStage::ApplyToneCurves(void* row) const {
    if (!toneCurves_.Active() || row == nullptr) return;
    if (bits_ == 8)
        toneCurves_.Apply8(static_cast<uint8_t*>(row), static_cast<uint8_t*>(row), geometry_.regionWidth);
    else
        toneCurves_.Apply16(static_cast<uint16_t*>(row), static_cast<uint16_t*>(row), geometry_.regionWidth);
}

// Frees the row storage but leaves the channel tables and the stored Vivid analysis, so a
// following Begin can reuse both. Rows not yet pulled are lost.
void FinishStage::End() {
    Impl& s = *impl_;
    s.begun = false;
    s.vignetting.End();
    s.ready.clear();
    s.spare.clear();
    s.sharp8.Reset(0, 0, 0, false);
    s.sharp16.Reset(0, 0, 0, false);
    s.noise8.Reset(0, 0, 0, false);
    s.noise16.Reset(0, 0, 0, false);
    s.entry8 = {}, s.film8 = {}, s.entry16 = {}, s.film16 = {};
}

template <typename T>
int32_t FinishStage::FinishBand(const Band& band, const uint16_t* in, size_t inPitch, T* out, size_t outPitch,
                                bool curves) {
    Impl& s = *impl_;
    BandState& b = s.bands[band.index];
    const int w = s.width;
    const int64_t h = geometry_.regionHeight;
    const size_t samples = static_cast<size_t>(w) * 3;
    const bool sharpen = sharpener_.Active();
    const FinishProcessor& processor = ActiveProcessor();
    // The rows this band reads: its own and, for the sharpening window, two
    // on either side (edge rows repeat at the region's borders).
    const int margin = sharpen ? Sharpener::kWindowRows / 2 : 0;
    // For 100 rows cut at 50 and a margin of 2, the upper band reads rows 0 to 51 and the lower
    // one 48 to 99. The lower band's ring skips its first two outputs, so it starts writing at 48
    // + 2 = 50.
    const int64_t first = std::max<int64_t>(0, band.begin - margin);
    const int64_t last = std::min<int64_t>(h, band.end + margin);
    const bool vignetting = s.vignetting.Active();
    if (vignetting) {
        if (const int32_t rc = b.vignetting.Setup(s.vignettingBlock)) return FromVignetting(rc);
        // The correction depends on the row's position, so it must start at the first row read,
        // margin included, not at the first row written.
        if (const int32_t rc = b.vignetting.SeekRow(static_cast<int32_t>(first))) return FromVignetting(rc);
    }
    RowRing<T>& ring = b.Sharp<T>();
    if (sharpen) {
        ring.Reset(Sharpener::kWindowRows, w, Sharpener::kPad, true);
        ring.SkipOutput(band.begin - first);
    }
    std::vector<T>& entry = b.Entry<T>();
    std::vector<T>& film = b.Film<T>();
    entry.resize(samples);
    film.resize(samples);
    // The row number counts from the top of the region, not of the band, and outPitch is in
    // samples of T.
    auto emit = [&](const T* row, int64_t y) {
        T* o = out + static_cast<size_t>(y) * outPitch;
        processor.FilmRow(row, o, w);
        if (curves) ApplyToneCurves(o);
    };
    const T* window[Sharpener::kWindowRows];
    const int32_t* luma[Sharpener::kWindowRows];
    auto drain = [&](bool flushing) {
        while (ring.Ready(flushing)) {
            ring.Window(window, luma);
            if constexpr (sizeof(T) == 1)
                processor.Sharpen()->Row8(window, luma, w, film.data());
            else
                processor.Sharpen()->Row16(window, luma, w, film.data());
            emit(film.data(), first + ring.Emitted());
            ring.Advance();
        }
    };
    for (int64_t r = first; r < last; ++r) {
        // Entry conversion: 15-bit working values to 8 bits (v >> 7) or 16 bits (2 v).
        T* dst = sharpen ? ring.NextSlot() : entry.data();
        // Input goes through band.Row because the bands may work in place, where a neighbour's
        // output can replace rows this band still has to read. Within the band, a row is written
        // after its whole window has been copied into the ring.
        if (EntryRow(band.Row(in, inPitch, r), samples, dst) & 0x8000)
            return kFinishErrBadArgument;  // not a 15-bit working value
        if (vignetting)
            if (const int32_t rc = b.vignetting.CorrectRow(dst, dst)) return FromVignetting(rc);
        if (!sharpen) {
            emit(dst, r);
            continue;
        }
        ring.Commit();
        drain(false);
    }
    // Flushing is for the band that reaches the bottom of the region. For a band above the cut,
    // the margin rows already complete its last windows, and a flush would write rows that belong
    // to the next band.
    if (sharpen && last == h) drain(true);
    // Checks that the ring stopped exactly at the band's end. In the example above, the upper band
    // has 52 rows pushed and stops at 50, since 50 + 2 is not below 52.
    if (sharpen && first + ring.Emitted() != band.end) return kFinishErrProcessing;
    return kFinishOk;
}

int32_t FinishStage::FinishRows(const uint16_t* in, size_t inPitch, void* out, size_t outPitch) {
    if (in == nullptr || out == nullptr) return kFinishErrBadArgument;
    if (const int32_t rc = Begin()) return rc;
    // The noise step runs after the others, on the finished rows in out (in
    // bands of its own); the tone curves come after it, as in the
    // row-by-row order.
    Impl& s = *impl_;
    // With noise on, the bands leave the tone curves out, because the noise step must see rows
    // without curves; they are applied in a pass of their own below.
    const bool deferNoise = s.noiseOn;
    const int64_t rows = geometry_.regionHeight;
    const int w = geometry_.regionWidth;
    auto outRow = [&](int64_t y) {
        return bits_ == 8 ? static_cast<void*>(static_cast<uint8_t*>(out) + y * outPitch)
                          : static_cast<void*>(static_cast<uint16_t*>(out) + y * outPitch);
    };
    int32_t rc = kFinishOk;
    try {
        // Each band writes its own entry, and both start as success so that an entry no band fills
        // does not count as a failure.
        int32_t bandRc[kMaxBands] = {kFinishOk, kFinishOk};
        const int margin = sharpener_.Active() ? Sharpener::kWindowRows / 2 : 0;
        const bool ran = RunBandsInPlace(
            in, inPitch, static_cast<size_t>(w) * 3, rows, margin, s.seam,
            [&](const Band& band) {
                bandRc[band.index] =
                    bits_ == 8 ? FinishBand<uint8_t>(band, in, inPitch, static_cast<uint8_t*>(out), outPitch, !deferNoise)
                               : FinishBand<uint16_t>(band, in, inPitch, static_cast<uint16_t*>(out), outPitch,
                                                      !deferNoise);
            },
            maxBands_);
        // When both bands fail, the code of the first one is returned.
        rc = !ran ? kFinishErrOutOfMemory : bandRc[0] != kFinishOk ? bandRc[0] : bandRc[1];
        if (rc == kFinishOk && deferNoise) {
            const int level = params_.noiseLevel;
            const int h = static_cast<int>(rows);
            const int nrc = bits_ == 8 ? s.wholeNoise.Run8(static_cast<uint8_t*>(out), outPitch, w, h, level)
                                       : s.wholeNoise.Run16(static_cast<uint16_t*>(out), outPitch, w, h, level);
            if (nrc == kFilmNoiseOutOfMemory) rc = kFinishErrOutOfMemory;
            else if (nrc != kFilmNoiseOk) rc = kFinishErrBadArgument;
            // Tone curves work on single rows, so these bands need no margin.
            if (rc == kFinishOk && toneCurves_.Active())
                RunBands(
                    rows, 0,
                    [&](const Band& band) {
                        for (int64_t y = band.begin; y < band.end; ++y) ApplyToneCurves(outRow(y));
                    },
                    maxBands_);
        }
    } catch (const std::bad_alloc&) {
        rc = kFinishErrOutOfMemory;
    }
    // Runs after failures too, so the row buffers are released either way and a later PushRow
    // needs a new Begin.
    End();
    return rc;
}

}  // namespace lumidesk
