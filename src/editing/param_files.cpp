/*
 * Translates between parameter blocks, big-endian file bytes and the ENHANCE_PARAM record. Saving
 * encodes a block and renames a finished temporary file over the target; loading reads a bounded
 * number of bytes, checks the tag and decodes the fields in the order in which they were written.
 * The white balance and film helpers serve both their own file kind and the whole-set file, so a
 * layout change there affects both. WholeSetFromParams and ParamsFromWholeSet connect the blocks
 * to the record, while PlanKsfLoad only decides what a loaded white balance should do and leaves
 * carrying it out to the caller.
 */
#include "editing/param_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/byte_stream.h"
#include "engine/param_table.h"
#include "pipeline/white_balance.h"

namespace lumidesk {

namespace {

// The tags are padded with spaces to exactly this length; Tag and CheckTag handle the ten
// characters without a terminating zero.
constexpr size_t kTagSize = 10;
// Kind, preset and tint take one byte each, the temperature two and the three gray values two
// each: 3 + 2 + 6.
constexpr size_t kWhiteBalanceSize = 11;
constexpr size_t kFilmSize = 7;
constexpr size_t kVignettingSize = 2;
// One count byte, then ten input and ten output bytes.
constexpr size_t kCurveSize = 21;
// The sum is 10 + 11 + 7 + 2 + 84. The two levels bytes are left out because DecodeBsf accepts a
// file without them.
constexpr size_t kBsfWithoutLevels = kTagSize + kWhiteBalanceSize + kFilmSize + kVignettingSize + 4 * kCurveSize;  // 114
// The longest file of any kind; a reader looks at no more than this.
constexpr size_t kMaxFileBytes = kBsfWithoutLevels + 2;

void Tag(ByteWriter& w, ParamFileKind kind) { w.bytes(ParamFileTag(kind), kTagSize); }

// Besides comparing, this moves the reader past the tag, so it must run before any block is read.
// Data shorter than the tag fails.
bool CheckTag(ByteReader& r, ParamFileKind kind) {
    char tag[kTagSize];
    return r.bytes(tag, kTagSize) && std::memcmp(tag, ParamFileTag(kind), kTagSize) == 0;
}

void PutWhiteBalance(ByteWriter& w, const WhiteBalanceBlock& b) {
    w.u8(b.kind);
    w.u8(b.preset);
    w.u16be(b.temperature);
    // Signed values are stored as their two's complement byte: a tint of -5 is written as 251, and
    // the cast to int8_t in GetWhiteBalance brings back -5.
    w.u8(static_cast<uint8_t>(b.tint));
    for (uint16_t g : b.gray) w.u16be(g);
}

bool GetWhiteBalance(ByteReader& r, WhiteBalanceBlock* b) {
    // Fields go into a local block first, and the reader is asked once at the end whether they all
    // were there. The caller's block therefore stays unchanged when the data ends early; GetFilm
    // and GetCurve work the same way.
    WhiteBalanceBlock v;
    v.kind = r.u8();
    v.preset = r.u8();
    v.temperature = r.u16be();
    v.tint = static_cast<int8_t>(r.u8());
    for (uint16_t& g : v.gray) g = r.u16be();
    if (!r.ok()) return false;
    *b = v;
    return true;
}

void PutFilm(ByteWriter& w, const FilmBlock& b) {
    w.u8(b.filmType);
    // The order in this list is the byte order in the file. GetFilm repeats it, and the two must
    // change together.
    for (int8_t v : {b.saturation, b.tint, b.edgeEnhance, b.contrast, b.noiseReduction}) w.u8(static_cast<uint8_t>(v));
    w.u8(b.monochromeFilter);
}

bool GetFilm(ByteReader& r, FilmBlock* b) {
    FilmBlock v;
    v.filmType = r.u8();
    for (int8_t* f : {&v.saturation, &v.tint, &v.edgeEnhance, &v.contrast, &v.noiseReduction})
        *f = static_cast<int8_t>(r.u8());
    v.monochromeFilter = r.u8();
    if (!r.ok()) return false;
    *b = v;
    return true;
}

// The two-byte block reader shared by the vignetting and levels blocks.
bool GetTwoBytes(ByteReader& r, uint8_t* first, uint8_t* second) {
    // The first declarator is finished before the second starts, so a takes the earlier byte.
    uint8_t a = r.u8(), b = r.u8();
    if (!r.ok()) return false;
    *first = a;
    *second = b;
    return true;
}

void PutCurve(ByteWriter& w, const CurveBlock& c) {
    w.u8(c.count);
    // All ten inputs and ten outputs are written whatever the count says, which keeps the block at
    // a fixed size and the data after it at a fixed place.
    w.bytes(c.input, 10);
    w.bytes(c.output, 10);
}

bool GetCurve(ByteReader& r, CurveBlock* c) {
    CurveBlock v;
    v.count = r.u8();
    r.bytes(v.input, 10);
    r.bytes(v.output, 10);
    if (!r.ok()) return false;
    *c = v;
    return true;
}

// Returns 0 with the bytes found, or -1 when the file cannot be opened or read. A short file is no
// error here; the decoder decides whether enough is present.
int ReadFileBytes(const std::string& path, std::vector<uint8_t>* data) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    data->assign(kMaxFileBytes, 0);
    // Anything beyond the buffer is left unread, so a huge file costs no more memory than a valid
    // one.
    size_t n = std::fread(data->data(), 1, data->size(), f);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return -1;
    data->resize(n);
    return 0;
}

// Writes beside the target and renames at the end, so a failed write leaves an existing file as it
// was.
int WriteFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return -1;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Buffered bytes may reach the file only on closing, so the result of fclose counts towards
    // success. It is called even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return 0;
    std::remove(temp.c_str());
    return -1;
}

}  // namespace

