// The named item tree, the tool-parameter file loader and the application of
// the known items to the parameter record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shared/data_base_item.h"
#include "shared/enhance_param.h"
#include "engine/tool_params.h"
#include "qrfgen/ext_params_writer.h"

using namespace lumidesk;

namespace {

// Hand-assembled tool-parameter files, independent of the writer under test.
class FileBytes {
public:
    // Writes the 16-byte file head: magic, zero, record count, zero. The count is whatever the
    // caller announces and is never compared with the records added later, so a test can announce
    // too many on purpose.
    explicit FileBytes(uint32_t count, uint32_t magic = 0xFF2345FF) {
        U32(magic);
        U32(0);
        U32(count);
        U32(0);
    }
    // A record is a head of nine 32-bit words, 36 bytes, followed by the data and then the name.
    // The data carries no terminator. The name length includes one, so "ab" is stored with length
    // 3, while an empty name has length 0 and adds no bytes at all.
    FileBytes& Record(uint32_t parent, uint32_t id, const std::string& name, const std::string& data = "",
                      uint32_t level = 0) {
        for (int k = 0; k < 4; ++k) U32(0);
        U32(parent);
        U32(level);
        U32(id);
        U32(uint32_t(data.size()));
        U32(name.empty() ? 0 : uint32_t(name.size() + 1));
        bytes.insert(bytes.end(), data.begin(), data.end());
        if (!name.empty()) {
            bytes.insert(bytes.end(), name.begin(), name.end());
            bytes.push_back(0);
        }
        return *this;
    }
    // A record head announcing more data than follows.
    FileBytes& BrokenRecord(uint32_t parent, uint32_t id, uint32_t dataLen, uint32_t nameLen) {
        // Both lengths are written as given, but a single byte follows the head. The loader has to
        // compare them with the bytes that are left before it reads anything.
        for (int k = 0; k < 4; ++k) U32(0);
        U32(parent);
        U32(0);
        U32(id);
        U32(dataLen);
        U32(nameLen);
        bytes.push_back('x');
        return *this;
    }
    // Numbers are stored with the high byte first: 0xFF2345FF becomes FF 23 45 FF.
    void U32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s));
    }
    // Open to the tests, which cut bytes off the end or append a record by hand.
    std::vector<uint8_t> bytes;
};

// Root "KestreliaV120.ToolParameters" (id 1) with an "ISONoise" group (id 2),
// then the given items below that group.
FileBytes NoiseFile(const std::vector<std::pair<std::string, std::string>>& items) {
    // The count covers the root, the group and the items. Ids go up from 3 in the order of the
    // list, and every item names the group, id 2, as its parent.
    FileBytes f(uint32_t(2 + items.size()));
    f.Record(0, 1, "KestreliaV120.ToolParameters");
    f.Record(1, 2, "ISONoise");
    uint32_t id = 3;
    for (const auto& [name, data] : items) f.Record(2, id++, name, data);
    return f;
}

std::string TempPath(const char* name) {
    // The process number in the name keeps test programs that run at the same time from using each
    // other's files.
    return ::testing::TempDir() + "lumidesk_toolparams_" + std::to_string(getpid()) + "_" + name;
}

// Gives the state before a tool file is applied: all defaults, with both noise filters on.
std::unique_ptr<ENHANCE_PARAM> ConfigRecord() {
    auto p = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(p.get());
    return p;
}

// Loads the bytes into a new tree and applies it to a default record, so the result shows what the
// file changed. The load is checked with EXPECT because the function returns a value.
std::unique_ptr<ENHANCE_PARAM> Applied(const std::vector<uint8_t>& file) {
    CDataBaseItem tree;
    EXPECT_EQ(tree.LoadFromMemory(file.data(), file.size()), 0);
    auto p = ConfigRecord();
    ApplyToolParameters(p.get(), &tree);
    return p;
}

}  // namespace

// ---------------------------------------------------------------- the tree

TEST(DataBaseItem, NewNodeIsEmpty) {
    CDataBaseItem unnamed;
    EXPECT_STREQ(unnamed.Name(), "");
    // A node without data returns a null pointer, whereas a node without a name returns an empty
    // string; callers must check the data before using it as text.
    EXPECT_EQ(unnamed.Data(), nullptr);
    EXPECT_EQ(unnamed.Level(), 0);
    EXPECT_EQ(unnamed.Id(), 0u);
    CDataBaseItem named("Radius");
    EXPECT_STREQ(named.Name(), "Radius");
}

TEST(DataBaseItem, ChildrenKeepInsertionOrderAndLevels) {
    CDataBaseItem root("root");
    auto* a = new CDataBaseItem("a");
    auto* b = new CDataBaseItem("b");
    auto* c = new CDataBaseItem("c");
    // The nodes are made with new and the test deletes none of them: once added, they belong to
    // the tree.
    ASSERT_TRUE(root.AddChild(a));
    ASSERT_TRUE(root.AddChild(b));
    ASSERT_TRUE(b->AddChild(c));
    EXPECT_EQ(root.FirstChild(), a);
    EXPECT_EQ(root.LastChild(), b);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(b->PrevSibling(), a);
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(a->Level(), 1);
    EXPECT_EQ(c->Level(), 2);
    // Only direct children are counted, so c below b does not make it 3.
    EXPECT_EQ(root.ChildCount(), 2u);
    // A node already in a tree, or an ancestor, is refused.
    EXPECT_FALSE(root.AddChild(c));
    // Taking the root as a child of its own grandchild would close a ring, and a walk down the
    // tree would never end.
    EXPECT_FALSE(c->AddChild(&root));
}

