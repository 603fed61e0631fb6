// One image cell of a grid: the file it shows, its rotation (item
// convention: (360 - clockwise degrees) mod 360), its size, style, flags and
// thumbnail. Selection cells also own a copy of their parameter record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "browse/grid_geometry.h"
#include "browse/qrf_thumbnail.h"
#include "shared/enhance_param.h"

namespace lumidesk {

class CQRFImageFrame {
public:
    // Style flags.
    static constexpr uint32_t kStyleRotateButton = 0x01;
    static constexpr uint32_t kStyleMarks = 0x02;
    static constexpr uint32_t kStyleSelectionFrame = 0x10;

    CQRFImageFrame(std::string folder, std::string fileName, int rotation, CellSize size, uint32_t style)
        : folder_(std::move(folder)), fileName_(std::move(fileName)), rotation_(rotation), size_(size),
          style_(style), thumbnail_(FullPath(), rotation) {}

    std::string FullPath() const { return folder_ == "/" ? folder_ + fileName_ : folder_ + "/" + fileName_; }

    int32_t fileId = 0;       // engine id, 0 until opened
    bool selected = false;
    bool locked = false;
    bool marks[3] = {false, false, false};
    std::shared_ptr<ENHANCE_PARAM> params;   // Selection cells only
    GridRect rect;                           // in content coordinates

    const std::string& folder() const { return folder_; }
    const std::string& fileName() const { return fileName_; }
    int rotation() const { return rotation_; }
    CellSize size() const { return size_; }
    void SetSize(CellSize size) { size_ = size; }
    uint32_t style() const { return style_; }
    CQRFThumbnail& thumbnail() { return thumbnail_; }
    const CQRFThumbnail& thumbnail() const { return thumbnail_; }

    // A quarter turn clockwise (item rotation 0 -> 270 -> 180 -> 90 -> 0);
    // a loaded thumbnail is turned with the engine's 270.
    void TurnClockwise() {
        rotation_ = grid::QuarterTurnClockwise(rotation_);
        if (!thumbnail_.Rotate(270, rotation_)) {
            thumbnail_.Reset();
            thumbnail_.SetRotation(rotation_);
        }
    }

private:
    std::string folder_;
    std::string fileName_;
    int rotation_ = 0;
    CellSize size_ = CellSize::Small;
    uint32_t style_ = 0;
    CQRFThumbnail thumbnail_;
};

}  // namespace lumidesk
