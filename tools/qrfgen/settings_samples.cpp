/*
 * Encodes parts of one default parameter record into four files, then adds a favourites file with
 * a made-up entry and a default configuration.
 */
#include "qrfgen/settings_samples.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "editing/favourites_file.h"
#include "editing/param_files.h"
#include "shared/enhance_param.h"
#include "qrfgen/qrf_writer.h"
#include "shell/app_configuration.h"

namespace lumidesk::qrfgen {

bool WriteSettingsSamples(const std::string& folder) {
    // An empty folder gets no slash, which would otherwise point to the root; names are then
    // relative to the current directory.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    auto record = std::make_unique<ENHANCE_PARAM>();
    SetEnhanceParamDefaults(record.get());
    const WholeSetBlock whole = WholeSetFromParams(*record);
    bool ok = WriteBytes(base + "sample.ksf", EncodeKsf(whole.whiteBalance));
    // The write stands left of &&, so later files are still attempted after a failure.
    ok = WriteBytes(base + "sample.fsf", EncodeFsf(whole.film)) && ok;
    ok = WriteBytes(base + "sample.sef", EncodeSef(whole.vignetting)) && ok;
    ok = WriteBytes(base + "sample.bsf", EncodeBsf(whole)) && ok;

    std::vector<CFavoriteInfo> favourites(1);
    CFavoriteInfo& f = favourites[0];
    f.width = 8;
    f.height = 6;
    f.pixels.resize(CFavoriteInfo::Stride(f.width) * size_t(f.height));
    // Repeatable pattern that wraps at 256: byte 37 is 259 - 256 = 3.
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = uint8_t(i * 7);
    f.date = "2026/12/15";
    f.comment = "seed";
    ok = WriteBytes(base + "MyFavorite.dat", CFavoritesFile::Serialize(favourites)) && ok;

    const CAppConfiguration config("/home/user/Documents");
    ok = WriteBytes(base + "recollection.dat", config.Serialize()) && ok;
    return ok;
}

}  // namespace lumidesk::qrfgen
