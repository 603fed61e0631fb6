// Sample settings files of the desktop program, well formed, for the fuzz
// targets' seed corpus: the four parameter files, the favourites file and the
// configuration file.
#pragma once

#include <string>

namespace lumidesk::qrfgen {

// Writes into the existing folder: sample.ksf, sample.fsf, sample.sef and
// sample.bsf (from the default parameter record), MyFavorite.dat (one entry
// with an 8 x 6 picture) and recollection.dat (the default configuration).
// False when a file cannot be written.
bool WriteSettingsSamples(const std::string& folder);

}  // namespace lumidesk::qrfgen
