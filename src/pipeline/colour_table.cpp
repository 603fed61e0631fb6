/*
 * Turns either a camera grid or a 3 x 3 matrix into the nodes and index tables that the colour
 * lookup interpolates from. ComputeAdaptation derives the matrix that BuildWorkingTable applies to
 * the node values; BuildWorkingTable then rescales positions and values together, stores the nodes
 * and works out an interval and fraction per input value. It ends with PrepareLookupIndex, because
 * the packed index is a copy of those two tables: Lookup reads the originals and the AVX2 rows
 * read the copy, so both must be refreshed together.
 */
#include "pipeline/colour_table.h"

#include <algorithm>

#include "pipeline/colour_matrix.h"

namespace lumidesk {

namespace {

constexpr double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135,
                                 0.0367, 0.0389, -0.0685, 1.0296};
constexpr double kCameraWhite[3] = {99.1026237, 100.0, 96.36994451};
constexpr double kD65[3] = {95.04, 100.0, 108.89};

// Node values stay within signed 16 bits, so the interpolated result (a
// convex combination) does too and the 32-bit sums cannot overflow.
int32_t ClampNode(long long v) { return static_cast<int32_t>(std::clamp<long long>(v, -32768, 32767)); }

// Truncation toward zero of a node value, bounded first.
long long TruncNode(double v) {
    // The negated test also catches NaN, which would otherwise reach the cast, where the result is
    // undefined.
    if (!(v > -1e9)) return -1000000000LL;
    if (v > 1e9) return 1000000000LL;
    return static_cast<long long>(v);
}

}  // namespace

COLOUR_TABLE::COLOUR_TABLE()
    : nodes(17 * 17 * 17 * 3, 0), interval(32768, 0), fraction(32768, 0), index(65536, 0) {}

void PrepareLookupIndex(COLOUR_TABLE& table) {
    table.index.resize(65536);
    bool single = true;
    for (size_t v = 0; v < 32768; ++v) {
        // Fraction in the low 16 bits, interval above it: interval 1 with fraction 8192 packs to
        // 65536 + 8192 = 73728.
        table.index[v] = static_cast<uint32_t>(table.fraction[v]) | static_cast<uint32_t>(table.interval[v]) << 16;
        // One cube is enough only if no input leaves interval 0; the AVX2 form then skips the node
        // reads.
        single = single && table.interval[v] == 0;
    }
    // Inputs above 32767 are looked up as 32767.
    std::fill(table.index.begin() + 32768, table.index.end(), table.index[32767]);
    table.singleCube = single;
}

// Clamping keeps the subscripts inside the 32768-entry tables: -5 reads entry 0 and 40000 reads
// entry 32767.
void COLOUR_TABLE::Lookup(int32_t r, int32_t g, int32_t b, int32_t out[3]) const {
    r = std::clamp(r, 0, 32767);
    g = std::clamp(g, 0, 32767);
    b = std::clamp(b, 0, 32767);
    TetrahedralLookup(*this, r, g, b, out);
}

// Both outputs are written only after all the inversions succeed, so a false return leaves them
// untouched. The product grows in place in t, which needs MatMul3 to accept an output that is also
// an input.
bool ComputeAdaptation(const double workingMatrix[9], double adapt[9], double adaptInverse[9]) {
    double bwd[3], bwc[3];
    MatVec3(kBradford, kD65, bwd);
    MatVec3(kBradford, kCameraWhite, bwc);
    const double d[9] = {bwd[0] / bwc[0], 0.0, 0.0, 0.0, bwd[1] / bwc[1], 0.0, 0.0, 0.0, bwd[2] / bwc[2]};
    double wmInv[9], bInv[9], t[9];
    if (!MatInverse3(workingMatrix, wmInv) || !MatInverse3(kBradford, bInv)) return false;
    MatMul3(wmInv, bInv, t);
    MatMul3(t, d, t);
    MatMul3(t, kBradford, t);
    double tInv[9];
    if (!MatInverse3(t, tInv)) return false;
    std::copy(t, t + 9, adapt);
    std::copy(tInv, tInv + 9, adaptInverse);
    return true;
}

