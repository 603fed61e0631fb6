#include "browse/cli/qrf_thumbnailer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>

#include "engine/engine_api.h"

namespace lumidesk {

namespace {

constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 424;

// The file held open for the whole render and named through its descriptor:
// the engine's path limit does not matter, the file cannot change under the
// reads, and something that is not a regular file (a pipe, a device) is
// refused before anything waits on it.
class OpenInput {
public:
    explicit OpenInput(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) return;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        name_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~OpenInput() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenInput(const OpenInput&) = delete;
    OpenInput& operator=(const OpenInput&) = delete;
    bool ok() const { return fd_ >= 0; }
    const char* name() const { return name_.c_str(); }

private:
    int fd_ = -1;
    std::string name_;
};

int Stride(int width) { return (width * 3 + 3) & ~3; }

}  // namespace

CQrfThumbnailer::CQrfThumbnailer() {
    engineOwned_ = EngCreatePreviewEngine() == ENG_OK;
}

CQrfThumbnailer::~CQrfThumbnailer() {
    if (engineOwned_) EngDestroyPreviewEngine();
}

void CQrfThumbnailer::FitInto(int width, int height, int size, int* outWidth, int* outHeight) {
    if (width <= size && height <= size) {
        *outWidth = width;
        *outHeight = height;
        return;
    }
    // The longer side becomes size, the other in proportion, rounded.
    if (width >= height) {
        *outWidth = size;
        *outHeight = std::max(1, int((int64_t(height) * size + width / 2) / width));
    } else {
        *outHeight = size;
        *outWidth = std::max(1, int((int64_t(width) * size + height / 2) / height));
    }
}

void CQrfThumbnailer::Reduce(const uint8_t* bgrBottomUp, int width, int height, int stride, int outWidth,
                             int outHeight, uint8_t* rgb) {
    for (int oy = 0; oy < outHeight; ++oy) {
        // Output row oy (top-down) covers source rows [y0, y1) counted from the top.
        const int y0 = int(int64_t(oy) * height / outHeight);
        const int y1 = std::max(y0 + 1, int(int64_t(oy + 1) * height / outHeight));
        for (int ox = 0; ox < outWidth; ++ox) {
            const int x0 = int(int64_t(ox) * width / outWidth);
            const int x1 = std::max(x0 + 1, int(int64_t(ox + 1) * width / outWidth));
            uint32_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uint8_t* row = bgrBottomUp + size_t(height - 1 - y) * size_t(stride);
                for (int x = x0; x < x1; ++x) {
                    sum[0] += row[x * 3 + 2];
                    sum[1] += row[x * 3 + 1];
                    sum[2] += row[x * 3 + 0];
                }
            }
            const uint32_t n = uint32_t((y1 - y0) * (x1 - x0));
            uint8_t* px = rgb + (size_t(oy) * size_t(outWidth) + size_t(ox)) * 3;
            for (int c = 0; c < 3; ++c) px[c] = uint8_t((sum[c] + n / 2) / n);
        }
    }
}

CQrfThumbnailer::Status CQrfThumbnailer::Render(const std::string& path, int size, ThumbnailPicture* out) {
    *out = ThumbnailPicture();
    if (!engineOwned_) return kNoMemory;
    size = std::clamp(size, kMinSize, kMaxSize);
    const OpenInput input(path);
    if (!input.ok()) return kNotRawFile;
    if (EngCheckRawFile(input.name()) != ENG_OK) return kNotRawFile;
    try {
        // The stored preview picture first.
        std::vector<uint8_t> picture;
        int width = 0, height = 0;
        int32_t id = 0;
        if (EngOpenFile(input.name(), &id) == ENG_OK) {
            picture.assign(size_t(kPreviewWidth) * kPreviewHeight * 3, 0);
            if (EngGetThumbnail(id, picture.data()) == ENG_OK) {
                width = kPreviewWidth;
                height = kPreviewHeight;
            }
            EngCloseAllFiles();
        }
        // Else the small RGB thumbnail, in the engine's two calls.
        if (width == 0) {
            int32_t w = 0, h = 0;
            RAW_THUMB_INFO info{};
            if (EngReadThumbnail(input.name(), &w, &h, nullptr, &info) != ENG_OK || w <= 0 || h <= 0 ||
                w > kMaxSize || h > kMaxSize) {
                return kNotRawFile;
            }
            picture.assign(size_t(Stride(w)) * size_t(h), 0);
            if (EngReadThumbnail(input.name(), &w, &h, picture.data(), &info) != ENG_OK) return kNotRawFile;
            width = w;
            height = h;
        }
        const int stride = Stride(width);   // 1920 for the preview: already a multiple of 4
        FitInto(width, height, size, &out->width, &out->height);
        out->rgb.assign(size_t(out->width) * size_t(out->height) * 3, 0);
        Reduce(picture.data(), width, height, stride, out->width, out->height, out->rgb.data());
    } catch (const std::bad_alloc&) {
        *out = ThumbnailPicture();
        return kNoMemory;
    }
    return kOk;
}

}  // namespace lumidesk
