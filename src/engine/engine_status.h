// Translation of internal failure codes into the engine's status codes.
//
// Every operation of the engine interface returns one of the codes of
// engine_api.h. Internal code comes from three families: the raw reader
// (which already speaks engine codes, but only a fixed set passes through),
// the raw development core (negative codes -1000 ... -1099) and the finishing
// stage (negative codes -1100 ... -1199). This is the one place that maps
// them; anything not listed becomes 1280.
#pragma once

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

}  // namespace lumidesk
