/*
 * Both commands go through a WholeSetBlock: saving converts the preview's current set into one and
 * writes it, loading reads one and rebuilds a full record for the preview.
 */
#include "editing/ui/whole_set_commands.h"

#include <memory>

#include "editing/param_change_sink.h"
#include "editing/param_files.h"
#include "editing/ui/param_file_dialog.h"
#include "engine/engine_api.h"

namespace lumidesk {

void CWholeSetCommands::SaveAll(QWidget* parent, const IParamChangeSink& preview) {
    // Taken before the dialog opens, so later changes cannot reach the file.
    const WholeSetBlock block = WholeSetFromParams(preview.CurrentSet());
    const std::string path = CParamFileDialog::Choose(parent, ParamFileKind::WholeSet, true);
    if (path.empty()) return;
    if (WriteBsf(path, block) != 0) CParamFileDialog::ReportSaveFailure(parent);
}

void CWholeSetCommands::LoadAll(QWidget* parent, IParamChangeSink& preview) {
    WholeSetBlock block;
    if (!CParamFileDialog::LoadChosen(parent, ParamFileKind::WholeSet, ReadBsf, &block)) return;
    auto record = std::make_unique<ENHANCE_PARAM>();
    // The block carries no exposure compensation, so the current set's value is passed in.
    ParamsFromWholeSet(block, preview.CurrentSet().exposure, record.get());
    // "As Shot" shows the image's camera settings: the set takes them too.
    if (record->filmType == FILM_AS_SHOT && preview.HasImage()) {
        auto camera = std::make_unique<ENHANCE_PARAM>();
        // If this call fails, the film settings from the file stay and loading continues.
        if (EngGetCameraSettings(preview.ShownFileId(), camera.get()) == ENG_OK)
            CopyParamGroups(kGroupFilmSettings, *camera, record.get());
    }
    preview.ApplyWholeSet(*record);
}

}  // namespace lumidesk
