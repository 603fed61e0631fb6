// The engine interface operations of the preview engine, the stateless
// helpers and the tool-parameter loading. Each operation checks, in order,
// that its engine exists (258), its arguments (256) and the file id (1280);
// internal failures reach the caller only through ToEngineStatus, and a
// failed allocation is 272.
#include "engine/engine_api.h"

#include <cstring>
#include <limits>
#include <new>

#include "engine/engine_status.h"
#include "engine/preview_engine.h"
#include "engine/tool_params.h"
#include "pipeline/geometry.h"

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
    return lumidesk::StatusFromReaderQuery(engine->reader().decodePreview(file->path, buffer));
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
    if (!ThePreviewEngine()) return ENG_NOT_CREATED;
    if (!path || !width || !height) return ENG_BAD_ARGUMENT;
    if (buffer && (*width <= 0 || *height <= 0)) return ENG_BAD_ARGUMENT;
    if (std::strlen(path) >= ENG_PATH_CAPACITY) return ENG_PATH_TOO_LONG;
    // A reader of its own: thumbnails are read by the Selection's picture
    // worker while the preview reads its file on the user-interface thread.
    lumidesk::QrfReader reader;
    return lumidesk::StatusFromThumbnailRead(reader.readThumbnail(path, width, height, buffer, info));
}

int EngRotateImage(const int32_t size[2], const uint8_t* source, uint8_t* destination, int32_t angle) {
    if (!ThePreviewEngine()) return ENG_NOT_CREATED;
    if (!size || !source || !destination || size[0] <= 0 || size[1] <= 0) return ENG_BAD_ARGUMENT;
    // Rows of 24-bit images across the interface are padded to four bytes; the
    // padded row length must fit the geometry's 32-bit stride.
    constexpr int32_t kMaxSide = (std::numeric_limits<int32_t>::max() - 3) / 3;
    if (size[0] > kMaxSide || size[1] > kMaxSide) return ENG_BAD_ARGUMENT;
    if (angle != 90 && angle != 180 && angle != 270) return ENG_FILE_ERROR;
    lumidesk::ROTATE_REQUEST request;
    request.width = size[0];
    request.height = size[1];
    request.srcStride = lumidesk::GeometryStride(size[0]);
    request.dstStride = lumidesk::GeometryStride(angle == 180 ? size[0] : size[1]);
    request.pixelBits = 24;
    request.angle = angle;
    request.src = source;
    request.dst = destination;
    return lumidesk::StatusFromGeometry(lumidesk::RotateImage(&request), lumidesk::GeometryOp::ThumbnailRotate);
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
