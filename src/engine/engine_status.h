// Translation of the stages' own result codes into the engine's status
// codes: the one place that maps them.
//
// Every operation of the engine interface returns one of the codes of
// engine_api.h. Internal codes come from these families: the raw reader
// (which already speaks engine codes, but only a fixed set passes through),
// the raw development core (negative codes -1000 ... -1099, and the raw
// developer's results), the colour pass, the finishing stage (negative codes
// -1100 ... -1199), the geometry operations, the noise filters and the output
// writers. Anything not listed becomes 1280.
#pragma once

#include <cstdint>

namespace lumidesk {

enum class StatusSource {
    Reader,    // raw reader statuses: 0, 256, 257, 258, 272, 288..291, 512..514 pass
    RawCore,   // -1000..-1004 -> 848..852, -1099 -> 853
    Finish     // -1100 -> 769, -1102 -> 770, -1103..-1105 -> 772..774, -1199 -> 775
};

// Internal code of a failed allocation, in every family.
constexpr int kInternalNoMemory = 272;

// Maps an internal result to an engine status. 0 stays 0 and 272 (memory)
// stays 272 in every family.
int ToEngineStatus(StatusSource source, int internal);

// Internal codes of the raw development core family (translated to
// 848..853 by ToEngineStatus).
constexpr int kCoreBadSetup = -1000;     // crop outside the sensor, bad geometry or arrangement
constexpr int kCoreRingFailed = -1001;   // the engine's ring bookkeeping (results 1, 2) or row order
constexpr int kCoreCandidates = -1002;   // gray-candidate list overflow (result 4)
constexpr int kCoreHighlight = -1003;    // highlight constants impossible (result 6)
constexpr int kCoreColourFailed = -1004; // the colour pass could not be prepared
constexpr int kCoreOther = -1099;

// Engine status of a RawDeveloper / RawDevelopImage result.
int StatusFromRawDevelop(int result, int engineResult);
// Engine status of a ColourPassPrepare result (0 and 40 are success).
int StatusFromColour(int32_t result);
// Engine status of a finishing-stage result.
int StatusFromFinish(int32_t result);
// Engine status of a geometry result: -1000 is 256 for cuts, reductions and
// enlargement and 1280 for rotation and dithering; anything else is 1280.
// A thumbnail turn (EngRotateImage) answers 256 for any failure.
enum class GeometryOp { Cut, Rotate, Enlarge, Dither, ThumbnailRotate };
int StatusFromGeometry(int result, GeometryOp op);
// Engine status of a noise filter result (raw channel or ISO filter).
int StatusFromNoiseFilter(int result);
// Engine status of a reader query (the embedded preview's decoding, the
// picture settings): 272 for memory, anything else 1280.
int StatusFromReaderQuery(int result);
// Engine status of the small thumbnail's read (EngReadThumbnail): 256 and
// 272 pass, anything else 1024.
int StatusFromThumbnailRead(int result);
// Engine status of an output writer result: 0, 256, 292, 1792 and 2048 pass;
// anything else 1280.
int StatusFromOutput(int result);

}  // namespace lumidesk
