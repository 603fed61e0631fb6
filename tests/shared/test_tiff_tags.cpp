// The shared table of named tags: each directory in ascending order without
// repeats, and the entries the writers and the reader look up.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "shared/tiff_tags.h"

using namespace lumidesk;

// Checks the shared tag table from two sides: a walk over every row, which tests order, names and
// types, and a set of single queries through FindTiffTag, TiffTagType and TagHasUse. The walk
// remembers the last number seen in each directory, so rows of different directories may be mixed.
// The queries pair known entries with their type and use flags, and include one number that has no
// entry.
TEST(TiffTags, EachDirectoryAscends) {
    std::map<TagDirectory, int> last;
    for (const TiffTag& t : TiffTagTable()) {
        auto it = last.find(t.directory);
        if (it != last.end()) {
            // The first row of a directory has no predecessor and is only recorded.
            EXPECT_LT(it->second, t.number) << t.name;
        }
        last[t.directory] = t.number;
        EXPECT_GT(std::strlen(t.name), 0u);
        EXPECT_TRUE(t.type == kTiffByte || t.type == kTiffAscii || t.type == kTiffShort || t.type == kTiffLong ||
                    t.type == kTiffRational || t.type == kTiffUndefined || t.type == kTiffSRational)
            << t.name;
    }
    // A directory enters the map with its first row, so this also fails when a whole directory
    // loses its rows or a new one is added.
    EXPECT_EQ(last.size(), 6u);
}

TEST(TiffTags, Lookups) {
    struct Case {
        TagDirectory dir;
        uint16_t number;
        const char* name;   // nullptr: not in the table
        uint16_t type;
        bool keeps, jpeg, tiff;
    };
    // A number means something only within its directory: 272 is "Model" in Ifd0 but has no entry
    // in Ifd1.
    const Case cases[] = {
        {TagDirectory::Ifd0, 272, "Model", kTiffAscii, true, false, true},
        {TagDirectory::Ifd0, 50341, "PrintImageMatching", kTiffUndefined, false, false, false},
        {TagDirectory::Exif, 37500, "MakerNote", kTiffUndefined, true, true, true},
        {TagDirectory::Exif, 36864, "ExifVersion", kTiffUndefined, true, true, false},
        {TagDirectory::Exif, 41493, "ExposureIndex", kTiffRational, false, false, true},
        {TagDirectory::Exif, 41991, "GainControl", kTiffShort, true, false, true},
        {TagDirectory::MakerNote, 0x0D00, "ThumbnailGeometry", kTiffUndefined, true, true, false},
        {TagDirectory::MakerNote, 0x0280, "PreviewImage", kTiffUndefined, true, false, false},
        {TagDirectory::Ifd1, 513, "JPEGInterchangeFormat", kTiffLong, false, false, false},
        {TagDirectory::Interop, 0x0001, "InteroperabilityIndex", kTiffAscii, false, false, false},
        {TagDirectory::Ifd1, 272, nullptr, 0, false, false, false},
        {TagDirectory::MakerNote, 0x0201, "Maker0201", kTiffShort, true, true, true},
    };
    for (const Case& c : cases) {
        const TiffTag* t = FindTiffTag(c.dir, c.number);
        if (!c.name) {
            EXPECT_EQ(t, nullptr) << c.number;
            EXPECT_EQ(TiffTagType(c.dir, c.number), 0);
            continue;
        }
        // Must stop here on null, since the next check reads through the pointer.
        ASSERT_NE(t, nullptr) << c.number;
        EXPECT_STREQ(t->name, c.name);
        EXPECT_EQ(TiffTagType(c.dir, c.number), c.type) << c.name;
        EXPECT_EQ(TagHasUse(c.dir, c.number, kReaderKeeps), c.keeps) << c.name;
        EXPECT_EQ(TagHasUse(c.dir, c.number, kJpegCopies), c.jpeg) << c.name;
        EXPECT_EQ(TagHasUse(c.dir, c.number, kTiffCopies), c.tiff) << c.name;
    }
}
