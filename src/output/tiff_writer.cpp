#include "output/tiff_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "output/exif_builder.h"
#include "output/icc_profiles.h"
#include "output/ifd_builder.h"
#include "output/print_matching.h"
#include "output/thumbnail_maker.h"
#include "shared/atomic_file.h"

namespace lumidesk {

namespace {

// Fixed part of the header-block bound without any profile.
constexpr size_t kHeaderBase = 404;
constexpr size_t kHeaderFixed = 1502;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Place(std::vector<uint8_t>& b, size_t at, const std::vector<uint8_t>& src) {
    if (b.size() < at + src.size()) b.resize(at + src.size(), 0);
    std::memcpy(b.data() + at, src.data(), src.size());
}

bool CopiedExifTag(uint16_t t) {
    static const uint16_t kTags[] = {0x829A, 0x8822, 0x8827, 0x9003, 0x9004, 0x9204, 0x9207,
                                     0x9208, 0x9209, 0x927C, 0xA002, 0xA003, 0xA215, 0xA300,
                                     0xA301, 0xA402, 0xA403, 0xA406, 0xA407};
    return std::find(std::begin(kTags), std::end(kTags), t) != std::end(kTags);
}

bool CopiedMakerTag(uint16_t t) {
    static const uint16_t kTags[] = {0x0201, 0x0203, 0x0206, 0x0209, 0x020A,
                                     0x020B, 0x020C, 0x020D, 0x0480, 0x0E80};
    return std::find(std::begin(kTags), std::end(kTags), t) != std::end(kTags);
}

// Sum over a raw list of 12 bytes an entry plus the values longer than 4 bytes.
size_t ListBound(const RAW_ENTRY_LIST& list, bool skipPreview) {
    if (list.count == 0) return 0;
    size_t n = 8;
    for (uint32_t i = 0; i < list.count; ++i) {
        const RAW_ENTRY& e = list.entries[i];
        if (skipPreview && e.tag == 0x0280) continue;
        n += 12;
        const uint32_t size = TiffValueSize(e.type, e.count);
        if (size > 4) n += size;
    }
    return n;
}

// A raw entry copied into a TIFF directory must have a known type and, for a
// long value, its bytes.
bool Copyable(const RAW_ENTRY& e) { return TiffTypeKnown(e.type) && !RawEntryMissingCopy(e); }

}  // namespace

struct TiffWriter::Impl {
    const RAW_INFO* raw = nullptr;
    TIFF_WRITE_PARAMS params{};
    size_t headerBound = 0;
    std::vector<uint8_t> row8;
    ThumbnailMaker thumb;
    bool hasThumb = false;
    std::string dateTime;
};

TiffWriter::TiffWriter() = default;
TiffWriter::~TiffWriter() = default;

size_t TiffWriter::headerBound() const { return impl_ ? impl_->headerBound : 0; }

void TiffWriter::setDateTimeForTest(const char* text) {
    if (impl_) impl_->dateTime = text ? text : "";
}

int TiffWriter::open(const RAW_INFO* raw, const TIFF_WRITE_PARAMS* params) {
    if (!raw || !params) return kTiffBadArgument;
    if (impl_) return kTiffBadArgument;
    if (params->width <= 0 || params->height <= 0) return kTiffBadArgument;
    if (params->bitsPerSample != 8 && params->bitsPerSample != 16) return kTiffBadArgument;
    try {
        auto w = std::make_unique<Impl>();
        w->raw = raw;
        w->params = *params;
        w->params.software[31] = 0;
        const bool adobe = params->colourSpace == kTiffAdobeRgb;
        const size_t K = kHeaderFixed + (params->embedProfile ? ProfileForColourSpace(adobe).size : 0);
        w->headerBound = kHeaderBase + ListBound(raw->exifList, false) + ListBound(raw->makerList, true) + K;
        w->row8.resize(size_t(params->width) * 3);
        w->hasThumb = w->thumb.create(params->width, params->height) == 0;
        impl_ = std::move(w);
    } catch (const std::bad_alloc&) {
        return kTiffNoMemory;
    }
    return kTiffOk;
}

int TiffWriter::writeRow(const void* row) {
    if (!impl_ || !row) {
        impl_.reset();
        return kTiffBadArgument;
    }
    Impl& w = *impl_;
    if (w.params.bitsPerSample == 8) {
        if (w.hasThumb) w.thumb.addRow(static_cast<const uint8_t*>(row));
        return kTiffOk;
    }
    const uint16_t* s = static_cast<const uint16_t*>(row);
    for (size_t i = 0; i < w.row8.size(); ++i) w.row8[i] = uint8_t(s[i] >> 8);
    if (w.hasThumb) w.thumb.addRow(w.row8.data());
    return kTiffOk;
}

namespace {

struct HeaderLayout {
    std::vector<uint8_t> bytes;  // the used part of the header block; its size is D
    size_t thumbOffset = 0;
};

int BuildHeader(const RAW_INFO& raw, const TIFF_WRITE_PARAMS& p, const ThumbRect& rect, const std::string& when,
                HeaderLayout* out) {
    const bool adobe = p.colourSpace == kTiffAdobeRgb;
    const uint32_t width = uint32_t(p.width), height = uint32_t(p.height);
    const uint16_t bits = uint16_t(p.bitsPerSample);
    const uint64_t imageBytes = uint64_t(width) * height * 3 * (bits / 8);
    if (imageBytes > UINT32_MAX - 200000) return kTiffHeaderFailed;
    const bool hasExif = raw.exifList.count > 0;
    const bool hasProfile = p.embedProfile != 0;

    // IFD0 at 10.
    IfdBuilder ifd0;
    ifd0.addLong(256, width);
    ifd0.addLong(257, height);
    ifd0.add(258, 3, 3, {uint8_t(bits), 0, uint8_t(bits), 0, uint8_t(bits), 0});
    ifd0.addShort(259, 1);
    ifd0.addShort(262, 2);
    ifd0.addAscii(270, kFallbackDescription);
    ifd0.addAscii(271, kFallbackMake);
    bool modelDone = false;
    for (uint32_t i = 0; i < raw.ifd0List.count && !modelDone; ++i) {
        const RAW_ENTRY& e = raw.ifd0List.entries[i];
        if (e.tag != 272 || e.count == 0 || TiffTypeUnitSize(e.type) != 1 || RawEntryMissingCopy(e)) continue;
        ifd0.add(272, 2, e.count, RawEntryValueBytes(raw, e, RawDirectory::Ifd0));
        modelDone = true;
    }
    if (!modelDone) ifd0.addAscii(272, kFallbackModel);
    const size_t stripOffsets = ifd0.addLong(273, 0);
    ifd0.addShort(274, 1);
    ifd0.addShort(277, 3);
    ifd0.addLong(278, height);
    ifd0.addLong(279, uint32_t(imageBytes));
    ifd0.addRational(282, uint32_t(p.xResolution), 1);
    ifd0.addRational(283, uint32_t(p.yResolution), 1);
    ifd0.addShort(296, 2);
    ifd0.addAscii(305, CutText(p.software, sizeof p.software, 31));
    {
        std::vector<uint8_t> b(20, 0);
        std::memcpy(b.data(), when.data(), std::min<size_t>(when.size(), 19));
        ifd0.add(306, 2, 20, std::move(b));
    }
    const size_t exifPtr = hasExif ? ifd0.addLong(34665, 0) : SIZE_MAX;
    const IccProfileBytes profile = ProfileForColourSpace(adobe);
    const size_t iccPtr = hasProfile ? ifd0.addField(34675, 7, uint32_t(profile.size), 0) : SIZE_MAX;
    const size_t vixPtr = ifd0.addField(50341, 7, uint32_t(kPrintMatchingSize), 0);
    const size_t ifd0Pos = 10;
    size_t pos = ifd0Pos + ifd0.size() + 2;

    // Exif directory with the generated entries at their places in ascending order.
    IfdBuilder exif;
    IfdBuilder mn;
    size_t exifPos = 0, mnPos = 0, geomPos = 0, mnPmPos = 0;
    size_t makerNoteEntry = SIZE_MAX, geomEntry = SIZE_MAX, pmEntry = SIZE_MAX;
    bool writeMaker = false;
    if (hasExif) {
        exifPos = pos;
        bool rawHasMakerNote = false;
        for (uint32_t i = 0; i < raw.exifList.count; ++i) rawHasMakerNote |= raw.exifList.entries[i].tag == 0x927C;
        writeMaker = rawHasMakerNote && raw.makerList.count > 0;
        struct Generated { uint16_t tag; bool done; };
        Generated gen[4] = {{0x9000, false}, {0xA000, false}, {0xA001, false}, {0xA401, false}};
        auto writeGenerated = [&](Generated& g) {
            switch (g.tag) {
                case 0x9000: exif.add(0x9000, 7, 4, {'0', '2', '2', '1'}); break;
                case 0xA000: exif.add(0xA000, 7, 4, {'0', '1', '0', '0'}); break;
                case 0xA001: exif.addShort(0xA001, adobe ? 65535 : 1); break;
                case 0xA401: exif.addShort(0xA401, 0); break;
            }
            g.done = true;
        };
        for (uint32_t i = 0; i < raw.exifList.count; ++i) {
            const RAW_ENTRY& e = raw.exifList.entries[i];
            for (Generated& g : gen)
                if (!g.done && g.tag <= e.tag) writeGenerated(g);
            if (!CopiedExifTag(e.tag)) continue;
            if (e.tag == 0xA002) {
                exif.addLong(0xA002, width);
            } else if (e.tag == 0xA003) {
                exif.addLong(0xA003, height);
            } else if (e.tag == 0x927C) {
                if (writeMaker && makerNoteEntry == SIZE_MAX) makerNoteEntry = exif.addField(0x927C, 7, 0, 0);
            } else {
                if (!Copyable(e)) return kTiffHeaderFailed;
                exif.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, RawDirectory::Exif));
            }
        }
        for (Generated& g : gen)
            if (!g.done) writeGenerated(g);
        pos = exifPos + exif.size() + 2;

