// The Selection model: capacity, all-or-none adds, locks, marks, rotation.
#include <gtest/gtest.h>

#include <vector>

#include "batch/selection_model.h"

using namespace lumidesk;

// The two conventions turn in opposite directions, so 90 and 270 change places while 0 and 180
// stay. Each case is checked both ways to prove that the functions undo each other.
TEST(SelectionModel, RotationConventions) {
    struct Case { int preview; int item; };
    const Case cases[] = {{0, 0}, {90, 270}, {180, 180}, {270, 90}};
    for (const Case& c : cases) {
        EXPECT_EQ(ItemRotationFromPreview(c.preview), c.item) << c.preview;
        EXPECT_EQ(PreviewRotationFromItem(c.item), c.preview) << c.item;
    }
}

TEST(SelectionModel, CapacityOfOneThousand) {
    CSelectionModel s;
    std::vector<CSelectionModel::NewEntry> many(995, {"/in", "a.qrf", 0, 0});
    ASSERT_TRUE(s.AddAll(many, nullptr));
    std::vector<CSelectionModel::NewEntry> six(6, {"/in", "b.qrf", 90, 0});
    // 995 + 6 would be 1001, one over the limit. The whole batch is refused, and none of the five
    // that would fit is added.
    EXPECT_FALSE(s.AddAll(six, nullptr));
    EXPECT_EQ(s.Count(), 995);
    std::vector<CSelectionModel::NewEntry> four(4, {"/in", "b.qrf", 90, 0});
    EXPECT_TRUE(s.AddAll(four, nullptr));
    EXPECT_EQ(s.Count(), 999);
    EXPECT_TRUE(s.Add("/in", "c.qrf", 0, nullptr));
    EXPECT_FALSE(s.Add("/in", "d.qrf", 0, nullptr));
    EXPECT_EQ(s.Count(), 1000);
}

TEST(SelectionModel, EntriesOwnTheirParameterCopy) {
    CSelectionModel s;
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    p.exposure = 5;
    s.Add("/in", "a.qrf", 270, &p);
    // Changing the caller's struct after Add must not reach the stored entry: the first keeps 5
    // and the second gets -5. The same path twice makes two separate entries.
    p.exposure = -5;
    s.Add("/in", "a.qrf", 0, &p);
    CSelectionEntry a, b;
    ASSERT_TRUE(s.EntryAt(0, &a));
    ASSERT_TRUE(s.EntryAt(1, &b));
    EXPECT_EQ(a.params->exposure, 5);
    EXPECT_EQ(b.params->exposure, -5);
    EXPECT_EQ(a.rotation, 270);
    EXPECT_EQ(a.Path(), "/in/a.qrf");
    EXPECT_FALSE(s.EntryAt(2, &a));
}

TEST(SelectionModel, LockedEntriesSurviveRemoveSelected) {
    CSelectionModel s;
    for (const char* n : {"a", "b", "c"}) s.Add("/in", n, 0, nullptr);
    s.SetSelected(0, true);
    s.SetSelected(1, true);
    s.Lock(1);
    // "a" and "b" are selected but "b" is locked, so one entry goes. The result counts removed
    // entries, not selected ones.
    EXPECT_EQ(s.RemoveSelected(), 1);
    ASSERT_EQ(s.Count(), 2);
    CSelectionEntry e;
    s.EntryAt(0, &e);
    EXPECT_EQ(e.name, "b");
    s.UnlockAll();
    // "b" kept its selection while locked and after moving to index 0, so it can be removed now.
    // The unselected "c" remains.
    EXPECT_EQ(s.RemoveSelected(), 1);
    EXPECT_EQ(s.IdleCounterText(), "0/1");
}

TEST(SelectionModel, MarksAndListener) {
    CSelectionModel s;
    int changes = 0;
    s.SetChangeListener([&] { ++changes; });
    s.Add("/in", "a", 0, nullptr);
    s.SetMark(0, MARK_PROCESSING);
    s.SetMark(0, MARK_ERROR);
    s.ClearMark(0, MARK_PROCESSING);
    CSelectionEntry e;
    s.EntryAt(0, &e);
    // Marks are separate bits: setting the error mark kept the processing mark, and clearing the
    // latter leaves the error alone.
    EXPECT_EQ(e.marks, static_cast<uint32_t>(MARK_ERROR));
    s.ClearMarkAll(MARK_ERROR | MARK_PROCESSED);
    s.EntryAt(0, &e);
    EXPECT_EQ(e.marks, 0u);
    // One notification each for Add, two SetMark calls, ClearMark and ClearMarkAll. Reading with
    // EntryAt adds none.
    EXPECT_EQ(changes, 5);
    s.RemoveAll();
    EXPECT_EQ(s.IdleCounterText(), "0/0");
}
