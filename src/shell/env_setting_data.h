// The working copy of the seven preferences edited by the Preferences
// dialog: the pages change the copy; it replaces the configuration's values
// only when the dialog was closed with OK.
#pragma once

#include <cstdint>

#include "shell/app_configuration.h"

namespace lumidesk {

class CEnvSettingData {
public:
    static constexpr int32_t kLevelMin = 85;
    static constexpr int32_t kLevelMax = 100;

    // Copies the configuration's values into the working copy.
    explicit CEnvSettingData(AppPreferences* target);

    // Copies value index (1..7) of values into the working copy, or all of
    // them for index 0: the warning level is clamped to 85..100 and the three
    // confirmations become 0 or 1.
    void SetValue(int index, const AppPreferences& values);
    const AppPreferences& working() const { return working_; }

    void SetAccepted() { accepted_ = true; }
    bool accepted() const { return accepted_; }
    // When accepted, writes the working copy back into the configuration.
    void Commit();

    // The level a stored value shows as (below 85 -> 85, above 100 -> 100).
    static int32_t ClampLevel(int32_t level);

private:
    AppPreferences* target_;
    AppPreferences working_;
    bool accepted_ = false;
};

}  // namespace lumidesk
