/*
 * Translates the result numbers of the reader, the raw core, the finish and the other stages into
 * the ENG_ codes that the engine interface returns. ToEngineStatus settles success and lack of
 * memory for every source, then picks the table that belongs to the source. The StatusFrom
 * functions take one stage's own results; some go on through ToEngineStatus, others map directly.
 * Nothing here keeps state, and a number without a mapping of its own still ends as a failure,
 * never as ENG_OK.
 */
#include "engine/engine_status.h"

#include "engine/engine_api.h"
#include "engine/qrf_reader.h"
#include "output/output_writer.h"
#include "pipeline/colour_pass.h"
#include "pipeline/finish_codes.h"
#include "pipeline/geometry.h"
#include "pipeline/image_filter.h"
#include "pipeline/raw_channel_filter.h"
#include "pipeline/raw_develop.h"
#include "pipeline/raw_engine.h"

namespace lumidesk {

namespace {

// The listed codes mean the same on both sides and pass through unchanged. A new reader code has
// to be added here, or callers will see it as ENG_FILE_ERROR.
int FromReader(int code) {
    switch (code) {
    case ENG_OK: case ENG_BAD_ARGUMENT: case ENG_ALREADY_EXISTS: case ENG_NOT_CREATED:
    case ENG_OUT_OF_MEMORY: case ENG_READER_OPEN_FAILED: case ENG_READER_CLOSE_FAILED:
    case ENG_READER_NO_FILE: case ENG_CANNOT_OPEN: case ENG_STRUCTURE_ERROR:
    case ENG_FOREIGN_MAKER_NOTE: case ENG_UNEXPECTED_TYPE:
        return code;
    default:
        return ENG_FILE_ERROR;
    }
}

int FromCore(int code) {
    switch (code) {
    case -1000: return ENG_CORE_FAILED_1000;
    case -1001: return ENG_CORE_FAILED_1001;
    case -1002: return ENG_CORE_FAILED_1002;
    case -1003: return ENG_CORE_FAILED_1003;
    case -1004: return ENG_CORE_FAILED_1004;
    case -1099: return ENG_CORE_FAILED_1099;
    default: return ENG_FILE_ERROR;
    }
}

int FromFinish(int code) {
    switch (code) {
    case -1100: return ENG_FINISH_FAILED_1100;
    case -1102: return ENG_FINISH_FAILED_1102;
    case -1103: return ENG_FINISH_FAILED_1103;
    case -1104: return ENG_FINISH_FAILED_1104;
    case -1105: return ENG_FINISH_FAILED_1105;
    case -1199: return ENG_FINISH_FAILED_1199;
    default: return ENG_FILE_ERROR;
    }
}

}  // namespace

// The source matters because the tables do not overlap: -1102 from Finish becomes
// ENG_FINISH_FAILED_1102, but the same number from RawCore falls to ENG_FILE_ERROR.
int ToEngineStatus(StatusSource source, int internal) {
    if (internal == 0) return ENG_OK;
    if (internal == kInternalNoMemory) return ENG_OUT_OF_MEMORY;
    switch (source) {
    case StatusSource::Reader: return FromReader(internal);
    case StatusSource::RawCore: return FromCore(internal);
    case StatusSource::Finish: return FromFinish(internal);
    }
    // Reached only by a source value that has no case above.
    return ENG_FILE_ERROR;
}

int StatusFromRawDevelop(int result, int engineResult) {
    switch (result) {
    case kRawDevelopOk: return ENG_OK;
    case kRawDevelopNoMemory: return ENG_OUT_OF_MEMORY;
    case kRawDevelopBadArgument: return ToEngineStatus(StatusSource::RawCore, kCoreBadSetup);
    case kRawDevelopOutOfOrder: return ToEngineStatus(StatusSource::RawCore, kCoreRingFailed);
    case kRawDevelopEngineFailed:
        // engineResult is looked at only in this case; for the other results it has no effect.
        // Ring and order failures share one code, the same one that kRawDevelopOutOfOrder gives.
        switch (engineResult) {
        case kRawResultRing:
        case kRawResultOrder: return ToEngineStatus(StatusSource::RawCore, kCoreRingFailed);
        case kRawResultCandidates: return ToEngineStatus(StatusSource::RawCore, kCoreCandidates);
        case kRawResultHighlight: return ToEngineStatus(StatusSource::RawCore, kCoreHighlight);
        default: return ToEngineStatus(StatusSource::RawCore, kCoreOther);
        }
    default: return ToEngineStatus(StatusSource::RawCore, kCoreOther);
    }
}

int StatusFromColour(int32_t result) {
    // Colours out of gamut count as success, so such a picture goes on through the run.
    if (result == kColourOk || result == kColourOutOfGamut) return ENG_OK;
    return ToEngineStatus(StatusSource::RawCore, kCoreColourFailed);
}

int StatusFromFinish(int32_t result) {
    // Lack of memory is picked out first because FromFinish has no case that yields
    // ENG_OUT_OF_MEMORY.
    if (result == kFinishErrOutOfMemory) return ENG_OUT_OF_MEMORY;
    return ToEngineStatus(StatusSource::Finish, result);
}

int StatusFromGeometry(int result, GeometryOp op) {
    if (result == kGeometryOk) return ENG_OK;
    // The same failure gives different codes depending on the operation, so the order of these
    // tests matters. Any failed thumbnail rotation is a bad argument, even for lack of memory.
    // Otherwise kGeometryNoMemory gives ENG_OUT_OF_MEMORY for Enlarge alone; for Rotate it passes
    // all the tests and ends as ENG_FILE_ERROR.
    if (op == GeometryOp::ThumbnailRotate) return ENG_BAD_ARGUMENT;
    if (result == kGeometryNoMemory && op == GeometryOp::Enlarge) return ENG_OUT_OF_MEMORY;
    if (result == kGeometryBadArgument && op != GeometryOp::Rotate && op != GeometryOp::Dither)
        return ENG_BAD_ARGUMENT;
    return ENG_FILE_ERROR;
}

int StatusFromNoiseFilter(int result) {
    if (result == 0) return ENG_OK;
    // Results of both the image filter and the raw channel filter arrive here, so each one's
    // memory code is tested.
    if (result == kImageFilterOutOfMemory || result == kRawChannelFilterNoMemory) return ENG_OUT_OF_MEMORY;
    return ENG_FILE_ERROR;
}

int StatusFromReaderQuery(int result) {
    if (result == kRawOk) return ENG_OK;
    return result == kRawNoMemory ? ENG_OUT_OF_MEMORY : ENG_FILE_ERROR;
}

int StatusFromThumbnailRead(int result) {
    switch (result) {
    case kRawOk: return ENG_OK;
    case kRawNoMemory: return ENG_OUT_OF_MEMORY;
    case kRawBadArgument: return ENG_BAD_ARGUMENT;
    // Remaining failures become ENG_PATH_TOO_LONG, where StatusFromReaderQuery gives
    // ENG_FILE_ERROR, so the two functions are not interchangeable.
    default: return ENG_PATH_TOO_LONG;
    }
}

int StatusFromOutput(int result) {
    switch (result) {
    case kOutputOk: return ENG_OK;
    case kOutputBadArgument: return ENG_BAD_ARGUMENT;
    case kOutputRefused: return ENG_OUTPUT_REFUSED;
    // JPEG and TIFF failures keep separate codes, so the caller can tell which writer failed.
    case kOutputJpegFailed: return ENG_JPEG_WRITE_FAILED;
    case kOutputTiffFailed: return ENG_TIFF_WRITE_FAILED;
    default: return ENG_FILE_ERROR;
    }
}

}  // namespace lumidesk
