// The preview engine: the process-wide object behind the preview operations
// of the engine interface. It owns the registry of raw files the user has
// looked at, each a PreviewFile identified by a small positive id, and the
// preview's raw reader.
//
// Used from the user-interface thread only; nothing here is locked.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "engine/engine_api.h"
#include "engine/preview_state.h"
#include "engine/qrf_reader.h"

namespace lumidesk {

// One registered raw file with its development state.
struct PreviewFile {
    char path[ENG_PATH_CAPACITY] = {};   // compared byte for byte
    int32_t id = 0;

    // Allocated (zero-filled) at registration, filled when the file is prepared.
    std::unique_ptr<RawInfoHolder> raw;

    // Unpacked sensor data, L x H samples, once the file is prepared.
    PageVector<uint16_t> sensor;

    // Working image: 3008 x 2000 pixels (2000 x 3008 after a 90 or 270
    // rotation), three 16-bit samples each, rows of (3 x width + 3) & ~3
    // samples, bottom row first. Empty until developed.
    PageVector<uint16_t> working;
    int32_t workWidth = ENG_IMAGE_WIDTH;
    int32_t workHeight = ENG_IMAGE_HEIGHT;
    int32_t rotation = 0;       // 0, 90, 180, 270 in the engine's sense
    bool developed = false;     // full-size development done

    // The last display buffer handed out and the request that produced it.
    PageVector<uint8_t> display;
    VIEW_REQUEST lastView{};

    // Camera picture settings read when the file is prepared.
    int32_t cameraContrast = 0;
    int32_t cameraEdgeEnhance = 0;
    int32_t cameraSaturation = 0;
    int32_t cameraFilmTint = 0;
    int32_t cameraNoiseReduction = 0;
    int32_t cameraMonoFilter = 0;
    int32_t cameraColourMode = 0;

    SHOOTING_INFO shooting{};

    // Development state from EngPrepareFile to EngReleaseFile (null otherwise).
    std::unique_ptr<PreviewDevelopState> dev;
    // The last render produced `display`, as bits per sample.
    int32_t displayBits = 0;
};

class PreviewEngine {
public:
    // Registers a path (or finds it). Statuses as EngOpenFile.
    int openFile(const char* path, int32_t* id);
    // Forgets every file; the id counter starts again at 0.
    void closeAll();
    // The file with this id, or nullptr.
    PreviewFile* find(int32_t id);

    PreviewFile* current() const { return current_; }
    void setCurrent(PreviewFile* f) { current_ = f; }
    size_t fileCount() const { return files_.size(); }
    int32_t idCounter() const { return counter_; }
    QrfReader& reader() { return reader_; }

    // Working-image memory is expensive to touch fresh, so the buffer of a
    // released file is kept for the next file that develops. At most one
    // working image's worth of memory lives here.
    void keepSpareWorking(PageVector<uint16_t>&& buffer);
    PageVector<uint16_t> takeSpareWorking();
    // The same for the sensor data of a released file.
    void keepSpareSensor(PageVector<uint16_t>&& buffer);
    PageVector<uint16_t> takeSpareSensor();

private:
    std::list<std::unique_ptr<PreviewFile>> files_;   // in the order the files were opened
    PreviewFile* current_ = nullptr;
    int32_t counter_ = 0;
    QrfReader reader_;
    PageVector<uint16_t> spareWorking_;
    PageVector<uint16_t> spareSensor_;
};

// The process-wide preview engine, or nullptr when it has not been created.
PreviewEngine* ThePreviewEngine();
// 0, 257 when it exists, 272 on memory failure.
int CreateThePreviewEngine();
void DestroyThePreviewEngine();

}  // namespace lumidesk