TEST(DataBaseItem, FindSearchesChildrenFirstThenEachChildsSubtreeInOrder) {
    //  root
    //   +- A -- C -- T1
    //   +- B -- T2
    CDataBaseItem root("root");
    // The two nodes named T lie at different depths, T1 three steps below the root and T2 two. The
    // search order decides which of them is found.
    auto* a = new CDataBaseItem("A");
    auto* b = new CDataBaseItem("B");
    auto* c = new CDataBaseItem("C");
    auto* t1 = new CDataBaseItem("T");
    auto* t2 = new CDataBaseItem("T");
    root.AddChild(a);
    root.AddChild(b);
    a->AddChild(c);
    c->AddChild(t1);
    b->AddChild(t2);
    // Not a plain breadth-first search: A's whole subtree comes before B's children.
    EXPECT_EQ(root.Find("T"), t1);
    // A search starts at the node it is called on, so from B the T below C is out of reach.
    EXPECT_EQ(b->Find("T"), t2);
    EXPECT_EQ(root.Find("root"), &root);   // the node itself first
    EXPECT_EQ(root.Find("C"), c);
    EXPECT_EQ(root.Find("missing"), nullptr);
    // A direct child wins over a deeper node in an earlier subtree.
    auto* t3 = new CDataBaseItem("T");
    // The new node is added last and is still found first, because the direct children are
    // compared before the search goes into A's subtree.
    root.AddChild(t3);
    EXPECT_EQ(root.Find("T"), t3);
}

TEST(DataBaseItem, FindPathStepsFromEachFoundNode) {
    CDataBaseItem root;
    // Setting a dotted name creates the missing nodes on the way, here a, b and c, and puts the
    // text on the last one.
    root.SetText("a.b.c", "x");
    root.SetText("d.c", "y");
    // The list of names has no count, so the closing nullptr is what ends it and must not be left
    // out.
    EXPECT_STREQ(root.FindPath("a", "b", "c", nullptr)->Data(), "x");
    // Each name is looked for below the node found before it. After d the search can only meet d's
    // own c, which gives "y", although a.b.c comes earlier in the tree.
    EXPECT_STREQ(root.FindPath("d", "c", nullptr)->Data(), "y");
    EXPECT_EQ(root.FindPath("d", "b", nullptr), nullptr);
    EXPECT_EQ(root.FindPath("missing", "c", nullptr), nullptr);
}

struct IntCase {
    const char* data;
    int value;
};

// Each case stores one text under a dotted name and reads it back as a number.
class DottedInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(DottedInt, ReadsTheWholeDataText) {
    CDataBaseItem root;
    root.SetText("Filter.Radius", GetParam().data);
    EXPECT_EQ(root.GetInt("Filter.Radius"), GetParam().value) << GetParam().data;
}

// Leading blanks and a sign are accepted and the reading stops at the first character that is no
// digit, so "21 more" is 21 and "word 7" is 0. Numbers too large for an int stop at its limits.
// The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Values, DottedInt,
                         ::testing::Values(IntCase{"7", 7}, IntCase{"-3", -3}, IntCase{"  12", 12},
                                           IntCase{"+5", 5}, IntCase{"21 more", 21}, IntCase{"word 7", 0},
                                           IntCase{"", 0}, IntCase{"99999999999", 2147483647},
                                           IntCase{"-99999999999", -2147483647 - 1}));

TEST(DataBaseItem, DottedAccessCreatesAndReplaces) {
    CDataBaseItem root;
    // Reading a name that does not exist gives 0 or an empty text and is no error.
    EXPECT_EQ(root.GetInt("Radius"), 0);
    EXPECT_EQ(root.GetText("FilterTable"), "");
    root.SetInt("Radius", 7);
    root.SetText("FilterTable", "24 24 24|24 64 24|24 24 24");
    EXPECT_EQ(root.GetInt("Radius"), 7);
    EXPECT_EQ(root.GetText("FilterTable"), "24 24 24|24 64 24|24 24 24");
    root.SetInt("Radius", 5);
    EXPECT_EQ(root.GetInt("Radius"), 5);
    EXPECT_EQ(root.ChildCount(), 2u);   // replaced, not added again
    root.SetText("Chain.Of.Names", "v");
    CDataBaseItem* of = root.FindDotted("Chain.Of");
    ASSERT_NE(of, nullptr);
    // Root is level 0, Chain 1 and Of 2; setting the value created the nodes in between.
    EXPECT_EQ(of->Level(), 2);
    EXPECT_EQ(root.GetText("Chain.Of.Names"), "v");
    // Empty path segments name nothing and create nothing.
    root.SetText("Bad..Path", "z");
    // The path is refused as a whole: not even its valid first part, Bad, is left in the tree.
    EXPECT_EQ(root.Find("Bad"), nullptr);
    EXPECT_EQ(root.GetText(""), "");
}

