// The rotation of one Selection entry as the development thread hands it to
// the batch engine: 0, 90, 180 or 270 degrees, stepped a quarter turn
// clockwise (0 -> 90 -> 180 -> 270 -> 0) or counter-clockwise
// (0 -> 270 -> 180 -> 90 -> 0). Any other value counts as 0.
#pragma once

#include <cstdint>

namespace lumidesk {

class CAngle {
public:
    CAngle() = default;
    explicit CAngle(int32_t degrees) { Set(degrees); }

    void Set(int32_t degrees) { degrees_ = Normalized(degrees); }
    int32_t degrees() const { return degrees_; }
    void StepClockwise() { degrees_ = degrees_ == 270 ? 0 : degrees_ + 90; }
    void StepCounterClockwise() { degrees_ = degrees_ == 0 ? 270 : degrees_ - 90; }

    static int32_t Normalized(int32_t degrees) {
        return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0;
    }

private:
    int32_t degrees_ = 0;
};

}  // namespace lumidesk
