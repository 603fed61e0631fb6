/*
 * Builds the fixed description of the main window's menu bar as one flat list of rows in display
 * order. Two helpers fill in the rows: one makes a menu heading, the other a command with its
 * caption key, shortcut text and accelerator. A heading holds no list of children; the rows pushed
 * after it, up to the next heading, belong to it, so the order of the push_back calls is the menu
 * structure. Moving a row across a heading moves it to another menu.
 */
#include "browse/ui/main_window_commands.h"

namespace lumidesk {

namespace {

MenuRow Popup(const char* key) { return {0, key, "", QKeySequence(), false, true, false}; }

// The text shown in the menu and the key sequence are separate arguments and neither is derived
// from the other, so a changed shortcut has to be changed in both.
MenuRow Item(int command, const char* key, const char* shortcutText, QKeySequence shortcut,
             bool separatorAfter = false) {
    // The values are matched to MenuRow by position. The last three are all bool, so reordering
    // those members would still compile but give rows another meaning.
    return {command, key, shortcutText, shortcut, separatorAfter, false, false};
}

}  // namespace

const std::vector<MenuRow>& MainMenuTable() {
    // The lambda runs once, on the first call; later calls return the same vector, so references
    // and the text pointers in it stay valid between calls.
    static const std::vector<MenuRow> table = [] {
        const auto ctrl = Qt::CTRL;
        const auto ctrlAlt = Qt::CTRL | Qt::ALT;
        std::vector<MenuRow> t;
        t.push_back(Popup("CAP_MENU_APP_001"));
        t.push_back(Item(kCmdOpenFolder, "CAP_MENU_APP_002", "Ctrl+O", QKeySequence(ctrl | Qt::Key_O), true));
        t.push_back(Item(kCmdPreferences, "CAP_MENU_APP_003", "Ctrl+K", QKeySequence(ctrl | Qt::Key_K), true));
        t.push_back(Item(kCmdExit, "CAP_MENU_APP_004", "Ctrl+X", QKeySequence(ctrl | Qt::Key_X)));

        t.push_back(Popup("CAP_MENU_APP_005"));
        t.push_back(Item(kCmdSelectAll, "CAP_MENU_APP_006", "Ctrl+A", QKeySequence(ctrl | Qt::Key_A)));
        t.push_back(Item(kCmdDeselectAll, "CAP_MENU_APP_007", "Ctrl+E", QKeySequence(ctrl | Qt::Key_E), true));
        t.push_back(Item(kCmdRotateCw, "CAP_MENU_APP_008", "Ctrl+R", QKeySequence(ctrl | Qt::Key_R)));
        t.push_back(Item(kCmdRotateCcw, "CAP_MENU_APP_009", "Ctrl+L", QKeySequence(ctrl | Qt::Key_L), true));
        t.push_back(Item(kCmdRemoveFromSelection, "CAP_MENU_APP_010", "Ctrl+Alt+C",
                         QKeySequence(ctrlAlt | Qt::Key_C)));
        t.push_back(Item(kCmdRemoveAllFromSelection, "CAP_MENU_APP_011", "Ctrl+Alt+E",
                         QKeySequence(ctrlAlt | Qt::Key_E)));

        t.push_back(Popup("CAP_MENU_APP_012"));
        t.push_back(Item(kCmdZoomFit, "CAP_MENU_APP_013", "Ctrl+1", QKeySequence(ctrl | Qt::Key_1)));
        t.push_back(Item(kCmdZoom100, "CAP_MENU_APP_014", "Ctrl+0", QKeySequence(ctrl | Qt::Key_0), true));
        // Written out by hand because Item leaves zoomSubmenu false. The command is 0, as this row
        // only opens the list of zoom rates.
        t.push_back({0, "CAP_MENU_APP_015", "", QKeySequence(), true, false, true});
        t.push_back(Item(kCmdHandTool, "CAP_MENU_APP_018", "Ctrl+G", QKeySequence(ctrl | Qt::Key_G)));
        // The zoom tools sit on the numeric keypad's plus and minus.
        t.push_back(Item(kCmdZoomInTool, "CAP_MENU_APP_016", "Ctrl++",
                         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))));
        t.push_back(Item(kCmdZoomOutTool, "CAP_MENU_APP_017", "Ctrl+-",
                         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)), true));
        t.push_back(Item(kCmdOverexposure, "CAP_MENU_APP_019", "Ctrl+W", QKeySequence(ctrl | Qt::Key_W)));

        t.push_back(Popup("CAP_MENU_APP_023"));
        t.push_back(Item(kCmdUndo, "CAP_MENU_APP_024", "Ctrl+Z", QKeySequence(ctrl | Qt::Key_Z)));
        t.push_back(Item(kCmdRedo, "CAP_MENU_APP_025", "Ctrl+Y", QKeySequence(ctrl | Qt::Key_Y), true));
        t.push_back(Item(kCmdInitialize, "CAP_MENU_APP_026", "Ctrl+I", QKeySequence(ctrl | Qt::Key_I), true));
        t.push_back(Item(kCmdLoadAll, "CAP_MENU_APP_027", "Ctrl+D", QKeySequence(ctrl | Qt::Key_D)));
        t.push_back(Item(kCmdSaveAll, "CAP_MENU_APP_028", "Ctrl+S", QKeySequence(ctrl | Qt::Key_S), true));
        t.push_back(Item(kCmdRegisterFavorite, "CAP_MENU_APP_030", "Ctrl+Alt+R",
                         QKeySequence(ctrlAlt | Qt::Key_R)));
        t.push_back(Item(kCmdApplyFavorite, "CAP_MENU_APP_031", "Ctrl+Alt+F",
                         QKeySequence(ctrlAlt | Qt::Key_F), true));
        // Rows are shown in push order, not by caption number: 033 stands before 032 here, as 018
        // stands before 016 above.
        t.push_back(Item(kCmdRestoreImage, "CAP_MENU_APP_033", "Ctrl+Alt+I", QKeySequence(ctrlAlt | Qt::Key_I)));
        t.push_back(Item(kCmdRestoreParameters, "CAP_MENU_APP_032", "Ctrl+Alt+P",
                         QKeySequence(ctrlAlt | Qt::Key_P)));
        t.push_back(Item(kCmdRestoreBoth, "CAP_MENU_APP_034", "Ctrl+Alt+B", QKeySequence(ctrlAlt | Qt::Key_B)));

        t.push_back(Popup("CAP_MENU_APP_035"));
        t.push_back(Item(kCmdHelp, "CAP_MENU_APP_036", "Ctrl+H", QKeySequence(ctrl | Qt::Key_H)));
        t.push_back(Item(kCmdAbout, "CAP_MENU_APP_037", "Ctrl+V", QKeySequence(ctrl | Qt::Key_V)));
        return t;
    }();
    return table;
}

}  // namespace lumidesk
