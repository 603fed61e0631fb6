// The file-manager thumbnail of a raw file: the preview picture the camera
// stored in the file (640 x 424), read through the engine and reduced to fit
// a square of the requested size. A file without a usable preview falls back
// on its small RGB thumbnail. Nothing here depends on a window system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumidesk {

// Rows top-down, red-green-blue, no padding.
struct ThumbnailPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

class CQrfThumbnailer {
public:
    enum Status : int {
        kOk = 0,
        kNotRawFile = 1,    // cannot be opened, is not a raw file of the camera, or has no picture
        kNoMemory = 2,
    };
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 4096;

    // Creates the engine's preview instance for the life of the object.
    CQrfThumbnailer();
    ~CQrfThumbnailer();
    CQrfThumbnailer(const CQrfThumbnailer&) = delete;
    CQrfThumbnailer& operator=(const CQrfThumbnailer&) = delete;

    // The picture of path fitted into size x size (never enlarged).
    Status Render(const std::string& path, int size, ThumbnailPicture* out);

    // The size that keeps the proportions of width x height and fits a
    // square of side size; a picture already inside stays as it is. Every
    // side is at least 1.
    static void FitInto(int width, int height, int size, int* outWidth, int* outHeight);
    // Area-average reduction of a bottom-up blue-green-red picture (rows of
    // stride bytes) to outWidth x outHeight top-down red-green-blue.
    static void Reduce(const uint8_t* bgrBottomUp, int width, int height, int stride, int outWidth,
                       int outHeight, uint8_t* rgb);

private:
    bool engineOwned_ = false;
};

}  // namespace lumidesk
