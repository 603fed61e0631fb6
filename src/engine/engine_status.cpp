#include "engine/engine_status.h"

#include "engine/engine_api.h"

namespace lumidesk {

namespace {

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

int ToEngineStatus(StatusSource source, int internal) {
    if (internal == 0) return ENG_OK;
    if (internal == kInternalNoMemory) return ENG_OUT_OF_MEMORY;
    switch (source) {
    case StatusSource::Reader: return FromReader(internal);
    case StatusSource::RawCore: return FromCore(internal);
    case StatusSource::Finish: return FromFinish(internal);
    }
    return ENG_FILE_ERROR;
}

}  // namespace lumidesk
