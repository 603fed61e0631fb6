// The engine interface operations of the development runs: the preview's
// preparation, row-wise development, render and queries, the stateless
// helpers with parameters, and the batch engine's steps. Each operation
// checks, in order, that its engine exists (258), its arguments (256) and the
// file id (1280) - except EngBeginDevelop, EngDevelopRow and EngEndDevelop,
// which check their arguments first - and then hands over to the run.
#include <cstring>
#include <new>

#include "engine/batch_engine.h"
#include "engine/development_run.h"
#include "engine/engine_api.h"
#include "engine/preview_develop.h"
#include "engine/preview_engine.h"
#include "engine/rotate_stage.h"
#include "engine/shooting_info.h"
#include "engine/thumbnail_render.h"
#include "pipeline/tone_curve.h"

using lumidesk::BatchEngine;
using lumidesk::PreviewEngine;
using lumidesk::PreviewFile;
using lumidesk::TheBatchEngine;
using lumidesk::ThePreviewEngine;

namespace {

// The registered file with this id; 1280 when unknown.
int Lookup(PreviewEngine& engine, int32_t id, PreviewFile** file) {
    *file = engine.find(id);
    // On failure the caller's pointer is left null. The callers' "if (int rc = Lookup(...))" goes
    // on only for a zero result, so it relies on ENG_OK being 0.
    return *file ? ENG_OK : ENG_FILE_ERROR;
}

// Runs an operation body, turning a failed allocation into 272.
template <typename F>
int Guarded(F&& body) {
    // The body runs to its end before Guarded returns, so the lambdas below can capture locals and
    // parameters by reference. Its own status comes back unchanged.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        // Only std::bad_alloc is translated here. A body reports its other failures through the
        // status it returns.
        return ENG_OUT_OF_MEMORY;
    }
}

}  // namespace

extern "C" {

int EngRegisterCameraFile(const char* path, uint32_t* reference) {
    return lumidesk::RegisterCameraFile(path, reference);
}

// --- Preview: development -------------------------------------------------------

int EngPrepareFile(int32_t id, ENHANCE_PARAM* param) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !param) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // A registered id is not enough here: the file must also hold its raw data, and a missing raw
    // gives the same code as an unknown id.
    if (!file->raw) return ENG_FILE_ERROR;
    return Guarded([&] { return lumidesk::PreviewPrepare(*engine, *file, param); });
}

int EngBeginDevelop(int32_t id, int32_t* rows) {
    // With the arguments tested first, a zero id gives 256 even when there is no engine, where
    // EngPrepareFile would give 258 for the same call.
    if (id == 0 || !rows) return ENG_BAD_ARGUMENT;
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // Unlike EngPrepareFile, this operation does not test file->raw itself; the status of
    // PreviewBeginDevelop is the answer.
    return Guarded([&] { return lumidesk::PreviewBeginDevelop(*engine, *file, rows); });
}

int EngDevelopRow(int32_t id, int32_t row) {
    if (id == 0) return ENG_BAD_ARGUMENT;
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // The row number goes on as the caller gave it, and the file record alone is enough for this
    // step, so the engine is only needed for the lookup.
    return Guarded([&] { return lumidesk::PreviewDevelopRow(*file, row); });
}

int EngEndDevelop(int32_t id, int32_t /*reserved*/) {
    if (id == 0) return ENG_BAD_ARGUMENT;
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    return Guarded([&] { return lumidesk::PreviewEndDevelop(*file); });
}

int EngReleaseFile(int32_t id) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // Releasing needs raw data to be present, so a file that is registered but holds none is
    // answered with ENG_FILE_ERROR and PreviewRelease is not called.
    if (!file->raw) return ENG_FILE_ERROR;
    return lumidesk::PreviewRelease(*engine, *file);
}