const char* ParamFileTag(ParamFileKind kind) {
    switch (kind) {
    case ParamFileKind::WhiteBalance: return "BM_STD    ";
    case ParamFileKind::Film: return "BM_FILM   ";
    case ParamFileKind::Vignetting: return "BM_SP     ";
    default: return "BM_ALL    ";
    }
}

const char* ParamFileExtension(ParamFileKind kind) {
    switch (kind) {
    case ParamFileKind::WhiteBalance: return ".ksf";
    case ParamFileKind::Film: return ".fsf";
    case ParamFileKind::Vignetting: return ".sef";
    default: return ".bsf";
    }
}

const char* ParamFileFilter(ParamFileKind kind) {
    switch (kind) {
    case ParamFileKind::WhiteBalance: return "KSF (*.ksf)|*.ksf||";
    case ParamFileKind::Film: return "FSF (*.fsf)|*.fsf||";
    case ParamFileKind::Vignetting: return "SEF (*.sef)|*.sef||";
    default: return "BSF (*.bsf)|*.bsf||";
    }
}

// The result is 21 bytes. High bytes come first: a temperature of 5000 (0x1388) is stored as 13
// 88.
std::vector<uint8_t> EncodeKsf(const WhiteBalanceBlock& b) {
    ByteWriter w(ByteOrder::Big);
    Tag(w, ParamFileKind::WhiteBalance);
    PutWhiteBalance(w, b);
    return w.buffer();
}

std::vector<uint8_t> EncodeFsf(const FilmBlock& b) {
    ByteWriter w(ByteOrder::Big);
    Tag(w, ParamFileKind::Film);
    PutFilm(w, b);
    return w.buffer();
}

std::vector<uint8_t> EncodeSef(const VignettingBlock& b) {
    ByteWriter w(ByteOrder::Big);
    Tag(w, ParamFileKind::Vignetting);
    w.u8(b.lens);
    w.u8(static_cast<uint8_t>(b.intensity));
    return w.buffer();
}

