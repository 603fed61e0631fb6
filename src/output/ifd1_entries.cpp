/*
 * Builds the thumbnail's directory for each output format, adding entries in ascending tag order,
 * as TIFF requires, because the builder writes them in call order without sorting.
 */
#include "output/ifd1_entries.h"

#include "output/thumbnail_maker.h"

namespace lumidesk {

IfdBuilder JpegIfd1(uint32_t offset, uint32_t length) {
    IfdBuilder d(TagDirectory::Ifd1);
    d.addShort(tag::kCompression, 6);
    d.addRational(tag::kXResolution, 72, 1);
    d.addRational(tag::kYResolution, 72, 1);
    d.addShort(tag::kResolutionUnit, 2);
    d.addLong(tag::kJpegInterchangeFormat, offset);
    d.addLong(tag::kJpegInterchangeFormatLength, length);
    return d;
}

TiffIfd1Entries TiffIfd1() {
    TiffIfd1Entries out;
    IfdBuilder& d = out.dir;
    d.addLong(tag::kImageWidth, kThumbWidth);
    d.addLong(tag::kImageLength, kThumbHeight);
    // Three 16-bit values take six bytes, more than a value field holds, so they go to the data
    // area.
    d.add(tag::kBitsPerSample, kTiffShort, 3, {8, 0, 8, 0, 8, 0});
    d.addShort(tag::kCompression, 1);
    d.addShort(tag::kPhotometric, 2);
    // The zero holds the place until setField is called with this index.
    out.stripOffsets = d.addLong(tag::kStripOffsets, 0);
    d.addShort(tag::kSamplesPerPixel, 3);
    // Rows per strip equal the image height, so one offset and one byte count describe the whole
    // picture.
    d.addLong(tag::kRowsPerStrip, kThumbHeight);
    d.addLong(tag::kStripByteCounts, uint32_t(kThumbCanvasBytes));
    d.addRational(tag::kXResolution, 72, 1);
    d.addRational(tag::kYResolution, 72, 1);
    d.addShort(tag::kResolutionUnit, 2);
    return out;
}

}  // namespace lumidesk
