#include "output/jpeg_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "output/exif_builder.h"
#include "output/icc_profiles.h"
#include "output/thumbnail_maker.h"
#include "shared/atomic_file.h"

namespace lumidesk {

namespace {

constexpr size_t kDestStep = 4u << 20;  // the in-memory stream grows by 4 MiB

struct ErrorMgr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Library errors come back here instead of ending the program.
void OnLibraryError(j_common_ptr cinfo) {
    ErrorMgr* err = reinterpret_cast<ErrorMgr*>(cinfo->err);
    std::longjmp(err->jump, 1);
}
void OnLibraryMessage(j_common_ptr) {}

// Lent memory smaller than this is not used.
constexpr size_t kLentMinimum = 64u << 10;

// The stream in memory: in memory lent by the caller (not freed here) or in
// memory of its own (malloc).
struct MemDest {
    jpeg_destination_mgr pub;
    uint8_t* data = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    bool lent = false;
};

void DestInit(j_compress_ptr cinfo) {
    MemDest* d = reinterpret_cast<MemDest*>(cinfo->dest);
    if (!d->data) {
        d->data = static_cast<uint8_t*>(std::malloc(kDestStep));
        if (!d->data) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        d->capacity = kDestStep;
    }
    d->pub.next_output_byte = d->data;
    d->pub.free_in_buffer = d->capacity;
}

boolean DestGrow(j_compress_ptr cinfo) {
    MemDest* d = reinterpret_cast<MemDest*>(cinfo->dest);
    const size_t old = d->capacity;
    uint8_t* p;
    if (d->lent) {
        // Out of the lent memory: the stream so far moves into memory of its own.
        p = static_cast<uint8_t*>(std::malloc(old + kDestStep));
        if (!p) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        std::memcpy(p, d->data, old);
        d->lent = false;
    } else {
        p = static_cast<uint8_t*>(std::realloc(d->data, old + kDestStep));
        if (!p) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    d->data = p;
    d->capacity = old + kDestStep;
    // The library hands back a full buffer: everything up to old is written.
    d->pub.next_output_byte = d->data + old;
    d->pub.free_in_buffer = kDestStep;
    return TRUE;
}

void DestTerm(j_compress_ptr cinfo) {
    MemDest* d = reinterpret_cast<MemDest*>(cinfo->dest);
    d->used = d->capacity - d->pub.free_in_buffer;
}

// One compressor: libjpeg object, error handler and in-memory destination.
struct Compressor {
    jpeg_compress_struct cinfo;
    ErrorMgr err;
    MemDest dest;
    bool created = false;

    ~Compressor() {
        if (created) jpeg_destroy_compress(&cinfo);
        if (!dest.lent) std::free(dest.data);
    }
};

// Sets up and starts a compressor, building its stream in `lent` (capacity
// bytes) when that is given. Only plain data lives in this frame, so the
// long jump of a library error is safe.
int StartCompressor(Compressor* c, int32_t width, int32_t height, int quality, uint8_t* lent = nullptr,
                    size_t capacity = 0) {
    if (lent && capacity >= kLentMinimum) {
        c->dest.data = lent;
        c->dest.capacity = capacity;
        c->dest.lent = true;
    }
    std::memset(&c->cinfo, 0, sizeof c->cinfo);
    c->cinfo.err = jpeg_std_error(&c->err.pub);
    c->err.pub.error_exit = OnLibraryError;
    c->err.pub.output_message = OnLibraryMessage;
    if (setjmp(c->err.jump)) return kJpegLibraryError;
    jpeg_create_compress(&c->cinfo);
    c->created = true;
    c->dest.pub.init_destination = DestInit;
    c->dest.pub.empty_output_buffer = DestGrow;
    c->dest.pub.term_destination = DestTerm;
    c->cinfo.dest = &c->dest.pub;
    c->cinfo.image_width = JDIMENSION(width);
    c->cinfo.image_height = JDIMENSION(height);
    c->cinfo.input_components = 3;
    c->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c->cinfo);
    jpeg_set_quality(&c->cinfo, quality, TRUE);
    c->cinfo.write_JFIF_header = FALSE;
    c->cinfo.comp_info[0].h_samp_factor = 2;
    c->cinfo.comp_info[0].v_samp_factor = 1;
    for (int i = 1; i < 3; ++i) {
        c->cinfo.comp_info[i].h_samp_factor = 1;
        c->cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&c->cinfo, TRUE);
    return kJpegOk;
}

int CompressRow(Compressor* c, const uint8_t* row) {
    if (setjmp(c->err.jump)) return kJpegLibraryError;
    JSAMPROW r = const_cast<JSAMPROW>(row);
    if (jpeg_write_scanlines(&c->cinfo, &r, 1) != 1) return kJpegLibraryError;
    return kJpegOk;
}

int FinishCompressor(Compressor* c) {
    if (setjmp(c->err.jump)) return kJpegLibraryError;
    jpeg_finish_compress(&c->cinfo);
    return kJpegOk;
}

// The segments of a finished baseline stream between its SOI and its SOS,
// rewritten so that all quantization tables share one DQT segment and all
// Huffman tables one DHT segment, in the order the library emitted them (for
// the scan's components in order, the DC table then the AC table), into
// *header; *scan is the offset of the SOS marker, from which the stream goes
// on unchanged. Anything that is not an 8-bit baseline stream is a library
// error.
int MergeTableSegments(const uint8_t* in, size_t n, std::vector<uint8_t>* header, size_t* scan) {
    if (n < 4 || in[0] != 0xFF || in[1] != 0xD8) return kJpegLibraryError;
    struct Seg { size_t pos, len; uint8_t marker; };
    std::vector<Seg> segs;
    size_t p = 2, sos = 0;
    std::vector<uint8_t> dqt, dht;
    while (true) {
        if (p + 4 > n || in[p] != 0xFF) return kJpegLibraryError;
        const uint8_t m = in[p + 1];
        const size_t len = size_t(in[p + 2]) << 8 | in[p + 3];
        if (len < 2 || p + 2 + len > n) return kJpegLibraryError;
        if (m == 0xDA) {
            sos = p;
            break;
        }
        if ((m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) || m == 0xDD)
            return kJpegLibraryError;  // not SOF0, or a restart interval
        if (m == 0xDB) {
            for (size_t q = p + 4; q < p + 2 + len; q += 65) {
                if (in[q] >> 4 != 0 || q + 65 > p + 2 + len) return kJpegLibraryError;  // 16-bit table
                if ((in[q] & 0x0F) > 1) return kJpegLibraryError;
            }
            dqt.insert(dqt.end(), in + p + 4, in + p + 2 + len);
        } else if (m == 0xC4) {
            dht.insert(dht.end(), in + p + 4, in + p + 2 + len);
        }
        segs.push_back({p, len + 2, m});
        p += 2 + len;
    }
    if (dqt.size() + 2 > 0xFFFF || dht.size() + 2 > 0xFFFF) return kJpegLibraryError;
    std::vector<uint8_t>* out = header;
    out->clear();
    out->reserve(sos);
    bool dqtDone = false, dhtDone = false;
    auto emit = [out](uint8_t marker, const std::vector<uint8_t>& body) {
        const size_t len = body.size() + 2;
        const uint8_t h[4] = {0xFF, marker, uint8_t(len >> 8), uint8_t(len)};
        out->insert(out->end(), h, h + 4);
        out->insert(out->end(), body.begin(), body.end());
    };
    for (const Seg& s : segs) {
        if (s.marker == 0xDB) {
            if (!dqtDone) emit(0xDB, dqt);
            dqtDone = true;
        } else if (s.marker == 0xC4) {
            if (!dhtDone) emit(0xC4, dht);
            dhtDone = true;
        } else {
            out->insert(out->end(), in + s.pos, in + s.pos + s.len);
        }
    }
    *scan = sos;
    return kJpegOk;
}

// The merged header of the compressor's stream; the scan stays in its buffer.
int TakeHeader(Compressor* c, std::vector<uint8_t>* header, size_t* scan) {
    try {
        return MergeTableSegments(c->dest.data, c->dest.used, header, scan);
    } catch (const std::bad_alloc&) {
        return kJpegNoMemory;
    }
}

// The whole stream: SOI, the merged header, the scan.
int TakeStream(Compressor* c, std::vector<uint8_t>* out) {
    std::vector<uint8_t> header;
    size_t scan = 0;
    if (int st = TakeHeader(c, &header, &scan)) return st;
    try {
        out->clear();
        out->reserve(2 + header.size() + (c->dest.used - scan));
        out->push_back(0xFF);
        out->push_back(0xD8);
        out->insert(out->end(), header.begin(), header.end());
        out->insert(out->end(), c->dest.data + scan, c->dest.data + c->dest.used);
    } catch (const std::bad_alloc&) {
        return kJpegNoMemory;
    }
    return kJpegOk;
}

}  // namespace

int CompressJpeg(const uint8_t* rgb, int32_t width, int32_t height, size_t stride, int quality,
                 std::vector<uint8_t>* out) {
    if (!rgb || !out || width <= 0 || height <= 0) return kJpegLibraryError;
    Compressor c;
    int st = StartCompressor(&c, width, height, quality);
    for (int32_t y = 0; st == kJpegOk && y < height; ++y) st = CompressRow(&c, rgb + size_t(y) * stride);
    if (st == kJpegOk) st = FinishCompressor(&c);
    if (st == kJpegOk) st = TakeStream(&c, out);
    return st;
}

struct JpegWriter::Impl {
    JPEG_WRITE_PARAMS params{};
    std::unique_ptr<Compressor> comp;
    ThumbnailMaker thumb;
    bool hasThumb = false;
    bool allRows = false;
    std::string dateTime;
};

JpegWriter::JpegWriter() = default;
JpegWriter::~JpegWriter() = default;

void JpegWriter::setDateTimeForTest(const char* text) {
    if (impl_) impl_->dateTime = text ? text : "";
}

int JpegWriter::open(const JPEG_WRITE_PARAMS& params) {
    if (impl_) return kJpegExists;
    if (!params.raw) return kJpegNoRawInfo;
    if (params.width <= 0 || params.height <= 0) return kJpegFailed;
    try {
        auto impl = std::make_unique<Impl>();
        impl->params = params;
        impl->params.software[31] = 0;
        impl->hasThumb = impl->thumb.create(params.width, params.height) == 0;
        impl->comp = std::make_unique<Compressor>();
        if (StartCompressor(impl->comp.get(), params.width, params.height, params.quality, params.streamMemory,
                            params.streamCapacity) != kJpegOk)
            return kJpegFailed;
        impl_ = std::move(impl);
    } catch (const std::bad_alloc&) {
        return kJpegNoMemory;
    }
    return kJpegOk;
}

int JpegWriter::writeRow(const uint8_t* rgb, int32_t* rowsRemaining) {
    if (!impl_ || !impl_->comp || !rgb) return kJpegFailed;
    Impl& w = *impl_;
    if (w.allRows) return kJpegFailed;
    if (CompressRow(w.comp.get(), rgb) != kJpegOk) {
        impl_.reset();
        return kJpegFailed;
    }
    if (w.hasThumb) w.thumb.addRow(rgb);
    const int32_t remaining = int32_t(w.comp->cinfo.image_height - w.comp->cinfo.next_scanline);
    if (rowsRemaining) *rowsRemaining = remaining;
    if (remaining == 0) w.allRows = true;
    return kJpegOk;
}

int JpegWriter::finish(const char* defaultPath, OutputPathFn callback, void* context) {
    if (!impl_) return kJpegFailed;
    std::unique_ptr<Impl> w = std::move(impl_);
    if (!w->allRows) return kJpegOk;  // an unfinished image is discarded without a file
    try {
        // The stream is written once, from the compressor's own buffer: the
        // merged table segments, then its scan as it is.
        std::vector<uint8_t> header, thumbStream, exif, icc;
        size_t scan = 0;
        if (FinishCompressor(w->comp.get()) != kJpegOk) return kJpegWriteFailed;
        int st = TakeHeader(w->comp.get(), &header, &scan);
        if (st != kJpegOk) return st == kJpegNoMemory ? kJpegNoMemory : kJpegWriteFailed;
        const uint8_t* scanData = w->comp->dest.data + scan;
        const size_t scanSize = w->comp->dest.used - scan;

        if (w->hasThumb) {
            std::vector<uint8_t> canvas;
            ThumbRect rect;
            if (w->thumb.finish(&canvas, &rect) &&
                CompressJpeg(canvas.data(), kThumbWidth, kThumbHeight, size_t(kThumbWidth) * 3, 95,
                             &thumbStream) != kJpegOk)
                return kJpegWriteFailed;
        }

        ExifSegmentInputs in;
        in.width = w->params.width;
        in.height = w->params.height;
        in.colourSpace = w->params.colourSpace;
        in.resolution = w->params.xResolution;
        in.software = w->params.software;
        in.raw = w->params.raw;
        in.thumbnail = thumbStream.empty() ? nullptr : thumbStream.data();
        in.thumbnailLength = thumbStream.size();
        in.dateTime = w->dateTime;
        st = BuildExifSegment(in, &exif);
        if (st != kExifBuildOk) return st == kExifBuildNoMemory ? kJpegNoMemory : kJpegWriteFailed;
        if (w->params.embedProfile == 1) icc = BuildIccSegment(w->params.colourSpace == 2);

        const uint64_t fileSize = 2 + exif.size() + icc.size() + header.size() + scanSize;
        const char* path = nullptr;
        if (callback && callback(fileSize, &path, context) != 0) return kJpegRefused;
        if (!path) path = defaultPath;
        if (!path || !*path) return kJpegRefused;

        // Written unnamed and named only when complete, so a run that is
        // stopped leaves no piece of a picture under the name. Exclusive: an
        // output never replaces a file (or follows a link) that appeared
        // after its unique name was chosen.
        CAtomicFile file;
        if (!file.Create(path)) return kJpegRefused;
        FILE* f = file.stream();
        static const uint8_t kSoi[2] = {0xFF, 0xD8};
        bool ok = std::fwrite(kSoi, 1, 2, f) == 2;
        ok = ok && std::fwrite(exif.data(), 1, exif.size(), f) == exif.size();
        ok = ok && (icc.empty() || std::fwrite(icc.data(), 1, icc.size(), f) == icc.size());
        ok = ok && std::fwrite(header.data(), 1, header.size(), f) == header.size();
        ok = ok && std::fwrite(scanData, 1, scanSize, f) == scanSize;
        if (!ok) {
            file.Abandon();
            return kJpegWriteFailed;
        }
        if (!file.CommitNew()) return errno == EEXIST ? kJpegRefused : kJpegWriteFailed;
    } catch (const std::bad_alloc&) {
        return kJpegNoMemory;
    }
    return kJpegOk;
}

namespace {
JpegWriter& BatchJpegWriter() {
    static JpegWriter writer;
    return writer;
}
}  // namespace

int JpegWriterOpen(const JPEG_WRITE_PARAMS* params) {
    if (!params) return kJpegNoRawInfo;
    return BatchJpegWriter().open(*params);
}

int JpegWriterWriteRow(const uint8_t* rgb, int32_t* rowsRemaining) {
    return BatchJpegWriter().writeRow(rgb, rowsRemaining);
}

int JpegWriterFinish(const char* defaultPath, OutputPathFn callback, void* context) {
    return BatchJpegWriter().finish(defaultPath, callback, context);
}

}  // namespace lumidesk
