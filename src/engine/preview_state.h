// The development state a registered preview file carries from
// EngPrepareFile to EngReleaseFile: camera data, the raw development core,
// the colour pass, the two finishing stages (view and small preview), the
// 752 x 500 small preview with its histogram, and the buffers a render
// reuses from one call to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/coloured_view_cache.h"
#include "engine/development_run.h"
#include "engine/engine_api.h"
#include "engine/small_preview_colour.h"
#include "pipeline/colour_pass.h"
#include "pipeline/finish_stage.h"
#include "pipeline/raw_develop.h"

namespace lumidesk {

// Size of the small preview: 25 % of the working image.
constexpr int32_t kSmallPreviewWidth = 752;
constexpr int32_t kSmallPreviewHeight = 500;
constexpr int32_t kHistogramBins = 256;

struct PreviewHistogram {
    HISTOGRAM_INFO info{0, kHistogramBins, nullptr, nullptr, nullptr, nullptr, 0, 0};
    std::vector<uint32_t> tables;   // luminance, red, green, blue; 256 each
};

struct PreviewDevelopState {
    bool coreReady = false;         // camera data chosen: the core's "camera handle"
    CameraSetup camera;
    CameraPictureValues picture;    // the camera's picture settings from the maker note
    RawTuning tuning;               // the raw tuning block given when the file was prepared

    PipelinedDeveloper developer;   // row-wise development, two threads
    bool developing = false;        // between EngBeginDevelop and EngEndDevelop
    GRAY_STATS gray;                // statistics of the full-size development

    COLOUR_PASS colour;
    std::unique_ptr<COLOUR_PARAMS> colourParams = std::make_unique<COLOUR_PARAMS>();

    FinishStage viewFinish;         // the rendered region's finishing stage
    FinishStage smallFinish;        // the small preview's own finishing stage

    // Small preview, bottom row first like the working image: the 16-bit
    // copy, its colour-converted version and its finished 8-bit version.
    PageVector<uint16_t> smallRaw;
    PageVector<uint16_t> smallColour;
    SmallPreviewColour smallColouring;   // makes smallColour from smallRaw
    PageVector<uint8_t> smallFinished;
    bool smallBuilt = false;        // smallRaw holds the cut of the working image
    bool smallColourValid = false;  // smallColour and smallFinished are made
    PreviewHistogram histogram;

    // Render buffers, kept between renders.
    ColouredViewCache view;          // the view cut of the working image, coloured
    PageVector<uint16_t> rotated;    // the working image during a rotation
    PageVector<uint8_t> nextDisplay; // the new display buffer until it replaces the old one
};

}  // namespace lumidesk
