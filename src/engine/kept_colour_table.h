// A copy of what the colour pass's table lookup reads of its table: the
// node values and the two index tables. A later pass whose table is the
// same in these gives the same lookup values for every pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/colour_pass.h"

namespace lumidesk {

class KeptColourTable {
public:
    bool SameAs(const COLOUR_TABLE& t) const {
        return t.nodes == nodes_ && t.interval == interval_ && t.fraction == fraction_;
    }
    void Keep(const COLOUR_TABLE& t) {
        nodes_ = t.nodes;
        interval_ = t.interval;
        fraction_ = t.fraction;
    }

private:
    std::vector<int32_t> nodes_;
    std::vector<uint8_t> interval_;
    std::vector<uint16_t> fraction_;
};

}  // namespace lumidesk
