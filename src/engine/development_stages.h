// The development chain as one ordered table of stages. The batch engine
// and the preview render are two configurations of it: each runs the stages
// its configuration marks, in table order, every stage first prepared from
// the parameter record (all preparations before the first run, so a bad
// record fails before any image changes) and then run. A stage's failures
// are translated by its status family (engine_status.h).
//
// The batch runs its stages in four interface calls (develop, colour,
// finishing, write), each a slice of the table; the preview runs its own in
// one render.
#pragma once

#include <cstddef>
#include <iterator>

namespace lumidesk {

enum class StageId {
    Develop,        // raw development of the whole sensor into 3008 x 2000
    Reduce,         // nearest-neighbour reduction to a smaller output size (batch)
    Rotate,         // quarter turns of the developed image
    ViewCut,        // the visible part at the view's zoom (preview)
    Colour,         // white balance, exposure and colour matrix
    SmallPreview,   // the 752 x 500 small preview, its finishing and histogram (preview)
    Finish,         // film, levels, curves, vignetting, sharpening, noise reduction
    Enlarge,        // enlargement to an output size above the development size (batch)
    IsoNoise,       // ISO noise filter for files recorded with GainControl 2
    Dither,         // 16 to 8 bits (batch)
    Write           // the output file (batch) or the display buffer (preview)
};

enum class StatusFamily { RawCore, Geometry, Colour, Finish, NoiseFilter, Output };

struct StageEntry {
    StageId id;
    const char* name;
    StatusFamily family;
    bool batch;     // part of the batch configuration
    bool preview;   // part of the preview configuration
};

inline constexpr StageEntry kStages[] = {
    {StageId::Develop, "develop", StatusFamily::RawCore, true, true},
    {StageId::Reduce, "reduce", StatusFamily::Geometry, true, false},
    {StageId::Rotate, "rotate", StatusFamily::Geometry, true, true},
    {StageId::ViewCut, "view cut", StatusFamily::Geometry, false, true},
    {StageId::Colour, "colour", StatusFamily::Colour, true, true},
    {StageId::SmallPreview, "small preview", StatusFamily::Finish, false, true},
    {StageId::Finish, "finish", StatusFamily::Finish, true, true},
    {StageId::Enlarge, "enlarge", StatusFamily::Geometry, true, false},
    {StageId::IsoNoise, "ISO noise", StatusFamily::NoiseFilter, true, true},
    {StageId::Dither, "dither", StatusFamily::Geometry, true, false},
    {StageId::Write, "write", StatusFamily::Output, true, true},
};

enum class Configuration { Batch, Preview };

inline constexpr bool InConfiguration(const StageEntry& e, Configuration c) {
    return c == Configuration::Batch ? e.batch : e.preview;
}

inline constexpr const StageEntry& StageOf(StageId id) {
    for (const StageEntry& e : kStages)
        if (e.id == id) return e;
    return kStages[0];
}

inline constexpr const char* StageName(StageId id) { return StageOf(id).name; }

// Runs the stages of configuration c from `first` to `last` (table order,
// both included): prepare(id) for each, then run(id) for each; the first
// non-zero status ends the run and is returned.
template <typename Prepare, typename Run>
int RunStages(Configuration c, StageId first, StageId last, Prepare&& prepare, Run&& run) {
    size_t from = 0, to = 0;
    for (size_t i = 0; i < std::size(kStages); ++i) {
        if (kStages[i].id == first) from = i;
        if (kStages[i].id == last) to = i;
    }
    for (size_t i = from; i <= to; ++i)
        if (InConfiguration(kStages[i], c))
            if (int rc = prepare(kStages[i].id)) return rc;
    for (size_t i = from; i <= to; ++i)
        if (InConfiguration(kStages[i], c))
            if (int rc = run(kStages[i].id)) return rc;
    return 0;
}

}  // namespace lumidesk
