// Directories of the output files hold the raw file's entries, copied in the
// raw file's order, with entries of their own among them. Each generated entry
// goes in before the first copied entry whose tag is not lower, so that a raw
// file in ascending order gives a directory in ascending order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shared/raw_info.h"

namespace lumidesk {

// Walks the raw entries in their order. Before each one, emit(tag) is called
// for every generated tag (ascending, not yet emitted) that is not above the
// entry's tag; then copy(entry) is called unless a generated tag replaces the
// entry (same tag). The generated tags left are emitted at the end. copy
// returns 0 to go on; any other status ends the walk and is returned.
template <class Emit, class Copy>
int MergeInTagOrder(const RAW_ENTRY_LIST& raw, std::span<const uint16_t> generated, Emit emit, Copy copy) {
    size_t next = 0;   // the generated tags before this one are emitted
    for (uint32_t i = 0; i < raw.count; ++i) {
        const RAW_ENTRY& e = raw.entries[i];
        while (next < generated.size() && generated[next] <= e.tag) emit(generated[next++]);
        bool replaced = false;
        for (uint16_t g : generated) replaced = replaced || g == e.tag;
        if (replaced) continue;
        if (const int status = copy(e); status != 0) return status;
    }
    while (next < generated.size()) emit(generated[next++]);
    return 0;
}

}  // namespace lumidesk
