// libFuzzer target for the .qrf reader. The input is the start of a raw
// file; it is followed by zero bytes up to the smallest size a camera file
// has, so that the size test passes and the directory parsing, the value
// copies, the sensor unpacking, the thumbnail and the preview's place all see
// hostile bytes. Decoding the preview picture (a whole 640 x 424 JPEG, about
// as costly as everything else together) has its own target,
// fuzz_qrf_preview, so that this one runs thousands of inputs a second. Every entry point must return a status, never crash,
// read out of bounds or allocate by an unchecked count.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/qrf_reader.h"

using namespace lumidesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource src(data, size, kRawMinimumFileSize);
    QrfReader reader;
    reader.checkSource(src);

    {
        RawInfoHolder h;
        if (reader.readInfoFrom(src, &h.info) == kRawOk) {
            // readInfo guarantees the packed rows lie inside the source;
            // keep each run quick by unpacking only modest sensors.
            const size_t n = QrfReader::sensorSampleCount(h.info);
            if (n <= (size_t(1) << 16)) {
                // Exactly sized, so any write past the end is seen; not
                // cleared, since the reader fills it itself.
                std::unique_ptr<uint16_t[]> sensor(new uint16_t[n]);
                reader.readSensorDataFrom(src, h.info, sensor.get(), n);
            }
        }
    }

    int32_t w = 0, hgt = 0;
    RAW_THUMB_INFO thumb{};
    if (reader.readThumbnailFrom(src, &w, &hgt, nullptr, &thumb) == kRawOk &&
        int64_t(w) * int64_t(hgt) <= (int64_t(1) << 16)) {
        std::unique_ptr<uint8_t[]> buf(new uint8_t[size_t((int64_t(w) * 3 + 3) & ~int64_t(3)) * size_t(hgt)]);
        reader.readThumbnailFrom(src, &w, &hgt, buf.get(), &thumb);
    }

    uint32_t offset = 0, length = 0;
    reader.locatePreviewFrom(src, &offset, &length);

    PICTURE_SETTINGS settings;
    reader.readPictureSettingsFrom(src, &settings);
    return 0;
}
