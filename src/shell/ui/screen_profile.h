// The monitor profile that the X server publishes for the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Bytes of the root window's _ICC_PROFILE property, or nothing when the
// program does not run on X11 or no profile is set.
std::vector<uint8_t> ScreenProfileBytes();

// Stores the screen's profile in a private file of this session (the
// preview's colour transform opens profiles by path) and returns its path;
// empty when the screen has no profile or it is not a usable profile.
std::string ScreenProfileFile();
