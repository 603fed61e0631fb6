// libFuzzer target for the desktop thumbnailer. The input (the start of a
// raw file, padded with zero bytes to a camera file's smallest size; its last
// byte also chooses the size asked for) is handed to the thumbnailer as a file,
// as a file manager would hand it: every input must end with a status and,
// on success, a picture of at most the size asked for.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browse/cli/qrf_thumbnailer.h"
#include "engine/qrf_reader.h"

using namespace lumidesk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static CQrfThumbnailer thumbnailer;
    const int side = 1 + data[size - 1];
    const int fd = ::memfd_create("fuzz_thumbnailer", MFD_CLOEXEC);
    if (fd < 0) return 0;
    // The zero bytes up to the smallest size come from growing the file: no
    // megabytes of zeros are written for every input.
    const off_t length = off_t(size < kRawMinimumFileSize ? kRawMinimumFileSize : size);
    if (::write(fd, data, size) == ssize_t(size) && ::ftruncate(fd, length) == 0) {
        ThumbnailPicture picture;
        if (thumbnailer.Render("/proc/self/fd/" + std::to_string(fd), side, &picture) == CQrfThumbnailer::kOk) {
            if (picture.width < 1 || picture.height < 1 || picture.width > side || picture.height > side ||
                picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
                std::abort();
            }
        }
    }
    ::close(fd);
    return 0;
}
