// The colour pass eight pixels at a time with AVX2: the same integers as
// the plain form, built for AVX2 function by function and run only where
// ColourPassAvx2Available() says so.
//
// The lookup is TetrahedralLookup without its branches. The tetrahedron is
// picked by the same three comparisons of the fractions (kTetraFirst and
// kTetraSecond), and its weighted sum is regrouped: with fmax >= fmid >= fmin
// the fractions of the axes of the corners o1 (largest axis) and o2 (two
// largest axes),
//   c000 (16384 - fmax) + c_o1 (fmax - fmid) + c_o2 (fmid - fmin) + c111 fmin
// equals, term by term,
//   c000 16384 + (c_o1 - c000) fmax + (c_o2 - c_o1) fmid + (c111 - c_o2) fmin.
// Added in that order every partial sum is itself a weighted mean of nodes
// with weights summing to 16384 (fractions 0..16384, nodes signed 16-bit),
// so it stays within 2^29, and each product within 2^31: the 32-bit
// arithmetic is exact. fmax, fmid and fmin are taken by value (largest,
// sum minus largest and smallest, smallest). Where two fractions are equal
// the corner between the two possible orders carries the weight
// fmax - fmid or fmid - fmin = 0, so either order gives the same sum; the
// branches' own choice is kept all the same.
//
// The index tables are read as one packed 32-bit entry per component
// (COLOUR_TABLE::index, which also holds the clamp of inputs above 32767).
// A two-node table (one cube) needs no node reads: its corner differences
// per tetrahedron are picked from registers. Tables are read entry by entry
// into the vectors rather than gathered: on the processors measured an
// eight-lane gather costs more than eight plain reads.
#include "pipeline/colour_pass_forms.h"

#include <cstring>

#include "pipeline/colour_table.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LUMIDESK_COLOUR_AVX2 1
#include <immintrin.h>
#endif

