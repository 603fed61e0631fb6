// The thumbnail of one image cell: read lazily from the raw file with the
// engine's two-call thumbnail read and turned to the cell's rotation.
// Pixels are 24-bit blue-green-red, rows bottom-up, padded to 4 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumidesk {

class CQRFThumbnail {
public:
    enum State : int32_t { kLoaded = 0, kNotLoaded = 1, kFailed = 2 };

    CQRFThumbnail() = default;
    CQRFThumbnail(std::string path, int rotation) : path_(std::move(path)), rotation_(rotation) {}

    // Reads the thumbnail (once): size first, then the pixels, then turns it
    // to the rotation. Any failure leaves the state kFailed and no pixels.
    // Needs the preview engine.
    State Load();

    // Turns a loaded thumbnail by an EngRotateImage angle (90, 180, 270) and
    // records the new item rotation. A failed turn keeps the old pixels.
    bool Rotate(int engineAngle, int newRotation);

    // Forgets the pixels so that the next Load reads again.
    void Reset();
    // Shows the thumbnail as failed (its file has gone).
    void MarkFailed() {
        pixels_.clear();
        width_ = height_ = 0;
        state_ = kFailed;
    }

    static int Stride(int width) { return (width * 3 + 3) & ~3; }

    const std::string& path() const { return path_; }
    int rotation() const { return rotation_; }
    void SetRotation(int rotation) { rotation_ = rotation; }
    State state() const { return state_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    std::string path_;
    int rotation_ = 0;
    State state_ = kNotLoaded;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

// The EngRotateImage angle that shows an upright thumbnail at an item
// rotation: the item convention counts (360 - clockwise degrees), and on the
// bottom-up image the engine's 270 turns a quarter clockwise, so the item
// rotation is the engine angle itself.
inline int EngineAngleForItemRotation(int itemRotation) { return ((itemRotation % 360) + 360) % 360; }

}  // namespace lumidesk
