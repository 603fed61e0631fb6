// The four parameter files: white balance (".ksf"), film (".fsf"),
// vignetting (".sef") and nearly the whole set (".bsf"). Each starts with a
// 10-byte tag naming its kind, followed by packed big-endian blocks:
//
//   ".ksf"  "BM_STD    " + white balance (11)                      21 bytes
//   ".fsf"  "BM_FILM   " + film (7)                                17 bytes
//   ".sef"  "BM_SP     " + vignetting (2)                          12 bytes
//   ".bsf"  "BM_ALL    " + white balance + film + vignetting
//           + four tone curves (84) + levels (2)                  116 bytes
//
// A ".bsf" of 114 bytes (no levels block) reads with highlight and shadow 0.
// The page and menu logic (which values are used, clamped or ignored) is
// here as plain functions; the file dialogs belong to the desktop program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/enhance_param.h"

namespace lumidesk {

enum class ParamFileKind { WhiteBalance, Film, Vignetting, WholeSet };

// White-balance kinds of the file.
enum : uint8_t { WB_FILE_GRAY_POINT = 1, WB_FILE_PRESET = 2, WB_FILE_CUSTOM = 3 };
// File numbering of presets: 0..15 are preset codes 1..16, 16 "As Shot", 17 "Custom".
enum : uint8_t { WB_FILE_AS_SHOT = 16, WB_FILE_CUSTOM_PRESET = 17 };

struct WhiteBalanceBlock {
    uint8_t kind = 0;
    uint8_t preset = 0;          // file numbering; 0 unless the kind is 2
    uint16_t temperature = 0;    // kelvin; 0 for a gray point
    int8_t tint = 0;
    uint16_t gray[3] = {0, 0, 0};
};

struct FilmBlock {
    uint8_t filmType = 0;
    int8_t saturation = 0;
    int8_t tint = 0;
    int8_t edgeEnhance = 0;
    int8_t contrast = 0;
    int8_t noiseReduction = 0;
    uint8_t monochromeFilter = 0;
};

struct VignettingBlock {
    uint8_t lens = 0;
    int8_t intensity = 0;
};

struct LevelsBlock {
    int8_t highlight = 0;
    int8_t shadow = 0;
};

struct CurveBlock {
    uint8_t count = 0;
    uint8_t input[10] = {};
    uint8_t output[10] = {};
};

struct WholeSetBlock {
    WhiteBalanceBlock whiteBalance;
    FilmBlock film;
    VignettingBlock vignetting;
    CurveBlock curves[4];        // Master, R, G, B
    LevelsBlock levels;
};

const char* ParamFileTag(ParamFileKind kind);        // 10 characters, space-padded
const char* ParamFileExtension(ParamFileKind kind);  // ".ksf", ...
const char* ParamFileFilter(ParamFileKind kind);     // "KSF (*.ksf)|*.ksf||", ...

// In-memory forms of the files.
std::vector<uint8_t> EncodeKsf(const WhiteBalanceBlock& b);
std::vector<uint8_t> EncodeFsf(const FilmBlock& b);
std::vector<uint8_t> EncodeSef(const VignettingBlock& b);
std::vector<uint8_t> EncodeBsf(const WholeSetBlock& b);
// 0 on success, -1 on a wrong tag or short data (a ".bsf" without levels is accepted).
int DecodeKsf(const std::vector<uint8_t>& data, WhiteBalanceBlock* b);
int DecodeFsf(const std::vector<uint8_t>& data, FilmBlock* b);
int DecodeSef(const std::vector<uint8_t>& data, VignettingBlock* b);
int DecodeBsf(const std::vector<uint8_t>& data, WholeSetBlock* b);

// Readers and writers: 0 on success, -1 on any failure (the file cannot be
// opened, read or written, or the tag differs). A writer replaces the file
// only once the new one is complete.
int WriteKsf(const std::string& path, const WhiteBalanceBlock& b);
int ReadKsf(const std::string& path, WhiteBalanceBlock* b);
int WriteFsf(const std::string& path, const FilmBlock& b);
int ReadFsf(const std::string& path, FilmBlock* b);
int WriteSef(const std::string& path, const VignettingBlock& b);
int ReadSef(const std::string& path, VignettingBlock* b);
int WriteBsf(const std::string& path, const WholeSetBlock& b);
int ReadBsf(const std::string& path, WholeSetBlock* b);

// --- Rules of the commands --------------------------------------------------------

// The chosen path passes when its last four characters are the kind's
// extension (without regard to case) and it is shorter than 256 characters;
// otherwise MSG005 and MSG006 are shown.
bool ParamFilePathAcceptable(const std::string& path, ParamFileKind kind);
// The remembered parameter-file folder after a choice: the path up to and
// including its last "/".
std::string ParamFileFolderOf(const std::string& path);

// Preset code (0..16) <-> file numbering.
uint8_t PresetToFileNumber(int presetCode);
int PresetFromFileNumber(uint8_t fileNumber);
// Nominal temperature and tint of a preset code 1..16; false for "As Shot"
// and unknown codes.
bool PresetNominal(int presetCode, int* temperature, int* tint);

// What loading a ".ksf" on the Basic page does.
struct KsfLoadPlan {
    enum Action { Nothing, GrayPoint, Preset, Custom } action = Nothing;
    int listPosition = 0;        // preset list: 0..16 preset codes, 17 "Custom"
    int temperature = 0;         // clamped: outside 2000..10000 gives 2000
    int tint = 0;                // clamped: outside -10..10 gives 0
    uint16_t gray[3] = {0, 0, 0};
};
KsfLoadPlan PlanKsfLoad(const WhiteBalanceBlock& b);

// A ".fsf" is used only when every value is in range (type 0..5, the four
// adjustments -5..5, noise reduction 0..5, filter 0..4).
bool FilmBlockInRange(const FilmBlock& b);

// Save All: the blocks from a parameter set (each value as its low byte).
WholeSetBlock WholeSetFromParams(const ENHANCE_PARAM& p);
// Load All: a zero record filled from the blocks; the exposure compensation
// comes from the current set.
void ParamsFromWholeSet(const WholeSetBlock& b, int32_t currentExposure, ENHANCE_PARAM* out);

}  // namespace lumidesk