namespace lumidesk {

#if defined(LUMIDESK_COLOUR_AVX2)

namespace {

#define AVX2_FN __attribute__((target("avx2"), always_inline)) inline

// Corner offsets of the tetrahedra by the comparisons of the fractions, as
// TetrahedralLookup's branches pick them. Code bit 4: fR < fG, bit 2:
// fG < fB, bit 1: fR < fB; codes 1 and 6 cannot occur (the comparisons would
// contradict each other) and repeat a neighbour. o1 is the corner of the
// largest fraction's axis, o2 that of the two largest.
alignas(32) constexpr int32_t kTetraFirst[8] = {867, 867, 867, 3, 51, 51, 51, 3};
alignas(32) constexpr int32_t kTetraSecond[8] = {918, 918, 870, 870, 918, 54, 918, 54};

// Byte shuffles from three 8-word vectors of one channel each to eight
// interleaved RGB pixels (three 8-word vectors, samples 0..7, 8..15,
// 16..23): join[o][c] takes the words of output vector o from channel c.
struct ShuffleMasks {
    alignas(16) int8_t join[3][3][16];
};

constexpr ShuffleMasks MakeShuffleMasks() {
    ShuffleMasks m{};
    for (int o = 0; o < 3; ++o)
        for (int c = 0; c < 3; ++c)
            for (int w = 0; w < 8; ++w) {
                const int sample = 8 * o + w;
                const bool here = sample % 3 == c;
                m.join[o][c][2 * w] = static_cast<int8_t>(here ? 2 * (sample / 3) : -128);
                m.join[o][c][2 * w + 1] = static_cast<int8_t>(here ? 2 * (sample / 3) + 1 : -128);
            }
    return m;
}

constexpr ShuffleMasks kMasks = MakeShuffleMasks();

AVX2_FN __m128i Mask(const int8_t* m) { return _mm_load_si128(reinterpret_cast<const __m128i*>(m)); }

// Three channels of eight 16-bit words -> eight pixels' 24 samples.
AVX2_FN void Join(const __m128i ch[3], uint16_t* p) {
#pragma GCC unroll 3
    for (int o = 0; o < 3; ++o) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(ch[0], Mask(kMasks.join[o][0])),
                                                    _mm_shuffle_epi8(ch[1], Mask(kMasks.join[o][1]))),
                                       _mm_shuffle_epi8(ch[2], Mask(kMasks.join[o][2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * o), v);
    }
}

// Eight 32-bit lanes (signed 16-bit values) -> eight 16-bit words.
AVX2_FN __m128i PackSigned(__m256i v) {
    return _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// How a table is looked up: nodes read per pixel (any table), or one cube
// whose corners are held in registers (a two-node table).
enum LookupMode { kNodesRead = 0, kOneCube = 1 };

// What the lookup needs of the table, read once per row.
struct RowLookup {
    const int32_t* index;   // packed interval | fraction
    const int32_t* nodes;
    LookupMode mode;
    // One cube: per tetrahedron code (see kTetraFirst) and component the
    // three differences of the regrouped sum, and c000 16384 + 8192.
    __m256i step[3][3];
    __m256i base[3];
};

AVX2_FN void PrepareLookup(const COLOUR_TABLE& t, RowLookup& l) {
    l.index = reinterpret_cast<const int32_t*>(t.index.data());
    l.nodes = t.nodes.data();
    l.mode = t.singleCube ? kOneCube : kNodesRead;
    constexpr int32_t c111 = kNodeStrideR + kNodeStrideG + kNodeStrideB;
    for (int k = 0; k < 3; ++k) {
        alignas(32) int32_t d[3][8];
        for (int code = 0; code < 8; ++code) {
            const int32_t a = l.nodes[k], b = l.nodes[kTetraFirst[code] + k], c = l.nodes[kTetraSecond[code] + k];
            d[0][code] = b - a;
            d[1][code] = c - b;
            d[2][code] = l.nodes[c111 + k] - c;
        }
        for (int j = 0; j < 3; ++j) l.step[k][j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(d[j]));
        l.base[k] = _mm256_set1_epi32(l.nodes[k] * 16384 + 8192);
    }
}

// The packed index entries of one channel of eight interleaved pixels (any
// 16-bit sample: the table has 65536 entries).
AVX2_FN __m256i Entries(const int32_t* index, const uint16_t* in) {
    return _mm256_setr_epi32(index[in[0]], index[in[3]], index[in[6]], index[in[9]], index[in[12]], index[in[15]],
                             index[in[18]], index[in[21]]);
}

// The three components of the nodes at eight offsets, one vector per
// component: each node's three values in one masked read (the fourth lane
// is not read, so the table's last node is read within the table), then
// two four-by-four transposes.
AVX2_FN void Corners(const int32_t* nodes, const int32_t* at, __m256i c[3]) {
    const __m128i three = _mm_setr_epi32(-1, -1, -1, 0);
    __m128i half[2][3];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m128i a = _mm_maskload_epi32(nodes + at[4 * h], three);
        const __m128i b = _mm_maskload_epi32(nodes + at[4 * h + 1], three);
        const __m128i d = _mm_maskload_epi32(nodes + at[4 * h + 2], three);
        const __m128i e = _mm_maskload_epi32(nodes + at[4 * h + 3], three);
        const __m128i ab01 = _mm_unpacklo_epi32(a, b), de01 = _mm_unpacklo_epi32(d, e);
        const __m128i ab23 = _mm_unpackhi_epi32(a, b), de23 = _mm_unpackhi_epi32(d, e);
        half[h][0] = _mm_unpacklo_epi64(ab01, de01);
        half[h][1] = _mm_unpackhi_epi64(ab01, de01);
        half[h][2] = _mm_unpacklo_epi64(ab23, de23);
    }
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) c[k] = _mm256_set_m128i(half[1][k], half[0][k]);
}