TEST(DataBaseItem, SetDataWithLengthOrAsText) {
    CDataBaseItem item("x");
    // A length above 0 takes that many bytes, here "abc" out of "abcdef". A length of 0 means the
    // whole text up to its terminator.
    item.SetData("abcdef", 3);
    EXPECT_STREQ(item.Data(), "abc");
    EXPECT_EQ(item.DataLength(), 3u);
    item.SetData("hello", 0);
    EXPECT_STREQ(item.Data(), "hello");
    EXPECT_EQ(item.DataLength(), 5u);
    EXPECT_TRUE(item.HasData());
    // A null pointer removes the data altogether, which is different from storing an empty text.
    item.SetData(nullptr, 0);
    EXPECT_FALSE(item.HasData());
}

// ---------------------------------------------------------------- loader

TEST(ToolFile, BuildsTheTree) {
    FileBytes f(4);
    f.Record(0, 1, "KestreliaV120.ToolParameters", "", 0)
        .Record(1, 2, "Clarix", "", 1)
        .Record(2, 3, "ClarixParamItem_W1", "int 100", 9)   // stored level is replaced
        .Record(1, 4, "ISONoise", "", 1);
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    // The object that loads the file becomes the root itself: it takes the name and id of the
    // first record, and the later records hang below it.
    EXPECT_STREQ(tree.Name(), "KestreliaV120.ToolParameters");
    EXPECT_EQ(tree.Id(), 1u);
    ASSERT_EQ(tree.ChildCount(), 2u);
    EXPECT_STREQ(tree.FirstChild()->Name(), "Clarix");
    EXPECT_STREQ(tree.LastChild()->Name(), "ISONoise");
    const CDataBaseItem* w1 = tree.FirstChild()->FirstChild();
    ASSERT_NE(w1, nullptr);
    EXPECT_STREQ(w1->Data(), "int 100");
    EXPECT_EQ(w1->DataLength(), 7u);
    // The level follows from the node's place, two steps below the root, and not from the 9 stored
    // in its record.
    EXPECT_EQ(w1->Level(), 2);
    EXPECT_EQ(w1->Id(), 3u);
}

TEST(ToolFile, RecordWithUnknownParentIsDiscarded) {
    FileBytes f(3);
    // No node has id 77, so that record is dropped. The load carries on with the next record and
    // still reports success.
    f.Record(0, 1, "root").Record(77, 2, "orphan").Record(1, 3, "kept");
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    EXPECT_EQ(tree.Find("orphan"), nullptr);
    EXPECT_NE(tree.Find("kept"), nullptr);
    EXPECT_EQ(tree.ChildCount(), 1u);
}

TEST(ToolFile, ChildOfAnEarlierChildAttachesToTheFirstNodeWithThatId) {
    // Two nodes carry id 2; a child naming parent 2 goes below the first one in tree order.
    FileBytes f(4);
    // Ids need not be unique in a file. The parent is looked up in tree order, so "first" gets the
    // child although "second" was read more recently.
    f.Record(0, 1, "root").Record(1, 2, "first").Record(1, 2, "second").Record(2, 3, "child");
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    EXPECT_EQ(tree.Find("child")->Parent(), tree.Find("first"));
}

struct TruncCase {
    const char* name;
    uint32_t dataLen, nameLen;
};

// Runs one file with a broken third record once for each pair of impossible lengths.
class ToolFileTruncated : public ::testing::TestWithParam<TruncCase> {};

TEST_P(ToolFileTruncated, EndsTheLoadKeepingWhatWasAttached) {
    FileBytes f(4);
    f.Record(0, 1, "root").Record(1, 2, "first").BrokenRecord(1, 3, GetParam().dataLen, GetParam().nameLen);
    // With this record, 43 bytes follow the broken head: the single byte and 36 + 6 more. A length
    // of 4096 still runs past the end, and the loader does not try to find its place again after a
    // bad record.
    f.Record(1, 4, "after");   // never reached
    CDataBaseItem tree;
    // A damaged record is not reported as a failure: the load returns 0 and keeps the nodes
    // attached so far.
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    EXPECT_NE(tree.Find("first"), nullptr);
    EXPECT_EQ(tree.ChildCount(), 1u) << GetParam().name;
}

// The huge lengths test the bounds check itself. In 32 bits, 1 + 0xFFFFFFFF wraps round to 0, so
// adding the two lengths before comparing would make the record seem to fit.
INSTANTIATE_TEST_SUITE_P(Records, ToolFileTruncated,
                         ::testing::Values(TruncCase{"data runs past the end", 4096, 0},
                                           TruncCase{"name runs past the end", 0, 4096},
                                           TruncCase{"huge data length", 0xFFFFFFF0u, 0},
                                           TruncCase{"huge name length", 1, 0xFFFFFFFFu}));

