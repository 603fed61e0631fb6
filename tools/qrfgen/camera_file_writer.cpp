/*
 * Serialises a CAMERA_DATA block into the big-endian bytes of a camera parameter file and fills
 * such a block for the sample camera. BuildSampleCameraData derives both colour tables from the
 * default matrices; BuildCameraParamFile writes seven groups in a fixed order and notes where each
 * one starts. The directory lies in front of the groups but holds their offsets and sizes, so its
 * space is reserved first and filled in last. Numbers inside the groups pass through Put16 and are
 * scrambled, while the header word, directory, texts and zero filler are written plain.
 */
#include "qrfgen/camera_file_writer.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shared/byte_stream.h"
#include "engine/camera_params.h"
#include "qrfgen/qrf_writer.h"

namespace lumidesk::qrfgen {

const double kDefaultCameraMatrix[9] = {
    0.719242, 0.224019, 0.047765,
    0.310262, 0.856555, -0.166817,
    0.019649, -0.093262, 1.037313};
const double kDefaultIncandescentMatrix[9] = {
    0.743893273, 0.089348, 0.171943334,
    0.256484761, 0.771604, -0.067909867,
    0.000466983, -0.021382, 1.518139961};

namespace {

constexpr int kTagCount = 7;

void Put16(ByteWriter& w, uint16_t v) { w.u16be(ScrambleCameraValue(v)); }

// The halves are scrambled separately, high half first, so a 32-bit value is stored as two
// independent 16-bit ones.
void Put32(ByteWriter& w, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    Put16(w, static_cast<uint16_t>(u >> 16));
    Put16(w, static_cast<uint16_t>(u));
}

void PutRational(ByteWriter& w, double v) {
    int32_t num, den;
    ToRational(v, &num, &den);
    Put32(w, num);
    Put32(w, den);
}

// The file packs the grid to n x n x n nodes, while the block keeps a fixed lattice of 17 nodes
// per axis, hence the strides 867 = 17 x 17 x 3 and 51 = 17 x 3. A 2-node table takes 4 + 2 + 4 +
// 48 = 58 bytes.
void PutTable(ByteWriter& w, const CAM_COLOUR_TABLE& t, int gridOverride) {
    w.zeros(4);
    // An override equal to the table's own count falls through and writes the real data.
    if (gridOverride != 0 && gridOverride != t.nodeCount) {
        const int n = gridOverride;
        Put16(w, static_cast<uint16_t>(n));
        // Only the filler is clamped; the count above goes out as requested, cut to 16 bits. At
        // the limit of 18 the filler is 36 + 34992 = 35028 bytes.
        const int axis = n < 0 ? 0 : (n > kCameraGridMax + 1 ? kCameraGridMax + 1 : n);
        w.zeros(size_t(axis) * 2 + size_t(axis) * axis * axis * 6);
        return;
    }
    // The clamp keeps the loops inside the table's arrays, and the clamped count is the one
    // written, so count and data agree.
    const int n = t.nodeCount < 0 ? 0 : (t.nodeCount > kCameraGridMax ? kCameraGridMax : t.nodeCount);
    Put16(w, static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) Put16(w, t.nodePos[i]);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c)
                for (int k = 0; k < 3; ++k) Put16(w, t.nodes[867 * a + 51 * b + 3 * c + k]);
}

void PutText(ByteWriter& w, const char* field, size_t size, const char* replacement) {
    if (replacement) {
        w.text(replacement, size);
    } else {
        w.bytes(field, size);
    }
}

}  // namespace

