#include "batch/engine_batch_steps.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_api.h"

namespace lumidesk {

namespace {

// The job with the camera parameter file's reference in its record.
int EngineJob(const BATCH_JOB& job, const std::string& cameraFilePath, std::unique_ptr<BATCH_JOB>* out) {
    uint32_t reference = 0;   // 0: the engine's built-in camera data
    if (!cameraFilePath.empty()) {
        if (int r = EngRegisterCameraFile(cameraFilePath.c_str(), &reference)) return r;
    }
    auto copy = std::make_unique<BATCH_JOB>(job);
    // The job carries the record's bytes as they lie in memory; the reference
    // is its field at offset 8.
    std::memcpy(copy->param + offsetof(ENHANCE_PARAM, cameraFileRef), &reference, sizeof reference);
    *out = std::move(copy);
    return 0;
}

}  // namespace

int CEngineBatchSteps::Create(const BATCH_JOB& job, const std::string& cameraFilePath) {
    std::unique_ptr<BATCH_JOB> copy;
    if (int r = EngineJob(job, cameraFilePath, &copy)) return r;
    return EngCreateBatch(copy.get());
}

void CEngineBatchSteps::LookAhead(const BATCH_JOB& job, const std::string& cameraFilePath) {
    std::unique_ptr<BATCH_JOB> copy;
    if (EngineJob(job, cameraFilePath, &copy) == 0) EngBatchLookahead(copy.get());
}

void CEngineBatchSteps::DropLookahead() { EngBatchDropLookahead(); }

int CEngineBatchSteps::DevelopRaw() { return EngBatchDevelopRaw(); }
int CEngineBatchSteps::ApplyColour() { return EngBatchApplyColour(); }
int CEngineBatchSteps::ApplyFinish() { return EngBatchApplyFinish(); }

int CEngineBatchSteps::GetShootingDate(char date[20]) {
    // The engine writes into a RAW_INFO-sized record.
    std::vector<unsigned char> record(sizeof(RAW_INFO), 0);
    int r = EngBatchGetShootingDate(record.data());
    std::memcpy(date, record.data(), 20);
    date[19] = '\0';
    return r;
}

int CEngineBatchSteps::WriteOutput(OutputPathCallback callback, void* thread) {
    return EngBatchWriteOutput(0, callback, thread);
}

int CEngineBatchSteps::Destroy() { return EngDestroyBatch(); }

}  // namespace lumidesk
