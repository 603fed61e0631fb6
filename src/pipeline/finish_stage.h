// The finishing stage: turns the colour pass's 15-bit working-space RGB rows
// into finished 8-bit or 16-bit RGB rows. Per row, in this order: entry
// conversion (v >> 7 for 8-bit output, 2 v for 16-bit), vignetting
// correction, sharpening or softening (5-row window), the film colour step,
// film noise reduction (5, 7 or 21-row window), and - applied by the caller
// of PullRow, or by FinishRows - the tone curves. Window stages repeat the
// edge rows and columns at the borders.
//
// Usage per image:
//   FinishStage st;
//   st.SetFilm(film);                 // derives the parameters
//   st.SetGeometry(geometry, bits);   // region size, bit depth
//   st.SetVignetting(vignetting);     // optional
//   st.SetToneCurves(curves);         // optional
//   st.SetStatisticsImage(...);       // Vivid only
//   st.Begin();                       // builds tables and windows
//   for each row: st.PushRow(row); while (st.PullRow(out) == 1) { curves; ... }
//   st.Flush(); while (st.PullRow(out) == 1) ...
//   st.End();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pipeline/band_runner.h"
#include "pipeline/channel_tables.h"
#include "pipeline/film_params.h"
#include "pipeline/finish_codes.h"
#include "pipeline/sharpen.h"
#include "pipeline/tone_curve.h"

namespace lumidesk {

// Geometry handed to the finishing stage: the whole image it works in, the
// processed region inside it (x, y, width, height in region pixels after
// zoom), the zoom in percent and whether row 0 is the picture's bottom row.
struct FINISH_GEOMETRY {
    int32_t imageHeight = 0;
    int32_t imageWidth = 0;
    int32_t regionX = 0;
    int32_t regionY = 0;
    int32_t zoom = 100;
    int32_t regionWidth = 0;   // pixels per pushed row
    int32_t regionHeight = 0;  // rows that will be pushed
    bool bottomUp = false;
};

// Vignetting settings: on code 200, off code 201.
enum : int32_t { kVignettingOn = 200, kVignettingOff = 201 };
struct FINISH_VIGNETTING {
    int32_t onCode = kVignettingOff;
    int32_t focalLength = 0;  // mm
    int32_t intensity = 0;    // -20..20
};

// A 16-bit RGB image in memory (the source of the Vivid statistics).
struct FINISH_IMAGE_VIEW {
    const uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    size_t pitch = 0;          // samples per row
    bool bottomUp = true;      // row 0 is the picture's bottom row
};

// One finishing processor: the prepared tables and the per-row work of one
// output colour space. Both processors of a stage are configured from the
// same parameters and compute the same values; they share the tables.
class FinishProcessor {
public:
    void Configure(int32_t code, const FILM_PARAMS* params,
                   std::shared_ptr<const CHANNEL_TABLES> tables, const Sharpener* sharpener);
    int32_t Code() const { return code_; }
    const FILM_PARAMS* Params() const { return params_; }
    const CHANNEL_TABLES* Tables() const { return tables_.get(); }
    const Sharpener* Sharpen() const { return sharpener_; }
    // The film colour step of one row with this processor's tables.
    void FilmRow(const uint8_t* in, uint8_t* out, int width) const;
    void FilmRow(const uint16_t* in, uint16_t* out, int width) const;

private:
    int32_t code_ = 0;
    const FILM_PARAMS* params_ = nullptr;
    std::shared_ptr<const CHANNEL_TABLES> tables_;
    const Sharpener* sharpener_ = nullptr;
};

class FinishStage {
public:
    FinishStage();
    ~FinishStage();
    FinishStage(const FinishStage&) = delete;
    FinishStage& operator=(const FinishStage&) = delete;