        if (writeMaker) {
            mnPos = pos;
            bool geomDone = false, pmDone = false;
            auto reserve = [&](uint16_t tag) {
                if (tag == 0x0D00) {
                    geomEntry = mn.addField(0x0D00, 7, 10, 0);
                    geomDone = true;
                } else {
                    pmEntry = mn.addField(0x0E00, 7, uint32_t(kPrintMatchingSize), 0);
                    pmDone = true;
                }
            };
            for (uint32_t i = 0; i < raw.makerList.count; ++i) {
                const RAW_ENTRY& e = raw.makerList.entries[i];
                if (!geomDone && e.tag >= 0x0D00) reserve(0x0D00);
                if (!pmDone && e.tag >= 0x0E00) reserve(0x0E00);
                if (!CopiedMakerTag(e.tag)) continue;
                if (e.tag == 0x020B) {
                    mn.addLong(0x020B, width);
                } else if (e.tag == 0x020C) {
                    mn.addLong(0x020C, height);
                } else {
                    if (!Copyable(e)) return kTiffHeaderFailed;
                    mn.add(e.tag, e.type, e.count, RawEntryValueBytes(raw, e, RawDirectory::MakerNote));
                }
            }
            if (!geomDone) reserve(0x0D00);
            if (!pmDone) reserve(0x0E00);
            const size_t dataEnd = mnPos + 8 + mn.size();
            geomPos = dataEnd + 2;
            mnPmPos = geomPos + 12;
            pos = mnPmPos + kPrintMatchingSize + 2;
            exif.setField(makerNoteEntry, uint32_t(mnPos));
        }
    }