TEST(ToolFile, CountLargerThanTheRecordsPresentStopsAtTheEnd) {
    // The announced count is only an upper limit; the loop also ends when the bytes run out, and
    // nothing may be reserved on the strength of this number.
    FileBytes f(0xFFFFFFFFu);
    f.Record(0, 1, "root").Record(1, 2, "only");
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    EXPECT_EQ(tree.ChildCount(), 1u);
    // A cut record head ends the load too.
    f.bytes.resize(f.bytes.size() - 5);
    CDataBaseItem cut;
    ASSERT_EQ(cut.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    // The five bytes cut off are the name "only" with its terminator. The head still announces
    // them, so the record no longer fits and is not attached.
    EXPECT_EQ(cut.ChildCount(), 0u);
}

TEST(ToolFile, NameWithoutTerminatorStopsAtItsLength) {
    FileBytes f(2);
    f.Record(0, 1, "root");
    // Writes the head word by word, since Record would count and add a terminator: parent 1, level
    // 0, id 2, no data and a name of three bytes.
    for (int k = 0; k < 4; ++k) f.U32(0);
    f.U32(1);
    f.U32(0);
    f.U32(2);
    f.U32(0);
    f.U32(3);
    for (char ch : {'a', 'b', 'c'}) f.bytes.push_back(uint8_t(ch));
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    ASSERT_NE(tree.FirstChild(), nullptr);
    // The three letters are the last bytes of the buffer. The name has to be copied by its stored
    // length and given its own terminator, as searching for one would read past the end.
    EXPECT_STREQ(tree.FirstChild()->Name(), "abc");
}

TEST(ToolFile, RefusesWrongMagicEmptyAndMissingFiles) {
    // The magic differs from the right one in its last bit only, and the record after it is valid,
    // so nothing but the magic can cause the refusal.
    FileBytes wrong(1, 0xFF2345FE);
    wrong.Record(0, 1, "root");
    CDataBaseItem tree;
    EXPECT_EQ(tree.LoadFromMemory(wrong.bytes.data(), wrong.bytes.size()), -1);
    EXPECT_EQ(tree.LoadFromMemory(nullptr, 0), -1);

    const std::string empty = TempPath("empty.bin");
    // Opening for writing and closing at once leaves a file of length 0.
    std::fclose(std::fopen(empty.c_str(), "wb"));
    EXPECT_EQ(tree.Load(empty.c_str()), -1);
    std::remove(empty.c_str());
    EXPECT_EQ(tree.Load(TempPath("does_not_exist.bin").c_str()), -1);
    EXPECT_EQ(tree.Load(nullptr), -1);
}

TEST(ToolFile, DeepChainLoadsAndIsDestroyedWithoutRecursion) {
    // Each record is the child of the one before, giving a single chain of 200000 nodes. Code that
    // called itself once per level, in the search or in the destructor, could use up the stack.
    const uint32_t depth = 200000;
    FileBytes f(depth);
    f.Record(0, 1, "root");
    for (uint32_t id = 2; id <= depth; ++id) f.Record(id - 1, id, "n");
    auto tree = std::make_unique<CDataBaseItem>();
    ASSERT_EQ(tree->LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    EXPECT_EQ(tree->Find("missing"), nullptr);   // walks the whole chain
    const CDataBaseItem* n = tree.get();
    uint32_t levels = 0;
    while (n->FirstChild()) {
        n = n->FirstChild();
        ++levels;
    }
    // The loop counts steps and not nodes: 200000 nodes in a chain have 199999 steps between them.
    EXPECT_EQ(levels, depth - 1);
    EXPECT_EQ(n->Level(), int(depth - 1));
    // Destroying the tree here makes it part of the test body.
    tree.reset();
}

// ---------------------------------------------------------------- item conventions

struct TableCase {
    const char* text;
    std::vector<uint8_t> entries;
};

class FilterTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(FilterTable, EveryRunOfDigitsIsOneEntry) {
    uint8_t out[512];
    // The pattern makes stray writes visible: the byte right after the last entry must still be
    // 0xEE.
    std::memset(out, 0xEE, sizeof out);
    size_t n = ParseFilterTableText(GetParam().text, out, 512);
    ASSERT_EQ(n, GetParam().entries.size()) << GetParam().text;
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], GetParam().entries[i]) << GetParam().text << " " << i;
    EXPECT_EQ(out[n], 0xEE);   // nothing beyond the entries is touched
}

// Any character that is no digit separates entries, so the minus in "-7" is lost and 7 remains.
// Entries are stored in one byte, which keeps the remainder by 256: 300 becomes 44 and 256 becomes
// 0. Leading zeros do no harm, as "02" is 2.
INSTANTIATE_TEST_SUITE_P(Texts, FilterTable,
                         ::testing::Values(TableCase{"1 2|3", {1, 2, 3}}, TableCase{"300", {44}},
                                           TableCase{"14 14 14|14 64 14|14 14 14", {14, 14, 14, 14, 64, 14, 14, 14, 14}},
                                           TableCase{"w1x02,256;-7", {1, 2, 0, 7}},
                                           TableCase{"", {}}, TableCase{"no digits", {}}));

TEST(FilterTableText, TakesAtMostTheCapacity) {
    std::string text;
    // 600 numbers are offered for 512 places. Each is below 200 and fits in a byte, so entry 511
    // must be 511 % 200 = 111.
    for (int i = 0; i < 600; ++i) text += std::to_string(i % 200) + " ";
    uint8_t out[513];
    // One byte more than the capacity serves as a guard against writing too far.
    out[512] = 0xEE;
    EXPECT_EQ(ParseFilterTableText(text.c_str(), out, 512), 512u);
    EXPECT_EQ(out[511], 511 % 200);
    EXPECT_EQ(out[512], 0xEE);
}

