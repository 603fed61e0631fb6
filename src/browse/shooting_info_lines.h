// The lines of the Shooting Info page: the file name, then fifteen items of
// the raw file's shooting data, each "caption : value" or the caption alone
// when the file lacks the item, and where they stand on the page.
#pragma once

#include <string>
#include <vector>

#include "engine/engine_api.h"

namespace lumidesk {

class CAppLocalizeMgr;

// The part of a path after its last separator ('/' or '\').
std::string FileNamePart(const std::string& path);

// Sixteen lines in display order. A value outside its table gives an empty
// text after " : ". info may be null: then only the captions.
std::vector<std::string> ShootingInfoLines(const SHOOTING_INFO* info, const std::string& path,
                                           const CAppLocalizeMgr& texts);

// Position of one line on the page (top-left corner of its text).
struct LinePlacement {
    int x = 0;
    int y = 0;
};

// Places the lines in an area of areaHeight pixels whose top-left corner is
// (left, top): line 0 alone at the top, lines 1.. in a column starting two
// line heights plus 2 pixels below the top, lineHeight + 2 apart; a line
// that would not fit above the bottom starts a new column 25 pixels right of
// the widest line of the previous column. widths are the lines' text widths.
// totalWidth receives the width of all columns (for the scroll bar).
std::vector<LinePlacement> PlaceShootingInfoLines(const std::vector<int>& widths, int lineHeight, int left, int top,
                                                  int areaHeight, int* totalWidth);

}  // namespace lumidesk
