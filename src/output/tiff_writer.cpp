/*
 * Writes a TIFF in three phases: open checks the parameters and sets up the state, writeRow feeds
 * the thumbnail, and finish does the file work. The picture is not kept from the rows; finish
 * reads it from the caller's image buffer, which must still hold it then. The state exists from
 * open until finish or a bad row, and its presence is what marks the writer as open. In finish the
 * path is settled before a file is created, and the file gets its name after the last block.
 */
#include "output/tiff_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "output/exif_builder.h"
#include "output/thumbnail_maker.h"
#include "output/tiff_header.h"
#include "shared/atomic_file.h"

namespace lumidesk {

struct TiffWriter::Impl {
    // Borrowed, not copied: the raw info must stay alive until finish, which builds the header
    // from it.
    const RAW_INFO* raw = nullptr;
    TIFF_WRITE_PARAMS params{};
    size_t headerBound = 0;
    // One row reduced to 8 bits, for feeding 16-bit images to the thumbnail.
    std::vector<uint8_t> row8;
    ThumbnailMaker thumb;
    bool hasThumb = false;
    std::string dateTime;
};

TiffWriter::TiffWriter() = default;
TiffWriter::~TiffWriter() = default;

size_t TiffWriter::headerBound() const { return impl_ ? impl_->headerBound : 0; }

// Takes effect only between open and finish, since the text lives in the state that open creates.
// Null or empty text goes back to the local time.
void TiffWriter::setDateTimeForTest(const char* text) {
    if (impl_) impl_->dateTime = text ? text : "";
}

int TiffWriter::open(const RAW_INFO* raw, const TIFF_WRITE_PARAMS* params) {
    if (!raw || !params) return kTiffBadArgument;
    // A writer handles one file at a time; finish must end the current one before open works
    // again.
    if (impl_) return kTiffBadArgument;
    if (params->width <= 0 || params->height <= 0) return kTiffBadArgument;
    if (params->bitsPerSample != 8 && params->bitsPerSample != 16) return kTiffBadArgument;
    try {
        auto w = std::make_unique<Impl>();
        w->raw = raw;
        w->params = *params;
        w->params.software[31] = 0;
        w->headerBound = TiffHeaderBound(*raw, *params);
        w->row8.resize(size_t(params->width) * 3);
        w->hasThumb = w->thumb.create(params->width, params->height) == 0;
        // Set last, so a failed allocation leaves the writer closed.
        impl_ = std::move(w);
    } catch (const std::bad_alloc&) {
        return kTiffNoMemory;
    }
    return kTiffOk;
}

int TiffWriter::writeRow(const void* row) {
    if (!impl_ || !row) {
        // A null row drops the whole state, so later rows and finish return kTiffBadArgument until
        // the next open.
        impl_.reset();
        return kTiffBadArgument;
    }
    Impl& w = *impl_;
    if (w.params.bitsPerSample == 8) {
        if (w.hasThumb) w.thumb.addRow(static_cast<const uint8_t*>(row));
        return kTiffOk;
    }
    const uint16_t* s = static_cast<const uint16_t*>(row);
    // The thumbnail takes the high byte of each sample: 0xABCD becomes 0xAB.
    for (size_t i = 0; i < w.row8.size(); ++i) w.row8[i] = uint8_t(s[i] >> 8);
    if (w.hasThumb) w.thumb.addRow(w.row8.data());
    return kTiffOk;
}

int TiffWriter::finish(const char* defaultPath, const void* image, OutputPathFn callback, void* context,
                       size_t rowStride) {
    if (!impl_) return kTiffBadArgument;
    // Taking the state out first leaves the writer closed on every return below, ready for another
    // open.
    std::unique_ptr<Impl> w = std::move(impl_);
    if (!image) return kTiffBadArgument;
    const TIFF_WRITE_PARAMS& p = w->params;
    const size_t sampleBytes = size_t(p.bitsPerSample / 8);
    const uint64_t rowBytes = uint64_t(p.width) * 3 * sampleBytes;
    const uint64_t imageBytes = rowBytes * uint64_t(p.height);
    // The stride counts samples, not bytes; 0 means packed rows.
    if (rowStride == 0) rowStride = size_t(p.width) * 3;
    try {
        // 1-2. Size estimate for the callback, then the path.
        const uint64_t estimate = p.bitsPerSample == 8
                                      ? w->headerBound + uint64_t(p.width) * p.height * 3 + 19200
                                      : w->headerBound + (uint64_t(p.width) * p.height + 3200) * 6;
        // For 6000 x 4000 the estimate is the header bound plus 72,019,200 at 8 bits, or plus
        // 144,019,200 at 16 bits. A non-zero callback result refuses the file before anything is
        // created; a callback that sets no path leaves the default path in use.
        const char* path = nullptr;
        if (callback && callback(estimate, &path, context) != 0)
            return kTiffRefused;
        if (!path) path = defaultPath;
        if (!path || !*path) return kTiffCreateFailed;

        std::vector<uint8_t> canvas;
        ThumbRect rect;
        // Acted on only after the image is written: a size that gives no thumbnail ends in
        // kTiffDataFailed, not in a file without one.
        const bool thumbOk = w->hasThumb && w->thumb.finish(&canvas, &rect);

        TiffHeader layout;
        const std::string when = w->dateTime.empty() ? LocalDateTimeText() : w->dateTime;
        const int hs = BuildTiffHeader(*w->raw, p, rect, when, &layout);

        // 3. Create the file: unnamed until it is complete, so a run that
        // is stopped leaves no piece of a picture under the name.
        CAtomicFile file;
        if (!file.Create(path)) return kTiffCreateFailed;
        FILE* f = file.stream();
        auto fail = [&](int status) {
            file.Abandon();
            return status;
        };
        // The header was built before the file, but its status is looked at here, so a failed
        // creation is reported first.
        if (hs != kTiffOk) return fail(hs);
        // 4. The header block: at least the bound H, its unused tail zero.
        std::vector<uint8_t>& hdr = layout.bytes;
        // D is taken before the padding because the header's strip offset points there. With D =
        // 1500 and a bound of 2000, 500 zero bytes are written, and the seek below goes back to
        // 1500 so that the image overwrites them.
        const size_t D = hdr.size();
        if (hdr.size() < w->headerBound) hdr.resize(w->headerBound, 0);
        if (std::fwrite(hdr.data(), 1, hdr.size(), f) != hdr.size()) return fail(kTiffHeaderFailed);
        // 5. The image straight from the caller's buffer, in three writes.
        if (std::fseek(f, long(D), SEEK_SET) != 0) return fail(kTiffSeekFailed);
        const uint8_t* img = static_cast<const uint8_t*>(image);
        if (rowStride == size_t(p.width) * 3) {
            // Divides evenly, since a pixel has three samples of equal size.
            const uint64_t third = imageBytes / 3;
            for (int i = 0; i < 3; ++i)
                if (std::fwrite(img + i * third, 1, third, f) != third) return fail(kTiffDataFailed);
        } else {
            // Padding between rows stays out of the file: 100 pixels at 16 bits with stride 320
            // lie 640 bytes apart, and 600 of them are written.
            for (int32_t y = 0; y < p.height; ++y)
                if (std::fwrite(img + size_t(y) * rowStride * sampleBytes, 1, rowBytes, f) != rowBytes)
                    return fail(kTiffDataFailed);
        }
        // The two zero bytes after the image.
        static const uint8_t kZero[2] = {0, 0};
        if (std::fwrite(kZero, 1, 2, f) != 2) return fail(kTiffDataFailed);
        // 6. The thumbnail.
        if (!thumbOk) return fail(kTiffDataFailed);
        // The offset was rounded up to even, so it can lie one byte past the two zeros.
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
// One writer, created on first use and shared by the three functions below, so they serve a single
// TIFF at a time and must be called in the order open, rows, finish.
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