    size_t iccPos = 0;
    if (hasProfile) {
        iccPos = pos;
        pos += profile.size + 2;
    }
    const size_t pmPos = pos;
    pos += kPrintMatchingSize + 2;
    const size_t ifd1Pos = pos;

    IfdBuilder ifd1;
    ifd1.addLong(256, kThumbWidth);
    ifd1.addLong(257, kThumbHeight);
    ifd1.add(258, 3, 3, {8, 0, 8, 0, 8, 0});
    ifd1.addShort(259, 1);
    ifd1.addShort(262, 2);
    const size_t thumbStrip = ifd1.addLong(273, 0);
    ifd1.addShort(277, 3);
    ifd1.addLong(278, kThumbHeight);
    ifd1.addLong(279, uint32_t(kThumbCanvasBytes));
    ifd1.addRational(282, 72, 1);
    ifd1.addRational(283, 72, 1);
    ifd1.addShort(296, 2);
    const size_t D = ifd1Pos + ifd1.size() + 2;
    const size_t thumbOffset = (D + size_t(imageBytes) + 2 + 1) & ~size_t(1);

    ifd0.setField(stripOffsets, uint32_t(D));
    if (exifPtr != SIZE_MAX) ifd0.setField(exifPtr, uint32_t(exifPos));
    if (iccPtr != SIZE_MAX) ifd0.setField(iccPtr, uint32_t(iccPos));
    ifd0.setField(vixPtr, uint32_t(pmPos));
    ifd1.setField(thumbStrip, uint32_t(thumbOffset));

