// The parameter table: every user parameter's range, default and change
// kind as the record documents them, and the group views copying and
// comparing exactly their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/param_table.h"

using namespace lumidesk;

namespace {

// Checks the parameter table against expected values written out by hand, then the operations that
// work on whole groups of record fields. The first two tests only read the table, by parameter id
// and by change kind. The last two copy, compare and reset records that start zeroed from this
// helper, so a nonzero field was put there by the test or by the call under test. Each test builds
// its own records, so they can run in any order.
std::unique_ptr<ENHANCE_PARAM> Zero() {
    auto p = std::make_unique<ENHANCE_PARAM>();
    std::memset(p.get(), 0, sizeof *p);
    return p;
}

}  // namespace

TEST(ParamTable, RangesDefaultsKindsAndOptions) {
    // The kind is compared as a plain number, so renumbering the change kinds breaks these rows.
    // Temperature and Tint share kind 3, and 2 and 12 belong to no row. A null option means the
    // parameter must have none.
    const struct {
        ParamId id;
        int min, max, def, kind;
        const char* option;
    } expected[] = {
        {ParamId::WhiteBalancePreset, 0, 16, 0, 1, nullptr},
        {ParamId::Temperature, 2000, 10000, 2000, 3, nullptr},
        {ParamId::Tint, -10, 10, 0, 3, nullptr},
        {ParamId::Exposure, -20, 20, 0, 4, "--exposure"},
        {ParamId::FilmType, 0, 5, 0, 5, "--film"},
        {ParamId::Saturation, -5, 5, 0, 6, "--saturation"},
        {ParamId::EdgeEnhance, -5, 5, 0, 7, "--edge"},
        {ParamId::FilmTint, -5, 5, 0, 8, "--film-tint"},
        {ParamId::Contrast, -5, 5, 0, 9, "--contrast"},
        {ParamId::NoiseReduction, 0, 5, 0, 10, "--noise"},
        {ParamId::MonochromeFilter, 0, 4, 0, 11, "--filter"},
        {ParamId::VignettingLens, 0, 9, 0, 13, "--lens"},
        {ParamId::VignettingIntensity, -20, 20, 0, 14, "--intensity"},
        {ParamId::Highlight, -25, 25, 0, 15, "--highlight"},
        {ParamId::Shadow, -25, 25, 0, 16, "--shadow"},
    };
    for (const auto& e : expected) {
        const ParamDef& d = Param(e.id);
        EXPECT_EQ(d.id, e.id);
        EXPECT_EQ(d.minimum, e.min) << d.name;
        EXPECT_EQ(d.maximum, e.max) << d.name;
        EXPECT_EQ(d.defaultValue, e.def) << d.name;
        EXPECT_EQ(static_cast<int>(d.kind), e.kind) << d.name;
        // EXPECT_STREQ takes two null pointers as equal and null against a string as different, so
        // the rows without an option need no special case.
        EXPECT_STREQ(d.option, e.option) << d.name;
    }
    // The film list order of the page: As Shot, Color, Vivid, Black & White, Sepia, Monotone.
    const int filmCodes[] = {0, 1, 5, 2, 3, 4};
    // An assertion, because the loop below indexes entries 0 to 5 and must not run on a shorter
    // list.
    ASSERT_EQ(Param(ParamId::FilmType).choices.size(), 6u);
    // A code is not a list position: entry 2 carries code 5, and entry 3 carries code 2.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Param(ParamId::FilmType).choices[i].code, filmCodes[i]);
    EXPECT_EQ(Param(ParamId::VignettingLens).choices.size(), 10u);
}

TEST(ParamTable, SingleKindsAndCompoundKinds) {
    EXPECT_EQ(SingleParamOfKind(ChangeKind::Highlight)->field, &ENHANCE_PARAM::levelsHighlight);
    EXPECT_EQ(SingleParamOfKind(ChangeKind::FilmTint)->field, &ENHANCE_PARAM::filmTint);
    EXPECT_EQ(SingleParamOfKind(ChangeKind::Exposure)->field, &ENHANCE_PARAM::exposure);
    // Null is the answer even for WhiteBalancePreset and FilmType, which are parameters as well,
    // so a caller must test the result before using its field.
    for (ChangeKind k : {ChangeKind::WhiteBalancePreset, ChangeKind::GrayPoint, ChangeKind::CustomWhiteBalance,
                         ChangeKind::FilmType, ChangeKind::Vignetting, ChangeKind::FocalLength,
                         ChangeKind::ToneCurves, ChangeKind::WholeSet})
        EXPECT_EQ(SingleParamOfKind(k), nullptr) << static_cast<int>(k);
}