// Works on the absolute value and puts the sign back on the numerator at the end. For 2.5 the
// first step gives 2/1 and leaves 0.5; the second has x = 2 and gives (2 x 2 + 1) / (2 x 1 + 0) =
// 5/2, which equals the input and ends the loop.
void ToRational(double v, int32_t* numerator, int32_t* denominator) {
    if (v == 0.0) {
        *numerator = 0;
        *denominator = 1;
        return;
    }
    if (!std::isfinite(v)) {
        *numerator = 1;
        *denominator = 0;
        return;
    }
    const double target = std::fabs(v);
    const int64_t kMax = INT32_MAX;
    if (target >= DBL_MAX) {   // what the reader makes of n / 0
        *numerator = 1;
        *denominator = 0;
        return;
    }
    // Too large for a 32-bit numerator: saturates to the largest magnitude over 1.
    if (target >= double(kMax)) {
        *numerator = v < 0 ? -INT32_MAX : INT32_MAX;
        *denominator = 1;
        return;
    }
    int64_t h2 = 0, h1 = 1, k2 = 1, k1 = 0;   // convergents n-2 and n-1
    int64_t bestH = 0, bestK = 1;
    double x = target;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(x);
        // Checked before the cast, so that ai and the products below stay within 64 bits.
        if (a > double(kMax)) break;
        const int64_t ai = static_cast<int64_t>(a);
        const int64_t h = ai * h1 + h2;
        const int64_t k = ai * k1 + k2;
        if (h > kMax || k > kMax) break;
        bestH = h;
        bestK = k;
        if (double(h) / double(k) == target) break;
        const double frac = x - a;
        // An exact integer has no further terms, and going on would divide by zero.
        if (frac <= 0.0) break;
        x = 1.0 / frac;
        h2 = h1; h1 = h;
        k2 = k1; k1 = k;
    }
    // Zero has returned already, so 0/1 here means that the next convergent's denominator did not
    // fit.
    if (bestH == 0 && bestK == 1) {
        // Smaller than 1 / INT32_MAX: the closest representable non-zero value.
        bestH = 1;
        bestK = kMax;
    }
    *numerator = static_cast<int32_t>(v < 0 ? -bestH : bestH);
    *denominator = static_cast<int32_t>(bestK);
}

// For the node at full blue (a = 0, b = 0, c = 1), component 1 is -0.166817 x 4096 = -683.28,
// truncated to -683 and stored in nodes[4] as 0xFD55.
void BuildMatrixColourTable(const double matrix[9], CAM_COLOUR_TABLE* table) {
    std::memset(table, 0, sizeof *table);
    table->nodeCount = 2;
    table->nodePos[0] = 0;
    table->nodePos[1] = 4096;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c) {
                const double rgb[3] = {4096.0 * a, 4096.0 * b, 4096.0 * c};
                for (int k = 0; k < 3; ++k) {
                    // Products and sums left to right, truncated toward zero.
                    const double v = matrix[3 * k] * rgb[0] + matrix[3 * k + 1] * rgb[1] + matrix[3 * k + 2] * rgb[2];
                    // Converting through signed types keeps negative components as two's
                    // complement; a negative double cast straight to uint16_t would be undefined.
                    const int32_t t = static_cast<int32_t>(v);
                    table->nodes[867 * a + 51 * b + 3 * c + k] = static_cast<uint16_t>(static_cast<int16_t>(t));
                }
            }
}

void BuildSampleCameraData(CAMERA_DATA* block, SampleToneTable tone) {
    // Clearing first leaves the two vectors zero and guarantees that the names end in a zero,
    // since strncpy below stops one byte short of the field.
    std::memset(block, 0, sizeof *block);
    std::strncpy(block->cameraName, kCameraName, sizeof block->cameraName - 1);
    std::strncpy(block->cameraId, kCameraIdentifier, sizeof block->cameraId - 1);
    for (int c = 0; c < 4; ++c)
        block->gains[c] = double(kSampleChannelGains[c][0]) / double(kSampleChannelGains[c][1]);
    for (auto& curve : block->curves)
        for (int i = 0; i < 4096; ++i) curve[i] = static_cast<uint16_t>(i);
    std::memcpy(block->matrix1, kDefaultCameraMatrix, sizeof block->matrix1);
    std::memcpy(block->matrix2, kDefaultIncandescentMatrix, sizeof block->matrix2);
    BuildMatrixColourTable(kDefaultCameraMatrix, &block->table1);
    BuildMatrixColourTable(kDefaultIncandescentMatrix, &block->table2);
    for (int e = 0; e < 32768; ++e) {
        if (tone == SampleToneTable::Identity) {
            block->toneTable[e] = static_cast<uint16_t>(e);
            continue;
        }
        const double g = 32768.0 * std::pow(e / 32767.0, 0.45);
        // The last entry, e = 32767, gives exactly 32768 and is held at 32767.
        block->toneTable[e] = g >= 32768.0 ? 32767 : static_cast<uint16_t>(g);
    }
}

