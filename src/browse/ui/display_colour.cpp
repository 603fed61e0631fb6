#include "browse/ui/display_colour.h"

#include <lcms2.h>

#include "pipeline/band_runner.h"

namespace lumidesk {

namespace {
// Views from this size on are converted on two threads.
constexpr long long kSplitPixels = 256 * 1024;
}  // namespace

CDisplayColour::~CDisplayColour() { Reset(); }

void CDisplayColour::Reset() {
    if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
    transform_ = nullptr;
}

bool CDisplayColour::Configure(const std::string& sourceProfilePath, const std::string& monitorProfilePath) {
    Reset();
    if (sourceProfilePath.empty() || monitorProfilePath.empty()) return false;
    cmsHPROFILE source = cmsOpenProfileFromFile(sourceProfilePath.c_str(), "r");
    if (!source) return false;
    cmsHPROFILE monitor = cmsOpenProfileFromFile(monitorProfilePath.c_str(), "r");
    if (!monitor) {
        cmsCloseProfile(source);
        return false;
    }
    // Both must be RGB profiles for a 24-bit to 24-bit transform.
    if (cmsGetColorSpace(source) == cmsSigRgbData && cmsGetColorSpace(monitor) == cmsSigRgbData) {
        // Without the one-pixel cache a transform may run on two threads at once.
        transform_ =
            cmsCreateTransform(source, TYPE_BGR_8, monitor, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    }
    cmsCloseProfile(source);
    cmsCloseProfile(monitor);
    return transform_ != nullptr;
}

QImage CDisplayColour::ToImage(const uint8_t* bgrBottomUp, int width, int height, int stride) const {
    QImage image;
    ConvertInto(bgrBottomUp, width, height, stride, &image);
    return image;
}

bool CDisplayColour::ConvertInto(const uint8_t* bgrBottomUp, int width, int height, int stride,
                                 QImage* out) const {
    if (!bgrBottomUp || width <= 0 || height <= 0 || stride < width * 3) {
        *out = QImage();
        return false;
    }
    if (out->size() != QSize(width, height) || out->format() != QImage::Format_RGB888) {
        *out = QImage(width, height, QImage::Format_RGB888);
        if (out->isNull()) return false;
    }
    QImage& image = *out;
    // Detach once here, so that the threads below never share a copy-on-write.
    image.bits();
    auto rows = [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint8_t* src = bgrBottomUp + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
            uint8_t* dst = image.scanLine(y);
            if (transform_) {
                cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), src, dst, static_cast<cmsUInt32Number>(width));
            } else {
                for (int x = 0; x < width; ++x) {
                    dst[3 * x] = src[3 * x + 2];
                    dst[3 * x + 1] = src[3 * x + 1];
                    dst[3 * x + 2] = src[3 * x];
                }
            }
        }
    };
    // A large managed view is converted on two threads (each row is
    // converted the same way whichever thread takes it).
    const bool split = transform_ && static_cast<long long>(width) * height >= kSplitPixels;
    if (!split) {
        rows(0, height);
        return true;
    }
    RunBands(height, 0, [&](const Band& band) { rows(static_cast<int>(band.begin), static_cast<int>(band.end)); });
    return true;
}

}  // namespace lumidesk
