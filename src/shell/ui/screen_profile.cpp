/*
 * Fetches the ICC profile that the X server keeps on the root window and turns it into a file
 * path. ScreenProfileFile takes the bytes from ScreenProfileBytes, has Little CMS check that they
 * open as an RGB profile, and writes them out only after that. A failure at any step gives an
 * empty result, so callers have one case to handle.
 */
#include "shell/ui/screen_profile.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <lcms2.h>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

#if defined(LUMIDESK_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <cstdlib>
#endif

std::vector<uint8_t> ScreenProfileBytes() {
    std::vector<uint8_t> bytes;
#if defined(LUMIDESK_HAVE_XCB) && QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return bytes;
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem) return bytes;
    static const char kName[] = "_ICC_PROFILE";
    // The 1 asks for an existing atom only, so a server where no client has named the property
    // answers XCB_ATOM_NONE instead of creating it.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    if (!atom) return bytes;
    const xcb_atom_t name = atom->atom;
    // An xcb reply is malloc memory owned by the caller, so the atom's value is copied out before
    // the reply is freed.
    std::free(atom);
    if (name == XCB_ATOM_NONE) return bytes;
    // A profile is a few kilobytes; 16 MiB (in 32-bit units) bounds a hostile one.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, it.data->root, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4u << 20), nullptr);
    if (!reply) return bytes;
    if (reply->format == 8) {
        const int n = xcb_get_property_value_length(reply);
        const auto* p = static_cast<const uint8_t*>(xcb_get_property_value(reply));
        if (n > 0 && p) bytes.assign(p, p + n);
    }
    std::free(reply);
#endif
    return bytes;
}

std::string ScreenProfileFile() {
    const std::vector<uint8_t> bytes = ScreenProfileBytes();
    if (bytes.empty()) return {};
    // Only an RGB display profile can take the preview's 24-bit transform.
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    if (!profile) return {};
    const bool rgb = cmsGetColorSpace(profile) == cmsSigRgbData;
    cmsCloseProfile(profile);
    if (!rgb) return {};
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QString path = QDir(folder).filePath(QStringLiteral("lumidesk-screen.icc"));
    // QSaveFile writes to a temporary file and renames it at commit(), so a failed write leaves an
    // earlier profile at this fixed path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()) ||
        !file.commit())
        return {};
    return path.toStdString();
}
