/*
 * Reads a thumbnail on first demand and keeps it turned to the cell's rotation. Load asks the
 * engine for the size, allocates, reads the pixels and then hands over to Rotate. The state
 * decides what each call does, and Reset is what makes a finished or failed thumbnail readable
 * again.
 */
#include "browse/qrf_thumbnail.h"

#include <limits>
#include <new>

#include "engine/engine_api.h"

namespace lumidesk {

namespace {

// Thumbnails are small pictures; a size outside this bound is a damaged
// file, not a reason to allocate.
constexpr int32_t kMaxThumbnailSide = 4096;

}  // namespace

CQRFThumbnail::State CQRFThumbnail::Load() {
    // A failure is remembered as well, so a bad file is not read again on each call.
    if (state_ != kNotLoaded) return state_;
    int32_t w = 0;
    int32_t h = 0;
    RAW_THUMB_INFO info{};
    if (EngReadThumbnail(path_.c_str(), &w, &h, nullptr, &info) != ENG_OK || w <= 0 || h <= 0 ||
        w > kMaxThumbnailSide || h > kMaxThumbnailSide) {
        state_ = kFailed;
        return state_;
    }
    std::vector<uint8_t> buffer;
    try {
        // Rows are padded to 4 bytes: a width of 50 takes 152 bytes, not 150.
        buffer.assign(static_cast<size_t>(Stride(w)) * h, 0);
    } catch (const std::bad_alloc&) {
        state_ = kFailed;
        return state_;
    }
    if (EngReadThumbnail(path_.c_str(), &w, &h, buffer.data(), &info) != ENG_OK) {
        state_ = kFailed;
        return state_;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(buffer);
    // Must come before the turn, since Rotate on an unloaded thumbnail just records the rotation.
    state_ = kLoaded;
    const int angle = EngineAngleForItemRotation(rotation_);
    if (angle != 0) {
        const int keep = rotation_;
        if (!Rotate(angle, keep)) {
            // The picture stays readable unturned rather than failing the cell.
        }
    }
    return state_;
}

bool CQRFThumbnail::Rotate(int engineAngle, int newRotation) {
    // Without pixels the rotation is still recorded. The result is true before loading, as Load
    // will turn the picture later, but false after a failure, which makes TurnClockwise reset the
    // thumbnail for another read.
    if (state_ != kLoaded) {
        rotation_ = newRotation;
        return state_ == kNotLoaded;
    }
    const bool quarter = engineAngle == 90 || engineAngle == 270;
    // A quarter turn swaps the sides, so the row stride changes too and the target needs its own
    // buffer.
    const int w = quarter ? height_ : width_;
    const int h = quarter ? width_ : height_;
    std::vector<uint8_t> turned(static_cast<size_t>(Stride(w)) * h, 0);
    const int32_t size[2] = {width_, height_};
    if (EngRotateImage(size, pixels_.data(), turned.data(), engineAngle) != ENG_OK) return false;
    // Members change after the engine succeeds, so a failed turn leaves pixels, size and rotation
    // matching.
    pixels_ = std::move(turned);
    width_ = w;
    height_ = h;
    rotation_ = newRotation;
    return true;
}

void CQRFThumbnail::Reset() {
    state_ = kNotLoaded;
    width_ = 0;
    height_ = 0;
    pixels_.clear();
}

}  // namespace lumidesk
