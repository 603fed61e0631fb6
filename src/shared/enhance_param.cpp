/*
 * Fills the development parameter record with defaults, copies its tool-parameter groups, converts
 * it to and from its stored little-endian bytes, and turns its white balance, film, lens and
 * colour space fields into the values the render stages take. The store and load halves mirror
 * each other field by field, so the order of calls in one must match the other. Loading checks the
 * size of the whole record before it decodes a field. The resolvers leave the record as it is;
 * only WriteBackWhiteBalance puts results of the colour pass back into it.
 */
#include "shared/enhance_param.h"

#include <cstring>

#include "shared/byte_stream.h"

namespace lumidesk {

// Rows are separated by bars, weights by blanks. ResetToolParameters builds the same weights as
// bytes through FillKernel, so a change to either default has to be made in both places.
const char* const kIsoNoiseDefaultTableText =
    "24 24 24 24 24 24 24|24 24 24 24 24 24 24|24 24 24 24 24 24 24|24 24 24 64 24 24 24|"
    "24 24 24 24 24 24 24|24 24 24 24 24 24 24|24 24 24 24 24 24 24";
const char* const kRawNoiseDefaultTableText = "14 14 14|14 64 14|14 14 14";

namespace {

// Fills a width x width kernel of `weight` with `centre` in the middle; the
// rest of the 512-byte table is zero.
void FillKernel(uint8_t* table, int width, uint8_t weight, uint8_t centre) {
    // Clearing the whole table first leaves zeros after the kernel. The square of the width has to
    // fit in 512 bytes, so 22 (484 bytes) is the largest width possible.
    std::memset(table, 0, NOISE_TABLE_SIZE);
    std::memset(table, weight, size_t(width) * width);
    // Width 7 gives index 3 * 7 + 3 = 24 and width 3 gives 1 * 3 + 1 = 4. Only an odd width has a
    // true middle.
    table[(width / 2) * width + width / 2] = centre;
}

// --- little-endian field writers and readers -----------------------------------

void PutI32(ByteWriter& w, int32_t v) { w.u32le(static_cast<uint32_t>(v)); }
void PutU16(ByteWriter& w, uint16_t v) { w.u16le(v); }
// The bit pattern goes out as two 32-bit halves, low half first, which makes eight little-endian
// bytes on any host.
void PutF64(ByteWriter& w, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    w.u32le(static_cast<uint32_t>(bits));
    w.u32le(static_cast<uint32_t>(bits >> 32));
}
int32_t GetI32(ByteReader& r) { return static_cast<int32_t>(r.u32le()); }
double GetF64(ByteReader& r) {
    // The halves are read in separate statements because their order matters; within one
    // expression the compiler could call the reads in either order. Both are 64 bits wide so that
    // the shift by 32 is defined.
    uint64_t lo = r.u32le();
    uint64_t hi = r.u32le();
    uint64_t bits = lo | hi << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Writes the full room of 16 points whatever the count says, so a curve takes 4 + 32 = 36 bytes.
void PutCurve(ByteWriter& w, const TONE_CURVE& c) {
    PutI32(w, c.count);
    for (const auto& pt : c.points) {
        w.u8(pt[0]);
        w.u8(pt[1]);
    }
}
void GetCurve(ByteReader& r, TONE_CURVE* c) {
    c->count = GetI32(r);
    // The loop runs over the fixed room, not over the count just read, so an odd count in the data
    // can neither overrun the array nor shift the fields that follow.
    for (auto& pt : c->points) {
        pt[0] = r.u8();
        pt[1] = r.u8();
    }
}

// As with the curves, both arrays are stored at full length and nodeCount is only a value beside
// them.
void PutColourTable(ByteWriter& w, const CAM_COLOUR_TABLE& t) {
    PutI32(w, t.nodeCount);
    for (uint16_t v : t.nodePos) PutU16(w, v);
    for (uint16_t v : t.nodes) PutU16(w, v);
}
void GetColourTable(ByteReader& r, CAM_COLOUR_TABLE* t) {
    t->nodeCount = GetI32(r);
    for (uint16_t& v : t->nodePos) v = r.u16le();
    for (uint16_t& v : t->nodes) v = r.u16le();
}

void PutRawTuning(ByteWriter& w, const RAW_TUNING_BLOCK& b) {
    PutI32(w, b.useLowerLimit);
    // The three zero words fill offsets 4, 52 and 68, which keep the doubles on multiples of 8. No
    // filler is needed before bandWidth, because the flag at 36 already ends at 40.
    PutI32(w, 0);
    PutF64(w, b.lowerLimit);
    PutI32(w, b.blackOverride);
    for (int32_t v : b.blackLevels) PutI32(w, v);
    PutI32(w, b.useBandWidth);
    PutF64(w, b.bandWidth);
    PutI32(w, b.useDaylightThreshold);
    PutI32(w, 0);
    PutF64(w, b.daylightThreshold);
    PutI32(w, b.useDaylightStrength);
    PutI32(w, 0);
    PutF64(w, b.daylightStrength);
}
void GetRawTuning(ByteReader& r, RAW_TUNING_BLOCK* b) {
    b->useLowerLimit = GetI32(r);
    // Filler words are kept in memory as read, but PutRawTuning writes them as 0 again.
    b->unused4 = GetI32(r);
    b->lowerLimit = GetF64(r);
    b->blackOverride = GetI32(r);
    for (int32_t& v : b->blackLevels) v = GetI32(r);
    b->useBandWidth = GetI32(r);
    b->bandWidth = GetF64(r);
    b->useDaylightThreshold = GetI32(r);
    b->unused52 = GetI32(r);
    b->daylightThreshold = GetF64(r);
    b->useDaylightStrength = GetI32(r);
    b->unused68 = GetI32(r);
    b->daylightStrength = GetF64(r);
}

}  // namespace

void SetIdentityCurve(TONE_CURVE* curve) {
    // The zero fill also provides the first point (0, 0), so only the count and the second point
    // remain to be set.
    std::memset(curve, 0, sizeof *curve);
    curve->count = 2;
    curve->points[1][0] = 255;
    curve->points[1][1] = 255;
}

// Assigns each field between filmTablePresent and rawNoiseBlend and nothing outside that range, so
// user settings and camera data survive a reset.
void ResetToolParameters(ENHANCE_PARAM* p, bool noiseFiltersOn) {
    p->filmTablePresent = 0;
    std::memset(p->filmTable, 0, sizeof p->filmTable);
    p->rawTuningPresent = 0;
    std::memset(&p->rawTuning, 0, sizeof p->rawTuning);
    p->clarixPresent = 0;
    // The two weights get their defaults even though the present flag is 0.
    p->clarixW1 = 112;
    p->clarixW2 = 8;
    p->isoNoiseOn = noiseFiltersOn ? 1 : 0;
    p->isoNoiseWidth = 7;
    FillKernel(p->isoNoiseTable, 7, 24, 64);
    p->isoNoiseY = 0;
    p->isoNoiseCb = 0;
    p->isoNoiseCr = 1;
    p->isoNoiseLoop = 2;
    p->rawNoiseOn = noiseFiltersOn ? 1 : 0;
    p->rawNoiseWidth = 3;
    FillKernel(p->rawNoiseTable, 3, 14, 64);
    p->rawNoiseR = 1;
    p->rawNoiseG1 = 0;
    p->rawNoiseG2 = 0;
    p->rawNoiseB = 1;
    p->rawNoiseBlend = 400;
}

void SetEnhanceParamDefaults(ENHANCE_PARAM* p) {
    // Must come first: fields not named below, such as the camera data and the curve editor flags,
    // get their value from this fill.
    std::memset(p, 0, sizeof *p);
    p->whiteBalanceMode = WB_MODE_PRESET;
    p->whiteBalancePreset = WB_PRESET_AS_SHOT;
    // Set explicitly because the 0 left by the fill lies outside the 2000..10000 kelvin range.
    p->colourTemperature = 2000;
    p->filmType = FILM_AS_SHOT;
    SetIdentityCurve(&p->masterCurve);
    SetIdentityCurve(&p->redCurve);
    SetIdentityCurve(&p->greenCurve);
    SetIdentityCurve(&p->blueCurve);
    ResetToolParameters(p, true);
}

// The copy ranges are given by stored offsets; in this struct they coincide
// with the in-memory offsets (asserted below), so each group is one block.
static_assert(offsetof(ENHANCE_PARAM, filmTablePresent) == kToolFilmIsoBegin, "tool range");
// The first group ends exactly where the second begins, so the two copies together cover the tool
// parameters without a gap or overlap.
static_assert(offsetof(ENHANCE_PARAM, rawNoiseOn) == kToolFilmIsoEnd, "tool range");
// The second group stops before the editor's point-selection flags, which a tool-parameter copy
// must leave alone.
static_assert(offsetof(ENHANCE_PARAM, curveEditorFlags) == kToolRawNoiseEnd, "tool range");

void CopyFilmAndIsoNoiseParams(ENHANCE_PARAM* dst, const ENHANCE_PARAM* src) {
    // Copying a record onto itself is skipped because memcpy does not allow overlapping ranges.
    if (!dst || !src || dst == src) return;
    // The offsets count bytes, so the pointers are cast first; adding them to a record pointer
    // would step over whole records. The block is 158980 - 157832 = 1148 bytes.
    std::memcpy(reinterpret_cast<uint8_t*>(dst) + kToolFilmIsoBegin,
                reinterpret_cast<const uint8_t*>(src) + kToolFilmIsoBegin,
                kToolFilmIsoEnd - kToolFilmIsoBegin);
}

void CopyRawNoiseParams(ENHANCE_PARAM* dst, const ENHANCE_PARAM* src) {
    if (!dst || !src || dst == src) return;
    // Copies 540 bytes: the on flag and width (8), the weight table (512) and five channel and
    // blend values (20).
    std::memcpy(reinterpret_cast<uint8_t*>(dst) + kToolRawNoiseBegin,
                reinterpret_cast<const uint8_t*>(src) + kToolRawNoiseBegin,
                kToolRawNoiseEnd - kToolRawNoiseBegin);
}

// --- Camera data block, little-endian -----------------------------------------

void WriteCameraDataLE(ByteWriter& w, const CAMERA_DATA& c) {
    w.bytes(c.cameraName, sizeof c.cameraName);
    w.bytes(c.cameraId, sizeof c.cameraId);
    // Takes the place of unused30, which ReadCameraDataLE reads at this point.
    w.zeros(2);
    for (double v : c.gains) PutF64(w, v);
    for (const auto& curve : c.curves)
        for (uint16_t v : curve) PutU16(w, v);
    for (double v : c.matrix1) PutF64(w, v);
    for (double v : c.matrix2) PutF64(w, v);
    for (double v : c.vector1) PutF64(w, v);
    for (double v : c.vector2) PutF64(w, v);
    PutColourTable(w, c.table1);
    PutColourTable(w, c.table2);
    for (uint16_t v : c.toneTable) PutU16(w, v);
}

bool ReadCameraDataLE(ByteReader& r, CAMERA_DATA* c) {
    // The whole block is checked before the first field, so a short input gives a zeroed block
    // instead of a half-filled one. The in-memory size serves as the stored size, which holds only
    // while the struct has no hidden padding.
    if (!r.has(r.pos(), sizeof(CAMERA_DATA))) {
        std::memset(c, 0, sizeof *c);
        r.fail();
        return false;
    }
    r.bytes(c->cameraName, sizeof c->cameraName);
    r.bytes(c->cameraId, sizeof c->cameraId);
    r.bytes(c->unused30, sizeof c->unused30);
    for (double& v : c->gains) v = GetF64(r);
    for (auto& curve : c->curves)
        for (uint16_t& v : curve) v = r.u16le();
    for (double& v : c->matrix1) v = GetF64(r);
    for (double& v : c->matrix2) v = GetF64(r);
    for (double& v : c->vector1) v = GetF64(r);
    for (double& v : c->vector2) v = GetF64(r);
    GetColourTable(r, &c->table1);
    GetColourTable(r, &c->table2);
    for (uint16_t& v : c->toneTable) v = r.u16le();
    return r.ok();
}

// --- Stored record ----------------------------------------------------------------

void WriteEnhanceParam(ByteWriter& w, const ENHANCE_PARAM& p) {
    // The sequence of writes from here on is the file format. A field moved, added or dropped here
    // needs the same change in ReadEnhanceParam and in the struct's offsets.
    PutI32(w, p.redoSmallPreview);
    PutI32(w, p.redoColour);
    PutI32(w, 0);   // camera file reference: meaningless outside the process
    PutI32(w, p.whiteBalanceMode);
    PutI32(w, p.whiteBalancePreset);
    PutI32(w, p.colourTemperature);
    PutI32(w, p.tint);
    PutU16(w, p.grayRed);
    PutU16(w, p.grayGreen);
    PutU16(w, p.grayBlue);
    // Fills gap34, so that exposure starts at offset 36.
    PutU16(w, 0);
    // The list is in stored order: 14 values of 4 bytes take offsets 36 to 91, and the master
    // curve follows at 92.
    for (int32_t v : {p.exposure, p.filmType, p.levelsHighlight, p.levelsShadow, p.saturation,
                      p.edgeEnhance, p.filmTint, p.contrast, p.noiseReduction,
                      p.monochromeFilter, p.vignettingLens, p.vignettingIntensity,
                      p.outputColourSpace, p.cameraColourMode})
        PutI32(w, v);
    PutCurve(w, p.masterCurve);
    PutCurve(w, p.redCurve);
    PutCurve(w, p.greenCurve);
    PutCurve(w, p.blueCurve);
    PutI32(w, p.cameraDataOverride);
    WriteCameraDataLE(w, p.cameraData);
    PutI32(w, p.filmTablePresent);
    for (int32_t v : p.filmTable) PutI32(w, v);
    PutI32(w, p.rawTuningPresent);
    PutRawTuning(w, p.rawTuning);
    for (int32_t v : {p.clarixPresent, p.clarixW1, p.clarixW2, p.isoNoiseOn, p.isoNoiseWidth})
        PutI32(w, v);
    // Weights are single bytes and have no byte order, so the table is written as one block.
    w.bytes(p.isoNoiseTable, sizeof p.isoNoiseTable);
    for (int32_t v : {p.isoNoiseY, p.isoNoiseCb, p.isoNoiseCr, p.isoNoiseLoop, p.rawNoiseOn,
                      p.rawNoiseWidth})
        PutI32(w, v);
    w.bytes(p.rawNoiseTable, sizeof p.rawNoiseTable);
    for (int32_t v : {p.rawNoiseR, p.rawNoiseG1, p.rawNoiseG2, p.rawNoiseB, p.rawNoiseBlend})
        PutI32(w, v);
    for (const auto& block : p.curveEditorFlags)
        for (int32_t v : block) PutI32(w, v);
}

std::vector<uint8_t> StoreEnhanceParam(const ENHANCE_PARAM& p) {
    ByteWriter w(ByteOrder::Little);
    // The stored size is known, so one reservation avoids regrowing the buffer during the many
    // small writes.
    w.buffer().reserve(ENHANCE_PARAM_SIZE);
    WriteEnhanceParam(w, p);
    // The buffer belongs to the local writer, so it is moved out; a plain return would copy it.
    return std::move(w.buffer());
}

bool ReadEnhanceParam(ByteReader& r, ENHANCE_PARAM* p) {
    // Clearing before the size check means that a failed read also wipes what the record held. A
    // caller that wants to keep its old settings must read into a separate record.
    std::memset(p, 0, sizeof *p);
    if (!r.has(r.pos(), ENHANCE_PARAM_SIZE)) {
        r.fail();
        return false;
    }
    p->redoSmallPreview = GetI32(r);
    p->redoColour = GetI32(r);
    // The four bytes still have to be consumed, or each later field would be read from the wrong
    // place.
    r.u32le();   // camera file reference: ignored
    p->cameraFileRef = 0;
    p->whiteBalanceMode = GetI32(r);
    p->whiteBalancePreset = GetI32(r);
    p->colourTemperature = GetI32(r);
    p->tint = GetI32(r);
    p->grayRed = r.u16le();
    p->grayGreen = r.u16le();
    p->grayBlue = r.u16le();
    p->gap34 = r.u16le();
    // Pointers let one loop fill the fields in the order listed, which must equal the list in
    // WriteEnhanceParam.
    for (int32_t* f : {&p->exposure, &p->filmType, &p->levelsHighlight, &p->levelsShadow,
                       &p->saturation, &p->edgeEnhance, &p->filmTint, &p->contrast,
                       &p->noiseReduction, &p->monochromeFilter, &p->vignettingLens,
                       &p->vignettingIntensity, &p->outputColourSpace, &p->cameraColourMode})
        *f = GetI32(r);
    GetCurve(r, &p->masterCurve);
    GetCurve(r, &p->redCurve);
    GetCurve(r, &p->greenCurve);
    GetCurve(r, &p->blueCurve);
    p->cameraDataOverride = GetI32(r);
    // The result needs no test here: the size check above already covers this block, and the
    // reader's state is returned at the end.
    ReadCameraDataLE(r, &p->cameraData);
    p->filmTablePresent = GetI32(r);
    for (int32_t& v : p->filmTable) v = GetI32(r);
    p->rawTuningPresent = GetI32(r);
    GetRawTuning(r, &p->rawTuning);
    for (int32_t* f : {&p->clarixPresent, &p->clarixW1, &p->clarixW2, &p->isoNoiseOn,
                       &p->isoNoiseWidth})
        *f = GetI32(r);
    r.bytes(p->isoNoiseTable, sizeof p->isoNoiseTable);
    for (int32_t* f : {&p->isoNoiseY, &p->isoNoiseCb, &p->isoNoiseCr, &p->isoNoiseLoop,
                       &p->rawNoiseOn, &p->rawNoiseWidth})
        *f = GetI32(r);
    r.bytes(p->rawNoiseTable, sizeof p->rawNoiseTable);
    for (int32_t* f : {&p->rawNoiseR, &p->rawNoiseG1, &p->rawNoiseG2, &p->rawNoiseB,
                       &p->rawNoiseBlend})
        *f = GetI32(r);
    for (auto& block : p->curveEditorFlags)
        for (int32_t& v : block) v = GetI32(r);
    return r.ok();
}

bool LoadEnhanceParam(const uint8_t* data, size_t size, ENHANCE_PARAM* p) {
    if (!p) return false;
    // A longer input is accepted and the bytes after the record are ignored. A short or null one
    // leaves the record zeroed, which is not the same as the defaults.
    if (!data || size < ENHANCE_PARAM_SIZE) {
        std::memset(p, 0, sizeof *p);
        return false;
    }
    ByteReader r(data, size, ByteOrder::Little);
    return ReadEnhanceParam(r, p);
}

// --- White balance ---------------------------------------------------------------

int ResolveAsShotPreset(const ExifLight& exif) {
    // Without a light source the white balance tag is not consulted. The result is a concrete
    // preset or Auto, not As Shot, so ResolveWhiteBalance needs to resolve only once.
    if (!exif.hasLightSource) return WB_PRESET_AUTO;
    int preset;
    switch (exif.lightSource) {
    // Flash light is developed as fine weather here; WB_PRESET_FLASH is not produced by this
    // mapping.
    case 1: case 4: case 9: preset = WB_PRESET_FINE_WEATHER; break;   // daylight, flash, fine weather
    case 2: case 14: preset = WB_PRESET_FLUORESCENT_COOL_WHITE; break;
    case 3: preset = WB_PRESET_INCANDESCENT; break;
    case 10: preset = WB_PRESET_CLOUDY; break;
    case 11: preset = WB_PRESET_SHADE; break;
    case 12: preset = WB_PRESET_FLUORESCENT_DAYLIGHT; break;
    case 13: preset = WB_PRESET_FLUORESCENT_NEUTRAL_WHITE; break;
    case 15: preset = WB_PRESET_FLUORESCENT_WHITE; break;
    default: preset = WB_PRESET_AUTO; break;
    }
    // A camera that balanced automatically: develop with Auto as well.
    if (exif.hasWhiteBalance && exif.whiteBalance == 0) preset = WB_PRESET_AUTO;
    return preset;
}

WhiteBalanceRequest ResolveWhiteBalance(const ENHANCE_PARAM& p, const ExifLight& exif) {
    WhiteBalanceRequest req;
    // The numbers are filled in for each kind, not just the one that uses them, so a pass that
    // computes no balance can report them back to WriteBackWhiteBalance.
    req.temperature = p.colourTemperature;
    req.tint25 = p.tint * 25;
    req.gray[0] = p.grayRed;
    req.gray[1] = p.grayGreen;
    req.gray[2] = p.grayBlue;
    switch (p.whiteBalanceMode) {
    case WB_MODE_CUSTOM:
        req.kind = WbKind::Custom;
        return req;
    case WB_MODE_GRAY_POINT:
        req.kind = WbKind::GrayPoint;
        return req;
    case WB_MODE_PRESET:
        break;
    // Takes in any other mode value, including the 0 of a zero-filled record.
    default:
        req.kind = WbKind::Automatic;
        req.index = 15;
        return req;
    }
    int preset = p.whiteBalancePreset;
    // Resolved before the range test so that an As Shot result follows the same path as a preset
    // picked by the user.
    if (preset == WB_PRESET_AS_SHOT) preset = ResolveAsShotPreset(exif);
    // Incandescent (14) becomes index 13 and Flash (15) index 14. Auto (16) and values out of
    // range fall to the other branch, which alone yields index 15.
    if (preset >= 1 && preset <= 15) {
        req.kind = WbKind::Preset;
        req.index = preset - 1;
    } else {
        req.kind = WbKind::Automatic;
        req.index = 15;
    }
    return req;
}

void WriteBackWhiteBalance(ENHANCE_PARAM* p, const WhiteBalanceRequest& used,
                           int coreTemperature, int coreTint25) {
    if (!p) return;
    // An automatic balance that found no temperature reports fixed values.
    if (coreTemperature == 0 && p->whiteBalanceMode == WB_MODE_PRESET && used.kind == WbKind::Automatic &&
        used.index == 15) {
        // The early return keeps the reported 0 from replacing these values.
        p->colourTemperature = 4000;
        p->tint = 4;
        return;
    }
    p->colourTemperature = coreTemperature;
    // Undoes the scaling of ResolveWhiteBalance: tint 3 goes out as 75 and returns as 3. A
    // computed 60 becomes 2 and -60 becomes -2.
    p->tint = coreTint25 / 25;
}

// --- Film type --------------------------------------------------------------------

FilmSettings ResolveFilm(const ENHANCE_PARAM& p, const CameraPictureValues& camera) {
    FilmSettings s;
    // Start from the record's values; the cases below replace only what differs.
    s.saturation = p.saturation;
    s.edgeEnhance = p.edgeEnhance;
    s.filmTint = p.filmTint;
    s.contrast = p.contrast;
    s.noiseReduction = p.noiseReduction;
    switch (p.filmType) {
    case FILM_AS_SHOT:
        // The camera's five values are taken as a set or not at all.
        if (camera.hasPictureSettings) {
            s.saturation = camera.saturation;
            s.edgeEnhance = camera.edgeEnhance;
            s.filmTint = camera.filmTint;
            s.contrast = camera.contrast;
            s.noiseReduction = camera.noiseReduction;
        }
        // Tested apart from the picture settings, so a monochrome file without them still becomes
        // Black & White, with the record's contrast, edge and noise values.
        if (camera.colourMode == CAMERA_MODE_MONOCHROME) {
            s.filmType = FILM_BLACK_WHITE;
            // Code 3 gives the orange filter; a code such as 0 or 7 is outside 1..4 and gives the
            // standard one.
            s.monochromeFilter = camera.monochromeFilterCode >= MONO_FILTER_GREEN &&
                                         camera.monochromeFilterCode <= MONO_FILTER_RED
                                     ? camera.monochromeFilterCode
                                     : MONO_FILTER_STANDARD;
            // Has to follow the copy of the camera's values, which would otherwise overwrite the
            // zeros.
            s.saturation = 0;
            s.filmTint = 0;
        } else {
            s.filmType = FILM_COLOR;
        }
        break;
    case FILM_BLACK_WHITE:
        s.filmType = FILM_BLACK_WHITE;
        // Only the filter is range-checked here. Saturation and film tint pass through from the
        // record, unlike in the monochrome As Shot case.
        s.monochromeFilter = p.monochromeFilter >= MONO_FILTER_GREEN && p.monochromeFilter <= MONO_FILTER_RED
                                 ? p.monochromeFilter
                                 : MONO_FILTER_STANDARD;
        break;
    // These types keep the standard filter from the initial value of FilmSettings, whatever the
    // record's filter field holds.
    case FILM_SEPIA:
    case FILM_MONOTONE:
    case FILM_VIVID:
    case FILM_COLOR:
        s.filmType = p.filmType;
        break;
    default:
        s.filmType = FILM_COLOR;
        break;
    }
    return s;
}

int VignettingFocalLength(int lens) {
    static const int kFocal[VIGNETTING_LENS_COUNT] = {12, 15, 21, 25, 28, 35, 50, 75, 90};
    // The range test guards the table access: lens 1 gives 12, lens 6 gives 35 and lens 9 gives
    // 90, while 0, 10 or a negative index gives 0.
    return lens >= 1 && lens <= VIGNETTING_LENS_COUNT ? kFocal[lens - 1] : 0;
}

// The 0 that SetEnhanceParamDefaults leaves in the field therefore comes out as sRGB, code 101.
int FinishColourSpaceCode(const ENHANCE_PARAM& p) {
    return p.outputColourSpace == COLOUR_SPACE_ADOBE_RGB ? FINISH_SPACE_ADOBE_RGB : FINISH_SPACE_SRGB;
}

}  // namespace lumidesk
