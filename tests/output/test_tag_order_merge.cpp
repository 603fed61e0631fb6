// Generated entries merged among the copied ones: each before the first
// copied entry whose tag is not lower, a copied entry of a generated tag left
// out, the rest after the list, and a refused copy ending the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/tag_order_merge.h"

using namespace lumidesk;

TEST(TagOrderMerge, Cases) {
    struct Case {
        std::vector<uint16_t> raw;
        std::vector<uint16_t> generated;
        uint16_t refused;   // the copy of this tag returns 3 (0: none)
        const char* order;
        int status;
    };
    const Case cases[] = {
        {{}, {5, 9}, 0, "g5 g9", 0},
        {{3, 20}, {}, 0, "r3 r20", 0},
        {{1, 7, 12}, {5, 9}, 0, "r1 g5 r7 g9 r12", 0},
        {{30}, {5, 9}, 0, "g5 g9 r30", 0},
        {{1, 2}, {5, 9}, 0, "r1 r2 g5 g9", 0},
        {{5, 7}, {5}, 0, "g5 r7", 0},          // the raw 5 is replaced
        {{7, 9, 9}, {9}, 0, "r7 g9", 0},        // both raw 9s replaced
        {{12, 1}, {5}, 0, "g5 r12 r1", 0},      // the raw file's order is kept
        {{1, 7, 12}, {5, 9}, 7, "r1 g5 r7", 3},
    };
    for (const Case& c : cases) {
        std::vector<RAW_ENTRY> entries(c.raw.size());
        for (size_t i = 0; i < c.raw.size(); ++i) entries[i].tag = c.raw[i];
        RAW_ENTRY_LIST list{};
        list.entries = entries.data();
        list.count = uint32_t(entries.size());
        std::string got;
        auto note = [&](char kind, uint16_t t) { got += (got.empty() ? "" : " ") + std::string(1, kind) + std::to_string(t); };
        const int status = MergeInTagOrder(
            list, c.generated, [&](uint16_t t) { note('g', t); },
            [&](const RAW_ENTRY& e) {
                note('r', e.tag);
                return e.tag == c.refused ? 3 : 0;
            });
        EXPECT_EQ(got, c.order) << c.order;
        EXPECT_EQ(status, c.status) << c.order;
    }
}