    // Derives the film parameters (unknown film type or colour space:
    // kFinishErrBadArgument). Takes effect at the next Begin().
    int32_t SetFilm(const FILM_INPUTS& film);
    // Region geometry and bits per sample (8 or 16).
    int32_t SetGeometry(const FINISH_GEOMETRY& geometry, int bitsPerSample);
    int32_t SetVignetting(const FINISH_VIGNETTING& vignetting);
    // Four curves in the order master, red, green, blue (count 0 = unused).
    int32_t SetToneCurves(const std::array<TONE_CURVE, 4>& curves);
    // Source of the whole-image statistics for Vivid, used by the next
    // Begin() only (it must stay valid until Begin() returns). The analysis
    // runs when none was made yet, when the vignetting settings changed since
    // the last one, or when forceAnalysis asks for it; its corrections are
    // kept for later Begin() calls.
    void SetStatisticsImage(const FINISH_IMAGE_VIEW& image, bool forceAnalysis);

    // Builds the tables and windows. Returns 0 or a finishing-stage code.
    int32_t Begin();
    // Feeds one row of regionWidth pixels of 15-bit samples (0..32767; any
    // other value refuses the row with kFinishErrBadArgument, as does a row
    // beyond regionHeight). Returns the number of finished rows waiting to be
    // pulled, or a negative code.
    int32_t PushRow(const uint16_t* row);
    // After the last row: repeats the last row through the windows until
    // every row is out. Returns the rows waiting, or a negative code.
    int32_t Flush();
    // Copies the next finished row (before tone curves) to out: regionWidth
    // pixels of uint8_t or uint16_t samples as the bit depth says. Returns 1
    // when a row was copied, 0 when none is waiting, or a negative code.
    int32_t PullRow(void* out);
    // Applies the prepared tone curves to a pulled row in place.
    void ApplyToneCurves(void* row) const;
    // Frees the windows and buffers.
    void End();

    // Whole-region helper: finishes every input row (pitch in samples) and
    // applies the tone curves into out (pitch in samples of the output
    // depth), with the bytes of the row-by-row protocol. Calls Begin() and
    // End() itself. The region is cut into bands run on two threads (one
    // when a thread cannot start, the region is short, or SetMaxBands(1)
    // asked for it); the Vivid analysis runs once, in Begin(), before them.
    // With 16 bits out may be in (same pitch): within a band a finished row
    // is written only after every input row its window reads has been
    // taken, and the rows within the window's reach of the cut are copied
    // before either band starts.
    int32_t FinishRows(const uint16_t* in, size_t inPitch, void* out, size_t outPitch);
    // Most bands FinishRows uses (1 or 2; 2 unless set).
    void SetMaxBands(int bands) { maxBands_ = bands < 2 ? 1 : 2; }

    const FILM_PARAMS& Params() const { return params_; }
    const CHANNEL_TABLES* Tables() const { return tables_.get(); }
    const FinishProcessor& ActiveProcessor() const;
    int BitsPerSample() const { return bits_; }

private:
    struct Impl;
    template <typename T>
    int32_t PushTyped(const uint16_t* row);
    template <typename T>
    int32_t DrainSharpen(bool flushing);
    template <typename T>
    int32_t AfterFilm(bool flushing);
    int32_t AnalyseStatistics();
    struct BandState;
    template <typename T>
    int32_t FinishBand(const Band& band, const uint16_t* in, size_t inPitch, T* out, size_t outPitch,
                       bool curves);

    FILM_INPUTS film_{};
    bool filmSet_ = false;
    FILM_PARAMS baseParams_{};  // as derived from the film inputs
    FILM_PARAMS params_{};      // with the automatic correction added
    FINISH_GEOMETRY geometry_{};
    bool geometrySet_ = false;
    int bits_ = 8;
    FINISH_VIGNETTING vignetting_{};
    std::array<TONE_CURVE, 4> curves_{};
    FINISH_IMAGE_VIEW stats_{};
    bool forceAnalysis_ = false;
    int maxBands_ = kMaxBands;

    std::shared_ptr<const CHANNEL_TABLES> tables_;
    Sharpener sharpener_;
    ToneCurveSet toneCurves_;
    FinishProcessor processors_[2];
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumidesk
