// The public entry points of the .qrf reader (QrfReader, the sources and the
// small helpers of qrf_reader.h). The reading itself lives in its parts:
//   qrf_directory     header, directories, the walk to the maker note, the check
//   qrf_entry_lists   the full read into RAW_INFO's entry lists
//   qrf_tag_tables    which record value each tag fills; the picture settings
//   qrf_sensor_data   the packed 12-bit sensor data
//   qrf_thumbnail     the small RGB thumbnail
//   qrf_preview_jpeg  the embedded JPEG preview
#include "engine/qrf_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/qrf_entry_lists.h"
#include "engine/qrf_preview_jpeg.h"
#include "engine/qrf_sensor_data.h"
#include "engine/qrf_tag_tables.h"
#include "engine/qrf_thumbnail.h"
#include "shared/safe_file.h"

// Frees each entry's own value before the array that holds the pointers. Clearing entries and
// count makes a second call do nothing, which matters because RawInfoHolder's destructor calls
// this again after an explicit call.
extern "C" void RawInfoFreeLists(RAW_INFO* info) {
    if (!info) return;
    RAW_ENTRY_LIST* lists[4] = {&info->ifd0List, &info->rawList, &info->exifList, &info->makerList};
    for (RAW_ENTRY_LIST* list : lists) {
        if (list->entries) {
            for (uint32_t i = 0; i < list->count; ++i) std::free(list->entries[i].data);
            std::free(list->entries);
        }
        list->entries = nullptr;
        list->count = 0;
    }
}

