// The engine interface operations of the preview engine, the stateless
// helpers and the tool-parameter loading. Each operation checks, in order,
// that its engine exists (258), its arguments (256) and the file id (1280);
// internal failures reach the caller only through ToEngineStatus, and a
// failed allocation is 272.
#include "engine/engine_api.h"

#include <cstring>
#include <new>

#include "engine/engine_status.h"
#include "engine/preview_engine.h"
#include "engine/tool_params.h"

using lumidesk::PreviewEngine;
using lumidesk::PreviewFile;
using lumidesk::StatusSource;
using lumidesk::ThePreviewEngine;
using lumidesk::ToEngineStatus;

namespace {

// Looks up a registered file; 1280 when unknown.
int FindFile(PreviewEngine& engine, int32_t id, PreviewFile** out) {
    *out = engine.find(id);
    return *out ? ENG_OK : ENG_FILE_ERROR;
}

// Bytes per row of a 24-bit image handed across the interface.
size_t Stride8(int32_t width) { return (size_t(width) * 3 + 3) & ~size_t(3); }

// Quarter-turn rotation of a 24-bit image; rows and columns counted from the
// first row in memory. Output (i, j) of 90 is source (H-1-j, i); of 180
// source (H-1-i, W-1-j); of 270 source (j, W-1-i).
bool RotateRgb8(int32_t w, int32_t h, const uint8_t* src, uint8_t* dst, int32_t angle) {
    const size_t ss = Stride8(w);
    if (angle == 180) {
        const size_t ds = Stride8(w);
        for (int32_t i = 0; i < h; ++i) {
            uint8_t* out = dst + size_t(i) * ds;
            const uint8_t* in = src + size_t(h - 1 - i) * ss;
            for (int32_t j = 0; j < w; ++j) std::memcpy(out + 3 * size_t(j), in + 3 * size_t(w - 1 - j), 3);
        }
        return true;
    }
    if (angle != 90 && angle != 270) return false;
    const size_t ds = Stride8(h);   // output rows hold H pixels
    for (int32_t i = 0; i < w; ++i) {
        uint8_t* out = dst + size_t(i) * ds;
        for (int32_t j = 0; j < h; ++j) {
            const uint8_t* in = angle == 90 ? src + size_t(h - 1 - j) * ss + 3 * size_t(i)
                                            : src + size_t(j) * ss + 3 * size_t(w - 1 - i);
            std::memcpy(out + 3 * size_t(j), in, 3);
        }
    }
    return true;
}

}  // namespace

extern "C" {

int EngCreatePreviewEngine(void) {
    return lumidesk::CreateThePreviewEngine();
}

int EngDestroyPreviewEngine(void) {
    lumidesk::DestroyThePreviewEngine();
    return ENG_OK;
}

int EngOpenFile(const char* path, int32_t* id) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (!path || !id) return ENG_BAD_ARGUMENT;
    try {
        return engine->openFile(path, id);
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
}

int EngCloseAllFiles(void) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    engine->closeAll();
    return ENG_OK;
}

int EngGetThumbnail(int32_t id, uint8_t* buffer) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !buffer) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = FindFile(*engine, id, &file)) return rc;
    const int rc = engine->reader().decodePreview(file->path, buffer);
    if (rc == lumidesk::kRawNoMemory) return ENG_OUT_OF_MEMORY;
    return rc == lumidesk::kRawOk ? ENG_OK : ENG_FILE_ERROR;
}

int EngGetImageSize(int32_t id, int32_t size[2]) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !size) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = FindFile(*engine, id, &file)) return rc;
    size[0] = ENG_IMAGE_WIDTH;
    size[1] = ENG_IMAGE_HEIGHT;
    return ENG_OK;
}

int EngReadThumbnail(const char* path, int32_t* width, int32_t* height, uint8_t* buffer,
                     RAW_THUMB_INFO* info) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (!path || !width || !height) return ENG_BAD_ARGUMENT;
    if (buffer && (*width <= 0 || *height <= 0)) return ENG_BAD_ARGUMENT;
    if (std::strlen(path) >= ENG_PATH_CAPACITY) return ENG_PATH_TOO_LONG;
    const int rc = engine->reader().readThumbnail(path, width, height, buffer, info);
    if (rc == lumidesk::kRawOk) return ENG_OK;
    if (rc == lumidesk::kRawNoMemory) return ENG_OUT_OF_MEMORY;
    if (rc == lumidesk::kRawBadArgument) return ENG_BAD_ARGUMENT;
    return ENG_PATH_TOO_LONG;
}

int EngRotateImage(const int32_t size[2], const uint8_t* source, uint8_t* destination, int32_t angle) {
    if (!ThePreviewEngine()) return ENG_NOT_CREATED;
    if (!size || !source || !destination || size[0] <= 0 || size[1] <= 0) return ENG_BAD_ARGUMENT;
    return RotateRgb8(size[0], size[1], source, destination, angle) ? ENG_OK : ENG_FILE_ERROR;
}

int EngCheckRawFile(const char* path) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (!path) return ENG_BAD_ARGUMENT;
    return ToEngineStatus(StatusSource::Reader, engine->reader().checkFile(path));
}

void EngLoadToolParameters(ENHANCE_PARAM* record, int32_t /*reserved*/, const ENG_TOOL_TREE* tree) {
    lumidesk::ApplyToolParameters(record, tree);
}

}  // extern "C"