struct NumericCase {
    const char* data;
    int asInt;
    double asDouble;
};

class NumericItem : public ::testing::TestWithParam<NumericCase> {};

// The word before the first blank is not examined, so "int", "double" and "x" work alike. The
// reading type is the caller's choice: "x 1.5e2" is 150.0 as a double, but as an int it stops at
// the point and gives 1.
TEST_P(NumericItem, NumberAfterTheFirstBlank) {
    CDataBaseItem item("x");
    item.SetData(GetParam().data, 0);
    EXPECT_EQ(NumericItemInt(&item), GetParam().asInt) << GetParam().data;
    EXPECT_EQ(NumericItemDouble(&item), GetParam().asDouble) << GetParam().data;
}

// Without a blank, as in "7", there is no number and the result is 0. In "a b 3" the text after
// the first blank starts with b, which also gives 0.
INSTANTIATE_TEST_SUITE_P(Data, NumericItem,
                         ::testing::Values(NumericCase{"int 7", 7, 7.0}, NumericCase{"double -0.4", 0, -0.4},
                                           NumericCase{"value 0.05", 0, 0.05}, NumericCase{"7", 0, 0.0},
                                           NumericCase{"a b 3", 0, 0.0}, NumericCase{"int -12", -12, -12.0},
                                           NumericCase{"x 1.5e2", 1, 150.0}));

// ---------------------------------------------------------------- applying the tree

TEST(ApplyTool, OnlyTheIsoUseItemSwitchesThatFilterOnWithDefaults) {
    auto p = Applied(NoiseFile({{"ISONoiseParamItem_Use", "int 1"}}).bytes);
    EXPECT_EQ(p->isoNoiseOn, 1);
    EXPECT_EQ(p->isoNoiseWidth, 7);
    EXPECT_EQ(p->isoNoiseY, 0);
    EXPECT_EQ(p->isoNoiseCb, 0);
    EXPECT_EQ(p->isoNoiseCr, 1);
    EXPECT_EQ(p->isoNoiseLoop, 2);
    // The default table is a 7 x 7 square, 49 weights of 24 with 64 in the centre. The centre is
    // entry 3 x 7 + 3 = 24, and the entries from 49 on are unused and zero.
    for (int i = 0; i < 512; ++i) ASSERT_EQ(p->isoNoiseTable[i], i == 24 ? 64 : i < 49 ? 24 : 0);
    EXPECT_EQ(p->rawNoiseOn, 0);   // no raw-channel item: off
}

struct NoiseOnCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;
    int isoOn, rawOn;
};

// Lists which items are in the noise group and the switch value each of the two filters must end
// up with.
class ApplyNoiseSwitch : public ::testing::TestWithParam<NoiseOnCase> {};

TEST_P(ApplyNoiseSwitch, AnyItemSwitchesOnAndUseDecidesLast) {
    auto p = Applied(NoiseFile(GetParam().items).bytes);
    EXPECT_EQ(p->isoNoiseOn, GetParam().isoOn) << GetParam().name;
    EXPECT_EQ(p->rawNoiseOn, GetParam().rawOn) << GetParam().name;
}

// Applying a file starts with both filters off, so a group without items leaves 0 and 0 although
// the defaults have them on. An item for one filter does not switch on the other. The number of
// the Use item is stored as it is, so 2 stays 2, and "1" without a blank reads as 0 and switches
// off.
INSTANTIATE_TEST_SUITE_P(
    Items, ApplyNoiseSwitch,
    ::testing::Values(
        NoiseOnCase{"group without items", {}, 0, 0},
        NoiseOnCase{"raw radius without use", {{"ISONoise2ParamItem_Radius", "int 5"}}, 0, 1},
        NoiseOnCase{"raw blend", {{"ISONoise2ParamItem_Blend", "int 300"}}, 0, 1},
        NoiseOnCase{"iso loop", {{"ISONoiseParamItem_Loop", "int 1"}}, 1, 0},
        NoiseOnCase{"iso channel with use 0", {{"ISONoiseParamItem_ChannelY", "int 1"}, {"ISONoiseParamItem_Use", "int 0"}}, 0, 0},
        // The use item wins whatever its place in the group.
        NoiseOnCase{"use 0 before an item", {{"ISONoise2ParamItem_Use", "int 0"}, {"ISONoise2ParamItem_ChannelB", "int 0"}}, 0, 0},
        NoiseOnCase{"use 2", {{"ISONoiseParamItem_Use", "int 2"}}, 2, 0},
        NoiseOnCase{"use without a number", {{"ISONoiseParamItem_Use", "1"}}, 0, 0}),
    [](const ::testing::TestParamInfo<NoiseOnCase>& param_info) { return "case" + std::to_string(param_info.index); });