TEST(ParamTable, GroupsCopyAndCompareTheirFieldsOnly) {
    auto from = Zero();
    from->filmType = 2;
    from->saturation = 1;
    from->edgeEnhance = 2;
    from->filmTint = 3;
    from->contrast = 4;
    from->noiseReduction = 5;
    from->monochromeFilter = 4;
    from->exposure = 7;
    from->levelsShadow = -3;
    auto to = Zero();
    CopyParamGroups(kGroupFilmSettings, *from, to.get());
    EXPECT_EQ(to->filmType, 0);    // the type is not a camera setting
    EXPECT_EQ(to->contrast, 4);
    EXPECT_EQ(to->monochromeFilter, 4);
    EXPECT_EQ(to->exposure, 0);
    // Only the film type still differs here, 2 against 0, which proves that this group includes
    // it.
    EXPECT_FALSE(SameParamGroups(kGroupFilm, *from, *to));
    CopyParamGroups(kGroupFilm, *from, to.get());
    EXPECT_TRUE(SameParamGroups(kGroupFilm, *from, *to));
    // The shadow level is still -3 against 0, since neither film copy may touch it.
    EXPECT_FALSE(SameParamGroups(kGroupLevels, *from, *to));
    EXPECT_TRUE(SameParamGroups(kGroupVignetting, *from, *to));

    // The white balance includes the word after the gray point's blue; the
    // curves include the editor's selection blocks.
    auto a = Zero();
    auto b = Zero();
    b->gap34 = 1;
    EXPECT_FALSE(SameParamGroups(kGroupWhiteBalance, *a, *b));
    // Put back so that the curve flag set next is the only difference between the records.
    b->gap34 = 0;
    b->curveEditorFlags[3][1] = 1;
    EXPECT_FALSE(SameParamGroups(kGroupCurves, *a, *b));
    // Groups combine as bits: with the curves masked out of the whole set, the one remaining
    // difference is ignored.
    EXPECT_TRUE(SameParamGroups(kGroupWholeSet & ~kGroupCurves, *a, *b));
    CopyParamGroups(kGroupCurves, *b, a.get());
    EXPECT_EQ(a->curveEditorFlags[3][1], 1);
}

TEST(ParamTable, ResetGivesTheInitializeRecord) {
    auto p = Zero();
    // Filling with a nonzero pattern means that a 0 found below was written by the reset and not
    // left over.
    std::memset(p.get(), 0x5A, 236);   // every user field up to the curves
    ResetParamGroups(kGroupWholeSet, p.get());
    EXPECT_EQ(p->whiteBalanceMode, 1);
    EXPECT_EQ(p->whiteBalancePreset, 0);
    EXPECT_EQ(p->colourTemperature, 2000);
    EXPECT_EQ(p->tint, 0);
    EXPECT_EQ(p->grayBlue, 0);
    EXPECT_EQ(p->exposure, 0);
    EXPECT_EQ(p->filmType, 0);
    EXPECT_EQ(p->vignettingLens, 0);
    EXPECT_EQ(p->levelsHighlight, 0);
    const TONE_CURVE* curves[4] = {&p->masterCurve, &p->redCurve, &p->greenCurve, &p->blueCurve};
    for (const TONE_CURVE* c : curves) {
        EXPECT_EQ(c->count, 2);
        EXPECT_EQ(c->points[1][0], 255);
        EXPECT_EQ(c->points[1][1], 255);
        EXPECT_EQ(c->points[2][0], 0);
    }
    // Not user fields: the colour space keeps its value.
    EXPECT_EQ(p->outputColourSpace, 0x5A5A5A5A);
}
