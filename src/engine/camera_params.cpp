/*
 * Decodes a camera parameter file into a CAMERA_DATA block and chooses which camera data a
 * development uses: the record's override, the file or the built-in data. The memory and the path
 * entry points both find the data section through the first directory entry and share
 * ParseSection. That reads strictly in file order, so a dropped or reordered read would shift the
 * items after it. A failed read leaves the block zero-filled.
 */
#include "engine/camera_params.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shared/byte_stream.h"

namespace lumidesk {

const char* const kCameraName = "ORVEL_T-Q9";
const char* const kCameraIdentifier = "K37219-5300";

namespace {

// Bit i of a value is stored at bit (7 i + 3) mod 16.
constexpr int StoredBit(int i) { return (7 * i + 3) & 15; }

uint16_t U16(ByteReader& r) { return UnscrambleCameraValue(r.u16be()); }

// The halves are read in two statements because a single expression would leave open which read
// runs first. Halves 0x0001 and 0x0002 give 65538.
int32_t S32(ByteReader& r) {
    uint32_t hi = U16(r);
    uint32_t lo = U16(r);
    return static_cast<int32_t>(hi << 16 | lo);
}

double Rational(ByteReader& r) {
    int32_t num = S32(r);
    int32_t den = S32(r);
    return CameraRationalValue(num, den);
}

int ReadTable(ByteReader& r, CAM_COLOUR_TABLE* t) {
    r.skip(4);
    const uint16_t n = U16(r);
    if (!r.ok()) return kCameraFileShort;
    if (n < 1 || n > kCameraGridMax) return kCameraFileBadGrid;
    // Check the table's whole extent before filling the block.
    if (!r.has(r.pos(), size_t(n) * 2 + size_t(n) * n * n * 6)) return kCameraFileShort;
    t->nodeCount = n;
    for (int i = 0; i < n; ++i) t->nodePos[i] = U16(r);
    // The strides are those of a full 17-node grid (867 = 17 * 17 * 3, 51 = 17 * 3) whatever n is,
    // so a smaller table leaves gaps. With n = 2, entry (1, 1, 1) starts at 867 + 51 + 3 = 921.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c)
                for (int k = 0; k < 3; ++k) t->nodes[867 * a + 51 * b + 3 * c + k] = U16(r);
    return r.ok() ? kCameraFileOk : kCameraFileShort;
}

// Decodes the data section starting at the reader's position.
int ParseSection(ByteReader& r, CAMERA_DATA* c) {
    std::memset(c, 0, sizeof *c);
    r.bytes(c->cameraName, sizeof c->cameraName);
    r.bytes(c->cameraId, sizeof c->cameraId);
    for (double& g : c->gains) g = Rational(r);
    for (auto& curve : c->curves)
        for (uint16_t& v : curve) v = U16(r);
    r.skip(4);
    for (double& v : c->matrix1) v = Rational(r);
    for (double& v : c->vector1) v = Rational(r);
    r.skip(4);
    for (double& v : c->matrix2) v = Rational(r);
    for (double& v : c->vector2) v = Rational(r);
    // One check covers the reads above; a section that is short by now ends here, before a grid
    // size is read from it.
    if (!r.ok()) return kCameraFileShort;
    int rc = ReadTable(r, &c->table1);
    if (rc == kCameraFileOk) rc = ReadTable(r, &c->table2);
    if (rc != kCameraFileOk) return rc;
    for (uint16_t& v : c->toneTable) v = U16(r);
    return r.ok() ? kCameraFileOk : kCameraFileShort;
}

uint32_t SectionOffset(const uint8_t* header) {
    ByteReader r(header, kCameraFileHeaderSize, ByteOrder::Big);
    r.skip(2);   // header word
    r.skip(8);   // first entry: tag, type, count
    return r.u32be();
}

// Compares a fixed-size text field with a zero-terminated text.
bool FieldEquals(const char* field, size_t size, const char* text) {
    size_t n = strnlen(field, size);
    // n < size demands a terminator within the field: a text that fills it to the last byte does
    // not match.
    return n < size && n == std::strlen(text) && std::memcmp(field, text, n) == 0;
}

}  // namespace

// Bit 0 goes to 3 and bit 1 to 10, so 0x0003 becomes 0x0408; bit 2 wraps round, 17 mod 16 = 1.
uint16_t ScrambleCameraValue(uint16_t v) {
    uint16_t out = 0;
    for (int i = 0; i < 16; ++i)
        if (v & (1u << i)) out |= uint16_t(1u << StoredBit(i));
    return out;
}

// Tests the stored position and sets the plain one, so 0x0408 gives 0x0003 again.
uint16_t UnscrambleCameraValue(uint16_t v) {
    uint16_t out = 0;
    for (int i = 0; i < 16; ++i)
        if (v & (1u << StoredBit(i))) out |= uint16_t(1u << i);
    return out;
}

double CameraRationalValue(int32_t numerator, int32_t denominator) {
    // Tested before the denominator, so 0 / 0 gives 0.0 and not DBL_MAX.
    if (numerator == 0) return 0.0;
    if (denominator == 0) return DBL_MAX;
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

int ParseCameraParamFile(const uint8_t* data, size_t size, CAMERA_DATA* block) {
    if (!block) return kCameraFileOpenFailed;
    std::memset(block, 0, sizeof *block);
    if (!data || size < kCameraFileHeaderSize) return kCameraFileShort;
    const uint32_t offset = SectionOffset(data);
    ByteReader r(data, size, ByteOrder::Big);
    if (!r.seek(offset)) return kCameraFileShort;
    int rc = ParseSection(r, block);
    // A failure can come after the gains and curves were filled in, so the partial block is wiped.
    if (rc != kCameraFileOk) std::memset(block, 0, sizeof *block);
    return rc;
}

int ReadCameraParamFile(const char* path, CAMERA_DATA* block) {
    if (!block) return kCameraFileOpenFailed;
    std::memset(block, 0, sizeof *block);
    if (!path) return kCameraFileOpenFailed;
    FILE* f = std::fopen(path, "rb");
    if (!f) return kCameraFileOpenFailed;
    uint8_t header[kCameraFileHeaderSize];
    int rc = kCameraFileShort;
    if (std::fread(header, 1, sizeof header, f) == sizeof header) {
        const uint32_t offset = SectionOffset(header);
        // The section is at most kCameraSectionMaxSize bytes; read what the
        // file holds of it and let the decoder find any short item.
        if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0) {
            std::vector<uint8_t> section(kCameraSectionMaxSize);
            size_t got = std::fread(section.data(), 1, section.size(), f);
            // The reader is given only the bytes read, so the zeros behind them in the buffer
            // count as missing, not as values.
            ByteReader r(section.data(), got, ByteOrder::Big);
            rc = ParseSection(r, block);
        }
    }
    std::fclose(f);
    if (rc != kCameraFileOk) std::memset(block, 0, sizeof *block);
    return rc;
}

int CheckCameraIdentity(const CAMERA_DATA& block) {
    if (!FieldEquals(block.cameraName, sizeof block.cameraName, kCameraName)) return kCameraIdentityFailed;
    if (!FieldEquals(block.cameraId, sizeof block.cameraId, kCameraIdentifier)) return kCameraIdentityFailed;
    return 0;
}

CameraDataSource SelectCameraData(const char* path, const ENHANCE_PARAM* record, CAMERA_DATA* block) {
    if (record && record->cameraDataOverride != 0) {
        std::memcpy(block, &record->cameraData, sizeof *block);
        return CameraDataSource::Override;
    }
    // The identity is checked after a full decode, so a file of another camera leaves the block
    // filled; the wipe below clears it.
    if (path && ReadCameraParamFile(path, block) == kCameraFileOk && CheckCameraIdentity(*block) == 0)
        return CameraDataSource::File;
    std::memset(block, 0, sizeof *block);
    return CameraDataSource::BuiltIn;
}

}  // namespace lumidesk