int EngRenderView(int32_t id, ENHANCE_PARAM* param, VIEW_REQUEST* request, VIEW_OUTPUT* output) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    // The null tests come before request->zoom is read, and the short-circuit keeps that read
    // valid. Only a zoom of zero is refused: -2 passes this line and reaches the render.
    if (id == 0 || !param || !request || !output || request->zoom == 0) return ENG_BAD_ARGUMENT;
    if (request->width <= 0 || request->height <= 0) return ENG_BAD_ARGUMENT;
    // Samples are 8 or 16 bits wide; 12, for example, is refused here before the request is
    // touched.
    if (output->bitsPerSample != 8 && output->bitsPerSample != 16) return ENG_BAD_ARGUMENT;
    // The engine counts rotations the other way round.
    request->rotation = lumidesk::RotateStage::EngineRotation(request->rotation);
    // By now the rotation has been converted in the caller's own request, even if the id turns out
    // to be unknown. A caller that reuses the structure has to set the rotation again before the
    // next call.
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    if (!file->raw) return ENG_FILE_ERROR;
    return Guarded([&] { return lumidesk::PreviewRender(*engine, *file, param, request, output); });
}

// --- Preview: queries ------------------------------------------------------------

int EngGetShootingInfo(int32_t id, SHOOTING_INFO** info) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !info) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    if (!file->raw) return ENG_FILE_ERROR;
    // The information is built anew on each call into storage inside the file record. The caller
    // gets a pointer to it, not a copy, so a later call for the same file overwrites what an
    // earlier pointer shows.
    lumidesk::FillShootingInfo(file->raw->info, &file->shooting);
    *info = &file->shooting;
    return ENG_OK;
}

int EngGetHistogram(int32_t id, HISTOGRAM_INFO** histogram) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !histogram) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // The histogram lives inside file->dev, not in the file record itself, so there is none to
    // hand out until dev exists. The pointer given out is good only as long as that object.
    if (!file->dev) return ENG_FILE_ERROR;
    *histogram = &file->dev->histogram.info;
    return ENG_OK;
}

int EngGetCameraSettings(int32_t id, ENHANCE_PARAM* param) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !param) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // Only these seven fields are written; the rest of the caller's ENHANCE_PARAM keeps its
    // values. They come from the file record, so neither raw nor dev has to be present.
    param->saturation = file->cameraSaturation;
    param->edgeEnhance = file->cameraEdgeEnhance;
    param->filmTint = file->cameraFilmTint;
    param->contrast = file->cameraContrast;
    param->noiseReduction = file->cameraNoiseReduction;
    param->monochromeFilter = file->cameraMonoFilter;
    param->cameraColourMode = file->cameraColourMode;
    return ENG_OK;
}

int EngGetPixelAverage(int32_t id, const int32_t point[2], const int32_t half[2], uint16_t rgb[3]) {
    PreviewEngine* engine = ThePreviewEngine();
    if (!engine) return ENG_NOT_CREATED;
    if (id == 0 || !point || !half || !rgb) return ENG_BAD_ARGUMENT;
    PreviewFile* file = nullptr;
    if (int rc = Lookup(*engine, id, &file)) return rc;
    // The point, the half sizes and the file's state are not judged here; the status of
    // PreviewPixelAverage goes straight back.
    return lumidesk::PreviewPixelAverage(*file, point, half, rgb);
}

// --- Stateless helpers ---------------------------------------------------------------

int EngRenderThumbnail(const char* path, const int32_t size[2], const uint8_t* source, uint8_t* destination,
                       int32_t angle, const ENHANCE_PARAM* param) {
    // The preview engine only has to exist; nothing is read from it, and no file id is involved.
    if (!ThePreviewEngine()) return ENG_NOT_CREATED;
    if (!path || !size || !source || !destination || !param || size[0] <= 0 || size[1] <= 0)
        return ENG_BAD_ARGUMENT;
    // The terminating zero needs a place too, so the length must stay below the capacity: a
    // capacity of 10 would admit nine characters and refuse ten.
    if (std::strlen(path) >= ENG_PATH_CAPACITY) return ENG_FILE_ERROR;
    return Guarded([&] {
        // A reader of its own, so that the Selection's picture worker can
        // render while the preview reads its file.
        lumidesk::QrfReader reader;
        return lumidesk::RenderThumbnail(reader, path, size, source, destination, angle, *param);
    });
}