// The order is tag, white balance, film, vignetting, four curves and levels, 116 bytes in all.
// Levels come last, which is what lets DecodeBsf treat them as optional.
std::vector<uint8_t> EncodeBsf(const WholeSetBlock& b) {
    ByteWriter w(ByteOrder::Big);
    Tag(w, ParamFileKind::WholeSet);
    PutWhiteBalance(w, b.whiteBalance);
    PutFilm(w, b.film);
    w.u8(b.vignetting.lens);
    w.u8(static_cast<uint8_t>(b.vignetting.intensity));
    for (const CurveBlock& c : b.curves) PutCurve(w, c);
    w.u8(static_cast<uint8_t>(b.levels.highlight));
    w.u8(static_cast<uint8_t>(b.levels.shadow));
    return w.buffer();
}

int DecodeKsf(const std::vector<uint8_t>& data, WhiteBalanceBlock* b) {
    ByteReader r(data.data(), data.size(), ByteOrder::Big);
    // The && binds tighter than the ?:, so 0 is returned only when both the tag and the block were
    // read.
    return CheckTag(r, ParamFileKind::WhiteBalance) && GetWhiteBalance(r, b) ? 0 : -1;
}

int DecodeFsf(const std::vector<uint8_t>& data, FilmBlock* b) {
    ByteReader r(data.data(), data.size(), ByteOrder::Big);
    return CheckTag(r, ParamFileKind::Film) && GetFilm(r, b) ? 0 : -1;
}

// The bytes pass through local variables because GetTwoBytes delivers unsigned values while the
// intensity is signed.
int DecodeSef(const std::vector<uint8_t>& data, VignettingBlock* b) {
    ByteReader r(data.data(), data.size(), ByteOrder::Big);
    uint8_t lens, intensity;
    if (!CheckTag(r, ParamFileKind::Vignetting) || !GetTwoBytes(r, &lens, &intensity)) return -1;
    b->lens = lens;
    b->intensity = static_cast<int8_t>(intensity);
    return 0;
}

int DecodeBsf(const std::vector<uint8_t>& data, WholeSetBlock* b) {
    ByteReader r(data.data(), data.size(), ByteOrder::Big);
    // Everything is collected here and handed over at the end, so a file that breaks off in the
    // third curve does not leave the caller with a mixed set.
    WholeSetBlock v;
    uint8_t lens, intensity;
    if (!CheckTag(r, ParamFileKind::WholeSet) || !GetWhiteBalance(r, &v.whiteBalance) || !GetFilm(r, &v.film) ||
        !GetTwoBytes(r, &lens, &intensity))
        return -1;
    v.vignetting.lens = lens;
    v.vignetting.intensity = static_cast<int8_t>(intensity);
    for (CurveBlock& c : v.curves)
        if (!GetCurve(r, &c)) return -1;
    // A file that ends before the levels block still reads, with both points 0.
    uint8_t highlight = 0, shadow = 0;
    // A file of 115 bytes holds only the highlight byte; it is dropped too, so the two points are
    // either both read or both 0.
    if (!GetTwoBytes(r, &highlight, &shadow)) highlight = shadow = 0;
    v.levels.highlight = static_cast<int8_t>(highlight);
    v.levels.shadow = static_cast<int8_t>(shadow);
    *b = v;
    return 0;
}

int WriteKsf(const std::string& path, const WhiteBalanceBlock& b) { return WriteFileBytes(path, EncodeKsf(b)); }
int WriteFsf(const std::string& path, const FilmBlock& b) { return WriteFileBytes(path, EncodeFsf(b)); }
int WriteSef(const std::string& path, const VignettingBlock& b) { return WriteFileBytes(path, EncodeSef(b)); }
int WriteBsf(const std::string& path, const WholeSetBlock& b) { return WriteFileBytes(path, EncodeBsf(b)); }

