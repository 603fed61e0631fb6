// Command-line options of the headless batch program: the development
// parameters, the output conditions and the files to develop. Parsing is
// kept apart from the program so that every rule can be tested.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/enhance_param.h"

namespace lumidesk {

struct BatchOptions {
    bool help = false;
    std::vector<std::string> inputs;   // raw files, in command-line order

    // Where things go.
    std::string outputDir;              // -o; empty: no output files
    std::string dumpDir;                // --dump-stages; empty: no stage images
    std::string settingDir;             // --setting; empty: "Setting" beside the program

    // Output conditions.
    int32_t fileFormat = 1;             // 1 Exif JPEG, 2 TIFF
    int32_t bitsPerSample = 8;          // 8, or 16 for --format tiff16
    int32_t saveLevel = 10;             // JPEG quality = save level x 10
    int32_t resolution = 600;           // dpi
    bool embedProfile = false;
    int32_t outputWidth = 3008;         // landscape output size
    int32_t outputHeight = 2000;
    int32_t colourSpace = COLOUR_SPACE_SRGB;
    int32_t rotationClockwise = 0;      // 0, 90, 180, 270 as a user counts

    // Development parameters; each applies only when given.
    struct Set {
        bool given = false;
        int32_t value = 0;
    };
    Set wbMode, wbPreset, temperature, tint, exposure, filmType, saturation, edge, filmTint, contrast,
        noise, filter, lens, intensity, highlight, shadow;
    bool grayGiven = false;
    uint16_t gray[3] = {0, 0, 0};
    // Curves given: index 0 master, 1 red, 2 green, 3 blue.
    std::array<std::vector<std::pair<uint8_t, uint8_t>>, 4> curves;
};

// Parses argv[1..argc-1]. Returns true with the options filled, or false with
// a message naming the option and the accepted values.
bool ParseBatchOptions(int argc, const char* const* argv, BatchOptions* out, std::string* error);

// Writes the given development parameters into the record (fields not
// given keep their values) and sets its output colour space.
void ApplyBatchOptions(const BatchOptions& options, ENHANCE_PARAM* record);

// The item rotation the Selection keeps for a clockwise rotation:
// (360 - clockwise) mod 360.
int32_t ItemRotationFromClockwise(int32_t clockwise);

// The text of --help.
std::string BatchUsage();

}  // namespace lumidesk