    std::vector<uint8_t>& b = out->bytes;
    b.assign(D, 0);
    b[0] = 'I';
    b[1] = 'I';
    Put16(b, 2, 42);
    Put32(b, 4, uint32_t(ifd0Pos));
    Place(b, ifd0Pos, ifd0.serialize(uint32_t(ifd0Pos), uint32_t(ifd1Pos)));
    if (hasExif) {
        std::vector<uint8_t> exifBytes = exif.serialize(uint32_t(exifPos), 0);
        if (writeMaker) {
            const size_t dataEnd = mnPos + 8 + mn.size();
            // MakerNote: UNDEFINED, count = (end of its data area - start) + 108, at mnPos.
            Put32(exifBytes, exif.entryPos(makerNoteEntry) + 4, uint32_t(dataEnd - mnPos + 108));
            const size_t pmEntryPos = mnPos + 8 + mn.entryPos(pmEntry);
            mn.setField(geomEntry, uint32_t(geomPos));
            mn.setField(pmEntry, uint32_t(mnPmPos - pmEntryPos));
            static const uint8_t kHead[8] = {'O', 'R', 'V', 'E', 'L', 0, 1, 0};
            Place(b, mnPos, std::vector<uint8_t>(kHead, kHead + 8));
            Place(b, mnPos + 8, mn.serialize(uint32_t(mnPos + 8), 0));
            // Thumbnail geometry: 0, x, y, width, height as big-endian 16-bit numbers.
            const uint16_t geom[5] = {0, uint16_t(rect.x), uint16_t(rect.y), uint16_t(rect.width),
                                      uint16_t(rect.height)};
            std::vector<uint8_t> g(10);
            for (int i = 0; i < 5; ++i) {
                g[2 * i] = uint8_t(geom[i] >> 8);
                g[2 * i + 1] = uint8_t(geom[i]);
            }
            Place(b, geomPos, g);
            Place(b, mnPmPos, BuildPrintMatchingBlock(adobe, uint32_t(mnPmPos - pmEntryPos) + 34));
        }
        Place(b, exifPos, exifBytes);
    }
    if (hasProfile) Place(b, iccPos, std::vector<uint8_t>(profile.data, profile.data + profile.size));
    Place(b, pmPos, BuildPrintMatchingBlock(adobe, 34));
    Place(b, ifd1Pos, ifd1.serialize(uint32_t(ifd1Pos), 0));
    if (b.size() != D) return kTiffHeaderFailed;
    out->thumbOffset = thumbOffset;
    return kTiffOk;
}

}  // namespace

int TiffWriter::finish(const char* defaultPath, const void* image, OutputPathFn callback, void* context,
                       size_t rowStride) {
    if (!impl_) return kTiffBadArgument;
    std::unique_ptr<Impl> w = std::move(impl_);
    if (!image) return kTiffBadArgument;
    const TIFF_WRITE_PARAMS& p = w->params;
    const size_t sampleBytes = size_t(p.bitsPerSample / 8);
    const uint64_t rowBytes = uint64_t(p.width) * 3 * sampleBytes;
    const uint64_t imageBytes = rowBytes * uint64_t(p.height);
    if (rowStride == 0) rowStride = size_t(p.width) * 3;
    try {
        // 1-2. Size estimate for the callback, then the path.
        const uint64_t estimate = p.bitsPerSample == 8
                                      ? w->headerBound + uint64_t(p.width) * p.height * 3 + 19200
                                      : w->headerBound + (uint64_t(p.width) * p.height + 3200) * 6;
        const char* path = nullptr;
        if (callback && callback(estimate, &path, context) != 0)
            return kTiffRefused;
        if (!path) path = defaultPath;
        if (!path || !*path) return kTiffCreateFailed;

        std::vector<uint8_t> canvas;
        ThumbRect rect;
        const bool thumbOk = w->hasThumb && w->thumb.finish(&canvas, &rect);

        HeaderLayout layout;
        const std::string when = w->dateTime.empty() ? LocalDateTimeText() : w->dateTime;
        const int hs = BuildHeader(*w->raw, p, rect, when, &layout);

        // 3. Create the file: unnamed until it is complete, so a run that
        // is stopped leaves no piece of a picture under the name.
        CAtomicFile file;
        if (!file.Create(path)) return kTiffCreateFailed;
        FILE* f = file.stream();
        auto fail = [&](int status) {
            file.Abandon();
            return status;
        };
        if (hs != kTiffOk) return fail(hs);
        // 4. The header block: at least the bound H, its unused tail zero.
        std::vector<uint8_t>& hdr = layout.bytes;
        const size_t D = hdr.size();
        if (hdr.size() < w->headerBound) hdr.resize(w->headerBound, 0);
        if (std::fwrite(hdr.data(), 1, hdr.size(), f) != hdr.size()) return fail(kTiffHeaderFailed);
        // 5. The image straight from the caller's buffer, in three writes.
        if (std::fseek(f, long(D), SEEK_SET) != 0) return fail(kTiffSeekFailed);
        const uint8_t* img = static_cast<const uint8_t*>(image);
        if (rowStride == size_t(p.width) * 3) {
            const uint64_t third = imageBytes / 3;
            for (int i = 0; i < 3; ++i)
                if (std::fwrite(img + i * third, 1, third, f) != third) return fail(kTiffDataFailed);
        } else {
            for (int32_t y = 0; y < p.height; ++y)
                if (std::fwrite(img + size_t(y) * rowStride * sampleBytes, 1, rowBytes, f) != rowBytes)
                    return fail(kTiffDataFailed);
        }
        // The two zero bytes after the image.
        static const uint8_t kZero[2] = {0, 0};
        if (std::fwrite(kZero, 1, 2, f) != 2) return fail(kTiffDataFailed);
        // 6. The thumbnail.
        if (!thumbOk) return fail(kTiffDataFailed);
        if (std::fseek(f, long(layout.thumbOffset), SEEK_SET) != 0) return fail(kTiffSeekFailed);
        if (std::fwrite(canvas.data(), 1, canvas.size(), f) != canvas.size()) return fail(kTiffDataFailed);
        // 7. Flush and give the file its name. Exclusive: an output never
        // replaces a file (or follows a link) that appeared after its unique
        // name was chosen.
        if (!file.CommitNew()) return errno == EEXIST ? kTiffCreateFailed : kTiffDataFailed;
    } catch (const std::bad_alloc&) {
        return kTiffNoMemory;
    }
    return kTiffOk;
}

namespace {
TiffWriter& BatchTiffWriter() {
    static TiffWriter writer;
    return writer;
}
}  // namespace

int TiffWriterOpen(const RAW_INFO* raw, const TIFF_WRITE_PARAMS* params) {
    return BatchTiffWriter().open(raw, params);
}
int TiffWriterWriteRow(const void* row) { return BatchTiffWriter().writeRow(row); }
int TiffWriterFinish(const char* defaultPath, const void* image, OutputPathFn callback, void* context) {
    return BatchTiffWriter().finish(defaultPath, image, callback, context);
}

}  // namespace lumidesk
