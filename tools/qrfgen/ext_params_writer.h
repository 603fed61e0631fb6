// Writer of the tool-parameter file "Setting/ExtParameters.bin".
//
// Usage:
//   auto tree = lumidesk::qrfgen::BuildDefaultToolParameterTree();
//   lumidesk::qrfgen::WriteExtParametersFile("Setting/ExtParameters.bin", *tree);
// or build a tree of your own (for tests, e.g. only "ISONoiseParamItem_Use"):
//   lumidesk::CDataBaseItem root("KestreliaV120.ToolParameters");
//   auto* noise = new lumidesk::CDataBaseItem("ISONoise");
//   root.AddChild(noise);
//   lumidesk::qrfgen::AddNumericItem(noise, "ISONoiseParamItem_Use", "1");
//
// Every node of the tree becomes one record, in tree order (a parent always
// before its children). The root gets parent id 0; ids are numbered 1, 2, ...
// in the same order. Reserved numbers are written as 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/data_base_item.h"

namespace lumidesk::qrfgen {

// Options for fault fixtures.
struct ExtParamsOptions {
    uint32_t magic = 0xFF2345FFu;   // another value gives a file the loader refuses
    size_t truncateTo = 0;          // nonzero: cut the file to this many bytes
    bool countOverride = false;     // write recordCount instead of the true count
    uint32_t recordCount = 0;
};

// Appends a numeric item whose data is "<word> <number>" (the loader reads
// the number after the first blank). Returns the new child.
CDataBaseItem* AddNumericItem(CDataBaseItem* group, const char* name, const std::string& number,
                              const char* word = "value");
// Appends an item whose data is the text as given (filter tables).
CDataBaseItem* AddTextItem(CDataBaseItem* group, const char* name, const std::string& text);

// The tool parameters the program ships with: root "KestreliaV120.ToolParameters"
// with the built-in film bases (all 24 items of each of the five), the raw
// tuning values at their built-in values (lower limit -0.4, band width 0.05,
// daylight correction strength 0.4), Clarix W1 112 / W2 8 and both noise
// filters with their default settings, switched on.
std::unique_ptr<CDataBaseItem> BuildDefaultToolParameterTree();

// The file bytes for a tree.
std::vector<uint8_t> BuildExtParametersFile(const CDataBaseItem& root, const ExtParamsOptions& options = {});
// Writes the file; false when it cannot be written.
bool WriteExtParametersFile(const std::string& path, const CDataBaseItem& root,
                            const ExtParamsOptions& options = {});

}  // namespace lumidesk::qrfgen