TEST(ApplyTool, NoiseValuesOverrideTheirFields) {
    auto p = Applied(NoiseFile({{"ISONoiseParamItem_Radius", "int 3"},
                                {"ISONoiseParamItem_Filter", "1 2|3"},
                                {"ISONoiseParamItem_ChannelY", "int 1"},
                                {"ISONoiseParamItem_ChannelCb", "int 1"},
                                {"ISONoiseParamItem_ChannelCr", "int 0"},
                                {"ISONoiseParamItem_Loop", "int 3"},
                                {"ISONoise2ParamItem_Radius", "int 5"},
                                {"ISONoise2ParamItem_Filter", "300"},
                                {"ISONoise2ParamItem_ChannelR", "int 0"},
                                {"ISONoise2ParamItem_ChannelG1", "int 1"},
                                {"ISONoise2ParamItem_ChannelG2", "int 1"},
                                {"ISONoise2ParamItem_ChannelB", "int 0"},
                                {"ISONoise2ParamItem_Blend", "int 256"}})
                         .bytes);
    EXPECT_EQ(p->isoNoiseWidth, 3);
    EXPECT_EQ(p->isoNoiseTable[0], 1);
    EXPECT_EQ(p->isoNoiseTable[1], 2);
    EXPECT_EQ(p->isoNoiseTable[2], 3);
    // A shorter table replaces the default one completely. If any of the 49 default weights stayed
    // behind the three new entries, the filter would mix the two tables.
    for (int i = 3; i < 512; ++i) ASSERT_EQ(p->isoNoiseTable[i], 0) << i;   // no default weights left
    EXPECT_EQ(p->isoNoiseY, 1);
    EXPECT_EQ(p->isoNoiseCb, 1);
    EXPECT_EQ(p->isoNoiseCr, 0);
    EXPECT_EQ(p->isoNoiseLoop, 3);
    EXPECT_EQ(p->rawNoiseWidth, 5);
    // 300 is reduced to a byte as in the table reader: 300 - 256 = 44.
    EXPECT_EQ(p->rawNoiseTable[0], 44);
    EXPECT_EQ(p->rawNoiseTable[1], 0);
    EXPECT_EQ(p->rawNoiseR, 0);
    EXPECT_EQ(p->rawNoiseG1, 1);
    EXPECT_EQ(p->rawNoiseG2, 1);
    EXPECT_EQ(p->rawNoiseB, 0);
    EXPECT_EQ(p->rawNoiseBlend, 256);
    // The file has no Use item for either filter; the other items alone switched both on.
    EXPECT_EQ(p->isoNoiseOn, 1);
    EXPECT_EQ(p->rawNoiseOn, 1);
}

TEST(ApplyTool, PartialFilmBaseLeavesTheOtherEntriesZero) {
    FileBytes f(6);
    // Each film base has 24 entries, so an item's place is 24 x base + its number within the base.
    // The Vivid group is present without items and must add nothing.
    f.Record(0, 1, "KestreliaV120.ToolParameters")
        .Record(1, 2, "filmParameters")
        .Record(2, 3, "FilmParamBase_Sepia")
        .Record(3, 4, "FilmParamItem_Colorbalance_R_Plus", "int 3")
        .Record(3, 5, "FilmParamItem_Contrust_Zero", "int -9")
        .Record(2, 6, "FilmParamBase_Vivid");
    auto p = ConfigRecord();
    p->filmTable[0] = 55;   // stale value: cleared
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    ApplyToolParameters(p.get(), &tree);
    // One film base in the file is enough to mark the whole table as present, so the bases that
    // are missing count as zeros.
    EXPECT_EQ(p->filmTablePresent, 1);
    for (int e = 0; e < 128; ++e) {
        // Sepia is base 2: entries 48 + 6 and 48 + 23.
        const int expected = e == 54 ? 3 : e == 71 ? -9 : 0;
        ASSERT_EQ(p->filmTable[e], expected) << e;
    }
}

TEST(ApplyTool, ValidFileWithoutKnownItemsResetsToolFieldsWithFiltersOff) {
    FileBytes f(2);
    f.Record(0, 1, "KestreliaV120.ToolParameters").Record(1, 2, "Unrelated", "int 5");
    auto p = ConfigRecord();
    // Fills fields from all tool groups with values that are not the defaults. A file without
    // known items must still put every one of them back.
    p->cameraDataOverride = 1;
    p->filmTablePresent = 1;
    p->filmTable[5] = 9;
    p->rawTuningPresent = 1;
    p->rawTuning.useLowerLimit = 1;
    p->rawTuning.blackOverride = 1;
    p->clarixPresent = 1;
    p->clarixW1 = 1;
    p->isoNoiseWidth = 11;
    p->rawNoiseBlend = 1;
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    ApplyToolParameters(p.get(), &tree);

    auto expected = ConfigRecord();
    // The false asks for a reset with both noise filters off, the state in which applying a valid
    // file begins. A missing file leaves them on instead, as the next test shows.
    ResetToolParameters(expected.get(), false);
    EXPECT_EQ(p->cameraDataOverride, 0);
    // Compares the whole stretch of tool fields byte by byte, so a field added between these two
    // limits is covered without a line of its own.
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(p.get()) + kToolFilmIsoBegin,
                          reinterpret_cast<uint8_t*>(expected.get()) + kToolFilmIsoBegin,
                          kToolRawNoiseEnd - kToolFilmIsoBegin),
              0);
}

