/*
 * Keeps the program's two fonts in storage shared by all dialogs and rescales a dialog's
 * hand-placed children once, the first time it is shown. The constructor reads the primary
 * screen's resolution, and the first show event uses it to convert the direct children. Fonts and
 * control flags must therefore be set before that first show to reach the children.
 */
#include "shared/ui/dpi_dialog.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>

#include <cstdlib>

namespace lumidesk {

namespace {

// A function-local static delays building the QFont until first use, so none is created during
// static initialization, before the application object exists.
QFont& MainFontStore() {
    static QFont font;
    return font;
}

QFont& SmallFontStore() {
    static QFont font;
    return font;
}

bool& FontsSet() {
    static bool set = false;
    return set;
}

}  // namespace

CDpiDialog::CDpiDialog(QWidget* parent) : QDialog(parent) {
    if (FontsSet()) setFont(MainFont());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        dpiX_ = static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
        dpiY_ = static_cast<int>(screen->logicalDotsPerInchY() + 0.5);
    }
}

void CDpiDialog::SetFonts(const QFont& mainFont, const QFont& smallFont) {
    MainFontStore() = mainFont;
    SmallFontStore() = smallFont;
    FontsSet() = true;
}

QFont CDpiDialog::MainFont() {
    return FontsSet() ? MainFontStore() : QApplication::font();
}

QFont CDpiDialog::SmallFont() {
    return FontsSet() ? SmallFontStore() : QApplication::font();
}

QFont CDpiDialog::FontFromDescription(const LocalizeFont& description) {
    QFont font = QApplication::font();
    if (!description.faceName.empty()) font.setFamily(QString::fromStdString(description.faceName));
    if (description.size != 0) font.setPixelSize(std::abs(description.size));
    // The font starts as a copy of the application font, so weight and style are reset to keep a
    // bold or italic default from showing through.
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

int CDpiDialog::ToDialogUnits(int value, int dpi) {
    if (dpi <= 0) return value;
    const long long product = static_cast<long long>(value) * 96;
    const long long half = dpi / 2;
    // Adding half the divisor to the magnitude and restoring the sign afterwards rounds
    // symmetrically: -3 at 192 dpi gives 288 + 96 = 384, 384 / 192 = 2, so -2.
    const long long magnitude = (std::llabs(product) + half) / dpi;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

void CDpiDialog::SetControlFlags(QWidget* child, int flags) {
    controlFlags_.insert(child, flags);
}

void CDpiDialog::EmbedAsPanel(QWidget* parent) {
    setParent(parent);
    setWindowFlags(Qt::Widget);
}

void CDpiDialog::showEvent(QShowEvent* event) {
    // Converting twice would shrink the children again: at 120 dpi a width of 100 becomes 80, and
    // a second pass would make it 64.
    if (!converted_) {
        converted_ = true;
        ConvertGeometry();
    }
    QDialog::showEvent(event);
}

void CDpiDialog::ConvertGeometry() {
    const bool fontsSet = FontsSet();
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const int flags = controlFlags_.value(child, 0);
        // The font is set before the checks below, so children in the layout get it too.
        if (fontsSet && !(flags & kKeepFont)) child->setFont(MainFont());
        if (layout() && layout()->indexOf(child) >= 0) continue;
        if (child->isWindow()) continue;
        if (dpiX_ == 96 && dpiY_ == 96) continue;
        QRect r = child->geometry();
        const int x = (flags & kKeepX) ? r.x() : ToDialogUnits(r.x(), dpiX_);
        const int y = (flags & kKeepY) ? r.y() : ToDialogUnits(r.y(), dpiY_);
        const int w = (flags & kKeepWidth) ? r.width() : ToDialogUnits(r.width(), dpiX_);
        int h = r.height();
        const bool dropDown = qobject_cast<QComboBox*>(child) != nullptr;
        // A combo box's height is converted only above 96 dpi; at lower resolutions the conversion
        // would enlarge it.
        if (!(flags & kKeepHeight) && (!dropDown || dpiY_ > 96)) h = ToDialogUnits(h, dpiY_);
        child->setGeometry(x, y, w, h);
    }
    // This search is recursive, unlike the one above, and runs after the loop so that converted
    // combo boxes pass their final width to their drop-down lists.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        combo->view()->setMinimumWidth(combo->width());
    }
}

void CDpiDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting the event also stops it from travelling on to a parent widget, which matters
        // for an embedded panel.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace lumidesk
