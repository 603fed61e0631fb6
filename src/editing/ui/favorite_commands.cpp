/*
 * Runs the two favourites dialogs against one file in the user folder. Register opens its dialog
 * once every source image is found on disk. Apply copies the chosen set, swaps in the shown
 * image's film settings where the set says As Shot, and passes the result to the change sink.
 */
#include "editing/ui/favorite_commands.h"

#include <sys/stat.h>

#include <memory>

#include "editing/favourites_file.h"
#include "editing/param_change_sink.h"
#include "editing/ui/favorite_add_dlg.h"
#include "editing/ui/favorite_apply_dlg.h"
#include "engine/engine_api.h"
#include "engine/param_table.h"
#include "shell/app_context.h"

namespace lumidesk {

namespace {

// A folder counts as missing, while a link to a regular file passes, because stat follows links.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string CFavoriteCommands::FilePath() { return TheAppContext().UserPath(CFavoritesFile::kFileName); }

int CFavoriteCommands::ReadCount() { return CFavoritesFile::ReadCount(FilePath()); }

bool CFavoriteCommands::Register(QWidget* parent, const std::vector<FavoriteSource>& sources,
                                 const ENHANCE_PARAM& record) {
    if (sources.empty()) return false;
    for (const FavoriteSource& source : sources) {
        if (!FileExists(source.path)) return false;
    }
    TheAppContext().MakeUserFolder();
    CFavoriteAddDlg dialog(sources, record, FilePath(), parent);
    dialog.exec();
    return true;
}

bool CFavoriteCommands::Apply(QWidget* parent, IParamChangeSink& preview) {
    CFavoriteApplyDlg dialog(FilePath(), parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen()) return false;
    // A copy, because the dialog owns the chosen set and the film group may be overwritten below.
    auto record = std::make_unique<ENHANCE_PARAM>(*dialog.chosen());
    // "As Shot" means the shown image's own picture settings, not those of
    // the image the favourite was registered from (as Load All does).
    if (record->filmType == FILM_AS_SHOT && preview.HasImage()) {
        auto camera = std::make_unique<ENHANCE_PARAM>();
        // If the engine call fails, the favourite's own film values are applied unchanged.
        if (EngGetCameraSettings(preview.ShownFileId(), camera.get()) == ENG_OK) {
            CopyParamGroups(kGroupFilmSettings, *camera, record.get());
        }
    }
    return preview.ApplyWholeSet(*record);
}

}  // namespace lumidesk