namespace lumidesk {

// ---------------------------------------------------------------------------
// Sources

FileSource::~FileSource() {
    if (file_) std::fclose(static_cast<FILE*>(file_));
}

bool FileSource::open(const char* path) {
    // Releases a file that is still open, so the object can be reused; if the new open fails, the
    // source stays closed with size 0.
    close();
    // Only a regular file: a FIFO or device named like a raw file must not
    // block the reader.
    FILE* f = path ? CSafeFile::OpenStreamForReading(path) : nullptr;
    if (!f) return false;
    // The size is taken once, by seeking to the end. The position left behind does not matter
    // because readAt seeks before it reads.
    if (fseeko(f, 0, SEEK_END) != 0) { std::fclose(f); return false; }
    off_t end = ftello(f);
    if (end < 0) { std::fclose(f); return false; }
    file_ = f;
    size_ = static_cast<uint64_t>(end);
    return true;
}

bool FileSource::close() {
    if (!file_) return true;
    // The stream is gone even when fclose reports an error, so file_ is cleared either way and the
    // destructor cannot close it twice.
    int rc = std::fclose(static_cast<FILE*>(file_));
    file_ = nullptr;
    size_ = 0;
    return rc == 0;
}

bool FileSource::readAt(uint64_t offset, void* out, size_t n) {
    // Written as a subtraction because offset + n could wrap around; the test before it keeps
    // size_ - offset from going below zero. With size 100 and offset 90, n = 10 passes and n = 11
    // is refused.
    if (!file_ || offset > size_ || n > size_ - offset) return false;
    if (n == 0) return true;
    FILE* f = static_cast<FILE*>(file_);
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    // A short read counts as a failure, for instance when the file has shrunk since it was opened.
    return std::fread(out, 1, n, f) == n;
}

// Callers of this form may pass memory that is not zeroed, so the part readAtZeroed leaves
// untouched is cleared here.
bool MemorySource::readAt(uint64_t offset, void* out, size_t n) {
    size_t written = 0;
    if (!readAtZeroed(offset, out, n, &written)) return false;
    std::memset(static_cast<uint8_t*>(out) + written, 0, n - written);
    return true;
}

// The range is checked against the logical size, but only real data is copied. With 100 data bytes
// and a logical size of 1000, reading 50 bytes at 80 copies 20 and reports 20; reading at 200
// copies nothing and reports 0.
bool MemorySource::readAtZeroed(uint64_t offset, void* out, size_t n, size_t* written) {
    *written = 0;
    if (offset > logical_ || n > logical_ - offset) return false;
    if (offset < size_) {
        const size_t inData = static_cast<size_t>(size_ - offset) < n ? static_cast<size_t>(size_ - offset) : n;
        std::memcpy(out, data_ + offset, inData);
        *written = inData;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Small helpers

uint64_t RawRowLength(uint64_t width) {
    // Width 4012 gives 4012 - 2 + 10 = 4020, while 4020 stays as it is. The sensor rows are packed
    // in groups of ten samples, and ReadSensorData refuses a row length that is not a multiple of
    // ten.
    return width % 10 == 0 ? width : width - width % 10 + 10;
}

// Code 129 gives -2, 131 gives 0 and 133 gives 2. An unknown code also gives 0, so the result
// alone does not tell it from the middle setting.
int32_t PictureCodeToAdjust(uint16_t code) { return code >= 129 && code <= 133 ? int32_t(code) - 131 : 0; }
// The same codes on a scale that starts at zero: 129 gives 0 and 133 gives 4.
int32_t PictureCodeToNoise(uint16_t code) { return code >= 129 && code <= 133 ? int32_t(code) - 129 : 0; }

const RAW_ENTRY* FindRawEntry(const RAW_ENTRY_LIST& list, uint16_t tag) {
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.entries[i].tag == tag) return &list.entries[i];
    return nullptr;
}

// Marks a reader busy for the duration of one read.
class ReaderBusyGuard {
public:
    // The exchange sets the flag only if it was clear, in one atomic step. A guard that loses
    // keeps acquired_ false, so its destructor leaves the running read's flag alone.
    explicit ReaderBusyGuard(QrfReader& r) : reader_(r) {
        bool expected = false;
        acquired_ = reader_.busy_.compare_exchange_strong(expected, true);
    }
    ~ReaderBusyGuard() {
        if (acquired_) reader_.busy_.store(false);
    }
    bool acquired() const { return acquired_; }

private:
    QrfReader& reader_;
    bool acquired_ = false;
};

namespace {

// Runs one read while the reader is marked busy (kRawBusy when another read
// holds it); a failed allocation inside the read becomes kRawNoMemory.
template <typename Read>
int RunBusy(QrfReader& reader, Read read) {
    // Held until the read has returned or thrown. A read must not call another public read of the
    // same reader, or the inner one gets kRawBusy.
    ReaderBusyGuard guard(reader);
    if (!guard.acquired()) return kRawBusy;
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return kRawNoMemory;
    }
}

// Opens the file for one read; openFailure when it cannot be opened.
template <typename Read>
int WithFile(const char* path, int openFailure, Read read) {
    // The destructor closes the file, so an error on closing goes unreported here; checkFile opens
    // its own source in order to report it.
    FileSource src;
    if (!src.open(path)) return openFailure;
    return read(src);
}

// Strictly less, so that the terminating zero fits too.
bool PathFits(const char* path) { return std::strlen(path) < RAW_PATH_CAPACITY; }

}  // namespace

// ---------------------------------------------------------------------------
// QrfReader

int QrfReader::checkFile(const char* path) {
    // Arguments are tested before the busy flag, so a null path gives kRawBadArgument even while
    // another read runs. The other methods keep this order.
    if (!path) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        FileSource src;
        if (!src.open(path)) return kRawCheckOpenFailed;
        const int rc = qrf::CheckStructure(src);
        // A failed close is reported only when the check itself passed; otherwise the check's own
        // status wins.
        if (!src.close() && rc == kRawOk) return kRawCloseFailed;
        return rc;
    });
}

int QrfReader::checkSource(RawSource& src) {
    return RunBusy(*this, [&]() -> int { return qrf::CheckStructure(src); });
}

int QrfReader::readInfo(const char* path, RAW_INFO* info) {
    if (!path || !info) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        // Done inside the busy section, so a refused read leaves info untouched. Lists from an
        // earlier read must be freed beforehand, because the zeroing drops their pointers.
        std::memset(info, 0, sizeof *info);
        if (!PathFits(path)) return kRawPathTooLong;
        // Kept because readSensorData opens the file again by this path.
        std::memcpy(info->path, path, std::strlen(path) + 1);
        return WithFile(path, kRawCannotOpen, [&](RawSource& src) -> int { return qrf::ReadInfo(src, info); });
    });
}