// Every return of 3 comes before the first write to table, so a rejected camera table leaves the
// old contents usable.
int32_t BuildWorkingTable(COLOUR_TABLE& table, bool useCameraTable, const CAM_COLOUR_TABLE& camera,
                          const double cameraMatrix[9], const double adapt[9]) {
    int32_t n = 2;
    int32_t pos[17] = {0, 4096};
    std::vector<long long> values(17 * 17 * 17 * 3, 0);
    if (useCameraTable) {
        n = camera.nodeCount;
        if (n < 2 || n > 17) return 3;
        for (int32_t i = 0; i < n; ++i) pos[i] = camera.nodePos[i];
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = 0; b < n; ++b)
                for (int32_t c = 0; c < n; ++c) {
                    // The strides stay those of the 17-node grid even when n is smaller, in the
                    // camera nodes as in the result.
                    const int32_t at = a * kNodeStrideR + b * kNodeStrideG + c * kNodeStrideB;
                    // Camera node values are signed: the matrices have
                    // negative entries, so XYZ of saturated nodes can be.
                    const double xyz[3] = {static_cast<double>(static_cast<int16_t>(camera.nodes[at])),
                                           static_cast<double>(static_cast<int16_t>(camera.nodes[at + 1])),
                                           static_cast<double>(static_cast<int16_t>(camera.nodes[at + 2]))};
                    double rgb[3];
                    MatVec3(adapt, xyz, rgb);
                    for (int k = 0; k < 3; ++k) values[at + k] = TruncNode(rgb[k]);
                }
    } else {
        // The map is linear, so the eight corners of one cube are enough: interpolating between
        // them reproduces the matrix up to truncation, rounding and clamping.
        double m[9];
        MatMul3(adapt, cameraMatrix, m);
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t b = 0; b < 2; ++b)
                for (int32_t c = 0; c < 2; ++c) {
                    const int32_t at = a * kNodeStrideR + b * kNodeStrideG + c * kNodeStrideB;
                    const double p[3] = {static_cast<double>(pos[a]), static_cast<double>(pos[b]),
                                         static_cast<double>(pos[c])};
                    double rgb[3];
                    MatVec3(m, p, rgb);
                    for (int k = 0; k < 3; ++k) values[at + k] = TruncNode(rgb[k]);
                }
    }
    for (int32_t i = 1; i < n; ++i)
        if (pos[i] <= pos[i - 1]) return 3;
    // The scale below divides by the last position minus 1, which has to be positive.
    if (pos[n - 1] < 2) return 3;

    // Scale so that the input range 0..4500 spans the table: with positions
    // 0 and 4096 the top node lands on 4501.
    const double x = 4500.0 / (pos[n - 1] - 1);
    int32_t scaled[17] = {};
    for (int32_t i = 0; i < n; ++i) scaled[i] = static_cast<int32_t>(RoundHalfUpTrunc(x * pos[i]));
    // Scaling down can merge neighbours: with a last position of 45001 the scale is 0.1, so
    // positions 1 and 2 both become 0. Equal nodes would make the fraction divide by zero.
    for (int32_t i = 1; i < n; ++i)
        if (scaled[i] <= scaled[i - 1]) return 3;

    table.nodeCount = n;
    std::fill(std::begin(table.nodePos), std::end(table.nodePos), 0);
    std::copy(scaled, scaled + n, table.nodePos);
    std::fill(table.nodes.begin(), table.nodes.end(), 0);
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b)
            for (int32_t c = 0; c < n; ++c) {
                const int32_t at = a * kNodeStrideR + b * kNodeStrideG + c * kNodeStrideB;
                for (int k = 0; k < 3; ++k)
                    table.nodes[at + k] = ClampNode(RoundHalfUpTrunc(x * static_cast<double>(values[at + k])));
            }

    // Index tables: interval and 14-bit fraction for every input value. At
    // or above the last node the fraction is that of last node - 1; below
    // the first node the lookup holds at the first node.
    const int32_t last = scaled[n - 1];
    // Carried across the loop, since v only rises and the interval never has to step back.
    int32_t i = 0;
    for (int32_t v = 0; v < 32768; ++v) {
        int32_t at = v;
        int32_t iv;
        if (v >= last) {
            iv = n - 2;
            at = last - 1;
        } else {
            while (i < n - 2 && v >= scaled[i + 1]) ++i;
            iv = i;
        }
        int32_t f = 0;
        // With nodes at 0 and 4501, input 2250 gives 16384 x 2250 / 4501, about 8190. Inputs from
        // 4501 up use 4500 and give 16380, just short of the full weight 16384.
        if (at > scaled[iv])
            f = static_cast<int32_t>(RoundHalfUpTrunc(16384.0 * (at - scaled[iv]) / (scaled[iv + 1] - scaled[iv])));
        table.interval[v] = static_cast<uint8_t>(iv);
        table.fraction[v] = static_cast<uint16_t>(f);
    }
    PrepareLookupIndex(table);
    return 0;
}

}  // namespace lumidesk
