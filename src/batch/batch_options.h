// Command-line options of the headless batch program: the development
// parameters, the output conditions and the files to develop. Parsing is
// kept apart from the program so that every rule can be tested.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/output_condition.h"
#include "engine/enhance_param.h"
#include "engine/param_table.h"

namespace lumidesk {

struct BatchOptions {
    bool help = false;
    std::vector<std::string> inputs;   // raw files or folders, in command-line order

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

    // Naming and placement.
    int32_t namingRule = NAMING_UNCHANGED;
    int32_t folderRule = FOLDERS_SAME;
    int32_t splitSizeMB = 0;            // folder rules 2 (650, 700) and 3 (100..1024)

    // A whole parameter set (".bsf") and the position of --params among the
    // arguments: development flags before it are overridden by the file,
    // flags after it override the file. 0: no file.
    std::string paramsFile;
    int paramsPosition = 0;

    // Development parameters, indexed by ParamId; each applies only when
    // given. position is the argument index of the flag that gave the value.
    struct Set {
        bool given = false;
        int32_t value = 0;
        int position = 0;
    };
    std::array<Set, kParamCount> params{};
    Set& operator[](ParamId id) { return params[static_cast<size_t>(id)]; }
    const Set& operator[](ParamId id) const { return params[static_cast<size_t>(id)]; }
    bool grayGiven = false;
    uint16_t gray[3] = {0, 0, 0};
    // Curves given: index 0 master, 1 red, 2 green, 3 blue.
    std::array<std::vector<std::pair<uint8_t, uint8_t>>, 4> curves;
    std::array<int, 4> curvePositions = {0, 0, 0, 0};
};

struct WholeSetBlock;

// Parses argv[1..argc-1]. Returns true with the options filled, or false with
// a message naming the option and the accepted values.
bool ParseBatchOptions(int argc, const char* const* argv, BatchOptions* out, std::string* error);

// Writes the given development parameters into the record (fields not
// given keep their values) and sets its output colour space. With a whole
// parameter set, the flags given before --params go first, then the file's
// values (white balance, film, vignetting, tone curves, levels; the exposure
// is not in the file), then the flags given after it.
void ApplyBatchOptions(const BatchOptions& options, ENHANCE_PARAM* record);
void ApplyBatchOptions(const BatchOptions& options, const WholeSetBlock* wholeSet, ENHANCE_PARAM* record);

// Reads and checks the --params file: the ".bsf" layout, then every value
// in the range its flag accepts (tone curves: 2..10 points, inputs
// increasing). False with a message naming the file and the first problem.
bool LoadWholeSetFile(const std::string& path, WholeSetBlock* block, std::string* error);

// The output conditions of the options: size index, width and height,
// format, bits, save level, profile, resolution, colour space, output
// folder, naming and folder rules with their split size.
COutputCondition BatchConditions(const BatchOptions& options);

// The item rotation the Selection keeps for a clockwise rotation:
// (360 - clockwise) mod 360.
int32_t ItemRotationFromClockwise(int32_t clockwise);

// The text of --help.
std::string BatchUsage();

}  // namespace lumidesk