int QrfReader::readInfoFrom(RawSource& src, RAW_INFO* info) {
    if (!info) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        std::memset(info, 0, sizeof *info);
        return qrf::ReadInfo(src, info);
    });
}

size_t QrfReader::sensorSampleCount(const RAW_INFO& info) {
    // The number of samples dst must hold for readSensorData; the factors are widened first so
    // that the product is formed in size_t.
    return size_t(info.rowLength) * size_t(info.sensorHeight);
}

int QrfReader::readSensorData(const RAW_INFO& info, uint16_t* dst, size_t dstSamples) {
    if (!dst) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        // Needs the path that readInfo stored. readInfoFrom copies none, so its info goes with
        // readSensorDataFrom.
        return WithFile(info.path, kRawCannotOpen,
                        [&](RawSource& src) -> int { return qrf::ReadSensorData(src, info, dst, dstSamples); });
    });
}

int QrfReader::readSensorDataFrom(RawSource& src, const RAW_INFO& info, uint16_t* dst, size_t dstSamples) {
    if (!dst) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return qrf::ReadSensorData(src, info, dst, dstSamples); });
}

int QrfReader::readThumbnail(const char* path, int32_t* width, int32_t* height, uint8_t* buffer,
                             RAW_THUMB_INFO* thumb) {
    if (!path || !width || !height) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        // A file that cannot be opened gives 1024 here, the one code thumbnail callers expect for
        // an unreadable thumbnail, rather than kRawCannotOpen.
        return WithFile(path, kRawPathTooLong,
                        [&](RawSource& src) -> int { return qrf::ReadThumbnail(src, width, height, buffer, thumb); });
    });
}

int QrfReader::readThumbnailFrom(RawSource& src, int32_t* width, int32_t* height, uint8_t* buffer,
                                 RAW_THUMB_INFO* thumb) {
    if (!width || !height) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return qrf::ReadThumbnail(src, width, height, buffer, thumb); });
}

int QrfReader::locatePreview(const char* path, uint32_t* offset, uint32_t* length) {
    if (!path || !offset || !length) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        *offset = 0;
        *length = 0;
        // The outputs are cleared above because LocatePreview, which clears them itself, is never
        // reached when the file cannot be opened.
        return WithFile(path, kRawCannotOpen,
                        [&](RawSource& src) -> int { return qrf::LocatePreview(src, offset, length); });
    });
}

int QrfReader::locatePreviewFrom(RawSource& src, uint32_t* offset, uint32_t* length) {
    if (!offset || !length) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return qrf::LocatePreview(src, offset, length); });
}

int QrfReader::decodePreview(const char* path, uint8_t* bgrBottomUp) {
    if (!path || !bgrBottomUp) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        // A failed open is reported as a preview failure, so a caller need not tell it from a
        // missing or broken preview.
        return WithFile(path, kRawPreviewFailed,
                        [&](RawSource& src) -> int { return qrf::DecodePreview(src, bgrBottomUp); });
    });
}

int QrfReader::decodePreviewFrom(RawSource& src, uint8_t* bgrBottomUp) {
    if (!bgrBottomUp) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return qrf::DecodePreview(src, bgrBottomUp); });
}

int QrfReader::readPictureSettings(const char* path, PICTURE_SETTINGS* out) {
    if (!path || !out) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int {
        // When the open fails, out keeps its old contents, since the zeroing happens inside
        // qrf::ReadPictureSettings.
        return WithFile(path, kRawCannotOpen, [&](RawSource& src) -> int { return qrf::ReadPictureSettings(src, out); });
    });
}

int QrfReader::readPictureSettingsFrom(RawSource& src, PICTURE_SETTINGS* out) {
    if (!out) return kRawBadArgument;
    return RunBusy(*this, [&]() -> int { return qrf::ReadPictureSettings(src, out); });
}

}  // namespace lumidesk
