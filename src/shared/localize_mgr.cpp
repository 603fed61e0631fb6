/*
 * Supplies the program's messages and captions by number, from built-in English tables or from a
 * language file in ini form. The constructor turns the two static row tables into vectors numbered
 * from 1; a load parses the file with CIniFile, and Apply copies the texts it finds into those
 * same entries. After that, Message and Caption answer with the file's text instead of the
 * built-in one, and so do the functions that turn a setting's code into a caption. Those functions
 * address captions by fixed position, so the order of the rows matters as much as their keys.
 */
#include "shared/localize_mgr.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumidesk {

namespace {

// Indexed by the numeric value of LocalizeSection, so the order here must follow the enumeration.
// The names are what the language file carries between brackets. FONT has no rows in the tables
// below; Apply reads its three keys directly.
const char* const kSectionNames[] = {
    "MSG", "FONT", "MENU", "MAIN", "BASIC", "FILM", "TONECURVE", "SPECIAL", "EXIF",
    "PREFERENCES", "CONF_DIALOG", "CONF2_DIALOG", "FAVORITE", "OUTPUT", "PROGRESS"};

// One built-in text as it stands in the static tables. A row does not carry its number: BuildTable
// derives that from the row's place.
struct TextRow {
    // Decides under which bracketed section of the language file Apply looks for the key.
    LocalizeSection section;
    // Must be written in upper case: the position searches convert the requested key to upper case
    // and compare it with this one unchanged.
    const char* key;
    // May be empty. Such a row still takes up a position, which keeps the numbers of the rows
    // after it unchanged.
    const char* text;
};

using S = LocalizeSection;

// Message n stands at index n - 1, so MSG001 is message 1 and MSG049 is message 49. Inserting a
// row in the middle would renumber everything behind it for callers that use Message(n).
const TextRow kMessageRows[] = {
    {S::Msg, "MSG001", "Cannot find the language file."},
    {S::Msg, "MSG002", "The language file is invalid."},
    {S::Msg, "MSG003", "Could not save the configuration file. "},
    {S::Msg, "MSG004", "Could not load the configuration file."},
    {S::Msg, "MSG005", "The folder name is too long. "},
    {S::Msg, "MSG006", "This folder cannot be selected. Please choose another one."},
    {S::Msg, "MSG007", "There is no folder selected."},
    {S::Msg, "MSG008", "There are no files in the list."},
    {S::Msg, "MSG009", "Processing is complete."},
    {S::Msg, "MSG010", "Do you want to cancel processing?"},
    {S::Msg, "MSG011", "Processing was canceled."},
    {S::Msg, "MSG012", "Do you want to remove the files from Selection?"},
    {S::Msg, "MSG013", "Remove from Selection"},
    {S::Msg, "MSG014", "Leave in Selection"},
    {S::Msg, "MSG015", "Processing is not yet complete."},
    {S::Msg, "MSG016", "The specified folder does not exist."},
    {S::Msg, "MSG017", "Do you want to create the folder?"},
    {S::Msg, "MSG018", "Could not create the folder."},
    {S::Msg, "MSG019", "Please confirm the name of the folder."},
    {S::Msg, "MSG020", "The gray point has not been specified."},
    {S::Msg, "MSG021", "Specify the gray point."},
    {S::Msg, "MSG022", "Processing"},
    {S::Msg, "MSG023", "Processed"},
    {S::Msg, "MSG024", "Processing Error"},
    {S::Msg, "MSG025", "Not enough free space on the disk."},
    {S::Msg, "MSG026", "Cannot add to Selection."},
    {S::Msg, "MSG027", "Selection can contain up to 1000 files."},
    {S::Msg, "MSG028", "Insufficient memory."},
    {S::Msg, "MSG029", "File Error"},
    {S::Msg, "MSG030", "The file does not conform to the .QRF file format."},
    {S::Msg, "MSG031", "General Error"},
    {S::Msg, "MSG032", "Select the images you want to process and add them to Selection."},
    {S::Msg, "MSG033", "Display this message each time"},
    {S::Msg, "MSG034", "The program must be restarted for the new configuration to take effect."},
    {S::Msg, "MSG035", "Reading file..."},
    {S::Msg, "MSG036", "The file could not be found."},
    {S::Msg, "MSG037", "Some files have not been processed."},
    {S::Msg, "MSG038", "This folder is in use. Please specify another folder."},
    {S::Msg, "MSG039", "You do not have authority to start this application."},
    {S::Msg, "MSG040", "Another user is currently running ORVEL Lumidesk."},
    {S::Msg, "MSG041", "The value entered is out of range."},
    {S::Msg, "MSG042", "Valid Range:"},
    {S::Msg, "MSG043", "Do you want to initialize the processing parameters?"},
    {S::Msg, "MSG044", "Do you want to remove all files from Selection?"},
    {S::Msg, "MSG045", "Do you want to remove the selected Favorite Parameter?"},
    {S::Msg, "MSG046", "Do you want to overwrite the selected Favorite Parameter?"},
    {S::Msg, "MSG047", "A maximum of five items can be registered to Favorite Parameters."},
    {S::Msg, "MSG048", "Could not open Favorite Parameter file."},
    {S::Msg, "MSG049", "Could not save Favorite Parameter file."},
};

// Captions in position order (position = index + 1). Texts of keys that no
// window description quotes are short English labels fitting their control:
// CAP_MAIN_010, 012, 013, 014, CAP_TONE_002, CAP_EXIF_002, CAP_FAVORITE_016,
// 017, CAP_OUTPUT_010, 011 and the metering, exposure-mode and white-balance
// texts of the shooting information follow the Exif names.
const TextRow kCaptionRows[] = {
    // MENU 1..37
    {S::Menu, "CAP_MENU_APP_001", "File(&F)"},
    {S::Menu, "CAP_MENU_APP_002", "Open Folder(&O)..."},
    {S::Menu, "CAP_MENU_APP_003", "Preferences(&C)..."},
    {S::Menu, "CAP_MENU_APP_004", "Exit(&X)"},
    {S::Menu, "CAP_MENU_APP_005", "Edit(&E)"},
    {S::Menu, "CAP_MENU_APP_006", "Select All(&A)"},
    {S::Menu, "CAP_MENU_APP_007", "Deselect All(&E)"},
    {S::Menu, "CAP_MENU_APP_008", "Rotate (CW 90 deg.)(&R)"},
    {S::Menu, "CAP_MENU_APP_009", "Rotate (CCW 90 deg.)(&L)"},
    {S::Menu, "CAP_MENU_APP_010", "Remove from Selection Area(&D)"},
    {S::Menu, "CAP_MENU_APP_011", "Remove All from Selection Area(&C)"},
    {S::Menu, "CAP_MENU_APP_012", "View(&D)"},
    {S::Menu, "CAP_MENU_APP_013", "Fit(&F)"},
    {S::Menu, "CAP_MENU_APP_014", "100%(&N)"},
    {S::Menu, "CAP_MENU_APP_015", "Zoom(&Z)"},
    {S::Menu, "CAP_MENU_APP_016", "Zoom In Tool(&U)"},
    {S::Menu, "CAP_MENU_APP_017", "Zoom Out Tool(&D)"},
    {S::Menu, "CAP_MENU_APP_018", "Hand Tool(&H)"},
    {S::Menu, "CAP_MENU_APP_019", "Overexposure Warning(&W)"},
    {S::Menu, "CAP_MENU_APP_020", ""},
    {S::Menu, "CAP_MENU_APP_021", ""},
    {S::Menu, "CAP_MENU_APP_022", ""},
    {S::Menu, "CAP_MENU_APP_023", "Processing Parameters(&P)"},
    {S::Menu, "CAP_MENU_APP_024", "Undo(&Z)"},
    {S::Menu, "CAP_MENU_APP_025", "Redo(&Y)"},
    {S::Menu, "CAP_MENU_APP_026", "Initialize(&I)"},
    {S::Menu, "CAP_MENU_APP_027", "Load All(&L)..."},
    {S::Menu, "CAP_MENU_APP_028", "Save All(&S)..."},
    {S::Menu, "CAP_MENU_APP_029", ""},
    {S::Menu, "CAP_MENU_APP_030", "Register to Favorite Parameters(&E)..."},
    {S::Menu, "CAP_MENU_APP_031", "Apply from Favorite Parameters(&R)..."},
    {S::Menu, "CAP_MENU_APP_032", "Restore Parameters to Preview Area(&P)"},
    {S::Menu, "CAP_MENU_APP_033", "Restore Image to Preview Area(&I)"},
    {S::Menu, "CAP_MENU_APP_034", "Restore Image and Parameters to Preview Area(&B)"},
    {S::Menu, "CAP_MENU_APP_035", "Help(&H)"},
    {S::Menu, "CAP_MENU_APP_036", "ORVEL Lumidesk Help(&H)"},
    {S::Menu, "CAP_MENU_APP_037", "About ORVEL Lumidesk(&A)"},
    // MAIN 38..70
    {S::Main, "CAP_MAIN_001", "Select Folder"},
    {S::Main, "CAP_MAIN_002", "Select Multiple"},
    {S::Main, "CAP_MAIN_003", "Back"},
    {S::Main, "CAP_MAIN_004", "Select All"},
    {S::Main, "CAP_MAIN_005", "Cancel All"},
    {S::Main, "CAP_MAIN_006", "Small"},
    {S::Main, "CAP_MAIN_007", ""},
    {S::Main, "CAP_MAIN_008", "Large"},
    {S::Main, "CAP_MAIN_009", "Remove"},
    {S::Main, "CAP_MAIN_010", "Add"},
    {S::Main, "CAP_MAIN_011", "Process"},
    {S::Main, "CAP_MAIN_012", "Cancel"},
    {S::Main, "CAP_MAIN_013", "Histogram"},
    {S::Main, "CAP_MAIN_014", "Folder"},
    {S::Main, "CAP_MAIN_015", "Y"},
    {S::Main, "CAP_MAIN_016", "R"},
    {S::Main, "CAP_MAIN_017", "G"},
    {S::Main, "CAP_MAIN_018", "B"},
    {S::Main, "CAP_MAIN_019", "Linear"},
    {S::Main, "CAP_MAIN_020", "EV"},
    {S::Main, "CAP_MAIN_021", "Selection"},
    {S::Main, "CAP_MAIN_022", "Exposure Compensation"},
    {S::Main, "CAP_MAIN_ZOOM_01", "25%"},
    {S::Main, "CAP_MAIN_ZOOM_02", "50%"},
    {S::Main, "CAP_MAIN_ZOOM_03", "75%"},
    {S::Main, "CAP_MAIN_ZOOM_04", "100%"},
    {S::Main, "CAP_MAIN_ZOOM_05", "150%"},
    {S::Main, "CAP_MAIN_ZOOM_06", "200%"},
    {S::Main, "CAP_MAIN_ZOOM_07", "250%"},
    {S::Main, "CAP_MAIN_ZOOM_08", "300%"},
    {S::Main, "CAP_MAIN_ZOOM_09", "350%"},
    {S::Main, "CAP_MAIN_ZOOM_10", "400%"},
    {S::Main, "CAP_MAIN_ZOOM_11", "Fit"},
    // BASIC 71..95
    {S::Basic, "CAP_BASIC_001", "Basic"},
    {S::Basic, "CAP_BASIC_002", "White Balance"},
    {S::Basic, "CAP_BASIC_003", "Color Temperature"},
    {S::Basic, "CAP_BASIC_004", "Tint"},
    {S::Basic, "CAP_BASIC_005", "Save"},
    {S::Basic, "CAP_BASIC_006", "Load"},
    {S::Basic, "CAP_BASIC_007", "Gray Point"},
    {S::Basic, "CAP_BASIC_WB_17", "As Shot"},
    {S::Basic, "CAP_BASIC_WB_01", "Fine Weather"},
    {S::Basic, "CAP_BASIC_WB_02", "Cloudy Weather"},
    {S::Basic, "CAP_BASIC_WB_03", "Shade"},
    {S::Basic, "CAP_BASIC_WB_04", "Fluorescent: Cool White"},
    {S::Basic, "CAP_BASIC_WB_05", "Fluorescent: Bulb"},
    {S::Basic, "CAP_BASIC_WB_06", "Fluorescent: White"},
    {S::Basic, "CAP_BASIC_WB_07", "Fluorescent: Neutral White"},
    {S::Basic, "CAP_BASIC_WB_08", "Fluorescent: Daylight "},
    {S::Basic, "CAP_BASIC_WB_09", "HCR Fluorescent: Cool White"},
    {S::Basic, "CAP_BASIC_WB_10", "HCR Fluorescent: Bulb"},
    {S::Basic, "CAP_BASIC_WB_11", "HCR Fluorescent: White"},
    {S::Basic, "CAP_BASIC_WB_12", "HCR Fluorescent: Neutral White"},
    {S::Basic, "CAP_BASIC_WB_13", "HCR Fluorescent: Daylight"},
    {S::Basic, "CAP_BASIC_WB_14", "Incandescent"},
    {S::Basic, "CAP_BASIC_WB_15", "Flash"},
    {S::Basic, "CAP_BASIC_WB_16", "Auto"},
    {S::Basic, "CAP_BASIC_WB_18", "Custom"},
    // FILM 96..117
    {S::Film, "CAP_FILM_001", "Film"},
    {S::Film, "CAP_FILM_002", "Film Type"},
    {S::Film, "CAP_FILM_003", "Customize"},
    {S::Film, "CAP_FILM_004", "Saturation"},
    {S::Film, "CAP_FILM_005", "EdgeEnhance"},
    {S::Film, "CAP_FILM_006", "Tint"},
    {S::Film, "CAP_FILM_007", "Contrast"},
    {S::Film, "CAP_FILM_008", "Noise Reduction"},
    {S::Film, "CAP_FILM_009", "Monochrome Filter"},
    {S::Film, "CAP_FILM_010", "Save"},
    {S::Film, "CAP_FILM_011", "Load"},
    {S::Film, "CAP_FILM_FILM_01", "As Shot"},
    {S::Film, "CAP_FILM_FILM_02", "Color"},
    {S::Film, "CAP_FILM_FILM_06", "Vivid"},
    {S::Film, "CAP_FILM_FILM_03", "Black & White"},
    {S::Film, "CAP_FILM_FILM_04", "Sepia"},
    {S::Film, "CAP_FILM_FILM_05", "Monotone"},
    {S::Film, "CAP_FILM_FILTER_01", "Standard"},
    {S::Film, "CAP_FILM_FILTER_02", "Green"},
    {S::Film, "CAP_FILM_FILTER_03", "Yellow"},
    {S::Film, "CAP_FILM_FILTER_04", "Orange"},
    {S::Film, "CAP_FILM_FILTER_05", "Red"},
    // TONECURVE 118..129
    {S::ToneCurve, "CAP_TONE_001", "Tone Adjustment"},
    {S::ToneCurve, "CAP_TONE_002", "Tone Curve"},
    {S::ToneCurve, "CAP_TONE_003", "Input"},
    {S::ToneCurve, "CAP_TONE_004", "Output"},
    {S::ToneCurve, "CAP_TONE_005", "Reset "},
    {S::ToneCurve, "CAP_TONE_006", "All"},
    {S::ToneCurve, "CAP_TONE_007", "Channel"},
    {S::ToneCurve, "CAP_TONE_008", "Channel"},
    {S::ToneCurve, "CAP_TONE_CHANEL_01", "Master"},
    {S::ToneCurve, "CAP_TONE_CHANEL_02", "R"},
    {S::ToneCurve, "CAP_TONE_CHANEL_03", "G"},
    {S::ToneCurve, "CAP_TONE_CHANEL_04", "B"},
    // SPECIAL 130..148
    {S::Special, "CAP_SPECIAL_001", "Special"},
    {S::Special, "CAP_SPECIAL_002", "Vignetting"},
    {S::Special, "CAP_SPECIAL_003", "Focal Length"},
    {S::Special, "CAP_SPECIAL_004", "Intensity"},
    {S::Special, "CAP_SPECIAL_005", "Save"},
    {S::Special, "CAP_SPECIAL_006", "Load"},
    {S::Special, "CAP_SPECIAL_007", "Levels"},
    {S::Special, "CAP_SPECIAL_008", "Highlight Point"},
    {S::Special, "CAP_SPECIAL_009", "Shadow Point"},
    {S::Special, "CAP_SPECIAL_LENS_01", "No Change"},
    {S::Special, "CAP_SPECIAL_LENS_02", "12 mm"},
    {S::Special, "CAP_SPECIAL_LENS_03", "15 mm"},
    {S::Special, "CAP_SPECIAL_LENS_04", "21 mm"},
    {S::Special, "CAP_SPECIAL_LENS_05", "25 mm"},
    {S::Special, "CAP_SPECIAL_LENS_06", "28 mm"},
    {S::Special, "CAP_SPECIAL_LENS_07", "35 mm"},
    {S::Special, "CAP_SPECIAL_LENS_08", "50 mm"},
    {S::Special, "CAP_SPECIAL_LENS_09", "75 mm"},
    {S::Special, "CAP_SPECIAL_LENS_10", "90 mm"},
    // EXIF 149..218
    {S::Exif, "CAP_EXIF_001", "Shooting Info"},
    {S::Exif, "CAP_EXIF_002", "File Name"},
    {S::Exif, "CAP_EXIF_003", "Camera Name"},
    {S::Exif, "CAP_EXIF_004", "Camera Type"},
    {S::Exif, "CAP_EXIF_005", "Date & Time"},
    {S::Exif, "CAP_EXIF_006", "Image Size"},
    {S::Exif, "CAP_EXIF_007", "Color Mode"},
    {S::Exif, "CAP_EXIF_008", "Exposure Time"},
    {S::Exif, "CAP_EXIF_009", "Metering Mode"},
    {S::Exif, "CAP_EXIF_010", "ISO Speed"},
    {S::Exif, "CAP_EXIF_011", "Exposure Mode"},
    {S::Exif, "CAP_EXIF_012", "Exposure Program"},
    {S::Exif, "CAP_EXIF_013", "Exposure Bias Value"},
    {S::Exif, "CAP_EXIF_014", "White Balance"},
    {S::Exif, "CAP_EXIF_015", "Light Source"},
    {S::Exif, "CAP_EXIF_016", "Flash"},
    {S::Exif, "CAP_EXIF_017", "Color Space"},
    {S::Exif, "CAP_EXIF_COLOR_MODE_00", "Color"},
    {S::Exif, "CAP_EXIF_COLOR_MODE_01", "Monochrome"},
    {S::Exif, "CAP_EXIF_METERING_MODE_00", "Unknown"},
    {S::Exif, "CAP_EXIF_METERING_MODE_01", "Average"},
    {S::Exif, "CAP_EXIF_METERING_MODE_02", "Center-Weighted Average"},
    {S::Exif, "CAP_EXIF_METERING_MODE_03", "Spot"},
    {S::Exif, "CAP_EXIF_METERING_MODE_04", "Multispot"},
    {S::Exif, "CAP_EXIF_METERING_MODE_05", "Pattern"},
    {S::Exif, "CAP_EXIF_METERING_MODE_06", "Partial"},
    {S::Exif, "CAP_EXIF_METERING_MODE_07", "Other"},
    {S::Exif, "CAP_EXIF_EXP_MODE_00", "Auto"},
    {S::Exif, "CAP_EXIF_EXP_MODE_01", "Manual"},
    {S::Exif, "CAP_EXIF_EXP_MODE_02", "Auto Bracketing"},
    {S::Exif, "CAP_EXIF_EXP_PROG_00", "Undefined"},
    {S::Exif, "CAP_EXIF_EXP_PROG_01", "Manual"},
    {S::Exif, "CAP_EXIF_EXP_PROG_02", "Normal"},
    {S::Exif, "CAP_EXIF_EXP_PROG_03", "Aperture Priority"},
    {S::Exif, "CAP_EXIF_EXP_PROG_04", "Shutter Priority"},
    {S::Exif, "CAP_EXIF_EXP_PROG_05", "Creative"},
    {S::Exif, "CAP_EXIF_EXP_PROG_06", "Action"},
    {S::Exif, "CAP_EXIF_EXP_PROG_07", "Portrait Mode"},
    {S::Exif, "CAP_EXIF_EXP_PROG_08", "Landscape Mode"},
    {S::Exif, "CAP_EXIF_WB_00", "Auto"},
    {S::Exif, "CAP_EXIF_WB_01", "Manual"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_00", "Unknown"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_01", "Daylight"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_02", "Fluorescent"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_03", "Tungsten"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_04", "Flash"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_05", "NotUse"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_06", "NotUse"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_07", "NotUse"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_08", "NotUse"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_09", "Sunny"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_10", "Cloudy"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_11", "Shade"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_12", "Daylight Fluorescent"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_13", "Neutral White Fluorescent"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_14", "Cool White Fluorescent"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_15", "White Fluorescent"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_16", "NotUse"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_17", "Standard Light A"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_18", "Standard Light B"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_19", "Standard Light C"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_20", "D55"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_21", "D65"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_22", "D75"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_23", "D50"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_24", "ISO Studio Tungsten"},
    {S::Exif, "CAP_EXIF_LIGHT_SRC_25", "Other"},
    {S::Exif, "CAP_EXIF_FLASH_00", "Not Found"},
    {S::Exif, "CAP_EXIF_COLRO_SPACE_00", "Uncalibrated"},
    {S::Exif, "CAP_EXIF_COLRO_SPACE_01", "sRGB"},
    // PREFERENCES 219..250
    {S::Preferences, "CAP_PREFERENCES_001", "Preferences"},
    {S::Preferences, "CAP_PREFERENCES_002", "Startup Setting"},
    {S::Preferences, "CAP_PREFERENCES_003", "Window"},
    {S::Preferences, "CAP_PREFERENCES_004", "Restore to the Last State"},
    {S::Preferences, "CAP_PREFERENCES_005", "Default Setting"},
    {S::Preferences, "CAP_PREFERENCES_006", "Splash Screen"},
    {S::Preferences, "CAP_PREFERENCES_007", "Show"},
    {S::Preferences, "CAP_PREFERENCES_008", "Hide"},
    {S::Preferences, "CAP_PREFERENCES_009", "View "},
    {S::Preferences, "CAP_PREFERENCES_010", "Overexposure Warning"},
    {S::Preferences, "CAP_PREFERENCES_011", "Level:"},
    {S::Preferences, "CAP_PREFERENCES_012", "Function Setting"},
    {S::Preferences, "CAP_PREFERENCES_013", "Restore to Preview Area"},
    {S::Preferences, "CAP_PREFERENCES_014", "Image"},
    {S::Preferences, "CAP_PREFERENCES_015", "(Replace preview image with specified image.)"},
    {S::Preferences, "CAP_PREFERENCES_016", "Processing Parameters"},
    {S::Preferences, "CAP_PREFERENCES_017", "(Apply specified image's processing parameters to preview image.)"},
    {S::Preferences, "CAP_PREFERENCES_018", "Image and Processing Parameters"},
    {S::Preferences, "CAP_PREFERENCES_019", "(Apply specified image and its processing parameters to preview image.)"},
    {S::Preferences, "CAP_PREFERENCES_020", "Confirmation Dialog "},
    {S::Preferences, "CAP_PREFERENCES_021", "Preview Area"},
    {S::Preferences, "CAP_PREFERENCES_022", "Confirm the contents to apply when the Restore to Preview Area button is pressed."},
    {S::Preferences, "CAP_PREFERENCES_023", "(Image, Processing Parameters, or Image and Processing Parameters can be selected.)"},
    {S::Preferences, "CAP_PREFERENCES_024", "Selection Area"},
    {S::Preferences, "CAP_PREFERENCES_025", "Confirm before removing images from Selection Area."},
    {S::Preferences, "CAP_PREFERENCES_026", "Confirm before removing all from Selection Area."},
    {S::Preferences, "CAP_PREFERENCES_027", "Default"},
    {S::Preferences, "CAP_PREFERENCES_028", "OK"},
    {S::Preferences, "CAP_PREFERENCES_029", "Cancel"},
    {S::Preferences, "CAP_PREFERENCES_030", "Color Matching"},
    {S::Preferences, "CAP_PREFERENCES_031", "Monitor Profile"},
    {S::Preferences, "CAP_PREFERENCES_032", "RGB Color Space (Standard)"},
    // CONF_DIALOG 251..252, CONF2_DIALOG 253..254
    {S::ConfDialog, "CAP_CONF_DIALOG_TITLE", "Restore to Preview Area"},
    {S::ConfDialog, "CAP_CONF_DIALOG_CHECK", "Do not display this dialog again"},
    {S::Conf2Dialog, "CAP_CONF2_DIALOG_001", "Remove selected images from Selection?"},
    {S::Conf2Dialog, "CAP_CONF2_DIALOG_002", "Remove all images from Selection?"},
    // FAVORITE 255..277
    {S::Favorite, "CAP_FAVORITE_001", "Register to Favorite Parameters"},
    {S::Favorite, "CAP_FAVORITE_002", "Apply from Favorite Parameters"},
    {S::Favorite, "CAP_FAVORITE_003", "Image in Registration"},
    {S::Favorite, "CAP_FAVORITE_004", "Comment"},
    {S::Favorite, "CAP_FAVORITE_005", "Name"},
    {S::Favorite, "CAP_FAVORITE_006", "Parameter"},
    {S::Favorite, "CAP_FAVORITE_007", "Favorite Parameter List"},
    {S::Favorite, "CAP_FAVORITE_008", "Information"},
    {S::Favorite, "CAP_FAVORITE_009", "Registration Date"},
    {S::Favorite, "CAP_FAVORITE_010", "Register"},
    {S::Favorite, "CAP_FAVORITE_011", "Details"},
    {S::Favorite, "CAP_FAVORITE_012", "Delete"},
    {S::Favorite, "CAP_FAVORITE_013", "OK"},
    {S::Favorite, "CAP_FAVORITE_014", "Cancel"},
    {S::Favorite, "CAP_FAVORITE_015", "Apply"},
    {S::Favorite, "CAP_FAVORITE_016", "Favorite Parameters"},
    {S::Favorite, "CAP_FAVORITE_017", "Parameters"},
    {S::Favorite, "CAP_FAVORITE_018", "Tone Curve: Master"},
    {S::Favorite, "CAP_FAVORITE_019", "Tone Curve: R"},
    {S::Favorite, "CAP_FAVORITE_020", "Tone Curve: G"},
    {S::Favorite, "CAP_FAVORITE_021", "Tone Curve: B"},
    {S::Favorite, "CAP_FAVORITE_022", "Unchanged"},
    {S::Favorite, "CAP_FAVORITE_023", "Changed"},
    // OUTPUT 278..313
    {S::Output, "CAP_OUTPUT_001", "Output Parameters"},
    {S::Output, "CAP_OUTPUT_002", "Color Space"},
    {S::Output, "CAP_OUTPUT_003", "Output Size"},
    {S::Output, "CAP_OUTPUT_004", "Output Resolution"},
    {S::Output, "CAP_OUTPUT_005", "Save Format"},
    {S::Output, "CAP_OUTPUT_006", "Save Level"},
    {S::Output, "CAP_OUTPUT_007", "Optimize File Size"},
    {S::Output, "CAP_OUTPUT_008", "Optimize Image Quality"},
    {S::Output, "CAP_OUTPUT_009", "ICC Profile"},
    {S::Output, "CAP_OUTPUT_010", "Location"},
    {S::Output, "CAP_OUTPUT_011", "Folder..."},
    {S::Output, "CAP_OUTPUT_012", "File Name"},
    {S::Output, "CAP_OUTPUT_013", "Unchanged (Default)"},
    {S::Output, "CAP_OUTPUT_014", "Consecutive Numbers"},
    {S::Output, "CAP_OUTPUT_015", "Date"},
    {S::Output, "CAP_OUTPUT_016", "Selection of Folder"},
    {S::Output, "CAP_OUTPUT_017", "Same Folder (Default)"},
    {S::Output, "CAP_OUTPUT_018", "Separate by Date"},
    {S::Output, "CAP_OUTPUT_019", "Separate by CD-R Size"},
    {S::Output, "CAP_OUTPUT_020", "Separate by User-Defined Size"},
    {S::Output, "CAP_OUTPUT_021", "OK"},
    {S::Output, "CAP_OUTPUT_022", "Cancel"},
    {S::Output, "CAP_OUTPUT_023", "MB (100MB - 1024MB)"},
    {S::Output, "CAP_OUTPUT_RESO_LIMIT", "(72 dpi - 600 dpi)"},
    {S::Output, "CAP_OUTPUT_COLOR_SPACE_01", "sRGB"},
    {S::Output, "CAP_OUTPUT_COLOR_SPACE_02", "Adobe RGB"},
    {S::Output, "CAP_OUTPUT_SIZE_05", "4512x3000 (13.54M pixels)"},
    {S::Output, "CAP_OUTPUT_SIZE_01", "3008 x 2000 (6.0M pixels)"},
    {S::Output, "CAP_OUTPUT_SIZE_02", "2240 x 1488 (3.3M pixels)"},
    {S::Output, "CAP_OUTPUT_SIZE_03", "1504 x 1000 (1.5M pixels)"},
    {S::Output, "CAP_OUTPUT_SIZE_04", "640 x 432 (0.3M pixels)"},
    {S::Output, "CAP_OUTPUT_SAVE_TYPE_01", "Exif JPEG (8 bits/ch)"},
    {S::Output, "CAP_OUTPUT_SAVE_TYPE_02", "Exif TIFF (8 bits/ch)"},
    {S::Output, "CAP_OUTPUT_SAVE_TYPE_03", "TIFF (16 bits/ch)"},
    {S::Output, "CAP_OUTPUT_CD_SIZE_01", "650"},
    {S::Output, "CAP_OUTPUT_CD_SIZE_02", "700"},
    // PROGRESS 314..315
    {S::Progress, "CAP_PROGRESS_001", "Progress"},
    {S::Progress, "CAP_PROGRESS_002", "Cancel"},
};

// This and the next check compare only the number of rows with the declared counts, which
// BuildTable uses as its loop limits. Two rows that changed places would still pass, although
// their positions would then be wrong.
static_assert(sizeof(kMessageRows) / sizeof(kMessageRows[0]) == CAppLocalizeMgr::kMessageCount,
              "message table size");
static_assert(sizeof(kCaptionRows) / sizeof(kCaptionRows[0]) == CAppLocalizeMgr::kCaptionCount,
              "caption table size");

// Gives section and key names one common form for comparison without regard to case. The cast to
// unsigned char is required because toupper is undefined for negative values, which bytes above
// 127 have where char is signed.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Line ends are not blanks here, which is why Parse takes off a carriage return itself before
// trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& s) {
    // The range from b up to but not including e is what remains: for two blanks, "a b" and a tab,
    // b stops at 2 and e at 5, so the inner blank is kept. Text made of blanks alone lets b reach
    // e and gives an empty string.
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A decimal integer as the platform's profile reader takes it: optional
// blanks and sign, then digits; anything else (or nothing) reads as 0.
int32_t ParseProfileInt(const std::string& text) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return 0;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like an error.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // An unmoved end pointer means that no digit was found. The explicit 32-bit limits are needed
    // because long is 64 bits wide on 64-bit Linux, where 3000000000 converts without ERANGE; it
    // is turned into 0 here, not cut to 32 bits. Text after the digits does no harm: "12pt" gives
    // 12, while "pt12" gives 0.
    if (end == t.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
}

// Fills a table so that the index of an entry equals its position. The table gets one entry more
// than there are rows, and entry 0 stays blank, so the loops over a table start at 1 and a
// position of 0 is free to mean "not found".
void BuildTable(std::vector<CLocalizeKeyInfo>& table, const TextRow* rows, int count) {
    table.assign(static_cast<size_t>(count) + 1, CLocalizeKeyInfo{});
    for (int i = 0; i < count; ++i) {
        CLocalizeKeyInfo& e = table[static_cast<size_t>(i) + 1];
        e.section = static_cast<int32_t>(rows[i].section);
        // Starts out equal to the entry's index; the constructor changes it afterwards for two
        // menu entries.
        e.id = i + 1;
        e.key = rows[i].key;
        e.defaultText = rows[i].text;
    }
}

}  // namespace

// Values outside 0 to 14 give an empty name instead of reading past the array. The limit is
// written as a number, so it has to grow along with kSectionNames.
const char* LocalizeSectionName(LocalizeSection section) {
    int n = static_cast<int>(section);
    return n >= 0 && n < 15 ? kSectionNames[n] : "";
}

// --- CIniFile --------------------------------------------------------------------

void CIniFile::Parse(const std::string& text) {
    // Parsing replaces whatever the object held before; it does not merge two files. Nothing in
    // the text makes it fail: a line that fits no rule is passed over.
    sections_.clear();
    size_t pos = 0;
    // Skips a UTF-8 byte order mark. Left in place, it would become part of the first line, and a
    // section header there would not be recognised by its bracket.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    // The section that receives entries, or null while lines are being ignored. It points into
    // sections_, whose elements may move when one is added, so it is set anew after each
    // push_back.
    Section* current = nullptr;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line may lack a line feed; it then runs to the end of the text.
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        // After a last line without a line feed this is one past the size, which the loop
        // condition handles, as it tests for "less than".
        pos = eol + 1;
        // Files with CR LF line ends leave the CR here. It has to go before trimming, or a quoted
        // value would not end in its quote.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = TrimBlanks(line);
        // A semicolon starts a comment only as the first character of a line. In "A=1 ; x" it
        // belongs to the value, which becomes "1 ; x".
        if (trimmed.empty() || trimmed[0] == ';') continue;
        if (trimmed[0] == '[') {
            size_t close = trimmed.find(']');
            // For "[MSG]" the bracket is found at 4, so three characters from index 1 are taken.
            // Without a closing bracket the rest of the line is the name.
            std::string name = TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            std::string upper = Upper(name);
            // A section that appeared before is ignored: its first occurrence wins.
            current = nullptr;
            // The comparison uses upper case, so "[Msg]" after "[MSG]" counts as a repeat. With
            // current left at null, the lines below the repeated header are dropped, not added to
            // the first section.
            bool seen = false;
            for (const Section& s : sections_)
                if (Upper(s.name) == upper) seen = true;
            if (!seen) {
                // The name is stored as written in the file; the searches convert it to upper case
                // each time they compare.
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        // Drops entries that stand before the first section header or under a repeated one.
        if (!current) continue;
        // The first equals sign divides the line, so a value may contain others: "A=b=c" gives key
        // "A" and value "b=c".
        size_t eq = trimmed.find('=');
        if (eq == std::string::npos) continue;
        std::string key = TrimBlanks(trimmed.substr(0, eq));
        std::string value = TrimBlanks(trimmed.substr(eq + 1));
        // Only a matching outer pair is taken off, and a value that is a single quote character
        // stays as it is. As trimming came first, blanks inside the quotes survive; this is how a
        // file can give a text a leading or trailing blank.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The limit applies to the value without its quotes.
        if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
        // As with sections, the first occurrence of a key wins: after "A=1" a later "a=2" in the
        // same section has no effect. An entry with nothing after the equals sign is stored too,
        // so it also blocks a later one with the same key.
        std::string upperKey = Upper(key);
        bool known = false;
        for (const Entry& e : current->entries)
            if (Upper(e.key) == upperKey) { known = true; break; }
        if (!known) current->entries.push_back({key, value});
    }
}

bool CIniFile::Load(const std::string& path) {
    // Binary mode hands the bytes over unchanged, leaving line ends to Parse.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    // Parse runs only after the whole file has been read, so a failed open or read leaves the
    // earlier contents of the object in place. An empty file is not a failure: it gives an object
    // without sections and returns true.
    if (in.bad()) return false;
    Parse(buf.str());
    return true;
}

// True for a section without entries as well, because Parse records the header itself.
bool CIniFile::HasSection(const std::string& section) const {
    std::string upper = Upper(section);
    for (const Section& s : sections_)
        if (Upper(s.name) == upper) return true;
    return false;
}

// Looks up one entry without regard to case. A null value pointer turns the call into a pure test
// for existence. When nothing is found, the target string is left untouched, so callers must look
// at the result before using it. An entry with an empty value counts as found.
bool CIniFile::Find(const std::string& section, const std::string& key, std::string* value) const {
    std::string upperSection = Upper(section), upperKey = Upper(key);
    for (const Section& s : sections_) {
        if (Upper(s.name) != upperSection) continue;
        for (const Entry& e : s.entries) {
            if (Upper(e.key) == upperKey) {
                if (value) *value = e.value;
                return true;
            }
        }
        // Parse keeps each section name once, so no later section can match and the search may end
        // here.
        return false;
    }
    return false;
}

// --- CAppLocalizeMgr -----------------------------------------------------------------

CAppLocalizeMgr::CAppLocalizeMgr() {
    // Both tables must be complete before the two entries below are addressed by index.
    BuildTable(messages_, kMessageRows, kMessageCount);
    BuildTable(captions_, kCaptionRows, kCaptionCount);
    // The two rotate menu entries carry each other's number.
    captions_[8].id = 9;
    // Only the id changes. Lookup goes by index, so Caption(8) still gives the clockwise text and
    // Caption(9) the counter-clockwise one; code that reads id sees 9 for the first and 8 for the
    // second.
    captions_[9].id = 8;
}

bool CAppLocalizeMgr::Load(const std::string& path) {
    CIniFile ini;
    // Returning before Apply leaves texts, fonts and the loaded state exactly as they were when
    // the file cannot be read.
    if (!ini.Load(path)) return false;
    return Apply(ini);
}

// Takes the contents of a language file directly. Neither Parse nor Apply reports a failure, so
// the result is true for any text, even an empty one.
bool CAppLocalizeMgr::LoadFromText(const std::string& text) {
    CIniFile ini;
    ini.Parse(text);
    return Apply(ini);
}

// Transfers a parsed file into the tables and font fields. Font fields are set anew on each call,
// whereas an entry whose key is absent or empty in the file keeps its present fileText. A second
// load therefore lays its texts over those of the first.
bool CAppLocalizeMgr::Apply(const CIniFile& ini) {
    std::string value;
    const char* font = LocalizeSectionName(LocalizeSection::Font);
    // The value string is shared by all the lookups in this function. This works because it is
    // read only after Find has returned true and so has just filled it. Without a FONT_NAME key
    // the name becomes empty; the initial name is used only by CreateDefaultFonts.
    fontName_ = ini.Find(font, "FONT_NAME", &value) ? value : std::string();
    // A missing key and an unreadable number differ: without FONT_SIZE the initial size applies,
    // while "FONT_SIZE=" or "FONT_SIZE=abc" gives 0. The small size follows the same rule.
    fontSize_ = ini.Find(font, "FONT_SIZE", &value) ? ParseProfileInt(value) : kInitialFontSize;
    smallFontSize_ = ini.Find(font, "FONT_SIZE_S", &value) ? ParseProfileInt(value) : kInitialSmallFontSize;

    // Messages and captions go through the same steps; each entry's own section field tells where
    // in the file its key belongs.
    for (auto* table : {&messages_, &captions_}) {
        // Index 0 is the blank entry made by BuildTable.
        for (size_t i = 1; i < table->size(); ++i) {
            CLocalizeKeyInfo& e = (*table)[i];
            if (e.key.empty()) continue;
            const char* section = LocalizeSectionName(static_cast<LocalizeSection>(e.section));
            // The built-in text is not overwritten. The file's text goes into a field of its own,
            // and Lookup chooses between the two.
            if (ini.Find(section, e.key, &value) && !value.empty()) e.fileText = value;
        }
    }
    // The font objects themselves belong to the desktop program; here a font
    // "exists" once its description is complete.
    fontsCreated_ = true;
    // Set last, once the texts are in place, because from here on Message and Caption read the
    // file's texts. It is set even when the file supplied none of the keys.
    loaded_ = 1;
    return true;
}

// Provides a complete font description without a language file. It leaves the texts and the loaded
// state alone, so the choice between built-in and file texts does not change. A later successful
// load replaces all three values.
void CAppLocalizeMgr::CreateDefaultFonts() {
    fontName_ = kInitialFontName;
    fontSize_ = kInitialFontSize;
    smallFontSize_ = kInitialSmallFontSize;
    fontsCreated_ = true;
}

std::string CAppLocalizeMgr::Lookup(const std::vector<CLocalizeKeyInfo>& table, int n, bool loaded) {
    // Position 0 and numbers beyond the last row give an empty string. The size includes the blank
    // entry, so with 315 captions the table holds 316 entries, 315 is accepted and 316 is not. The
    // test for n < 1 must come first, since a negative number turns into a huge one in the cast.
    if (n < 1 || static_cast<size_t>(n) >= table.size()) return std::string();
    const CLocalizeKeyInfo& e = table[static_cast<size_t>(n)];
    // One switch for the whole table: once a file is loaded, the built-in text is no longer
    // consulted for any entry, including one whose key the file did not supply.
    return loaded ? e.fileText : e.defaultText;
}

// The state is read at each call, so the same number can give a different text after a load; a
// string fetched earlier does not change.
std::string CAppLocalizeMgr::Message(int n) const { return Lookup(messages_, n, loaded()); }
std::string CAppLocalizeMgr::Caption(int n) const { return Lookup(captions_, n, loaded()); }

std::string CAppLocalizeMgr::WhiteBalancePresetCaption(int presetCode) const {
    // Code 0 is position 78, "As Shot", although its key ends in 17. Codes 1 to 16 follow in key
    // order, from 79, "Fine Weather", to 94, "Auto". "Custom" at 95 is outside this range and has
    // to be asked for by position.
    return presetCode >= 0 && presetCode <= 16 ? Caption(78 + presetCode) : std::string();
}

std::string CAppLocalizeMgr::FilmTypeCaption(int filmType) const {
    // A table is needed because the captions do not stand in the order of the codes: "Vivid" sits
    // at 109, between "Color" and "Black & White", but has code 5. Code 2 therefore leads to 110,
    // "Black & White", and code 5 back to 109.
    static const int kPositions[] = {107, 108, 110, 111, 112, 109};
    return filmType >= 0 && filmType <= 5 ? Caption(kPositions[filmType]) : std::string();
}

std::string CAppLocalizeMgr::MonochromeFilterCaption(int filterCode) const {
    // The five filters stand in code order from 113, so code 0 gives "Standard" and code 4 gives
    // position 117, "Red".
    return filterCode >= 0 && filterCode <= 4 ? Caption(113 + filterCode) : std::string();
}

std::string CAppLocalizeMgr::VignettingLensCaption(int lensCode) const {
    // Code 0 is position 139, "No Change"; the focal lengths follow in rising order up to code 9
    // at 148, "90 mm".
    return lensCode >= 0 && lensCode <= 9 ? Caption(139 + lensCode) : std::string();
}

// The inverse of the numbering: finds the position whose key is given, in any mix of case, so
// "msg005" gives 5. An unknown key gives 0, which Message in turn answers with an empty string.
int CAppLocalizeMgr::MessagePosition(const std::string& key) const {
    std::string upper = Upper(key);
    for (size_t i = 1; i < messages_.size(); ++i)
        if (messages_[i].key == upper) return static_cast<int>(i);
    return 0;
}

// Works as MessagePosition does, on the captions: "CAP_MAIN_001" gives 38. The result is the index
// to pass to Caption, not the entry's id; the two differ for the rotate entries, where
// "CAP_MENU_APP_008" gives 8 while its id is 9.
int CAppLocalizeMgr::CaptionPosition(const std::string& key) const {
    std::string upper = Upper(key);
    for (size_t i = 1; i < captions_.size(); ++i)
        if (captions_[i].key == upper) return static_cast<int>(i);
    return 0;
}

}  // namespace lumidesk
