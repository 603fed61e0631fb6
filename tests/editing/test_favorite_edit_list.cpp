// The Register dialog's list rules: append up to five, the full list, the
// overwrite of a selected entry and the selection after a deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/favorite_edit_list.h"

using namespace lumidesk;
using Step = CFavoriteEditList::RegisterStep;

namespace {

// Checks how CFavoriteEditList moves its entries and its selection through Register, Overwrite,
// Select and Delete. Entry builds a tiny favourite named by its comment, and Comments joins those
// names, so content and order can be compared as one string such as "abfde". A selection of -1
// means none, and Overwrite and Delete refuse to act without one.
CFavoriteInfo Entry(const std::string& comment) {
    CFavoriteInfo e;
    e.width = 1;
    e.height = 1;
    e.pixels.assign(4, 0);
    e.comment = comment;
    return e;
}

std::string Comments(const CFavoriteEditList& list) {
    std::string s;
    for (const CFavoriteInfo& e : list.entries()) s += e.comment;
    return s;
}

}  // namespace

TEST(FavoriteEditList, AppendsFiveThenRefusesTheSixth) {
    CFavoriteEditList list;
    for (const char* c : {"a", "b", "c", "d", "e"}) EXPECT_EQ(list.Register(Entry(c)), Step::Appended);
    EXPECT_EQ(list.selected(), -1);
    EXPECT_EQ(list.Register(Entry("f")), Step::ListFull);
    EXPECT_EQ(Comments(list), "abcde");
    // With a selection the sixth overwrites (after the question).
    list.Select(2);
    // Register only asks here and leaves the list alone; the caller has to follow with Overwrite,
    // which replaces entry 2, "c".
    EXPECT_EQ(list.Register(Entry("f")), Step::AskOverwrite);
    EXPECT_EQ(Comments(list), "abcde");
    EXPECT_TRUE(list.Overwrite(Entry("f")));
    EXPECT_EQ(Comments(list), "abfde");
    EXPECT_EQ(list.selected(), 2);
}

TEST(FavoriteEditList, DeleteSelectsTheNextOrTheLast) {
    struct Case { int select; const char* left; int selectedAfter; };
    // Deleting index 1 of "abc" moves "c" into its place, so 1 stays selected; deleting index 2
    // leaves no successor, so the selection drops to 1.
    const Case cases[] = {{1, "ac", 1}, {2, "ab", 1}, {0, "bc", 0}};
    for (const Case& c : cases) {
        CFavoriteEditList list({Entry("a"), Entry("b"), Entry("c")});
        EXPECT_FALSE(list.CanDelete());
        EXPECT_FALSE(list.Delete());
        list.Select(c.select);
        ASSERT_TRUE(list.CanDelete());
        EXPECT_TRUE(list.Delete());
        EXPECT_EQ(Comments(list), c.left);
        EXPECT_EQ(list.selected(), c.selectedAfter);
    }
    CFavoriteEditList one({Entry("a")});
    one.Select(0);
    EXPECT_TRUE(one.Delete());
    EXPECT_EQ(one.count(), 0);
    EXPECT_EQ(one.selected(), -1);
    EXPECT_FALSE(one.CanDelete());
}

TEST(FavoriteEditList, SelectionOutsideTheListIsNone) {
    CFavoriteEditList list({Entry("a")});
    list.Select(3);
    EXPECT_EQ(list.selected(), -1);
    EXPECT_FALSE(list.Overwrite(Entry("x")));
    // One entry is below the limit of five, so Register appends.
    EXPECT_EQ(list.Register(Entry("b")), Step::Appended);
}
