// The callback through which a writer asks for its output path once the
// exact size of the file is known.
#pragma once

#include <cstdint>

namespace lumidesk {

// Called with the number of bytes the file will occupy and the address where
// the callback stores a pointer to the zero-terminated path (valid until the
// next call). Returns 0 when the file may be written, nonzero to refuse.
// A null path leaves the writer's default path in force.
using OutputPathFn = int (*)(uint64_t byteCount, const char** path, void* context);

}  // namespace lumidesk
