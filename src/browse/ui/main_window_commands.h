// Command identifiers of the main window's menu and accelerators, and the
// rows of its menu table (text key, shortcut text, separator after).
#pragma once

#include <QKeySequence>

#include <vector>

namespace lumidesk {

enum CommandId : int {
    kCmdOpenFolder = 1098,
    kCmdPreferences = 32780,
    kCmdExit = 1168,
    kCmdSelectAll = 1030,
    kCmdDeselectAll = 1031,
    kCmdRotateCw = 7008,
    kCmdRotateCcw = 7009,
    kCmdRemoveFromSelection = 32783,
    kCmdRemoveAllFromSelection = 32782,
    kCmdZoomFit = 1013,
    kCmdZoom100 = 32784,
    kCmdZoomFirst = 32800,          // 32800..32809: zoom index 0..9
    kCmdZoomLast = 32809,
    kCmdHandTool = 7038,
    kCmdZoomInTool = 7006,
    kCmdZoomOutTool = 7007,
    kCmdOverexposure = 32822,
    kCmdUndo = 32786,
    kCmdRedo = 32787,
    kCmdInitialize = 32788,
    kCmdLoadAll = 32789,
    kCmdSaveAll = 32790,
    kCmdRegisterFavorite = 32792,
    kCmdApplyFavorite = 32793,
    kCmdRestoreImage = 32795,
    kCmdRestoreParameters = 32794,
    kCmdRestoreBoth = 32797,
    kCmdHelp = 1103,
    kCmdAbout = 32799,
};

// One row of a menu: a command, or a submenu when submenu is true (the zoom
// list), or a popup of the menu bar when popup is true.
struct MenuRow {
    int command;                 // 0 for popups and the zoom submenu
    const char* textKey;         // caption key of the text
    const char* shortcutText;    // appended after a tab; empty for none
    QKeySequence shortcut;       // the accelerator
    bool separatorAfter;
    bool popup;
    bool zoomSubmenu;
};

// The whole menu bar in order: each popup row is followed by its items.
const std::vector<MenuRow>& MainMenuTable();

}  // namespace lumidesk
