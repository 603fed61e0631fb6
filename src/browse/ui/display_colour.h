// Colour management of the preview on the display: the rendered pixels are
// Adobe RGB (1998); they are converted to the monitor's profile with Little
// CMS before they are drawn. Without either profile file (or with a file
// Little CMS cannot use) the pixels are drawn as they are.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace lumidesk {

class CDisplayColour {
public:
    CDisplayColour() = default;
    ~CDisplayColour();
    CDisplayColour(const CDisplayColour&) = delete;
    CDisplayColour& operator=(const CDisplayColour&) = delete;

    // Builds the transform from the source profile file to the monitor
    // profile file (perceptual intent, the "images" intent). False, and
    // unmanaged drawing, when a path is empty or a profile cannot be used.
    bool Configure(const std::string& sourceProfilePath, const std::string& monitorProfilePath);
    void Reset();
    bool managed() const { return transform_ != nullptr; }

    // A 24-bit blue-green-red buffer, bottom row first, rows of `stride`
    // bytes, as an RGB image top row first, through the transform when there
    // is one.
    QImage ToImage(const uint8_t* bgrBottomUp, int width, int height, int stride) const;
    // The same into *image, whose memory is reused when it already has the
    // size (a view redrawn at the same size allocates nothing). False, and
    // a null image, for a bad buffer.
    bool ConvertInto(const uint8_t* bgrBottomUp, int width, int height, int stride, QImage* image) const;

private:
    void* transform_ = nullptr;   // cmsHTRANSFORM
};

}  // namespace lumidesk