// Tetrahedral lookup of eight interleaved pixels (any 16-bit samples, held
// to 32767 by the index table). Gives the working values in 32-bit lanes.
template <LookupMode kMode>
AVX2_FN void LookupEight(const RowLookup& l, const uint16_t* in, __m256i out[3]) {
    const __m256i er = Entries(l.index, in);
    const __m256i eg = Entries(l.index, in + 1);
    const __m256i eb = Entries(l.index, in + 2);
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i fr = _mm256_and_si256(er, low), fg = _mm256_and_si256(eg, low), fb = _mm256_and_si256(eb, low);
    // The tetrahedron by the branches' three comparisons; the largest,
    // middle and smallest fractions by value.
    const __m256i code = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(fg, fr), _mm256_set1_epi32(4)),
                        _mm256_and_si256(_mm256_cmpgt_epi32(fb, fg), _mm256_set1_epi32(2))),
        _mm256_and_si256(_mm256_cmpgt_epi32(fb, fr), _mm256_set1_epi32(1)));
    const __m256i fmax = _mm256_max_epi32(_mm256_max_epi32(fr, fg), fb);
    const __m256i fmin = _mm256_min_epi32(_mm256_min_epi32(fr, fg), fb);
    const __m256i fmid = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(fr, fg), fb), fmax), fmin);
    if constexpr (kMode == kOneCube) {
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            __m256i s = _mm256_add_epi32(l.base[k], _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(l.step[k][0], code), fmax));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(l.step[k][1], code), fmid));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_permutevar8x32_epi32(l.step[k][2], code), fmin));
            out[k] = _mm256_srai_epi32(s, 14);
        }
    } else {
        // Node offset of the cube: interval (high word) x stride per axis.
        const __m256i cube = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(er, _mm256_set1_epi32(kNodeStrideR << 16)),
                             _mm256_madd_epi16(eg, _mm256_set1_epi32(kNodeStrideG << 16))),
            _mm256_madd_epi16(eb, _mm256_set1_epi32(kNodeStrideB << 16)));
        const __m256i first = _mm256_add_epi32(
            cube, _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(kTetraFirst)), code));
        const __m256i second = _mm256_add_epi32(
            cube, _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(kTetraSecond)), code));
        const __m256i last = _mm256_add_epi32(cube, _mm256_set1_epi32(kNodeStrideR + kNodeStrideG + kNodeStrideB));
        const __m256i half = _mm256_set1_epi32(8192);
        alignas(32) int32_t at[4][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[0]), cube);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[1]), first);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[2]), second);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at[3]), last);
        __m256i corner[4][3];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) Corners(l.nodes, at[j], corner[j]);
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) {
            const __m256i c0 = corner[0][k], c1 = corner[1][k], c2 = corner[2][k], c3 = corner[3][k];
            __m256i s = _mm256_add_epi32(_mm256_slli_epi32(c0, 14), half);
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_sub_epi32(c1, c0), fmax));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_sub_epi32(c2, c1), fmid));
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(_mm256_sub_epi32(c3, c2), fmin));
            out[k] = _mm256_srai_epi32(s, 14);
        }
    }
}

// The tone table index of eight working values after the gains (x 256):
// the product shifted down by 8 and held to 0..32767 is the plain form's
// index (a product of 0x800000 or more shifts to 32768 or more). The table
// itself is read entry by entry: on the processors measured a gather costs
// more than eight plain reads.
AVX2_FN __m256i ToneIndexEight(__m256i v, __m256i gain) {
    const __m256i q = _mm256_srai_epi32(_mm256_mullo_epi32(v, gain), 8);
    return _mm256_max_epi32(_mm256_min_epi32(q, _mm256_set1_epi32(32767)), _mm256_setzero_si256());
}

template <LookupMode kMode>
AVX2_FN void ProcessEight(const RowLookup& l, const uint16_t* tone, const __m256i gains[3], const uint16_t* in,
                          uint16_t* out) {
    __m256i v[3];
    LookupEight<kMode>(l, in, v);
    alignas(32) int32_t at[3][8];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(at[k]), ToneIndexEight(v[k], gains[k]));
#pragma GCC unroll 8
    for (int p = 0; p < 8; ++p) {
        out[3 * p] = tone[at[0][p]];
        out[3 * p + 1] = tone[at[1][p]];
        out[3 * p + 2] = tone[at[2][p]];
    }
}

template <LookupMode kMode>
AVX2_FN void LookupRowEight(const RowLookup& l, const uint16_t* in, int16_t* working) {
    __m256i v[3];
    LookupEight<kMode>(l, in, v);
    __m128i ch[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) ch[k] = PackSigned(v[k]);
    Join(ch, reinterpret_cast<uint16_t*>(working));
}

// 24 interleaved working values; gains[j] holds the gains of lanes 8 j ..
// 8 j + 7 (the channel order repeats every three lanes).
AVX2_FN void ToneRowEight(const uint16_t* tone, const __m256i gains[3], const int16_t* working, uint16_t* out) {
    alignas(32) int32_t at[24];
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
        const __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(working + 8 * j)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8 * j), ToneIndexEight(v, gains[j]));
    }
#pragma GCC unroll 24
    for (int i = 0; i < 24; ++i) out[i] = tone[at[i]];
}

}  // namespace

bool ColourPassAvx2Available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

