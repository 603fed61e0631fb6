// Internal result codes of the finishing stage (film simulation, levels,
// channel tables, sharpening, tone curves). 0 is success; the development run
// translates these negative codes into engine status codes.
#pragma once

#include <cstdint>

namespace lumidesk {

enum FinishResult : int32_t {
    kFinishOk = 0,
    // A row could not be processed (a window stage or a hooked filter failed).
    kFinishErrProcessing = -1100,
    // Bad argument: unknown film type or colour space code, a missing buffer,
    // a bad geometry, levels that leave no tonal range, an input sample outside
    // the 15-bit working range.
    kFinishErrBadArgument = -1102,
    // A table, window or buffer could not be allocated.
    kFinishErrOutOfMemory = -1103,
    // A call out of order: rows pushed before film and geometry were set,
    // or pulled after the stage was ended.
    kFinishErrNotReady = -1104,
    // A tone curve with a point count outside 2..10.
    kFinishErrBadCurve = -1105,
    // Any other failure.
    kFinishErrOther = -1199,
};

}  // namespace lumidesk