TEST(ApplyTool, MissingOrEmptyFileKeepsTheConfigurationDefaults) {
    // Start-up: reset with both filters on, then apply only when the load succeeds.
    auto p = ConfigRecord();
    CDataBaseItem tree;
    const std::string empty = TempPath("empty_startup.bin");
    std::fclose(std::fopen(empty.c_str(), "wb"));
    for (const std::string& path : {empty, TempPath("absent.bin")}) {
        // Applying must depend on the load having succeeded. An empty tree would go through the
        // same reset as a file without known items and switch both filters off.
        if (LoadToolParameterFile(path.c_str(), &tree) == 0) ApplyToolParameters(p.get(), &tree);
        EXPECT_EQ(p->isoNoiseOn, 1);
        EXPECT_EQ(p->rawNoiseOn, 1);
    }
    std::remove(empty.c_str());
}

TEST(ApplyTool, RawTuningClarixAndFilmValues) {
    FileBytes f(9);
    f.Record(0, 1, "KestreliaV120.ToolParameters")
        .Record(1, 2, "DIPOther")
        .Record(2, 3, "FilmParamItem_DIP_TH_DEF_HIDARI", "double -0.35")
        .Record(2, 4, "FilmParamItem_DIP_LOWER_DAYLIGHT_KEISU", "double 0.25")
        .Record(1, 5, "Clarix")
        .Record(5, 6, "ClarixParamItem_W2", "int 16")
        .Record(1, 7, "filmParameters")
        .Record(7, 8, "FilmParamBase_Color")
        .Record(8, 9, "FilmParamItem_Saturation_R_Plus", "int 10");
    auto q = ConfigRecord();
    // Set beforehand to show that applying the tree clears this flag, as the file has no item for
    // it.
    q->rawTuning.blackOverride = 1;
    CDataBaseItem tree;
    ASSERT_EQ(tree.LoadFromMemory(f.bytes.data(), f.bytes.size()), 0);
    ApplyToolParameters(q.get(), &tree);
    EXPECT_EQ(q->rawTuningPresent, 1);
    // Every tuning value has its own use flag, set only when its item is in the file. Two of the
    // four are given here, so the flags for band width and daylight threshold stay 0.
    EXPECT_EQ(q->rawTuning.useLowerLimit, 1);
    EXPECT_EQ(q->rawTuning.lowerLimit, -0.35);
    EXPECT_EQ(q->rawTuning.useBandWidth, 0);
    EXPECT_EQ(q->rawTuning.useDaylightThreshold, 0);
    EXPECT_EQ(q->rawTuning.useDaylightStrength, 1);
    EXPECT_EQ(q->rawTuning.daylightStrength, 0.25);
    EXPECT_EQ(q->rawTuning.blackOverride, 0);
    EXPECT_EQ(q->clarixPresent, 1);
    // The file gives W2 only; W1 falls back to its default 112, and one item is enough to mark the
    // group as present.
    EXPECT_EQ(q->clarixW1, 112);
    EXPECT_EQ(q->clarixW2, 16);
    EXPECT_EQ(q->filmTablePresent, 1);
    EXPECT_EQ(q->filmTable[0], 10);
    // Groups outside the root item are not known items.
    FileBytes stray(3);
    // The same group and item names under a root with another name must be ignored, so the search
    // has to begin at the expected root.
    stray.Record(0, 1, "OtherRoot").Record(1, 2, "Clarix").Record(2, 3, "ClarixParamItem_W1", "int 50");
    EXPECT_EQ(Applied(stray.bytes)->clarixPresent, 0);
}

TEST(ApplyTool, NullArgumentsDoNothing) {
    auto p = ConfigRecord();
    auto before = ConfigRecord();
    ApplyToolParameters(p.get(), nullptr);
    // Both records were built the same way, so any byte that differs must come from the call.
    EXPECT_EQ(std::memcmp(p.get(), before.get(), sizeof *p), 0);
    CDataBaseItem tree;
    // There is no record to look at afterwards; the call only has to return.
    ApplyToolParameters(nullptr, &tree);
}

// ---------------------------------------------------------------- writer round trip

TEST(ToolFileWriter, HandAssembledLayout) {
    CDataBaseItem root("R");
    qrfgen::AddNumericItem(&root, "ab", "7", "int");
    std::vector<uint8_t> bytes = qrfgen::BuildExtParametersFile(root);
    // The expected bytes come from the hand-written builder and not from the loader, so an error
    // made alike in writer and loader would still show. The writer numbers the nodes from 1 in
    // tree order, stores the level and joins type and value to "int 7".
    FileBytes expected(2);
    expected.Record(0, 1, "R", "", 0).Record(1, 2, "ab", "int 7", 1);
    EXPECT_EQ(bytes, expected.bytes);
}

