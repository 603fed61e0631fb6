/*
 * Turns, cuts, shrinks and enlarges interleaved three-sample images, and dithers 16-bit samples
 * down to 8 bits. The entry points check their arguments and answer bad ones with a code;
 * rotation, cutting and reduction then run one template for uint8_t or uint16_t samples, while
 * enlargement takes 16-bit samples only. Strides count samples, not bytes, so rows may carry
 * padding. Enlargement runs through padded YCbCr planes, a luminance prefilter and precomputed
 * resampling steps, with its row loops split into bands. The dither functions share one
 * process-wide row counter, so the pattern of a call depends on the rows counted before it.
 */
#include "pipeline/geometry.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "pipeline/band_runner.h"

namespace lumidesk {

namespace {

// Bits of a whole pixel: 24 selects uint8_t samples and 48 selects uint16_t samples, three per
// pixel in both cases.
bool ValidPixelBits(int32_t bits) { return bits == 24 || bits == 48; }

// Walks the destination in row order and fetches each pixel from its source position. The two
// buffers must not overlap, because a write could hit a source pixel that is still to be read.
template <typename T>
void RotateTyped(const ROTATE_REQUEST& q) {
    const T* src = static_cast<const T*>(q.src);
    T* dst = static_cast<T*>(q.dst);
    const int64_t H = q.height, W = q.width;
    const int64_t ss = q.srcStride, ds = q.dstStride;
    // Arguments are destination row and column, then source row and column; the offsets are 64-bit
    // so that large images do not overflow.
    auto copy = [&](int64_t di, int64_t dj, int64_t si, int64_t sj) {
        const T* s = src + si * ss + sj * 3;
        T* d = dst + di * ds + dj * 3;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    };
    if (q.angle == 90) {
        // Destination row i is source column i read from the last row upwards, so the first pixel
        // written is source (H - 1, 0). The destination has W rows of H pixels.
        for (int64_t i = 0; i < W; ++i)
            for (int64_t j = 0; j < H; ++j) copy(i, j, H - 1 - j, i);
    } else if (q.angle == 180) {
        for (int64_t i = 0; i < H; ++i)
            for (int64_t j = 0; j < W; ++j) copy(i, j, H - 1 - i, W - 1 - j);
    } else {
        // The 270 case: destination row i is source column W - 1 - i read from row 0 onwards, so
        // the first pixel written is source (0, W - 1).
        for (int64_t i = 0; i < W; ++i)
            for (int64_t j = 0; j < H; ++j) copy(i, j, j, W - 1 - i);
    }
}

// First whole number g >= 0 with g * f >= start; every counted position must
// lie inside the source length, otherwise the cut cannot start.
bool FindRegionStart(double f, int32_t start, int32_t length, int64_t* out) {
    // With f = 2 (50 %) and start = 3 the positions run 0, 2, 4 and g becomes 2; if length were 4,
    // position 4 would already be outside and the search fails. A start of 0 or less gives g = 0.
    for (int64_t g = 0;; ++g) {
        double pos = static_cast<double>(g) * f;
        if (pos >= static_cast<double>(length)) return false;
        if (pos >= static_cast<double>(start)) {
            *out = g;
            return true;
        }
    }
}

// Nearest-pixel cut: g and m are the first row and column in zoomed pixels, and f is the source
// step per zoomed pixel. Both axes truncate to the source pixel and clamp to the last one, so a
// region reaching past the edge repeats the edge pixels.
template <typename T>
void CutTyped(const SCALE_REQUEST& q, const T* src, T* dst, double f, int64_t g, int64_t m,
              bool bottomFirst) {
    std::vector<int64_t> cols(static_cast<size_t>(q.dstWidth));
    for (int32_t s = 0; s < q.dstWidth; ++s) {
        // At 200 % f is 0.5, so zoomed columns 0, 1, 2, 3 read source columns 0, 0, 1, 1. The
        // stored value is a sample offset, hence the factor 3.
        int64_t c = static_cast<int64_t>(static_cast<double>(m + s) * f);
        cols[s] = std::min<int64_t>(c, q.width - 1) * 3;
    }
    // The leading columns that are consecutive source pixels (all of them
    // at 100 % away from the right edge) are copied as one block.
    int32_t run = 1;
    while (run < q.dstWidth && cols[size_t(run)] == cols[0] + 3 * int64_t(run)) ++run;
    for (int32_t r = 0; r < q.dstHeight; ++r) {
        int64_t row = std::min<int64_t>(static_cast<int64_t>(static_cast<double>(g + r) * f),
                                        q.height - 1);
        // With bottomFirst, rows are counted from the end of both buffers: r = 0 reads near the
        // last stored source row and fills the last destination row. The stored row order of the
        // image is therefore kept.
        int64_t srcRow = bottomFirst ? q.height - 1 - row : row;
        int64_t dstRow = bottomFirst ? q.dstHeight - 1 - r : r;
        const T* s = src + srcRow * q.srcStride;
        T* d = dst + dstRow * q.dstStride;
        std::memcpy(d, s + cols[0], 3 * size_t(run) * sizeof(T));
        d += 3 * size_t(run);
        for (int32_t c = run; c < q.dstWidth; ++c, d += 3) {
            const T* p = s + cols[c];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
}

// Maps the whole source onto the destination size; the region and zoom of the request play no part
// here.
template <typename T>
void ReduceTyped(const SCALE_REQUEST& q, const T* src, T* dst) {
    // Source step per destination pixel in 1/1024 units. Width 10 reduced to 4 gives cx = 2560,
    // and the rounding by 512 below then picks columns 0, 3, 5 and 8.
    const int64_t cy = (int64_t(q.height) * 1024) / q.dstHeight;
    const int64_t cx = (int64_t(q.width) * 1024) / q.dstWidth;
    std::vector<int64_t> cols(static_cast<size_t>(q.dstWidth));
    for (int32_t s = 0; s < q.dstWidth; ++s)
        cols[s] = std::min<int64_t>((s * cx + 512) >> 10, q.width - 1) * 3;
    for (int32_t r = 0; r < q.dstHeight; ++r) {
        // The clamp matters when the destination is much larger than the source: height 1 onto 2
        // gives cy = 512, and r = 1 would round to row 1, which does not exist.
        int64_t row = std::min<int64_t>((r * cy + 512) >> 10, q.height - 1);
        const T* s = src + row * q.srcStride;
        T* d = dst + int64_t(r) * q.dstStride;
        for (int32_t c = 0; c < q.dstWidth; ++c, d += 3) {
            const T* p = s + cols[c];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
}

// Common check of the scaling calls. Zero or negative sizes are refused before the step divisions
// need them, and the stride test also rules out negative strides.
bool ScaleRequestUsable(const SCALE_REQUEST* q, const void* src, const void* dst) {
    if (!q || !src || !dst || !ValidPixelBits(q->pixelBits)) return false;
    if (q->height <= 0 || q->width <= 0 || q->dstHeight <= 0 || q->dstWidth <= 0) return false;
    if (q->srcStride < 3 * q->width || q->dstStride < 3 * q->dstWidth) return false;
    return true;
}

// Cubic convolution kernel of the enlargement (its own shape, not the
// a = -1 kernel of the thumbnails).
double EnlargeKernel(double x) {
    // Takes x from 0 to 2. The pieces meet at 0.75 for x = 0.5, 0 for x = 1 and -0.25 for x = 1.5,
    // and end at 0 for x = 2. The four values used for one position sum to 1, so flat areas keep
    // their level.
    if (x <= 0.5) return 1.0 - 2.0 * x * x * x;
    if (x <= 1.0) return 1.5 * (1.0 - x);
    if (x <= 1.5) {
        double u = x - 1.0;
        return -u + 2.0 * u * u * u;
    }
    return -0.5 * (2.0 - x);
}

// Halves go up for negative values too: -2.5 becomes -2, where std::lround would give -3.
int32_t RoundHalfUp(double z) { return static_cast<int32_t>(std::floor(z + 0.5)); }

// Directional smoothing kernels: (row, column, weight) taps, divisor 256.
struct Tap {
    // Offsets from the centre pixel, each in -1..1, so a tap stays inside the padded window.
    int8_t dr, dc;
    int16_t w;
};
// Only the first n taps are used. The weights of each kernel sum to 256 (85 + 86 + 85, or 4 * 42 +
// 88), so dividing by 256 keeps a flat area unchanged.
struct DirKernel {
    int n;
    Tap taps[5];
};
// Indexed by the gradient direction in steps of 22.5 degrees. The taps lie across the gradient,
// that is along the edge: entry 0 (horizontal gradient) smooths down the column, entry 4 along the
// row. Entries 0 and 8 are equal because 0 and 180 degrees are the same line.
constexpr DirKernel kDirKernels[9] = {
    {3, {{-1, 0, 85}, {0, 0, 86}, {1, 0, 85}}},
    {5, {{-1, -1, 42}, {-1, 0, 42}, {0, 0, 88}, {1, 0, 42}, {1, 1, 42}}},
    {3, {{-1, -1, 85}, {0, 0, 86}, {1, 1, 85}}},
    {5, {{-1, -1, 42}, {0, -1, 42}, {0, 0, 88}, {0, 1, 42}, {1, 1, 42}}},
    {3, {{0, -1, 85}, {0, 0, 86}, {0, 1, 85}}},
    {5, {{-1, 1, 42}, {0, -1, 42}, {0, 0, 88}, {0, 1, 42}, {1, -1, 42}}},
    {3, {{-1, 1, 85}, {0, 0, 86}, {1, -1, 85}}},
    {5, {{-1, 0, 42}, {-1, 1, 42}, {0, 0, 88}, {1, -1, 42}, {1, 0, 42}}},
    {3, {{-1, 0, 85}, {0, 0, 86}, {1, 0, 85}}},
};

uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

// Rows of the enlargement are independent and read only the unchanged
// planes: bands with margin 0 (a failure in a band is raised again on the
// caller's thread).
template <typename Fn>
void SplitRows(int64_t rows, Fn&& fn) {
    RunBands(rows, 0, [&](const Band& band) { fn(band.begin, band.end); });
}

// Counts dither rows over all calls, so an image converted in several consecutive strips keeps an
// unbroken pattern. Calls running at the same time take interleaved numbers. Wrapping at 2^32 does
// no harm, as only r % 4 is used.
std::atomic<uint32_t> g_ditherRowCounter{0};

// The 4 x 4 threshold matrix, row by row; it holds each value 0..15 once, and 16 times the value
// is added to a sample before its low byte is dropped.
constexpr int kDither[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

}  // namespace

int RotateImage(const ROTATE_REQUEST* req) {
    if (!req || !req->src || !req->dst || !ValidPixelBits(req->pixelBits)) return kGeometryBadArgument;
    if (req->angle != 90 && req->angle != 180 && req->angle != 270) return kGeometryBadArgument;
    if (req->height <= 0 || req->width <= 0) return kGeometryBadArgument;
    // Quarter turns swap the sides, so the destination stride is checked against the source
    // height. The caller's buffer must then hold width rows.
    const int32_t dstWidth = req->angle == 180 ? req->width : req->height;
    if (req->srcStride < 3 * req->width || req->dstStride < 3 * dstWidth) return kGeometryBadArgument;
    if (req->pixelBits == 48)
        RotateTyped<uint16_t>(*req);
    else
        RotateTyped<uint8_t>(*req);
    return kGeometryOk;
}

// Converts the region corner from source pixels to zoomed pixels, as CutTyped expects. When it
// returns false, *g may already have been written.
bool NearestRegionStart(const SCALE_REQUEST* req, bool bottomFirst, int64_t* g, int64_t* m) {
    if (!req || req->zoom <= 0 || req->height <= 0 || req->width <= 0) return false;
    const SCALE_REQUEST& q = *req;
    if (bottomFirst) {
        if (q.y < 0) return false;
        // Counted from the bottom, the region must fit in full. With height 100, zoom 50 and
        // dstHeight 40 the span is 80, so y = 20 passes and y = 21 is refused. Counted from the
        // top there is no such test, and CutTyped repeats the last row instead.
        int64_t span = std::min<int64_t>(q.height, int64_t(q.dstHeight) * 100 / q.zoom);
        if (int64_t(q.y) + span > q.height) return false;
    }
    const double f = 100.0 / static_cast<double>(q.zoom);
    return FindRegionStart(f, q.y, q.height, g) && FindRegionStart(f, q.x, q.width, m);
}

int ScaleRegionNearest(const SCALE_REQUEST* req, const void* src, void* dst, bool bottomFirst) {
    if (!ScaleRequestUsable(req, src, dst) || req->zoom <= 0) return kGeometryBadArgument;
    const SCALE_REQUEST& q = *req;
    int64_t g = 0, m = 0;
    if (!NearestRegionStart(req, bottomFirst, &g, &m)) return kGeometryBadArgument;
    const double f = 100.0 / static_cast<double>(q.zoom);
    if (q.pixelBits == 48)
        CutTyped(q, static_cast<const uint16_t*>(src), static_cast<uint16_t*>(dst), f, g, m, bottomFirst);
    else
        CutTyped(q, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), f, g, m, bottomFirst);
    return kGeometryOk;
}

int ReduceNearest(const SCALE_REQUEST* req, const void* src, void* dst) {
    if (!ScaleRequestUsable(req, src, dst)) return kGeometryBadArgument;
    if (req->pixelBits == 48)
        ReduceTyped(*req, static_cast<const uint16_t*>(src), static_cast<uint16_t*>(dst));
    else
        ReduceTyped(*req, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst));
    return kGeometryOk;
}

// Weights of the source pixels at base - 1 to base + 2 for a position phase / 64 beyond base,
// scaled by 1024. Phase 16 gives -224, 992, 384, -128, and phase 0 gives 0, 1024, 0, 0.
void CubicWeightsForPhase(int phase, int32_t out[4]) {
    const double t = phase / 64.0;
    out[0] = RoundHalfUp(1024.0 * EnlargeKernel(1.0 + t));
    out[1] = RoundHalfUp(1024.0 * EnlargeKernel(t));
    out[2] = RoundHalfUp(1024.0 * EnlargeKernel(1.0 - t));
    out[3] = RoundHalfUp(1024.0 * EnlargeKernel(2.0 - t));
}

// Fills N steps that place destination pixel k at source position k * n / N, using integers only.
// steps needs room for N entries, and N must not be below n: the loop moves base by at most one
// source pixel per step.
bool BuildResampleSteps(int32_t n, int32_t N, RESAMPLE_STEP* steps) {
    if (n <= 0 || N < n || !steps) return false;
    // 65 rows, because phase 64 does occur: a position that falls exactly on a source pixel is
    // expressed as the full weight of base + 1.
    int32_t cubic[65][4];
    for (int p = 0; p <= 64; ++p) CubicWeightsForPhase(p, cubic[p]);
    auto fill = [&](RESAMPLE_STEP& st, int32_t phase, int32_t advance, int32_t base) {
        st.phase = phase;
        st.advance = advance;
        st.base = base;
        for (int i = 0; i < 4; ++i) st.cubic[i] = cubic[phase][i];
        st.linear[0] = 64 - phase;
        st.linear[1] = phase;
    };
    int32_t base = 0;
    fill(steps[0], 0, 1, base);
    int64_t d = n;
    // d is the distance from base in units of 1/N, and e is 64 * d plus half of N so that the
    // phase rounds to nearest. For n = 2 and N = 4, k = 1, 2, 3 give base 0, 0, 1 with phases 32,
    // 64, 32.
    int64_t e = 64 * int64_t(n) + N / 2;
    for (int32_t k = 1; k < N; ++k) {
        int32_t advance = 0;
        // The strict comparison keeps d in 1..N, which bounds the phase to 0..64 and so the index
        // into cubic.
        if (d > N) {
            advance = 1;
            d -= N;
            e -= 64 * int64_t(N);
        }
        int32_t phase = static_cast<int32_t>(e / N);
        base += advance;
        fill(steps[k], phase, advance, base);
        d += n;
        e += 64 * int64_t(n);
    }
    return true;
}

// Blends the smoothed value S with the centre value Yc. At U = 32768 the result is their mean; a
// smaller U darkens and a larger one brightens. With weights 112 and 8 and S = Yc, 16384 becomes
// 15616, 32768 stays and 49152 becomes 49920. w2 must not be 0.
uint32_t ClarixCombine(int64_t S, int64_t Yc, uint32_t w1, uint32_t w2) {
    const int64_t U = 256 * int64_t(w1) + S / int64_t(w2);
    int64_t y = ((S + Yc) * U + 2 * ((S * Yc) >> 16) * (32768 - U)) >> 16;
    if (y > 65535) y = 65535;
    if (y < 0) y = 0;
    return static_cast<uint32_t>(y);
}

// Builds 5 x 5 integer weights at a scale of about 256. Rounding can move their sum away from 256,
// so the real sum is returned as divisor; dividing by it keeps a flat area exact.
void PrefilterGaussianKernel(int sigmaIndex, int32_t kernel[25], int32_t* divisor) {
    static const double kSigma[3] = {0.5, 0.7, 1.0};
    const double s = kSigma[std::clamp(sigmaIndex, 0, 2)];
    double w[25];
    double total = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            double v = std::exp(-(i * i + j * j) / (2.0 * s * s));
            w[(i + 2) * 5 + (j + 2)] = v;
            total += v;
        }
    int32_t sum = 0;
    for (int k = 0; k < 25; ++k) {
        kernel[k] = static_cast<int32_t>(std::floor(256.0 * (w[k] / total) + 0.5));
        sum += kernel[k];
    }
    *divisor = sum;
}

// Reads all of src into planes before the first write to dst. Both destination sides must be at
// least as large as the source sides, which BuildResampleSteps requires.
int EnlargeImage(const ENLARGE_REQUEST* req, const uint16_t* src, uint16_t* dst) {
    if (!req || !src || !dst || req->pixelBits != 48) return kGeometryBadArgument;
    const ENLARGE_REQUEST& q = *req;
    if (q.height <= 0 || q.width <= 0 || q.dstHeight < q.height || q.dstWidth < q.width)
        return kGeometryBadArgument;
    if (q.srcStride < 3 * q.width || q.dstStride < 3 * q.dstWidth) return kGeometryBadArgument;

    uint32_t w1 = 112, w2 = 8;
    if (q.clarixPresent) {
        // Only the low byte of each weight counts, so 256 acts as 0; for w1 a zero is kept.
        w1 = static_cast<uint32_t>(q.clarixW1) & 0xFF;
        w2 = static_cast<uint32_t>(q.clarixW2) & 0xFF;
        if (w2 == 0) w2 = 8;  // a zero divisor falls back to the default weight
    }

    const int64_t W = q.width, H = q.height;
    const int64_t PW = W + 4, PH = H + 4;  // planes padded by 2 repeated edge pixels
    try {
        std::vector<uint16_t> pY(static_cast<size_t>(PW * PH)), pCb(static_cast<size_t>(PW * PH)), pCr(static_cast<size_t>(PW * PH));
        std::vector<uint16_t> fY(static_cast<size_t>(W * H)), fCb(static_cast<size_t>(W * H)), fCr(static_cast<size_t>(W * H));
        std::vector<RESAMPLE_STEP> hSteps(static_cast<size_t>(q.dstWidth)), vSteps(static_cast<size_t>(q.dstHeight));

        // 1. To full-range YCbCr; the red coefficients sit on the third sample.
        for (int64_t y = 0; y < H; ++y) {
            const uint16_t* s = src + y * q.srcStride;
            uint16_t* oy = pY.data() + (y + 2) * PW + 2;
            uint16_t* ob = pCb.data() + (y + 2) * PW + 2;
            uint16_t* orr = pCr.data() + (y + 2) * PW + 2;
            for (int64_t x = 0; x < W; ++x, s += 3) {
                const int64_t s0 = s[0], s1 = s[1], s2 = s[2];
                // The luminance weights sum to 65536 and the negative chroma weights to 32768, so
                // a grey pixel keeps its value as Y and gets 32768 in both chroma planes. The + 1
                // inside the chroma terms is the rounding half. A full blue sample alone would
                // reach 65536 in Cb, hence the clamp.
                oy[x] = Clamp16((19595 * s2 + 38470 * s1 + 7471 * s0 + 32768) >> 16);
                ob[x] = Clamp16(((32768 * (s0 + 1) - 21709 * s1 - 11059 * s2) >> 16) + 32768);
                orr[x] = Clamp16(((32768 * (s2 + 1) - 27439 * s1 - 5329 * s0) >> 16) + 32768);
            }
        }
        for (auto* plane : {&pY, &pCb, &pCr}) {
            uint16_t* p = plane->data();
            // Columns are padded first, so the whole-row copies below also fill the corners.
            for (int64_t y = 2; y < H + 2; ++y) {
                uint16_t* row = p + y * PW;
                row[0] = row[1] = row[2];
                row[W + 2] = row[W + 3] = row[W + 1];
            }
            std::copy(p + 2 * PW, p + 3 * PW, p);
            std::copy(p + 2 * PW, p + 3 * PW, p + PW);
            std::copy(p + (H + 1) * PW, p + (H + 2) * PW, p + (H + 2) * PW);
            std::copy(p + (H + 1) * PW, p + (H + 2) * PW, p + (H + 3) * PW);
        }

        // 2. Luminance prefilter with sliding column sums.
        int32_t gauss[3][25], gaussDiv[3];
        for (int k = 0; k < 3; ++k) PrefilterGaussianKernel(k, gauss[k], &gaussDiv[k]);
        auto prefilterRows = [&](int64_t yBegin, int64_t yEnd) {
        const size_t pw = static_cast<size_t>(PW);
        // The column sums belong to the call, so bands share no scratch memory: they read the
        // padded planes and write separate rows of the filtered ones.
        std::vector<int64_t> colY(pw), colY2(pw), colCb(pw), colCr(pw), colY3(pw);
        for (int64_t y = yBegin; y < yEnd; ++y) {
            const uint16_t* rY[5];
            const uint16_t* rCb[5];
            const uint16_t* rCr[5];
            for (int i = 0; i < 5; ++i) {
                // Padded rows y to y + 4 are centred on image row y, because the planes start two
                // rows earlier.
                rY[i] = pY.data() + (y + i) * PW;
                rCb[i] = pCb.data() + (y + i) * PW;
                rCr[i] = pCr.data() + (y + i) * PW;
            }
            for (int64_t c = 0; c < PW; ++c) {
                int64_t sy = 0, sy2 = 0, sb = 0, sr = 0;
                for (int i = 0; i < 5; ++i) {
                    int64_t v = rY[i][c];
                    sy += v;
                    sy2 += v * v;
                    sb += rCb[i][c];
                    sr += rCr[i][c];
                }
                colY[c] = sy;
                colY2[c] = sy2;
                colCb[c] = sb;
                colCr[c] = sr;
                // Sum of the middle three rows only, used for the horizontal gradient.
                colY3[c] = int64_t(rY[1][c]) + rY[2][c] + rY[3][c];
            }
            uint16_t* outY = fY.data() + y * W;
            uint16_t* outCb = fCb.data() + y * W;
            uint16_t* outCr = fCr.data() + y * W;
            for (int64_t x = 0; x < W; ++x) {
                const int64_t cx = x + 2;  // padded centre column
                const int64_t gx = colY3[cx + 1] - colY3[cx - 1];
                const int64_t gy = (int64_t(rY[1][cx - 1]) + rY[1][cx] + rY[1][cx + 1]) -
                                   (int64_t(rY[3][cx - 1]) + rY[3][cx] + rY[3][cx + 1]);
                const int64_t grad = std::min<int64_t>(std::llabs(gx) + std::llabs(gy), 65535);
                int64_t S;
                // Below a gradient of 19200 the pixel counts as flat and gets a Gaussian; above
                // it, smoothing follows the edge so that the edge is not blurred across.
                if (grad < 75 * 256) {
                    int64_t sum = 0, sum2 = 0;
                    for (int j = -2; j <= 2; ++j) {
                        sum += colY[cx + j];
                        sum2 += colY2[cx + j];
                    }
                    // Variance of the 25 samples, in integers. A higher variance selects a
                    // narrower kernel: above 16384 sigma 0.5, above 8192 sigma 0.7, otherwise 1.0.
                    const int64_t v = (25 * sum2 - sum * sum) / 625;
                    const int k = v > 64 * 256 ? 0 : (v > 32 * 256 ? 1 : 2);
                    const int32_t* kern = gauss[k];
                    int64_t acc = 0;
                    for (int i = 0; i < 5; ++i) {
                        const uint16_t* r = rY[i] + cx - 2;
                        for (int j = 0; j < 5; ++j) acc += int64_t(kern[i * 5 + j]) * r[j];
                    }
                    S = acc / gaussDiv[k];
                } else {
                    // With gx = 0 the gradient is vertical and the division below is impossible;
                    // sector 4 is the kernel for that direction.
                    int sector = 4;
                    if (gx != 0) {
                        double a = std::atan(static_cast<double>(gy) / static_cast<double>(gx)) *
                                   57.29577951471995;
                        int64_t deg = static_cast<int64_t>(a);  // toward zero
                        if (deg < 0) deg += 180;
                        // Rounds to the nearest 22.5 degrees: 11 gives sector 0, 12 gives 1, 45
                        // gives 2. The largest angle, 179, gives 8, the last table entry.
                        sector = static_cast<int>((100 * deg + 1125) / 2250);
                    }
                    const DirKernel& dk = kDirKernels[sector];
                    int64_t acc = 0;
                    for (int t = 0; t < dk.n; ++t)
                        acc += int64_t(dk.taps[t].w) * rY[2 + dk.taps[t].dr][cx + dk.taps[t].dc];
                    S = acc / 256;
                }
                outY[x] = static_cast<uint16_t>(ClarixCombine(S, rY[2][cx], w1, w2));
                // Chroma gets a plain 5 x 5 mean whatever the luminance branch was.
                int64_t sb = 0, sr = 0;
                for (int j = -2; j <= 2; ++j) {
                    sb += colCb[cx + j];
                    sr += colCr[cx + j];
                }
                outCb[x] = static_cast<uint16_t>(sb / 25);
                outCr[x] = static_cast<uint16_t>(sr / 25);
            }
        }
        };
        SplitRows(H, prefilterRows);
        // The padded planes are no longer needed.
        std::vector<uint16_t>().swap(pY);
        std::vector<uint16_t>().swap(pCb);
        std::vector<uint16_t>().swap(pCr);

        // 3. Resampling steps of both axes.
        BuildResampleSteps(q.width, q.dstWidth, hSteps.data());
        BuildResampleSteps(q.height, q.dstHeight, vSteps.data());
        auto clampIdx = [](int64_t i, int64_t n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); };
        std::vector<int32_t> hIdx(size_t(q.dstWidth) * 4);
        // The four column indices are clamped once here, so the horizontal pass repeats the edge
        // columns without testing them for each row.
        for (int32_t j = 0; j < q.dstWidth; ++j)
            for (int t = 0; t < 4; ++t) hIdx[size_t(j) * 4 + t] = int32_t(clampIdx(hSteps[j].base - 1 + t, W));

        // 4 and 5. Vertical pass into 1024- or 64-scaled row sums, horizontal
        // pass, then back to three samples.
        auto resampleRows = [&](int64_t kBegin, int64_t kEnd) {
        const size_t w = static_cast<size_t>(W);
        // These sums keep their full scale (1024 for Y, 64 for chroma) and are rounded only once,
        // after the horizontal pass.
        std::vector<int64_t> vY(w), vCb(w), vCr(w);
        for (int64_t k = kBegin; k < kEnd; ++k) {
            const RESAMPLE_STEP& vs = vSteps[k];
            const uint16_t* rowsY[4];
            for (int t = 0; t < 4; ++t) rowsY[t] = fY.data() + clampIdx(vs.base - 1 + t, H) * W;
            const int64_t c0 = clampIdx(vs.base, H) * W, c1 = clampIdx(vs.base + 1, H) * W;
            for (int64_t x = 0; x < W; ++x) {
                vY[x] = int64_t(vs.cubic[0]) * rowsY[0][x] + int64_t(vs.cubic[1]) * rowsY[1][x] +
                        int64_t(vs.cubic[2]) * rowsY[2][x] + int64_t(vs.cubic[3]) * rowsY[3][x];
                vCb[x] = int64_t(vs.linear[0]) * fCb[c0 + x] + int64_t(vs.linear[1]) * fCb[c1 + x];
                vCr[x] = int64_t(vs.linear[0]) * fCr[c0 + x] + int64_t(vs.linear[1]) * fCr[c1 + x];
            }
            uint16_t* out = dst + int64_t(k) * q.dstStride;
            for (int32_t j = 0; j < q.dstWidth; ++j, out += 3) {
                const RESAMPLE_STEP& hs = hSteps[j];
                const int32_t* ix = &hIdx[size_t(j) * 4];
                int64_t ay = int64_t(hs.cubic[0]) * vY[ix[0]] + int64_t(hs.cubic[1]) * vY[ix[1]] +
                             int64_t(hs.cubic[2]) * vY[ix[2]] + int64_t(hs.cubic[3]) * vY[ix[3]];
                // Two passes of 1024 make 2^20, and 524288 is half of that; for chroma 64 * 64 is
                // 2^12 with half 2048. The negative cubic weights can overshoot at edges, so the
                // result is clamped.
                const int64_t Y = Clamp16((ay + 524288) >> 20);
                const int64_t b0 = ix[1], b1 = clampIdx(hs.base + 1, W);
                const int64_t Cb = Clamp16((hs.linear[0] * vCb[b0] + hs.linear[1] * vCb[b1] + 2048) >> 12);
                const int64_t Cr = Clamp16((hs.linear[0] * vCr[b0] + hs.linear[1] * vCr[b1] + 2048) >> 12);
                // Inverse of the conversion in step 1, with blue on the first sample and red on
                // the third. Chroma of 32768 adds nothing, so grey stays grey.
                out[0] = Clamp16((65536 * Y + 116130 * (Cb - 32768) + 32768) >> 16);
                out[1] = Clamp16((65536 * Y - 22554 * (Cb - 32768) - 46802 * (Cr - 32768) + 32768) >> 16);
                out[2] = Clamp16((65536 * Y + 91881 * (Cr - 32768) + 32768) >> 16);
            }
        }
        };
        SplitRows(q.dstHeight, resampleRows);
    } catch (const std::bad_alloc&) {
        // dst may already hold some finished rows when memory runs out in the last pass.
        return kGeometryNoMemory;
    } catch (const std::length_error&) {
        return kGeometryNoMemory;
    }
    return kGeometryOk;
}

namespace {

// One row of the ordered dither; r is the row's counter value. The
// threshold of sample i is that of its pixel's column i / 3, so a row of
// thresholds per dither row (built once per call) lets the conversion run
// sample by sample, which the compiler vectorises.
class DitherRows {
public:
    // width must be positive; the callers deal with empty rows before they build this object.
    explicit DitherRows(int32_t width) : samples_(size_t(3) * size_t(width)) {
        for (int phase = 0; phase < 4; ++phase) {
            thresholds_[phase].resize(samples_);
            const int* d = kDither + phase * 4;
            for (size_t i = 0; i < samples_; ++i) thresholds_[phase][i] = uint16_t(16 * d[(i / 3) & 3]);
        }
    }
    // The default optimisation level only tries the cheapest vector loops.
#if defined(__GNUC__) && !defined(__clang__)
    __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#endif
    void Row(const uint16_t* __restrict s, uint8_t* __restrict o, uint32_t r) const {
        // The restrict qualifiers demand that s and o do not overlap, which is why the in-place
        // conversion writes to a separate row first.
        const uint16_t* __restrict t = thresholds_[r % 4].data();
        for (size_t i = 0; i < samples_; ++i) {
            // A sample of 384 (1.5 * 256) becomes 2 where the threshold is 128 or more and 1
            // elsewhere, half of the matrix each. 65535 + 240 would give 256, hence the limit.
            const uint32_t v = (uint32_t(s[i]) + t[i]) >> 8;
            o[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }

private:
    size_t samples_;
    std::vector<uint16_t> thresholds_[4];
};

}  // namespace

// The same conversion written pixel by pixel, without the threshold rows; for equal r it yields
// the same bytes as DitherRows::Row.
void DitherRowReference(const uint16_t* s, uint8_t* o, int32_t width, uint32_t r) {
    const int* d = kDither + (r % 4) * 4;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t t = 16u * uint32_t(d[x & 3]);
        for (int c = 0; c < 3; ++c) {
            uint32_t v = (uint32_t(s[3 * x + c]) + t) >> 8;
            o[3 * x + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

// src and dst must not overlap. The strides are not checked here, so the caller must provide at
// least 3 * width samples per row.
int DitherTo8Bit(int32_t height, int32_t width, int32_t srcStride, int32_t dstStride,
                 const uint16_t* src, uint8_t* dst) {
    if (!src || !dst) return kDitherMissingBuffer;
    if (height <= 0) return 0;
    if (width <= 0) {   // no pixels, but the rows still count
        g_ditherRowCounter.fetch_add(uint32_t(height), std::memory_order_relaxed);
        return 0;
    }
    // The optional lets construction sit inside the try block while the object outlives it. The
    // counter moves only afterwards, so a call that runs out of memory does not shift the pattern.
    std::optional<DitherRows> rows;
    try {
        rows.emplace(width);
    } catch (const std::bad_alloc&) {
        return kGeometryNoMemory;
    }
    for (int32_t y = 0; y < height; ++y) {
        // fetch_add returns the old value, so the first row of the process has r = 1. Relaxed
        // order is enough because the counter guards no other data.
        const uint32_t r = g_ditherRowCounter.fetch_add(1, std::memory_order_relaxed) + 1;
        rows->Row(src + int64_t(y) * srcStride, dst + int64_t(y) * dstStride, r);
    }
    return 0;
}

int DitherTo8BitInPlace(int32_t height, int32_t width, int32_t srcStride, int32_t dstStride, uint16_t* image) {
    if (!image) return kDitherMissingBuffer;
    if (height <= 0) return 0;
    if (width <= 0) {   // no pixels, but the rows still count
        g_ditherRowCounter.fetch_add(uint32_t(height), std::memory_order_relaxed);
        return 0;
    }
    // dstStride is in bytes and srcStride in 16-bit samples. With width 100 and srcStride 300,
    // dstStride may be 300 to 600.
    if (int64_t(dstStride) < 3 * int64_t(width) || int64_t(dstStride) > 2 * int64_t(srcStride))
        return kGeometryBadArgument;
    // Row y's bytes end at or before the start of 16-bit row y + 1 (the
    // 8-bit pitch is at most the 16-bit pitch in bytes), so every row is read
    // before anything is written over it; a row goes through a row buffer
    // because its 8-bit form overlaps its own 16-bit form.
    std::optional<DitherRows> rows;
    std::vector<uint8_t> row;
    try {
        rows.emplace(width);
        row.resize(size_t(3) * size_t(width));
    } catch (const std::bad_alloc&) {
        return kGeometryNoMemory;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t r = g_ditherRowCounter.fetch_add(1, std::memory_order_relaxed) + 1;
        rows->Row(image + int64_t(y) * srcStride, row.data(), r);
        uint8_t* o = bytes + int64_t(y) * dstStride;
        std::memcpy(o, row.data(), row.size());
        // Clears the padding of the 8-bit row, which would otherwise still hold old 16-bit data.
        // Bytes after the last 8-bit row are left as they were.
        std::memset(o + row.size(), 0, size_t(dstStride) - row.size());
    }
    return 0;
}

}  // namespace lumidesk
