#include "browse/shooting_info_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shared/localize_mgr.h"

namespace lumidesk {

namespace {

// Looks texts up in two steps: key to position, then position to text.
std::string Caption(const CAppLocalizeMgr& texts, const char* key) {
    return texts.Caption(texts.CaptionPosition(key));
}

// Caption "<prefix>NN" for value 0..last, empty otherwise.
std::string TableText(const CAppLocalizeMgr& texts, const char* prefix, int value, int last) {
    // The bound keeps values from the file from forming keys beyond the table. Value 2 with prefix
    // CAP_EXIF_WB_ would form CAP_EXIF_WB_02, but last is 1 there, so the text is empty.
    if (value < 0 || value > last) return std::string();
    char key[48];
    std::snprintf(key, sizeof key, "%s%02d", prefix, value);
    return Caption(texts, key);
}

// A fixed-size text field that need not hold a terminator.
std::string FieldText(const char* field, size_t capacity) {
    // The search stops at the field's capacity; a completely filled field is taken whole instead
    // of being read past its end.
    const void* end = std::memchr(field, 0, capacity);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - field) : capacity;
    return std::string(field, length);
}

std::string WithValue(const std::string& caption, const std::string& value) { return caption + " : " + value; }

// Printed as stored, neither reduced nor divided, so a zero denominator does no harm.
std::string Fraction(int32_t numerator, int32_t denominator) {
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

}  // namespace

std::string FileNamePart(const std::string& path) {
    // A path without a separator is returned whole; one that ends in a separator gives an empty
    // name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> ShootingInfoLines(const SHOOTING_INFO* info, const std::string& path,
                                           const CAppLocalizeMgr& texts) {
    SHOOTING_INFO none;
    // The zeroed record stands in for a null info: its presence flags are all off, so the lines
    // below need no null checks.
    std::memset(&none, 0, sizeof none);
    const SHOOTING_INFO& s = info ? *info : none;
    std::vector<std::string> lines;
    lines.reserve(16);
    lines.push_back(FileNamePart(path));

    // The value argument is built before present is tested, so each value expression must also
    // work on a field the file did not supply.
    auto line = [&](const char* key, bool present, const std::string& value) {
        const std::string caption = Caption(texts, key);
        lines.push_back(present ? WithValue(caption, value) : caption);
    };

    line("CAP_EXIF_003", s.hasCameraName, FieldText(s.cameraName, sizeof s.cameraName));
    line("CAP_EXIF_004", s.hasModel, FieldText(s.model, sizeof s.model));
    line("CAP_EXIF_005", s.hasDateTime, FieldText(s.dateTime, sizeof s.dateTime));
    // Both sides must be present; a lone width or height shows just the caption.
    line("CAP_EXIF_006", s.hasImageWidth && s.hasImageHeight,
         std::to_string(s.imageWidth) + " x " + std::to_string(s.imageHeight));
    line("CAP_EXIF_007", s.hasColourMode, TableText(texts, "CAP_EXIF_COLOR_MODE_", s.colourMode, 1));
    // The numbers are shown as signed decimals, as the page always did.
    line("CAP_EXIF_008", s.hasExposureTime,
         Fraction(static_cast<int32_t>(s.exposureTime[0]), static_cast<int32_t>(s.exposureTime[1])));
    // 255 lies outside the table of 0..6 and has its own caption, 07, so it is tested before the
    // range check would blank it.
    line("CAP_EXIF_009", s.hasMeteringMode,
         s.meteringMode == 255 ? Caption(texts, "CAP_EXIF_METERING_MODE_07")
                               : TableText(texts, "CAP_EXIF_METERING_MODE_", s.meteringMode, 6));
    line("CAP_EXIF_010", s.hasIso, std::to_string(s.iso));
    line("CAP_EXIF_011", s.hasExposureMode, TableText(texts, "CAP_EXIF_EXP_MODE_", s.exposureMode, 2));
    line("CAP_EXIF_012", s.hasExposureProgram, TableText(texts, "CAP_EXIF_EXP_PROG_", s.exposureProgram, 8));
    line("CAP_EXIF_013", s.hasExposureBias, Fraction(s.exposureBias[0], s.exposureBias[1]));
    line("CAP_EXIF_014", s.hasWhiteBalance, TableText(texts, "CAP_EXIF_WB_", s.whiteBalance, 1));
    // 255 shares caption 25 with table value 25.
    line("CAP_EXIF_015", s.hasLightSource,
         s.lightSource == 255 ? Caption(texts, "CAP_EXIF_LIGHT_SRC_25")
                              : TableText(texts, "CAP_EXIF_LIGHT_SRC_", s.lightSource, 25));
    // The text depends on the presence flag alone; no flash value is read.
    line("CAP_EXIF_016", s.hasFlash, Caption(texts, "CAP_EXIF_FLASH_00"));
    // 0xFFFF selects the first caption and any other value the second.
    line("CAP_EXIF_017", s.hasColorSpace,
         Caption(texts, s.colorSpace == 0xFFFF ? "CAP_EXIF_COLRO_SPACE_00" : "CAP_EXIF_COLRO_SPACE_01"));
    return lines;
}

std::vector<LinePlacement> PlaceShootingInfoLines(const std::vector<int>& widths, int lineHeight, int left, int top,
                                                  int areaHeight, int* totalWidth) {
    std::vector<LinePlacement> placed(widths.size());
    int right = left;
    // An empty list skips the title and the loop, and the total width comes out as 0.
    if (!widths.empty()) {
        placed[0] = {left, top};
        right = left + widths[0];
    }
    const int step = lineHeight + 2;
    // With lineHeight 16, top 0 and areaHeight 100, rows start at 34, 52 and 70. The next, at 88,
    // would end at 104, so it opens a new column back at 34.
    const int firstRow = top + 2 * lineHeight + 2;
    const int bottom = top + areaHeight;
    int x = left;
    int y = firstRow;
    int columnWidth = 0;
    for (size_t i = 1; i < widths.size(); ++i) {
        // A new column when the line would cross the bottom (but never an
        // empty column: the first line of a column always stands).
        if (y + lineHeight > bottom && y != firstRow) {
            // Uses the width of the column just finished, so it must run before columnWidth is
            // cleared.
            x += columnWidth + 25;
            y = firstRow;
            columnWidth = 0;
        }
        placed[i] = {x, y};
        columnWidth = std::max(columnWidth, widths[i]);
        // Tracks the farthest edge over all lines, since the title or an earlier column's line can
        // reach further than the last column.
        right = std::max(right, x + widths[i]);
        y += step;
    }
    if (totalWidth) *totalWidth = right - left;
    return placed;
}

}  // namespace lumidesk
