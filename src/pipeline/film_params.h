// Film parameters of the finishing stage: the film inputs chosen by the user
// (film type, saturation, edge enhance, film tint, contrast, noise reduction,
// monochrome filter, levels, output colour space), the film base table, and
// the stage parameters derived from them.
#pragma once

#include <array>
#include <cstdint>

namespace lumidesk {

// Engine film types.
enum FilmType : int32_t {
    kFilmColor = 0,
    kFilmBlackWhite = 1,
    kFilmSepia = 2,
    kFilmMonotone = 3,
    kFilmVivid = 4,
};

// Film kinds of the film colour step.
enum FilmKind : int32_t { kKindColour = 0, kKindMonochrome = 1, kKindSepia = 2 };

// Output colour space codes handed to the finishing stage.
enum : int32_t { kColourSpaceAdobeRgb = 100, kColourSpaceSrgb = 101 };

// Processor codes: the stage keeps one processor per output colour space.
enum : int32_t { kProcessorSrgb = 100, kProcessorAdobeRgb = 200 };

// Film base table: 5 bases (Color, Monochrome, Sepia, Monotone, Vivid) of 24
// entries each; entry 24 f + i is item i of base f.
constexpr int kFilmBaseCount = 5;
constexpr int kFilmBaseItems = 24;
using FilmBaseTable = std::array<int32_t, kFilmBaseCount * kFilmBaseItems>;

// Item indices within one base.
enum FilmBaseItem : int {
    kBaseSatPlus = 0,      // 0..2 R, G, B
    kBaseSatMinus = 3,     // 3..5
    kBaseBalPlus = 6,      // 6..8
    kBaseBalMinus = 9,     // 9..11
    kBaseSharpPlus = 12,
    kBaseSharpMinus = 13,
    kBaseContrastPlus = 14,
    kBaseContrastMinus = 15,
    kBaseSatZero = 16,     // 16..18
    kBaseBalZero = 19,     // 19..21
    kBaseSharpZero = 22,
    kBaseContrastZero = 23,
};

// The built-in film base table, used when the tool parameters carry none.
const FilmBaseTable& BuiltInFilmBaseTable();

// What the development run hands the stage.
struct FILM_INPUTS {
    int32_t filmType = kFilmColor;  // FilmType
    int32_t saturation = 0;         // -5..5
    int32_t edgeEnhance = 0;        // -5..5
    int32_t filmTint = 0;           // -5..5
    int32_t contrast = 0;           // -5..5
    int32_t noiseReduction = 0;     // 0..5
    int32_t monoFilter = 0;         // 0 Standard, 1 Green, 2 Yellow, 3 Orange, 4 Red
    int32_t highlightPoint = 0;     // -25..25
    int32_t shadowPoint = 0;        // -25..25
    int32_t colourSpace = kColourSpaceSrgb;
    // Film table from the tool parameters (120 entries, 24 per base), or null
    // for the built-in table.
    const int32_t* filmTable = nullptr;
    // Colour-balance offsets o0..o7 of a thumbnail render, which cannot redo
    // white balance and exposure on the camera-developed thumbnail and
    // approximates them here instead (all 0 for developments):
    //   o0 brightness, o1 contrast,
    //   o2 / o3 red, o4 / o5 green, o6 / o7 blue colour balance at the lower
    //   (64) and upper (192) tone knot.
    int32_t thumbnailOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Stage parameters. Channel arrays are in the order red, green, blue.
struct FILM_PARAMS {
    int32_t processor = kProcessorSrgb;
    int32_t black[3] = {0, 0, 0};          // per-channel black points
    int32_t whiteReduction[3] = {0, 0, 0}; // per-channel white reductions
    int32_t masterBlack = 0;               // shadow point (+ automatic correction)
    int32_t masterWhite = 0;               // highlight point (+ automatic correction)
    int32_t contrast = 0;                  // k
    int32_t brightness = 0;
    int32_t colourBalance[3] = {0, 0, 0};  // cb, moves the 192 tone knot
    int32_t colourBalanceLow[3] = {0, 0, 0};  // moves the 64 tone knot (thumbnails only)
    int32_t offset[3] = {0, 0, 0};         // o, output offset per channel
    int32_t saturation[3] = {0, 0, 0};     // s, in 1/128 steps around the mean
    int32_t sharpAmount = 0;               // a (> 0 sharpen, < 0 soften)
    int32_t sharpThreshold = 0;            // t
    int32_t gamma = 0;                     // 0 = none
    int32_t green[3] = {0, 0, 0};          // hue groups
    int32_t blue[3] = {0, 0, 0};
    int32_t red[3] = {0, 0, 0};
    int32_t red2[3] = {0, 0, 0};
    int32_t filmKind = kKindColour;
    int32_t mix[3] = {38, 76, 14};         // monochrome mix weights (sum 128)
    int32_t noiseLevel = 0;                // film noise reduction 0..5
    bool autoCorrection = false;           // the Vivid analysis is requested
};

// Derives the stage parameters from the film inputs. Returns 0, or
// kFinishErrBadArgument for an unknown film type or colour space code, or for
// inputs (beyond +-1000) or film table entries (beyond +-10000) far outside
// anything the settings produce.
// A monochrome filter outside 1..4 means no filter.
int32_t DeriveFilmParams(const FILM_INPUTS& in, FILM_PARAMS* out);

}  // namespace lumidesk