// An unreadable file and a wrong or short one both give -1, and the caller's block is then
// unchanged. The other three readers follow the same pattern.
int ReadKsf(const std::string& path, WhiteBalanceBlock* b) {
    std::vector<uint8_t> d;
    return ReadFileBytes(path, &d) == 0 ? DecodeKsf(d, b) : -1;
}
int ReadFsf(const std::string& path, FilmBlock* b) {
    std::vector<uint8_t> d;
    return ReadFileBytes(path, &d) == 0 ? DecodeFsf(d, b) : -1;
}
int ReadSef(const std::string& path, VignettingBlock* b) {
    std::vector<uint8_t> d;
    return ReadFileBytes(path, &d) == 0 ? DecodeSef(d, b) : -1;
}
int ReadBsf(const std::string& path, WholeSetBlock* b) {
    std::vector<uint8_t> d;
    return ReadFileBytes(path, &d) == 0 ? DecodeBsf(d, b) : -1;
}

// Accepts 4 to 255 characters ending in the kind's extension in either case, so "a.KSF" passes for
// white balance. The lower limit keeps the index below from going under 0.
bool ParamFilePathAcceptable(const std::string& path, ParamFileKind kind) {
    if (path.size() >= 256 || path.size() < 4) return false;
    const char* ext = ParamFileExtension(kind);
    for (size_t i = 0; i < 4; ++i) {
        // tolower is undefined for negative values other than EOF, so a char above 127 must first
        // become unsigned.
        char a = static_cast<char>(std::tolower(static_cast<unsigned char>(path[path.size() - 4 + i])));
        if (a != ext[i]) return false;
    }
    return true;
}

// The slash is kept, so "/a/b.ksf" gives "/a/". A bare file name gives an empty text.
std::string ParamFileFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Preset codes start at 1 and file numbers at 0: code 1 is stored as 0 and code 16 as 15. Other
// codes are stored as "As Shot".
uint8_t PresetToFileNumber(int presetCode) {
    if (presetCode >= 1 && presetCode <= 16) return static_cast<uint8_t>(presetCode - 1);
    return WB_FILE_AS_SHOT;
}

int PresetFromFileNumber(uint8_t fileNumber) {
    if (fileNumber <= 15) return fileNumber + 1;
    return WB_PRESET_AS_SHOT;   // 16 "As Shot" and every other number
}

// Returns false and leaves both outputs alone for a code without nominal values, so callers can
// set their fallback beforehand.
bool PresetNominal(int presetCode, int* temperature, int* tint) {
    // Presets 1..15 are the colour pass's presets (index code - 1); the pass
    // counts tint in steps of 0.000078125 uv, 25 of them per user tint step.
    // "Auto" has no preset of its own in the pass and shows 5000 K, tint 0.
    constexpr int kPassTintPerUserStep = 25;
    // The tint division cuts towards zero: 60 pass steps show as 2 user steps, and -60 as -2.
    if (presetCode >= 1 && presetCode <= kWbPresetCount) {
        const WB_PRESET& preset = kWbPresets[presetCode - 1];
        *temperature = preset.temperature;
        *tint = preset.tint / kPassTintPerUserStep;
        return true;
    }
    if (presetCode == WB_PRESET_AUTO) {
        *temperature = 5000;
        *tint = 0;
        return true;
    }
    return false;
}

