// The raw reader's directory read at the end of its source: a directory whose
// entries or next-directory offset run past the last byte is refused, one that
// ends exactly there is read whole, and bytes of a zero tail read as zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/qrf_directory.h"

using namespace lumidesk;
using namespace lumidesk::qrf;

namespace {

// Two entries and the next offset: 2 + 2 x 12 + 4 = 30 bytes.
//   0x0100 SHORT x1, value 16;  0x0110 ASCII x5 at 0x20;  next 8.
std::vector<uint8_t> TwoEntryDirectory(ByteOrder order) {
    ByteWriter w(order);
    w.u16(2);
    w.u16(0x0100); w.u16(3); w.u32(1); w.u16(16); w.u16(0);
    w.u16(0x0110); w.u16(2); w.u32(5); w.u32(0x20);
    w.u32(8);
    return w.buffer();
}

struct CutCase {
    size_t dataBytes;     // bytes of the directory in the source
    uint64_t logical;     // the source's size (zeros after the data)
    bool read;
    uint16_t secondTag;   // when read
    uint32_t next;
};

}  // namespace

TEST(QrfDirectory, CutAtTheEndOfTheSource) {
    const CutCase cases[] = {
        {30, 30, true, 0x0110, 8},   // ends exactly at the last byte
        {29, 29, false, 0, 0},       // one byte of the next offset missing
        {26, 26, false, 0, 0},       // the next offset missing
        {20, 20, false, 0, 0},       // cut inside the second entry
        {2, 2, false, 0, 0},         // only the count
        {1, 1, false, 0, 0},         // not even the count
        {14, 30, true, 0, 0},        // second entry and next offset in the zero tail
        {26, 30, true, 0x0110, 0},   // only the next offset in the zero tail
    };
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        const std::vector<uint8_t> bytes = TwoEntryDirectory(order);
        for (const CutCase& c : cases) {
            MemorySource src(bytes.data(), c.dataBytes, c.logical);
            Directory dir;
            ASSERT_EQ(ReadDirectory(src, order, 0, dir), c.read) << c.dataBytes << " of " << c.logical;
            if (!c.read) continue;
            ASSERT_EQ(dir.entries.size(), 2u);
            EXPECT_EQ(dir.entries[0].tag, 0x0100);
            EXPECT_EQ(dir.entries[0].type, 3);
            EXPECT_EQ(dir.entries[0].count, 1u);
            EXPECT_EQ(NumberOf(dir.entries[0].field, dir.entries[0].type, order), 16u);
            EXPECT_EQ(dir.entries[1].tag, c.secondTag);
            EXPECT_EQ(dir.entries[1].count, c.secondTag ? 5u : 0u);
            EXPECT_EQ(dir.entries[1].fieldNumber(order), c.secondTag ? 0x20u : 0u);
            EXPECT_EQ(dir.next, c.next);
        }
    }
}

TEST(QrfDirectory, CountPastTheEndIsRefused) {
    // 0xFFFF entries claimed by a 30-byte source.
    std::vector<uint8_t> bytes = TwoEntryDirectory(ByteOrder::Little);
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    MemorySource src(bytes.data(), bytes.size());
    Directory dir;
    EXPECT_FALSE(ReadDirectory(src, ByteOrder::Little, 0, dir));
    // A directory placed past the end, or with its count straddling it.
    EXPECT_FALSE(ReadDirectory(src, ByteOrder::Little, 30, dir));
    EXPECT_FALSE(ReadDirectory(src, ByteOrder::Little, 29, dir));
}