namespace {

template <LookupMode kMode>
__attribute__((target("avx2"))) void ProcessRow(const RowLookup& l, const uint16_t* tone, const __m256i gains[3],
                                                const uint16_t* in, int32_t width, uint16_t* out) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) ProcessEight<kMode>(l, tone, gains, in + 3 * x, out + 3 * x);
    if (x < width) {
        // The last pixels through a block of eight (the rest zero).
        uint16_t block[24] = {};
        const size_t n = static_cast<size_t>(width - x) * 3;
        std::memcpy(block, in + 3 * x, n * sizeof(uint16_t));
        ProcessEight<kMode>(l, tone, gains, block, block);
        std::memcpy(out + 3 * x, block, n * sizeof(uint16_t));
    }
}

template <LookupMode kMode>
__attribute__((target("avx2"))) void LookupRow(const RowLookup& l, const uint16_t* in, int32_t width,
                                               int16_t* working) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) LookupRowEight<kMode>(l, in + 3 * x, working + 3 * x);
    if (x < width) {
        uint16_t block[24] = {};
        int16_t result[24];
        const size_t n = static_cast<size_t>(width - x) * 3;
        std::memcpy(block, in + 3 * x, n * sizeof(uint16_t));
        LookupRowEight<kMode>(l, block, result);
        std::memcpy(working + 3 * x, result, n * sizeof(int16_t));
    }
}

}  // namespace

__attribute__((target("avx2"))) void ColourPassProcessRowAvx2(const COLOUR_PASS& pass, const uint16_t* in,
                                                              int32_t width, uint16_t* out) {
    if (pass.table.index.size() < 65536) return ColourPassProcessRowPlain(pass, in, width, out);
    RowLookup l;
    PrepareLookup(pass.table, l);
    const uint16_t* tone = pass.toneTable.data();
    const __m256i gains[3] = {_mm256_set1_epi32(pass.gains[0]), _mm256_set1_epi32(pass.gains[1]),
                              _mm256_set1_epi32(pass.gains[2])};
    if (l.mode == kOneCube)
        ProcessRow<kOneCube>(l, tone, gains, in, width, out);
    else
        ProcessRow<kNodesRead>(l, tone, gains, in, width, out);
}

__attribute__((target("avx2"))) void ColourPassLookupRowAvx2(const COLOUR_PASS& pass, const uint16_t* in,
                                                             int32_t width, int16_t* working) {
    if (pass.table.index.size() < 65536) return ColourPassLookupRowPlain(pass, in, width, working);
    RowLookup l;
    PrepareLookup(pass.table, l);
    if (l.mode == kOneCube)
        LookupRow<kOneCube>(l, in, width, working);
    else
        LookupRow<kNodesRead>(l, in, width, working);
}

__attribute__((target("avx2"))) void ColourPassToneRowAvx2(const COLOUR_PASS& pass, const int16_t* working,
                                                           int32_t width, uint16_t* out) {
    const uint16_t* tone = pass.toneTable.data();
    const int g0 = pass.gains[0], g1 = pass.gains[1], g2 = pass.gains[2];
    const __m256i gains[3] = {_mm256_setr_epi32(g0, g1, g2, g0, g1, g2, g0, g1),
                              _mm256_setr_epi32(g2, g0, g1, g2, g0, g1, g2, g0),
                              _mm256_setr_epi32(g1, g2, g0, g1, g2, g0, g1, g2)};
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) ToneRowEight(tone, gains, working + 3 * x, out + 3 * x);
    if (x < width) {
        int16_t block[24] = {};
        uint16_t result[24];
        const size_t n = static_cast<size_t>(width - x) * 3;
        std::memcpy(block, working + 3 * x, n * sizeof(int16_t));
        ToneRowEight(tone, gains, block, result);
        std::memcpy(out + 3 * x, result, n * sizeof(uint16_t));
    }
}

#else

bool ColourPassAvx2Available() { return false; }

// Never called here; the scalar forms stand in.
void ColourPassProcessRowAvx2(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, uint16_t* out) {
    ColourPassProcessRowPlain(pass, in, width, out);
}
void ColourPassLookupRowAvx2(const COLOUR_PASS& pass, const uint16_t* in, int32_t width, int16_t* working) {
    ColourPassLookupRowPlain(pass, in, width, working);
}
void ColourPassToneRowAvx2(const COLOUR_PASS& pass, const int16_t* working, int32_t width, uint16_t* out) {
    ColourPassToneRowPlain(pass, working, width, out);
}

#endif

}  // namespace lumidesk
