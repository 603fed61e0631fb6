/*
 * Holds edits to the preferences apart from the configuration: construction takes a snapshot,
 * SetValue changes it, and Commit copies it back whole once accepted. The target is not owned and
 * must outlive this object.
 */
#include "shell/env_setting_data.h"

namespace lumidesk {

CEnvSettingData::CEnvSettingData(AppPreferences* target) : target_(target) {
    if (target_) working_ = *target_;
}

int32_t CEnvSettingData::ClampLevel(int32_t level) {
    return level < kLevelMin ? kLevelMin : level > kLevelMax ? kLevelMax : level;
}

// An index outside 0..7 changes nothing. A level of 70 is stored as 85, and a confirmation of -1
// as 1.
void CEnvSettingData::SetValue(int index, const AppPreferences& v) {
    if (index == 0 || index == 1) working_.startupWindow = v.startupWindow;
    if (index == 0 || index == 2) working_.splashScreen = v.splashScreen;
    if (index == 0 || index == 3) working_.overexposureLevel = ClampLevel(v.overexposureLevel);
    if (index == 0 || index == 4) working_.restoreApplies = v.restoreApplies;
    if (index == 0 || index == 5) working_.confirmRestore = v.confirmRestore != 0 ? 1 : 0;
    if (index == 0 || index == 6) working_.confirmRemove = v.confirmRemove != 0 ? 1 : 0;
    if (index == 0 || index == 7) working_.confirmRemoveAll = v.confirmRemoveAll != 0 ? 1 : 0;
}

void CEnvSettingData::Commit() {
    if (accepted_ && target_) *target_ = working_;
}

}  // namespace lumidesk