std::vector<uint8_t> BuildCameraParamFile(const CAMERA_DATA& block, const CameraFileOptions& options) {
    ByteWriter w(ByteOrder::Big);
    w.u16be(options.headerWord);
    const size_t dirAt = w.size();
    w.zeros(kTagCount * 12);
    w.zeros(options.sectionPadding);

    // at[i] is the start of group i and at[i + 1] its end; the extra last element closes the tone
    // table.
    size_t at[kTagCount + 1];
    at[0] = w.size();
    PutText(w, block.cameraName, sizeof block.cameraName, options.cameraName);
    at[1] = w.size();
    PutText(w, block.cameraId, sizeof block.cameraId, options.cameraIdentifier);
    at[2] = w.size();
    for (double g : block.gains) PutRational(w, g);
    at[3] = w.size();
    for (const auto& curve : block.curves)
        for (uint16_t v : curve) Put16(w, v);
    // The matrices and vectors share one group: each matrix follows four plain zero bytes and is
    // followed by its vector.
    at[4] = w.size();
    w.zeros(4);
    for (double v : block.matrix1) PutRational(w, v);
    for (double v : block.vector1) PutRational(w, v);
    w.zeros(4);
    for (double v : block.matrix2) PutRational(w, v);
    for (double v : block.vector2) PutRational(w, v);
    at[5] = w.size();
    PutTable(w, block.table1, options.gridSize1);
    PutTable(w, block.table2, options.gridSize2);
    at[6] = w.size();
    for (uint16_t v : block.toneTable) Put16(w, v);
    at[7] = w.size();

    // Directory: one entry per item group (tag, type, count, offset). Only the
    // first offset is read back; the rest describe the file for people.
    static const uint16_t kTypes[kTagCount] = {2, 2, 10, 3, 7, 7, 3};
    std::vector<uint8_t>& buf = w.buffer();
    for (int i = 0; i < kTagCount; ++i) {
        const size_t e = dirAt + size_t(i) * 12;
        const size_t bytes = at[i + 1] - at[i];
        // Counts are in units of the type: 2 bytes for type 3, 8 bytes for a rational of type 10,
        // single bytes otherwise. A 32-byte group of rationals therefore has count 4.
        const uint32_t count = kTypes[i] == 3 ? uint32_t(bytes / 2) : kTypes[i] == 10 ? uint32_t(bytes / 8) : uint32_t(bytes);
        const uint32_t fields[3] = {uint32_t(kTypes[i]), count, uint32_t(at[i])};
        // Written by hand in big-endian order, because the writer has already moved past the
        // directory. Tags run from 1 to 7.
        buf[e] = 0;
        buf[e + 1] = uint8_t(i + 1);
        buf[e + 2] = uint8_t(fields[0] >> 8);
        buf[e + 3] = uint8_t(fields[0]);
        for (int k = 0; k < 2; ++k)
            for (int b = 0; b < 4; ++b) buf[e + 4 + 4 * k + b] = uint8_t(fields[1 + k] >> (24 - 8 * b));
    }
    std::vector<uint8_t> out = std::move(buf);
    // The cut comes after the directory is filled in, so its offsets still describe the full file.
    // A limit at or above the full size changes nothing.
    if (options.truncateTo && options.truncateTo < out.size()) out.resize(options.truncateTo);
    return out;
}

bool WriteCameraParamFile(const std::string& path, const CAMERA_DATA& block, const CameraFileOptions& options) {
    return WriteBytes(path, BuildCameraParamFile(block, options));
}

}  // namespace lumidesk::qrfgen
