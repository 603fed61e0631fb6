/*
 * Fetches interface texts from the current manager and converts them from UTF-8 to QString; a key
 * is first resolved to a caption number.
 */
#include "shell/ui/ui_texts.h"

#include "shell/app_context.h"
#include "shared/localize_mgr.h"

namespace lumidesk {

const CAppLocalizeMgr& Localize() {
    if (TheAppContext().localize) return *TheAppContext().localize;
    static const CAppLocalizeMgr defaults;
    return defaults;
}

QString MessageText(int n) {
    return QString::fromStdString(Localize().Message(n));
}

QString CaptionText(int n) {
    return QString::fromStdString(Localize().Caption(n));
}

QString CaptionText(const char* key) {
    const int position = Localize().CaptionPosition(key);
    // Captions count from 1, so 0 or less means no match.
    return position > 0 ? CaptionText(position) : QString();
}

}  // namespace lumidesk
