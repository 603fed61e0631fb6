// Shared by the development-run tests: full-size generated raw files (made
// once per test program) and the parameter record the preview starts from.
#pragma once

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "engine/engine_api.h"
#include "shared/enhance_param.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

namespace lumidesk::devfixtures {

// A 3034 x 2024 camera file of the colour-patch scene, written under `name`
// with the given Exif GainControl (none: the tag is left out). The mosaic is
// rendered once per program and shared by every file.
inline std::string FullSizeRaw(const std::string& name, std::optional<uint16_t> gainControl = std::nullopt) {
    static std::map<std::string, std::string> written;
    auto it = written.find(name);
    if (it != written.end()) return it->second;
    static qrfgen::QrfFile base = [] {
        auto scene = qrfgen::MakeColourPatches();
        return qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{});
    }();
    qrfgen::QrfFile f = base;
    qrfgen::SetGainControl(f, gainControl);
    const std::string path = fixtures::WriteQrfFixture(name, f);
    written[name] = path;
    return path;
}

// The record a preview starts from: defaults, Adobe RGB, both redo flags set.
inline ENHANCE_PARAM PreviewRecord() {
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    p.outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
    p.redoSmallPreview = 1;
    p.redoColour = 1;
    return p;
}

}  // namespace lumidesk::devfixtures
