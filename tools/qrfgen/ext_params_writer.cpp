/*
 * Builds the default tool-parameter tree and flattens any such tree into the big-endian records of
 * the parameter file. The tree is a root with named groups whose items carry text data, such as a
 * type word and a number. BuildExtParametersFile walks it in pre-order with NextPreorder, numbers
 * the nodes as it goes and links each record to its parent by id. The record count is known only
 * after the walk, so it is patched into the header at the end.
 */
#include "qrfgen/ext_params_writer.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "shared/byte_stream.h"
#include "shared/enhance_param.h"
#include "engine/tool_params.h"
#include "qrfgen/qrf_writer.h"

namespace lumidesk::qrfgen {

namespace {

// Pre-order successor within the subtree of `top`.
const CDataBaseItem* NextPreorder(const CDataBaseItem* n, const CDataBaseItem* top) {
    // Goes down first, then to the next sibling, then up until an ancestor has one. The climb
    // stops at `top`, so siblings of `top` itself are not visited and a lone node ends the walk at
    // once.
    if (n->FirstChild()) return n->FirstChild();
    while (n && n != top) {
        if (n->NextSibling()) return n->NextSibling();
        n = n->Parent();
    }
    return nullptr;
}

// Built-in film bases, 24 items each (saturation +, -, colour balance +, -,
// sharpness +, -, contrast +, -, then the eight "zero" items).
const int kFilmBases[FILM_BASE_COUNT][FILM_ITEM_COUNT] = {
    {8, 8, 8, -8, -8, -8, 0, -2, 0, 0, 0, -2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0},   // Color
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0},         // Monochrome
    {8, 8, 8, -8, -8, -8, 2, 0, -2, -2, 0, 2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0},    // Sepia
    {8, 8, 8, -8, -8, -8, 5, 3, 1, -5, -3, -1, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0},   // Monotone
    {8, 8, 8, -8, -8, -8, 0, -2, 0, 0, 0, -2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0},   // Vivid
};

// Returns the new group so that the caller can hang items below it; the parent holds the link to
// it.
CDataBaseItem* AddGroup(CDataBaseItem* parent, const char* name) {
    auto* g = new CDataBaseItem(name);
    parent->AddChild(g);
    return g;
}

}  // namespace

// The number is stored as text, so \"int\" and -8 become \"int -8\". `word` must not be null, as
// it goes straight into a std::string.
CDataBaseItem* AddNumericItem(CDataBaseItem* group, const char* name, const std::string& number,
                              const char* word) {
    auto* item = new CDataBaseItem(name);
    std::string data = std::string(word) + " " + number;
    // The length leaves out the terminating zero, unlike the names, which are written to the file
    // with theirs.
    item->SetData(data.data(), data.size());
    group->AddChild(item);
    return item;
}

CDataBaseItem* AddTextItem(CDataBaseItem* group, const char* name, const std::string& text) {
    auto* item = new CDataBaseItem(name);
    item->SetData(text.data(), text.size());
    group->AddChild(item);
    return item;
}

