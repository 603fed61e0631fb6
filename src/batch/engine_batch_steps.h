// The development thread's engine steps bound to the engine's batch
// operations (one batch engine per process, used by one thread at a time).
#pragma once

#include "batch/develop_thread.h"

namespace lumidesk {

class CEngineBatchSteps : public IBatchSteps {
public:
    // Registers the camera parameter file with the engine, puts its
    // reference into the job's parameter record and creates the batch engine.
    int Create(const BATCH_JOB& job, const std::string& cameraFilePath) override;
    int DevelopRaw() override;
    int ApplyColour() override;
    int ApplyFinish() override;
    int GetShootingDate(char date[20]) override;
    int WriteOutput(OutputPathCallback callback, void* thread) override;
    int Destroy() override;
    // The job as Create would hand it to the engine, read and developed ahead.
    void LookAhead(const BATCH_JOB& job, const std::string& cameraFilePath) override;
    void DropLookahead() override;
};

}  // namespace lumidesk