// Cases that lead to no action return the plan as it was constructed.
KsfLoadPlan PlanKsfLoad(const WhiteBalanceBlock& b) {
    KsfLoadPlan plan;
    // A value outside its range gives the parameter's default.
    auto clampValues = [&] {
        const ParamDef& temperature = Param(ParamId::Temperature);
        const ParamDef& tint = Param(ParamId::Tint);
        // Temperature and tint are judged separately, so one bad value does not discard the other.
        // The replacement is the default, not the nearest limit.
        plan.temperature = ParamInRange(temperature, b.temperature) ? b.temperature : temperature.defaultValue;
        plan.tint = ParamInRange(tint, b.tint) ? b.tint : tint.defaultValue;
    };
    switch (b.kind) {
    case WB_FILE_GRAY_POINT:
        // Only the gray values are carried over; temperature and tint from the file are ignored
        // for this kind.
        plan.action = KsfLoadPlan::GrayPoint;
        for (int i = 0; i < 3; ++i) plan.gray[i] = b.gray[i];
        break;
    case WB_FILE_PRESET:
        // Negative as a signed byte, or past "Custom": nothing happens.
        if (static_cast<int8_t>(b.preset) < 0 || b.preset > WB_FILE_CUSTOM_PRESET) break;
        clampValues();
        plan.action = KsfLoadPlan::Preset;
        // File number 0 becomes list position 1. Position 17 is the one that the WB_FILE_CUSTOM
        // case below uses as well.
        plan.listPosition = b.preset == WB_FILE_CUSTOM_PRESET ? 17 : PresetFromFileNumber(b.preset);
        break;
    case WB_FILE_CUSTOM:
        clampValues();
        plan.action = KsfLoadPlan::Custom;
        plan.listPosition = 17;
        break;
    default:
        break;
    }
    return plan;
}

// One value out of range rejects the whole block; nothing is corrected here. The pairs widen
// signed and unsigned bytes to int, so a saturation of -3 is compared as -3.
bool FilmBlockInRange(const FilmBlock& b) {
    const std::pair<ParamId, int> values[] = {
        {ParamId::FilmType, b.filmType},       {ParamId::Saturation, b.saturation},
        {ParamId::FilmTint, b.tint},           {ParamId::EdgeEnhance, b.edgeEnhance},
        {ParamId::Contrast, b.contrast},       {ParamId::NoiseReduction, b.noiseReduction},
        {ParamId::MonochromeFilter, b.monochromeFilter}};
    for (const auto& [id, value] : values)
        if (!ParamInRange(Param(id), value)) return false;
    return true;
}

namespace {

// The record keeps each point as an input and output pair, while the file block keeps two separate
// rows of ten. All ten points are copied, including those beyond the count.
CurveBlock CurveFrom(const TONE_CURVE& c) {
    CurveBlock b;
    b.count = static_cast<uint8_t>(c.count);
    for (int i = 0; i < 10; ++i) {
        b.input[i] = c.points[i][0];
        b.output[i] = c.points[i][1];
    }
    return b;
}

void CurveTo(const CurveBlock& b, TONE_CURVE* c) {
    c->count = b.count;
    for (int i = 0; i < 10; ++i) {
        c->points[i][0] = b.input[i];
        c->points[i][1] = b.output[i];
    }
}

}  // namespace

WholeSetBlock WholeSetFromParams(const ENHANCE_PARAM& p) {
    WholeSetBlock b;
    WhiteBalanceBlock& wb = b.whiteBalance;
    // A gray point is described by its three values alone, so preset, temperature and tint keep
    // the block's initial values.
    if (p.whiteBalanceMode == WB_MODE_GRAY_POINT) {
        wb.kind = WB_FILE_GRAY_POINT;
        wb.gray[0] = p.grayRed;
        wb.gray[1] = p.grayGreen;
        wb.gray[2] = p.grayBlue;
    } else {
        // Every mode other than gray point and custom is saved as a preset.
        wb.kind = p.whiteBalanceMode == WB_MODE_CUSTOM ? WB_FILE_CUSTOM : WB_FILE_PRESET;
        if (wb.kind == WB_FILE_PRESET) wb.preset = PresetToFileNumber(p.whiteBalancePreset);
        wb.temperature = static_cast<uint16_t>(p.colourTemperature);
        wb.tint = static_cast<int8_t>(p.tint);
    }
    b.film.filmType = static_cast<uint8_t>(p.filmType);
    b.film.saturation = static_cast<int8_t>(p.saturation);
    b.film.tint = static_cast<int8_t>(p.filmTint);
    b.film.edgeEnhance = static_cast<int8_t>(p.edgeEnhance);
    b.film.contrast = static_cast<int8_t>(p.contrast);
    b.film.noiseReduction = static_cast<int8_t>(p.noiseReduction);
    b.film.monochromeFilter = static_cast<uint8_t>(p.monochromeFilter);
    b.vignetting.lens = static_cast<uint8_t>(p.vignettingLens);
    b.vignetting.intensity = static_cast<int8_t>(p.vignettingIntensity);
    // The order master, red, green, blue is the file's curve order, and ParamsFromWholeSet relies
    // on the same indices.
    b.curves[0] = CurveFrom(p.masterCurve);
    b.curves[1] = CurveFrom(p.redCurve);
    b.curves[2] = CurveFrom(p.greenCurve);
    b.curves[3] = CurveFrom(p.blueCurve);
    b.levels.highlight = static_cast<int8_t>(p.levelsHighlight);
    b.levels.shadow = static_cast<int8_t>(p.levelsShadow);
    return b;
}

