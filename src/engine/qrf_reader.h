// Reader of the camera's .qrf raw files.
//
// A .qrf file is a TIFF-like container: an 8-byte header, IFD0 (a small RGB
// thumbnail and pointers), a raw image directory with the packed 12-bit
// sensor data, an Exif directory and a maker note with the camera's own
// directory, which also points to an embedded 640 x 424 JPEG preview.
//
// The reader understands exactly that layout. Every offset and count taken
// from a file is checked against the file's size before it is used, and no
// allocation is sized by a count the file has not backed with bytes.
//
// Two reader objects exist in the engine (preview and batch) so that both can
// read at the same time. Each reads one file at a time; a read started while
// another runs on the same object is refused with 257.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "shared/raw_info.h"

namespace lumidesk {

// Status codes of the reader; the engine passes them through unchanged.
enum RawStatus : int {
    kRawOk = 0,
    kRawBadArgument = 256,    // null argument, or the maker-note signature is unreadable
    kRawBusy = 257,           // a second read on a busy reader
    kRawNoMemory = 272,
    kRawCheckOpenFailed = 288,
    kRawCloseFailed = 289,
    kRawReadFailed = 290,     // read, seek or position failure
    kRawCannotOpen = 291,     // the file cannot be opened for a full read
    kRawStructure = 512,      // structure or required-value error
    kRawForeignMaker = 513,   // the maker note is not the camera maker's
    kRawPathTooLong = 1024,   // also: the small thumbnail cannot be read
    kRawPreviewFailed = 1280  // the embedded JPEG preview is missing, foreign or broken
};

// Files of the camera are always larger than this many bytes.
constexpr uint64_t kRawMinimumFileSize = 0x7FFFFF + 1;

// Size of the embedded JPEG preview.
constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 424;
constexpr size_t kPreviewRowBytes = kPreviewWidth * 3;

// Random access to the bytes of one raw file.
class RawSource {
public:
    virtual ~RawSource() = default;
    virtual uint64_t size() const = 0;
    // Reads n bytes at offset; false (nothing promised about out) when the
    // range is not inside the source or the read fails.
    virtual bool readAt(uint64_t offset, void* out, size_t n) = 0;
    // The same read into memory that already holds zeros: a source may leave
    // the bytes it knows to be zero untouched. *written tells how many bytes
    // from the start may be other than zero (the rest are zero).
    virtual bool readAtZeroed(uint64_t offset, void* out, size_t n, size_t* written) {
        *written = n;
        return readAt(offset, out, n);
    }
};

// A raw file read through buffered standard file I/O.
class FileSource : public RawSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    bool open(const char* path);
    // Closes the file; false when closing fails.
    bool close();
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void* out, size_t n) override;

private:
    void* file_ = nullptr;  // FILE*
    uint64_t size_ = 0;
};

// Bytes in memory, optionally followed by zero bytes up to a larger
// logical size (no memory is spent on the zeros).
class MemorySource : public RawSource {
public:
    MemorySource(const uint8_t* data, size_t size, uint64_t logicalSize = 0)
        : data_(data), size_(size), logical_(logicalSize > size ? logicalSize : size) {}
    uint64_t size() const override { return logical_; }
    bool readAt(uint64_t offset, void* out, size_t n) override;
    bool readAtZeroed(uint64_t offset, void* out, size_t n, size_t* written) override;   // past the data: nothing written

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t logical_;
};

// Row length L for sensor width W: W rounded up to a multiple of 10.
uint64_t RawRowLength(uint64_t width);

// Unpacks one group of 16 bytes into 10 samples of 12 bits.
void UnpackGroup12(const uint8_t in[16], uint16_t out[10]);

// Picture-setting codes 129..133 to record values.
int32_t PictureCodeToAdjust(uint16_t code);   // code - 131, else 0
int32_t PictureCodeToNoise(uint16_t code);    // code - 129, else 0

class QrfReader {
public:
    // The validity check: size, byte-order mark, directory chain, maker-note
    // signature, raw data format.
    int checkFile(const char* path);
    int checkSource(RawSource& src);

    // Zero-fills info and reads header, IFD0, Exif directory, maker note and
    // raw image directory, keeping the values and the entry lists. The lists
    // are allocated even on failure; the caller frees them (RawInfoFreeLists).
    int readInfo(const char* path, RAW_INFO* info);
    int readInfoFrom(RawSource& src, RAW_INFO* info);

    // L x H samples.
    static size_t sensorSampleCount(const RAW_INFO& info);

    // Zero-fills dst (L x H samples) and unpacks the sensor data of the file
    // named in info.
    int readSensorData(const RAW_INFO& info, uint16_t* dst, size_t dstSamples);
    int readSensorDataFrom(RawSource& src, const RAW_INFO& info, uint16_t* dst, size_t dstSamples);

    // Two-call thumbnail read. Without a buffer: checks the file and returns
    // the picture width and height with the geometry in thumb. With a buffer
    // (rows of width x 3 bytes padded to a multiple of 4): reads the picture
    // from the place thumb gives, bottom row first, blue-green-red.
    // Any failure is 1024.
    int readThumbnail(const char* path, int32_t* width, int32_t* height, uint8_t* buffer,
                      RAW_THUMB_INFO* thumb);
    int readThumbnailFrom(RawSource& src, int32_t* width, int32_t* height, uint8_t* buffer,
                          RAW_THUMB_INFO* thumb);

    // Offset of the embedded JPEG preview (0 when absent or unreachable) and
    // its entry's count.
    int locatePreview(const char* path, uint32_t* offset, uint32_t* length);
    int locatePreviewFrom(RawSource& src, uint32_t* offset, uint32_t* length);

    // Decodes the embedded preview into 640 x 424 pixels, rows of 1920 bytes,
    // bottom row first, blue-green-red. A preview of another size or
    // component count, or any read or decode failure, is 1280.
    int decodePreview(const char* path, uint8_t* bgrBottomUp);
    int decodePreviewFrom(RawSource& src, uint8_t* bgrBottomUp);

    // Colour mode, monochrome filter and the five picture settings.
    int readPictureSettings(const char* path, PICTURE_SETTINGS* out);
    int readPictureSettingsFrom(RawSource& src, PICTURE_SETTINGS* out);

private:
    std::atomic<bool> busy_{false};
    friend class ReaderBusyGuard;
};

// Owns a RAW_INFO and frees its lists.
struct RawInfoHolder {
    RAW_INFO info{};
    RawInfoHolder() = default;
    ~RawInfoHolder() { RawInfoFreeLists(&info); }
    RawInfoHolder(const RawInfoHolder&) = delete;
    RawInfoHolder& operator=(const RawInfoHolder&) = delete;
};

// Finds an entry of a list by tag (first in file order), or nullptr.
const RAW_ENTRY* FindRawEntry(const RAW_ENTRY_LIST& list, uint16_t tag);

}  // namespace lumidesk
