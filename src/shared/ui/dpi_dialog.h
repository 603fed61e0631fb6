// The base of every dialog and panel of the desktop program. It gives the
// dialog and its child controls the configured main font and, when the
// dialog opens, converts the hand-placed geometry of its children from
// screen units to 96-dots-per-inch units (value x 96 / screen dpi, rounded
// half away from zero) so that layouts keep their pixel size under large
// system fonts. Children managed by a Qt layout are left to the layout.
//
// A panel docked inside the main window is a CDpiDialog embedded as a plain
// child widget (see EmbedAsPanel).
#pragma once

#include <QDialog>
#include <QFont>
#include <QHash>

#include "shared/localize_mgr.h"

namespace lumidesk {

class CDpiDialog : public QDialog {
    Q_OBJECT
public:
    // Control flags that exempt a child from the conversion.
    enum ControlFlag {
        kKeepX = 0x01,
        kKeepY = 0x02,
        kKeepWidth = 0x04,
        kKeepHeight = 0x08,
        kKeepFont = 0x10,
    };

    explicit CDpiDialog(QWidget* parent = nullptr);

    // The fonts of the whole program, set once at start-up.
    static void SetFonts(const QFont& mainFont, const QFont& smallFont);
    static QFont MainFont();
    static QFont SmallFont();
    // A font from its description: a negative size is the character height
    // in pixels; 0 keeps the platform's default height; a positive size is
    // taken as a pixel height too. An empty face name keeps the default face.
    static QFont FontFromDescription(const LocalizeFont& description);

    // value x 96 / dpi rounded half away from zero (the platform's
    // multiply-divide rounding); dpi <= 0 leaves the value as it is.
    static int ToDialogUnits(int value, int dpi);

    // Exempts a child from parts of the conversion (flags of ControlFlag).
    void SetControlFlags(QWidget* child, int flags);

    // Makes the dialog a plain child widget of parent (a docked panel).
    void EmbedAsPanel(QWidget* parent);

    // Horizontal and vertical dots per inch read at construction.
    int dpiX() const { return dpiX_; }
    int dpiY() const { return dpiY_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Enter and Escape never close a dialog of this program on their own;
    // derived dialogs that want them (OK / Cancel) override this.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConvertGeometry();

    int dpiX_ = 96;
    int dpiY_ = 96;
    bool converted_ = false;
    QHash<QWidget*, int> controlFlags_;
};

}  // namespace lumidesk