void ParamsFromWholeSet(const WholeSetBlock& b, int32_t currentExposure, ENHANCE_PARAM* out) {
    // Fields that the block does not carry end up 0, so out must not hold anything the caller
    // still needs.
    std::memset(out, 0, sizeof(ENHANCE_PARAM));
    const WhiteBalanceBlock& wb = b.whiteBalance;
    if (wb.kind == WB_FILE_GRAY_POINT) {
        out->whiteBalanceMode = WB_MODE_GRAY_POINT;
        out->grayRed = wb.gray[0];
        out->grayGreen = wb.gray[1];
        out->grayBlue = wb.gray[2];
    } else if (wb.kind == WB_FILE_CUSTOM) {
        out->whiteBalanceMode = WB_MODE_CUSTOM;
        out->colourTemperature = wb.temperature;
        out->tint = wb.tint;
    } else {
        // An unknown kind is also treated as a preset here, whereas PlanKsfLoad does nothing for
        // it.
        out->whiteBalanceMode = WB_MODE_PRESET;
        out->whiteBalancePreset = PresetFromFileNumber(wb.preset);
        // A temperature of 0 means that the file gives no values of its own, and its tint is then
        // ignored as well. Otherwise the stored pair wins over the preset's nominal one.
        if (wb.temperature != 0) {
            out->colourTemperature = wb.temperature;
            out->tint = wb.tint;
        } else {
            // These values remain when PresetNominal has none for the preset, which is why its
            // result is not tested.
            int t = 2000, tint = 0;
            PresetNominal(out->whiteBalancePreset, &t, &tint);
            out->colourTemperature = t;
            out->tint = tint;
        }
    }
    // Film types 0 to 5 are taken as they are; a 6 or higher becomes FILM_AS_SHOT.
    out->filmType = b.film.filmType <= 5 ? int32_t(b.film.filmType) : int32_t(FILM_AS_SHOT);
    out->saturation = b.film.saturation;
    out->filmTint = b.film.tint;
    out->edgeEnhance = b.film.edgeEnhance;
    out->contrast = b.film.contrast;
    out->noiseReduction = b.film.noiseReduction;
    out->monochromeFilter = b.film.monochromeFilter;
    out->vignettingLens = b.vignetting.lens;
    out->vignettingIntensity = b.vignetting.intensity;
    out->levelsHighlight = b.levels.highlight;
    out->levelsShadow = b.levels.shadow;
    CurveTo(b.curves[0], &out->masterCurve);
    CurveTo(b.curves[1], &out->redCurve);
    CurveTo(b.curves[2], &out->greenCurve);
    CurveTo(b.curves[3], &out->blueCurve);
    // Exposure is not part of the file, so the caller's current value is carried over; without
    // this line the memset would leave it at 0.
    out->exposure = currentExposure;
}

}  // namespace lumidesk
