// The tool-parameter file "Setting/ExtParameters.bin" and how its values
// reach the parameter record.
//
// Start-up use:
//   ResetToolParameters(&config);          // configuration defaults, both noise filters on
//   CDataBaseItem tree;
//   if (LoadToolParameterFile(path, &tree) == 0)
//       ApplyToolParameters(&config, &tree);
//
// The engine interface's tool-parameter loading operation is a thin wrapper
// over ApplyToolParameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/enhance_param.h"

namespace lumidesk {

class CDataBaseItem;

// File magic number (big-endian at offset 0).
constexpr uint32_t kToolParamMagic = 0xFF2345FFu;

// Names of the known items. The root group is one node whose name contains
// a dot; it is found by name, never through a dotted path.
extern const char* const kToolParamRoot;          // "KestreliaV120.ToolParameters"
extern const char* const kFilmParametersGroup;    // "filmParameters"
extern const char* const kFilmBaseNames[FILM_BASE_COUNT];
extern const char* const kFilmItemNames[FILM_ITEM_COUNT];
extern const char* const kDipOtherGroup;          // "DIPOther"
extern const char* const kDipItemNames[4];        // raw tuning values 1..4 in order
extern const char* const kClarixGroup;            // "Clarix"
extern const char* const kIsoNoiseGroup;          // "ISONoise"

// Loads the file into the tree (root = *tree). 0 or -1 (see CDataBaseItem::Load).
int LoadToolParameterFile(const char* path, CDataBaseItem* tree);

// Fills the tool-parameter fields of the record from a loaded tree: clears
// the camera data override flag, resets film table, raw tuning, Clarix and
// both noise filters (filters off) and applies every known item found.
// Null arguments do nothing.
void ApplyToolParameters(ENHANCE_PARAM* record, const CDataBaseItem* tree);

// Item data conventions.
// Numeric item: a word, one blank and the number; the number after the first
// blank (0 without a blank). Integer parse: optional sign and digits,
// saturating; floating point parse: the C locale decimal syntax.
int NumericItemInt(const CDataBaseItem* item);
double NumericItemDouble(const CDataBaseItem* item);
// Filter table text: every run of decimal digits is one entry, stored modulo
// 256; at most `capacity` entries. Returns the number of entries written; the
// rest of `out` is left as it was.
size_t ParseFilterTableText(const char* text, uint8_t* out, size_t capacity);

}  // namespace lumidesk