std::unique_ptr<CDataBaseItem> BuildDefaultToolParameterTree() {
    auto root = std::make_unique<CDataBaseItem>(kToolParamRoot);
    CDataBaseItem* films = AddGroup(root.get(), kFilmParametersGroup);
    for (int f = 0; f < FILM_BASE_COUNT; ++f) {
        CDataBaseItem* base = AddGroup(films, kFilmBaseNames[f]);
        // The item order of kFilmBases has to match kFilmItemNames, and its rows kFilmBaseNames,
        // because values and names are paired by index alone.
        for (int i = 0; i < FILM_ITEM_COUNT; ++i)
            AddNumericItem(base, kFilmItemNames[i], std::to_string(kFilmBases[f][i]), "int");
    }
    CDataBaseItem* dip = AddGroup(root.get(), kDipOtherGroup);
    AddNumericItem(dip, kDipItemNames[0], "-0.4", "double");
    AddNumericItem(dip, kDipItemNames[1], "0.05", "double");
    // Index 2 is skipped: the tree holds no item under that name.
    AddNumericItem(dip, kDipItemNames[3], "0.4", "double");
    CDataBaseItem* clarix = AddGroup(root.get(), kClarixGroup);
    AddNumericItem(clarix, "ClarixParamItem_W1", "112", "int");
    AddNumericItem(clarix, "ClarixParamItem_W2", "8", "int");
    CDataBaseItem* noise = AddGroup(root.get(), kIsoNoiseGroup);
    AddNumericItem(noise, "ISONoiseParamItem_Radius", "7", "int");
    // Filter tables go in as they are, without a leading type word.
    AddTextItem(noise, "ISONoiseParamItem_Filter", kIsoNoiseDefaultTableText);
    AddNumericItem(noise, "ISONoiseParamItem_ChannelY", "0", "int");
    AddNumericItem(noise, "ISONoiseParamItem_ChannelCb", "0", "int");
    AddNumericItem(noise, "ISONoiseParamItem_ChannelCr", "1", "int");
    AddNumericItem(noise, "ISONoiseParamItem_Loop", "2", "int");
    AddNumericItem(noise, "ISONoiseParamItem_Use", "1", "int");
    AddNumericItem(noise, "ISONoise2ParamItem_Radius", "3", "int");
    AddTextItem(noise, "ISONoise2ParamItem_Filter", kRawNoiseDefaultTableText);
    AddNumericItem(noise, "ISONoise2ParamItem_ChannelR", "1", "int");
    AddNumericItem(noise, "ISONoise2ParamItem_ChannelG1", "0", "int");
    AddNumericItem(noise, "ISONoise2ParamItem_ChannelG2", "0", "int");
    AddNumericItem(noise, "ISONoise2ParamItem_ChannelB", "1", "int");
    AddNumericItem(noise, "ISONoise2ParamItem_Blend", "400", "int");
    AddNumericItem(noise, "ISONoise2ParamItem_Use", "1", "int");
    return root;
}

// The file starts with four 32-bit values: magic, zero, record count, zero. Each record then has
// nine 32-bit values (36 bytes), followed by its data and its name. With 7 data bytes, an item
// named ISONoiseParamItem_Use takes 36 + 7 + 22 = 65 bytes.
std::vector<uint8_t> BuildExtParametersFile(const CDataBaseItem& root, const ExtParamsOptions& options) {
    ByteWriter w(ByteOrder::Big);
    w.u32be(options.magic);
    w.u32be(0);
    const size_t countAt = w.size();
    w.u32be(0);
    w.u32be(0);

    std::unordered_map<const CDataBaseItem*, uint32_t> ids;
    uint32_t count = 0;
    for (const CDataBaseItem* n = &root; n; n = NextPreorder(n, &root)) {
        const uint32_t id = ++count;
        ids[n] = id;
        // Pre-order guarantees that the parent already has an id; at() would throw otherwise. The
        // root's own parent is never looked up, so a subtree can be written as a file of its own.
        const uint32_t parentId = n == &root ? 0 : ids.at(n->Parent());
        const size_t nameLen = std::strlen(n->Name());
        for (int k = 0; k < 4; ++k) w.u32be(0);
        w.u32be(parentId);
        // Levels are relative to the given root, which therefore gets 0 wherever it sits in a
        // larger tree.
        w.u32be(static_cast<uint32_t>(n->Level() - root.Level()));
        w.u32be(id);
        w.u32be(static_cast<uint32_t>(n->DataLength()));
        // A name is counted and written with its terminating zero; an empty name has length 0 and
        // writes no byte at all.
        w.u32be(nameLen ? static_cast<uint32_t>(nameLen + 1) : 0);
        if (n->HasData()) w.bytes(n->Data(), n->DataLength());
        if (nameLen) w.bytes(n->Name(), nameLen + 1);
    }
    // A separate flag decides this, so that a count of 0 can be forced as well.
    w.patchU32(countAt, options.countOverride ? options.recordCount : count);
    std::vector<uint8_t> out = std::move(w.buffer());
    // Cutting comes after the count is patched, so the header still announces the records of the
    // full file.
    if (options.truncateTo && options.truncateTo < out.size()) out.resize(options.truncateTo);
    return out;
}

bool WriteExtParametersFile(const std::string& path, const CDataBaseItem& root, const ExtParamsOptions& options) {
    return WriteBytes(path, BuildExtParametersFile(root, options));
}

}  // namespace lumidesk::qrfgen
