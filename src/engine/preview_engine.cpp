/*
 * Keeps the process-wide registry of opened raw files and holds two spare image buffers between
 * uses. A path is registered once and then reached through its id. The registry owns the file
 * objects, so pointers returned by find end with closeAll or with the engine itself.
 */
#include "engine/preview_engine.h"

#include <cstring>
#include <new>

namespace lumidesk {

namespace {
PreviewEngine* gPreview = nullptr;
}

int PreviewEngine::openFile(const char* path, int32_t* id) {
    for (const auto& f : files_) {
        if (std::strcmp(f->path, path) == 0) {
            *id = f->id;
            return ENG_OK;
        }
    }
    const size_t len = std::strlen(path);
    // The terminating zero needs room too, so a length equal to the capacity is already refused.
    if (len >= ENG_PATH_CAPACITY) return ENG_FILE_ERROR;
    auto file = std::make_unique<PreviewFile>();
    std::memcpy(file->path, path, len + 1);
    file->raw = std::make_unique<RawInfoHolder>();
    // Ids are 1, 2, ... in opening order; the counter only grows until the
    // registry is cleared.
    file->id = static_cast<int32_t>(static_cast<uint32_t>(counter_) + 1u);
    files_.push_back(std::move(file));
    // The counter moves only after the file is in the list, so an allocation that throws uses up
    // no id.
    counter_ = files_.back()->id;
    *id = counter_;
    return ENG_OK;
}

void PreviewEngine::closeAll() {
    // current_ points at an object owned by files_ and must not outlive it.
    current_ = nullptr;
    files_.clear();
    counter_ = 0;
}

void PreviewEngine::keepSpareWorking(PageVector<uint16_t>&& buffer) {
    spareWorking_ = std::move(buffer);
}

PageVector<uint16_t> PreviewEngine::takeSpareWorking() {
    PageVector<uint16_t> buffer = std::move(spareWorking_);
    // Assigning a fresh vector leaves the spare empty whatever state the move left behind.
    spareWorking_ = PageVector<uint16_t>();
    return buffer;
}

void PreviewEngine::keepSpareSensor(PageVector<uint16_t>&& buffer) {
    spareSensor_ = std::move(buffer);
}

PageVector<uint16_t> PreviewEngine::takeSpareSensor() {
    PageVector<uint16_t> buffer = std::move(spareSensor_);
    spareSensor_ = PageVector<uint16_t>();
    return buffer;
}

PreviewFile* PreviewEngine::find(int32_t id) {
    for (const auto& f : files_)
        if (f->id == id) return f.get();
    return nullptr;
}

PreviewEngine* ThePreviewEngine() { return gPreview; }

int CreateThePreviewEngine() {
    if (gPreview) return ENG_ALREADY_EXISTS;
    gPreview = new (std::nothrow) PreviewEngine();
    return gPreview ? ENG_OK : ENG_OUT_OF_MEMORY;
}

void DestroyThePreviewEngine() {
    delete gPreview;
    gPreview = nullptr;
}

}  // namespace lumidesk