int EngComputeToneCurve(const TONE_CURVE* curve, uint8_t table[256]) {
    if (!ThePreviewEngine()) return ENG_NOT_CREATED;
    if (!curve || !table) return ENG_BAD_ARGUMENT;
    // A point count outside the limits gives the finish code 1105 rather than ENG_BAD_ARGUMENT, so
    // callers can tell a bad curve from a null pointer. Both limits themselves are allowed.
    if (curve->count < TONE_CURVE_MIN_POINTS || curve->count > TONE_CURVE_MAX_POINTS) return ENG_FINISH_FAILED_1105;
    // The interface and the pipeline each have a type called TONE_CURVE; StageCurve turns the
    // first into the second, which the table builder takes.
    const lumidesk::TONE_CURVE c = lumidesk::StageCurve(*curve);
    // BuildToneCurveTable8 writes into the caller's 256 bytes directly, and its result goes
    // through StatusFromFinish to become an interface code.
    return Guarded([&] { return lumidesk::StatusFromFinish(lumidesk::BuildToneCurveTable8(&c, table)); });
}

// --- Batch engine ------------------------------------------------------------------

int EngCreateBatch(const BATCH_JOB* job) {
    // There is one batch engine at a time. This test comes first, so a second create gives
    // ENG_ALREADY_EXISTS even for a null job.
    if (TheBatchEngine()) return ENG_ALREADY_EXISTS;
    if (!job) return ENG_BAD_ARGUMENT;
    return lumidesk::CreateTheBatchEngine(*job);
}

int EngBatchDevelopRaw(void) {
    BatchEngine* batch = TheBatchEngine();
    if (!batch) return ENG_NOT_CREATED;
    // The step works on the state held by the batch engine, so it takes no arguments and its
    // status is passed on as it is.
    return Guarded([&] { return batch->DevelopRaw(); });
}

int EngBatchApplyColour(void) {
    BatchEngine* batch = TheBatchEngine();
    if (!batch) return ENG_NOT_CREATED;
    return Guarded([&] { return batch->ApplyColour(); });
}

int EngBatchApplyFinish(void) {
    BatchEngine* batch = TheBatchEngine();
    if (!batch) return ENG_NOT_CREATED;
    return Guarded([&] { return batch->ApplyFinish(); });
}

int EngBatchGetShootingDate(void* record) {
    BatchEngine* batch = TheBatchEngine();
    if (!batch) return ENG_NOT_CREATED;
    if (!record) return ENG_BAD_ARGUMENT;
    return batch->GetShootingDate(record);
}

int EngBatchWriteOutput(int32_t /*reserved*/, OutputPathCallback callback, void* thread) {
    BatchEngine* batch = TheBatchEngine();
    if (!batch) return ENG_NOT_CREATED;
    // A callback is required, while thread may be null: it is handed on to WriteOutput without
    // being looked at.
    if (!callback) return ENG_BAD_ARGUMENT;
    return Guarded([&] { return batch->WriteOutput(callback, thread); });
}

int EngBatchGetImage(BATCH_IMAGE* image) {
    BatchEngine* batch = TheBatchEngine();
    if (!batch) return ENG_NOT_CREATED;
    if (!image) return ENG_BAD_ARGUMENT;
    return batch->CurrentImage(image);
}

int EngBatchLookahead(const BATCH_JOB* job) {
    // Unlike the batch steps, this needs no batch engine, so a lookahead can be started before
    // EngCreateBatch. ENG_OK says only that the request was handed over, not how the lookahead
    // went.
    if (!job) return ENG_BAD_ARGUMENT;
    lumidesk::StartBatchLookahead(*job);
    return ENG_OK;
}

int EngBatchDropLookahead(void) {
    // This also works without a batch engine and reports ENG_OK whatever there was to drop.
    lumidesk::DropBatchLookahead();
    return ENG_OK;
}

int EngDestroyBatch(void) {
    // A destroy without an engine is answered with ENG_NOT_CREATED, so callers can tell it from
    // one that did its work.
    if (!TheBatchEngine()) return ENG_NOT_CREATED;
    // The stages release their memory with their owners; nothing here can
    // fail to be released.
    lumidesk::DestroyTheBatchEngine();
    return ENG_OK;
}

}  // extern "C"