TEST(ToolFileWriter, DefaultTreeRoundTripsThroughAFile) {
    auto tree = qrfgen::BuildDefaultToolParameterTree();
    const std::string path = TempPath("ExtParameters.bin");
    ASSERT_TRUE(qrfgen::WriteExtParametersFile(path, *tree));
    CDataBaseItem loaded;
    ASSERT_EQ(LoadToolParameterFile(path.c_str(), &loaded), 0);
    std::remove(path.c_str());

    // Same names, data and shape in tree order.
    const CDataBaseItem* a = tree.get();
    const CDataBaseItem* b = &loaded;
    size_t nodes = 0;
    // Walks both trees side by side, comparing each pair of nodes before moving on, so the first
    // difference stops the test at the node where it occurs.
    while (a && b) {
        ASSERT_STREQ(a->Name(), b->Name());
        ASSERT_EQ(a->HasData(), b->HasData()) << a->Name();
        if (a->HasData()) {
            ASSERT_STREQ(a->Data(), b->Data()) << a->Name();
        }
        ASSERT_EQ(a->Level(), b->Level()) << a->Name();
        ASSERT_EQ(a->ChildCount(), b->ChildCount()) << a->Name();
        ++nodes;
        // Gives the next node in tree order: the first child if there is one, otherwise the next
        // sibling of the node or of its nearest ancestor that has one. Reaching the top ends the
        // walk with a null pointer.
        auto next = [](const CDataBaseItem* n, const CDataBaseItem* top) -> const CDataBaseItem* {
            if (n->FirstChild()) return n->FirstChild();
            while (n && n != top) {
                if (n->NextSibling()) return n->NextSibling();
                n = n->Parent();
            }
            return nullptr;
        };
        a = next(a, tree.get());
        b = next(b, &loaded);
    }
    // The loop ends as soon as one walk is over. Both must be at their end, or one tree has nodes
    // the other lacks.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    // root, filmParameters, 5 bases x 25, DIPOther + 3, Clarix + 2, ISONoise + 15
    EXPECT_EQ(nodes, 1u + 1u + 5u * 25u + 4u + 3u + 16u);

    auto p = ConfigRecord();
    ApplyToolParameters(p.get(), &loaded);
    // The shipped values are the built-in film bases.
    const int color[24] = {8, 8, 8, -8, -8, -8, 0, -2, 0, 0, 0, -2, 4, -2, 4, -3, 0, 0, 0, 0, 0, 0, 0, 0};
    const int monotoneBalance[6] = {5, 3, 1, -5, -3, -1};
    EXPECT_EQ(p->filmTablePresent, 1);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(p->filmTable[i], color[i]) << i;
    // Monotone is base 3, so its colour balance lies at 72 + 6 to 72 + 11, entries 78 to 83.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->filmTable[3 * 24 + 6 + i], monotoneBalance[i]) << i;
    // Five bases of 24 fill entries 0 to 119; the last eight belong to no base and stay zero.
    for (int e = 120; e < 128; ++e) EXPECT_EQ(p->filmTable[e], 0);
    EXPECT_EQ(p->rawTuningPresent, 1);
    EXPECT_EQ(p->rawTuning.lowerLimit, -0.4);
    EXPECT_EQ(p->rawTuning.bandWidth, 0.05);
    // The default tree has three tuning items, and the daylight threshold is not one of them, so
    // its flag stays off.
    EXPECT_EQ(p->rawTuning.useDaylightThreshold, 0);
    EXPECT_EQ(p->rawTuning.daylightStrength, 0.4);
    EXPECT_EQ(p->clarixPresent, 1);
    EXPECT_EQ(p->clarixW1, 112);
    EXPECT_EQ(p->clarixW2, 8);
    // Noise filters: the configuration defaults, both on.
    auto defaults = ConfigRecord();
    // The noise items in the file repeat the defaults, so after the reset and the new values these
    // bytes must be the same as in an untouched record.
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(p.get()) + offsetof(ENHANCE_PARAM, isoNoiseOn),
                          reinterpret_cast<uint8_t*>(defaults.get()) + offsetof(ENHANCE_PARAM, isoNoiseOn),
                          kToolRawNoiseEnd - offsetof(ENHANCE_PARAM, isoNoiseOn)),
              0);
}

TEST(ToolFileWriter, FaultSwitches) {
    auto tree = qrfgen::BuildDefaultToolParameterTree();
    qrfgen::ExtParamsOptions wrongMagic;
    wrongMagic.magic = 0x12345678;
    std::vector<uint8_t> bytes = qrfgen::BuildExtParametersFile(*tree, wrongMagic);
    CDataBaseItem a;
    EXPECT_EQ(a.LoadFromMemory(bytes.data(), bytes.size()), -1);

    // Cut inside the third record (root, filmParameters, FilmParamBase_Color):
    // the first two records stay.
    qrfgen::ExtParamsOptions cut;
    // Every record takes 36 bytes for its head and then its name with a terminator. The root gives
    // 36 + 28 + 1 = 65 bytes and the film group 36 + 14 + 1 = 51.
    const size_t rootRecord = 36 + std::strlen("KestreliaV120.ToolParameters") + 1;
    const size_t filmRecord = 36 + std::strlen("filmParameters") + 1;
    // The cut comes at 16 + 65 + 51 + 40 = 172 bytes. The third record keeps its whole head and 4
    // of its 20 name bytes, so it announces more than is left and is not attached.
    cut.truncateTo = 16 + rootRecord + filmRecord + 40;
    bytes = qrfgen::BuildExtParametersFile(*tree, cut);
    ASSERT_EQ(bytes.size(), cut.truncateTo);
    CDataBaseItem b;
    ASSERT_EQ(b.LoadFromMemory(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(b.ChildCount(), 1u);
    EXPECT_EQ(b.FirstChild()->ChildCount(), 0u);
}
