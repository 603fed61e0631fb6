// The current parameter set: the merge rule of every change kind, the undo
// and redo stacks, Initialize, availability and the hand-over to a newly
// opened image.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "editing/param_set.h"

using namespace lumidesk;

namespace {

// Clearing the whole memory block also fixes the bytes between fields, which the tests need
// because they compare complete records with memcmp.
std::unique_ptr<ENHANCE_PARAM> Zero() {
    auto p = std::make_unique<ENHANCE_PARAM>();
    std::memset(p.get(), 0, sizeof *p);
    return p;
}

// A start record with every user field at a known, nonzero value.
std::unique_ptr<ENHANCE_PARAM> Start() {
    // Starting from zero keeps the gaps, flags and tool parameters at zero, while the user fields
    // below differ from what an empty partial record would bring. A field copied by mistake
    // therefore shows up as a change to zero.
    auto p = Zero();
    p->whiteBalanceMode = WB_MODE_PRESET;
    p->whiteBalancePreset = 3;
    p->colourTemperature = 7000;
    p->tint = 1;
    p->grayRed = 100;
    p->grayGreen = 200;
    p->grayBlue = 300;
    p->exposure = 5;
    p->filmType = FILM_COLOR;
    p->levelsHighlight = 2;
    p->levelsShadow = -2;
    p->saturation = 1;
    p->edgeEnhance = 2;
    p->filmTint = 3;
    p->contrast = 4;
    p->noiseReduction = 1;
    p->monochromeFilter = 2;
    p->vignettingLens = 4;
    p->vignettingIntensity = 7;
    p->outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
    p->cameraColourMode = CAMERA_MODE_COLOUR;
    // The four curves start as two-point identity curves, so a partial record with the same curves
    // counts as equal.
    SetIdentityCurve(&p->masterCurve);
    SetIdentityCurve(&p->redCurve);
    SetIdentityCurve(&p->greenCurve);
    SetIdentityCurve(&p->blueCurve);
    return p;
}

// One row of the merge table: a change sent to a fresh Start() record and the state it must leave
// behind. The partial record starts at zero, so a field the row does not set is sent as zero.
struct MergeCase {
    const char* name;
    ChangeKind kind;
    std::function<void(ENHANCE_PARAM&)> partial;   // fields the caller sends (on a zero record)
    // False means that MergeChange finds nothing new and must leave the record as it was,
    // including its redo flags.
    bool merges;
    std::function<void(ENHANCE_PARAM&)> expected;  // changes to Start() after the merge
    // This is 1 for white balance, exposure and whole-set changes and 0 for film, lens, levels and
    // curve changes, which do not need the colour step again.
    int redoColour;
};

// Sends a record identical to the current one, to show that a whole set is merged without
// comparing.
void CopyStartAsPartial(ENHANCE_PARAM& p) { p = *Start(); }

// Rows come in pairs where the comparison is easy to get wrong: which fields decide whether
// something changed, and which are then copied, are not always the same. A preset, for instance,
// is compared by its number, so another temperature alone is ignored, but a new preset brings its
// temperature and tint along.
const MergeCase kMergeCases[] = {
    {"preset: same mode and preset, other temperature", ChangeKind::WhiteBalancePreset,
     [](ENHANCE_PARAM& p) { p.whiteBalancePreset = 3; p.colourTemperature = 5000; }, false, nullptr, 0},
    {"preset: another preset", ChangeKind::WhiteBalancePreset,
     [](ENHANCE_PARAM& p) { p.whiteBalancePreset = 5; p.colourTemperature = 4000; p.tint = -2; }, true,
     [](ENHANCE_PARAM& p) { p.whiteBalancePreset = 5; p.colourTemperature = 4000; p.tint = -2; }, 1},
    {"gray point: all equal but the word after blue", ChangeKind::GrayPoint,
     [](ENHANCE_PARAM& p) { p.grayRed = 100; p.grayGreen = 200; p.grayBlue = 300; p.gap34 = 1; }, true,
     [](ENHANCE_PARAM& p) {
         // The colour is unchanged, but the mode and the word after blue differ, so the change
         // merges. Temperature and tint become 0 because the partial record did not set them.
         p.whiteBalanceMode = WB_MODE_GRAY_POINT; p.gap34 = 1; p.colourTemperature = 0; p.tint = 0;
     }, 1},
    {"gray point: new colour", ChangeKind::GrayPoint,
     [](ENHANCE_PARAM& p) { p.grayRed = 1; p.grayGreen = 2; p.grayBlue = 3; p.colourTemperature = 6100; p.tint = 4; },
     true,
     [](ENHANCE_PARAM& p) {
         // Mode, colour, temperature and tint move together, so the record never mixes a new gray
         // point with the old balance values.
         p.whiteBalanceMode = WB_MODE_GRAY_POINT; p.grayRed = 1; p.grayGreen = 2; p.grayBlue = 3;
         p.colourTemperature = 6100; p.tint = 4;
     }, 1},
    {"custom: from preset mode with the same temperature and tint", ChangeKind::CustomWhiteBalance,
     [](ENHANCE_PARAM& p) { p.colourTemperature = 7000; p.tint = 1; }, true,
     [](ENHANCE_PARAM& p) { p.whiteBalanceMode = WB_MODE_CUSTOM; }, 1},
    {"exposure equal", ChangeKind::Exposure, [](ENHANCE_PARAM& p) { p.exposure = 5; }, false, nullptr, 0},
    {"exposure", ChangeKind::Exposure, [](ENHANCE_PARAM& p) { p.exposure = -20; }, true,
     [](ENHANCE_PARAM& p) { p.exposure = -20; }, 1},
    {"film type equal with equal settings", ChangeKind::FilmType,
     [](ENHANCE_PARAM& p) {
         // The type and all six settings must match for the change to be dropped.
         p.filmType = FILM_COLOR; p.saturation = 1; p.edgeEnhance = 2; p.filmTint = 3; p.contrast = 4;
         p.noiseReduction = 1; p.monochromeFilter = 2;
     }, false, nullptr, 0},
    {"film type equal, one setting differs: all six copied", ChangeKind::FilmType,
     [](ENHANCE_PARAM& p) { p.filmType = FILM_COLOR; p.saturation = -5; }, true,
     [](ENHANCE_PARAM& p) {
         // Only saturation was sent, yet the other five turn from 2, 3, 4, 1 and 2 into 0. A
         // caller that sends a film type must therefore fill in all six settings.
         p.saturation = -5; p.edgeEnhance = 0; p.filmTint = 0; p.contrast = 0; p.noiseReduction = 0;
         p.monochromeFilter = 0;
     }, 0},
    {"saturation", ChangeKind::Saturation, [](ENHANCE_PARAM& p) { p.saturation = 5; }, true,
     [](ENHANCE_PARAM& p) { p.saturation = 5; }, 0},
    {"edge enhance", ChangeKind::EdgeEnhance, [](ENHANCE_PARAM& p) { p.edgeEnhance = -5; }, true,
     [](ENHANCE_PARAM& p) { p.edgeEnhance = -5; }, 0},
    {"film tint equal", ChangeKind::FilmTint, [](ENHANCE_PARAM& p) { p.filmTint = 3; }, false, nullptr, 0},
    {"contrast", ChangeKind::Contrast, [](ENHANCE_PARAM& p) { p.contrast = 0; }, true,
     [](ENHANCE_PARAM& p) { p.contrast = 0; }, 0},
    {"noise reduction", ChangeKind::NoiseReduction, [](ENHANCE_PARAM& p) { p.noiseReduction = 5; }, true,
     [](ENHANCE_PARAM& p) { p.noiseReduction = 5; }, 0},
    {"monochrome filter", ChangeKind::MonochromeFilter, [](ENHANCE_PARAM& p) { p.monochromeFilter = 4; }, true,
     [](ENHANCE_PARAM& p) { p.monochromeFilter = 4; }, 0},
    {"vignetting file: intensity differs", ChangeKind::Vignetting,
     [](ENHANCE_PARAM& p) { p.vignettingLens = 4; p.vignettingIntensity = -3; }, true,
     [](ENHANCE_PARAM& p) { p.vignettingIntensity = -3; }, 0},
    {"focal length: same lens, other intensity", ChangeKind::FocalLength,
     [](ENHANCE_PARAM& p) { p.vignettingLens = 4; p.vignettingIntensity = 0; }, false, nullptr, 0},
    {"focal length: another lens resets the intensity", ChangeKind::FocalLength,
     [](ENHANCE_PARAM& p) { p.vignettingLens = 9; p.vignettingIntensity = 0; }, true,
     [](ENHANCE_PARAM& p) { p.vignettingLens = 9; p.vignettingIntensity = 0; }, 0},
    {"intensity", ChangeKind::VignettingIntensity, [](ENHANCE_PARAM& p) { p.vignettingIntensity = 20; }, true,
     [](ENHANCE_PARAM& p) { p.vignettingIntensity = 20; }, 0},
    {"highlight", ChangeKind::Highlight, [](ENHANCE_PARAM& p) { p.levelsHighlight = 25; }, true,
     [](ENHANCE_PARAM& p) { p.levelsHighlight = 25; }, 0},
    {"shadow", ChangeKind::Shadow, [](ENHANCE_PARAM& p) { p.levelsShadow = -25; }, true,
     [](ENHANCE_PARAM& p) { p.levelsShadow = -25; }, 0},
    {"tone curves equal", ChangeKind::ToneCurves,
     [](ENHANCE_PARAM& p) {
         SetIdentityCurve(&p.masterCurve); SetIdentityCurve(&p.redCurve); SetIdentityCurve(&p.greenCurve);
         SetIdentityCurve(&p.blueCurve);
     }, false, nullptr, 0},
    {"tone curves: only a selection flag differs", ChangeKind::ToneCurves,
     [](ENHANCE_PARAM& p) {
         // The curves match, but the editor flags belong to the same change and are compared too.
         // The flag is the one difference from Start() after the merge.
         SetIdentityCurve(&p.masterCurve); SetIdentityCurve(&p.redCurve); SetIdentityCurve(&p.greenCurve);
         SetIdentityCurve(&p.blueCurve); p.curveEditorFlags[3][1] = 1;
     }, true, [](ENHANCE_PARAM& p) { p.curveEditorFlags[3][1] = 1; }, 0},
    {"whole set equal to the current one still merges", ChangeKind::WholeSet, CopyStartAsPartial, true, nullptr, 1},
    {"unknown kind", static_cast<ChangeKind>(18), [](ENHANCE_PARAM& p) { p.exposure = 1; }, false, nullptr, 0},
};

TEST(MergeChange, EveryKindComparesAndCopiesItsFields) {
    for (const MergeCase& c : kMergeCases) {
        SCOPED_TRACE(c.name);
        auto current = Start();
        auto partial = Zero();
        c.partial(*partial);
        // The expected record is built from a second Start(), so it shares no memory with the one
        // being merged.
        auto expected = Start();
        // Rows without an expected change leave this empty, and calling an empty std::function
        // would throw.
        if (c.expected) c.expected(*expected);
        // The two redo flags are the merge's own output and are added here, so the rows list just
        // the user fields.
        if (c.merges) {
            expected->redoSmallPreview = 1;
            expected->redoColour = c.redoColour;
        }
        EXPECT_EQ(MergeChange(c.kind, *partial, current.get()), c.merges);
        // Comparing all bytes also proves that fields outside the change were left alone. The two
        // checks after it repeat the flags so that a failure names them.
        EXPECT_EQ(std::memcmp(current.get(), expected.get(), sizeof *current), 0);
        EXPECT_EQ(current->redoSmallPreview, c.merges ? 1 : 0);
        EXPECT_EQ(current->redoColour, c.redoColour);
    }
}

TEST(MergeChange, WholeSetLeavesFlagsReferenceColourSpaceAndColourMode) {
    auto current = Start();
    // The reference is 7 here and 0 in the partial record, so an unwanted copy would be noticed.
    current->cameraFileRef = 7;
    current->outputColourSpace = COLOUR_SPACE_ADOBE_RGB;
    current->cameraColourMode = CAMERA_MODE_MONOCHROME;
    current->isoNoiseOn = 1;
    auto partial = Zero();
    partial->whiteBalanceMode = WB_MODE_CUSTOM;
    partial->colourTemperature = 9000;
    partial->exposure = -7;
    partial->vignettingIntensity = -20;
    partial->outputColourSpace = COLOUR_SPACE_SRGB;
    partial->cameraColourMode = CAMERA_MODE_COLOUR;
    partial->blueCurve.count = 3;
    partial->curveEditorFlags[0][0] = 1;
    partial->isoNoiseOn = 0;   // a tool parameter: not a user field

    ASSERT_TRUE(MergeChange(ChangeKind::WholeSet, *partial, current.get()));
    EXPECT_EQ(current->whiteBalanceMode, WB_MODE_CUSTOM);
    EXPECT_EQ(current->colourTemperature, 9000);
    // Fields that were not sent are taken over as zero as well: the preset drops from 3 to 0 and
    // the master curve from two points to none. A whole set must therefore be a complete record.
    EXPECT_EQ(current->whiteBalancePreset, 0);
    EXPECT_EQ(current->exposure, -7);
    EXPECT_EQ(current->filmType, 0);
    EXPECT_EQ(current->saturation, 0);
    EXPECT_EQ(current->vignettingIntensity, -20);
    EXPECT_EQ(current->blueCurve.count, 3);
    EXPECT_EQ(current->masterCurve.count, 0);
    EXPECT_EQ(current->curveEditorFlags[0][0], 1);
    EXPECT_EQ(current->cameraFileRef, 7u);
    EXPECT_EQ(current->outputColourSpace, COLOUR_SPACE_ADOBE_RGB);
    EXPECT_EQ(current->cameraColourMode, CAMERA_MODE_MONOCHROME);
    EXPECT_EQ(current->isoNoiseOn, 1);
    EXPECT_EQ(current->redoSmallPreview, 1);
    EXPECT_EQ(current->redoColour, 1);
}

TEST(MergeChange, GrayPointComparesTheWholeWordAfterBlue) {
    auto current = Start();
    // The current mode is already gray point here, so a mode difference cannot cause the merge and
    // the colour words alone decide.
    current->whiteBalanceMode = WB_MODE_GRAY_POINT;
    auto partial = Zero();
    partial->grayRed = 100;
    partial->grayGreen = 200;
    partial->grayBlue = 300;
    EXPECT_FALSE(MergeChange(ChangeKind::GrayPoint, *partial, current.get()));
    // A dropped change copies nothing, so the temperature stays at 7000 although the partial
    // record holds 0.
    EXPECT_EQ(current->colourTemperature, 7000);
    // Red, green and blue still match; this word alone makes the change count and brings the zero
    // temperature with it.
    partial->gap34 = 1;
    EXPECT_TRUE(MergeChange(ChangeKind::GrayPoint, *partial, current.get()));
    EXPECT_EQ(current->gap34, 1);
    EXPECT_EQ(current->colourTemperature, 0);
}

// --- The stacks -------------------------------------------------------------------

class ParamSetTest : public ::testing::Test {
protected:
    // The history starts from Start(), so the exposure is 5 before a test changes anything.
    ParamSetTest() : set(*Start()) {}

    // Applies an exposure change as a page does (undo push, redo clearing).
    bool Exposure(int value) {
        auto partial = Zero();
        partial->exposure = value;
        // The first true pushes the result onto the undo stack and the second empties the redo
        // stack. Replaying a stored state needs both off, or it would alter the history it comes
        // from.
        return set.ApplyChange(ChangeKind::Exposure, *partial, true, true, Render());
    }
    // Returns a step that counts its calls and notes the redo flags as they stand during
    // rendering; afterwards the set has cleared them. It captures the fixture, so it must not be
    // kept beyond the test.
    CParamSet::RenderStep Render() {
        return [this](ENHANCE_PARAM& current) {
            ++renders;
            renderedFlags = {current.redoSmallPreview, current.redoColour};
        };
    }
    // The first callback receives the restored record, as a page would to refresh its controls;
    // here it just notes the exposure.
    bool Undo() { return set.Undo([this](const ENHANCE_PARAM& r) { shown = r.exposure; }, Render()); }
    bool Redo() { return set.Redo([this](const ENHANCE_PARAM& r) { shown = r.exposure; }, Render()); }

    // In order: single-image mode, an image is shown, files listed, files selected.
    static constexpr BrowsingState kImageShown{true, true, 1, 0};

    CParamSet set;
    int renders = 0;
    // Flags are 0 or 1, so -1 shows that no render has run yet. The -99 below does the same for
    // the callback of Undo and Redo.
    std::pair<int, int> renderedFlags{-1, -1};
    int shown = -99;
};

TEST_F(ParamSetTest, StartsWithOneEntryAndUndoUnavailable) {
    // The starting state is itself an entry, so a count of 1 means there is nothing to go back to.
    EXPECT_EQ(set.undoCount(), 1u);
    EXPECT_EQ(set.redoCount(), 0u);
    EXPECT_FALSE(set.CanUndo(kImageShown));
    // A refused undo must not move that last entry to the redo stack and must not render.
    EXPECT_FALSE(Undo());
    EXPECT_EQ(set.undoCount(), 1u);
    EXPECT_EQ(set.redoCount(), 0u);
    EXPECT_EQ(renders, 0);
}

TEST_F(ParamSetTest, ChangeRendersWithFlagsThenClearsThem) {
    ASSERT_TRUE(Exposure(10));
    EXPECT_EQ(renders, 1);
    // The order matters: the merge sets the flags, the render reads them, and then they are
    // cleared so that the next change does not repeat the colour step needlessly.
    EXPECT_EQ(renderedFlags, std::make_pair(1, 1));
    EXPECT_EQ(set.current().redoSmallPreview, 0);
    EXPECT_EQ(set.current().redoColour, 0);
    EXPECT_EQ(set.undoCount(), 2u);
    // An entry holds the state after its change, so the top of the undo stack matches the current
    // record.
    EXPECT_EQ(set.undoEntry(1).exposure, 10);

    auto partial = Zero();
    partial->contrast = -1;
    ASSERT_TRUE(set.ApplyChange(ChangeKind::Contrast, *partial, true, true, Render()));
    // Contrast needs a new preview but not the colour step. The 0 also proves that the flag of the
    // exposure change did not linger.
    EXPECT_EQ(renderedFlags, std::make_pair(1, 0));
}

TEST_F(ParamSetTest, WriteBackOfTheRenderIsInTheUndoEntry) {
    auto partial = Zero();
    partial->whiteBalancePreset = WB_PRESET_FLASH;
    // The render step gets the current record for writing, and the undo entry is taken after it
    // returns. Pushing earlier would store temperature 0 instead of the resolved 5400, and a later
    // undo or redo would bring back the wrong value.
    ASSERT_TRUE(set.ApplyChange(ChangeKind::WhiteBalancePreset, *partial, true, true, [](ENHANCE_PARAM& current) {
        current.colourTemperature = 5400;   // what the engine resolved the preset to
        current.tint = 2;
    }));
    EXPECT_EQ(set.current().colourTemperature, 5400);
    EXPECT_EQ(set.undoEntry(1).colourTemperature, 5400);
    EXPECT_EQ(set.undoEntry(1).tint, 2);
}

TEST_F(ParamSetTest, SameValueDoesNothingAndKeepsRedo) {
    ASSERT_TRUE(Exposure(10));
    ASSERT_TRUE(Undo());
    ASSERT_EQ(set.redoCount(), 1u);
    renders = 0;
    // Undo brought the exposure back to 5, so this is no change. It must return before the push
    // and the redo clearing, although both are requested, or touching a control would cost the
    // user the redo step.
    EXPECT_FALSE(Exposure(5));   // the current value
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(set.undoCount(), 1u);
    EXPECT_EQ(set.redoCount(), 1u);
}

TEST_F(ParamSetTest, UndoKeepsOnlyOneStep) {
    ASSERT_TRUE(Exposure(10));   // A
    // The undo stack goes from 5 to 5, 10 and then to 10, 15: at two entries the oldest is dropped
    // to make room.
    ASSERT_TRUE(Exposure(15));   // B
    EXPECT_EQ(set.undoCount(), 2u);
    EXPECT_TRUE(set.CanUndo(kImageShown));
    // This moves 15 to the redo stack and leaves 10 as the one remaining entry, so the second undo
    // below is refused.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(set.current().exposure, 10);
    EXPECT_EQ(shown, 10);
    EXPECT_FALSE(set.CanUndo(kImageShown));
    EXPECT_TRUE(set.CanRedo(kImageShown));
    // The original exposure of 5 is no longer held anywhere, and the refused undo keeps 10.
    EXPECT_FALSE(Undo());
    EXPECT_EQ(set.current().exposure, 10);
}

TEST_F(ParamSetTest, UndoThenRedoRestoresTheChange) {
    ASSERT_TRUE(Exposure(10));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(set.current().exposure, 5);
    const int rendersBefore = renders;
    // Redo takes 10 off the redo stack, renders once and puts it back on the undo stack, so the
    // same change can be undone again.
    ASSERT_TRUE(Redo());
    EXPECT_EQ(renders, rendersBefore + 1);
    EXPECT_EQ(set.current().exposure, 10);
    EXPECT_EQ(shown, 10);
    EXPECT_TRUE(set.CanUndo(kImageShown));
    EXPECT_FALSE(set.CanRedo(kImageShown));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(set.current().exposure, 5);
}

TEST_F(ParamSetTest, NewChangeAfterUndoEmptiesRedo) {
    ASSERT_TRUE(Exposure(10));
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(set.CanRedo(kImageShown));
    // The new value starts another line of history. The undone 10 is dropped, because redoing it
    // would overwrite -3 with a state that never followed it.
    ASSERT_TRUE(Exposure(-3));
    EXPECT_EQ(set.redoCount(), 0u);
    EXPECT_FALSE(set.CanRedo(kImageShown));
    EXPECT_FALSE(Redo());
    EXPECT_EQ(set.current().exposure, -3);
}

TEST_F(ParamSetTest, InitializeResetsUserFieldsAndCanBeUndone) {
    ASSERT_TRUE(Exposure(10));
    // Two sources feed the reset: this record supplies the noise tool parameters and the camera
    // record below supplies the six film settings. Neither is a user field that returns to its
    // default.
    auto tools = Zero();
    tools->isoNoiseOn = 1;
    tools->isoNoiseWidth = 7;
    tools->rawNoiseOn = 1;
    tools->rawNoiseBlend = 400;
    auto camera = Zero();
    camera->saturation = 2;
    camera->edgeEnhance = -1;
    camera->filmTint = 1;
    camera->contrast = 3;
    camera->noiseReduction = 4;
    camera->monochromeFilter = 1;
    // Set in the camera record to show that it is not carried over; PrepareForImage is the call
    // that can take it.
    camera->cameraColourMode = CAMERA_MODE_MONOCHROME;

    set.InitializeParameters(camera.get(), *tools);
    const ENHANCE_PARAM& p = set.current();
    // Initialize has no render step, so both flags stay set for the caller's next render to act
    // on.
    EXPECT_EQ(p.redoSmallPreview, 1);
    EXPECT_EQ(p.redoColour, 1);
    EXPECT_EQ(p.exposure, 0);
    EXPECT_EQ(p.whiteBalanceMode, WB_MODE_PRESET);
    EXPECT_EQ(p.whiteBalancePreset, WB_PRESET_AS_SHOT);
    EXPECT_EQ(p.colourTemperature, 2000);
    EXPECT_EQ(p.tint, 0);
    EXPECT_EQ(p.filmType, FILM_AS_SHOT);
    EXPECT_EQ(p.levelsHighlight, 0);
    EXPECT_EQ(p.levelsShadow, 0);
    EXPECT_EQ(p.vignettingLens, 0);
    EXPECT_EQ(p.vignettingIntensity, 0);
    // The film type is As Shot, yet the settings are not zero: they come from the camera record.
    EXPECT_EQ(p.saturation, 2);
    EXPECT_EQ(p.edgeEnhance, -1);
    EXPECT_EQ(p.filmTint, 1);
    EXPECT_EQ(p.contrast, 3);
    EXPECT_EQ(p.noiseReduction, 4);
    EXPECT_EQ(p.monochromeFilter, 1);
    EXPECT_EQ(p.cameraColourMode, 0);   // the colour mode is not among the copied settings
    EXPECT_EQ(p.grayRed, 0);
    // Neither argument sets the output colour space; the reset itself has to provide Adobe RGB.
    EXPECT_EQ(p.outputColourSpace, COLOUR_SPACE_ADOBE_RGB);
    EXPECT_EQ(p.isoNoiseOn, 1);
    EXPECT_EQ(p.isoNoiseWidth, 7);
    EXPECT_EQ(p.rawNoiseOn, 1);
    EXPECT_EQ(p.rawNoiseBlend, 400);
    // All four curves return to the straight line from 0, 0 to 255, 255.
    for (const TONE_CURVE* c : {&p.masterCurve, &p.redCurve, &p.greenCurve, &p.blueCurve}) {
        EXPECT_EQ(c->count, 2);
        EXPECT_EQ(c->points[0][0], 0);
        EXPECT_EQ(c->points[0][1], 0);
        EXPECT_EQ(c->points[1][0], 255);
        EXPECT_EQ(c->points[1][1], 255);
    }
    EXPECT_EQ(set.redoCount(), 0u);
    // The reset is pushed like a normal change, so the undo below returns to exposure 10 and the
    // other values of Start().
    ASSERT_TRUE(set.CanUndo(kImageShown));

    ASSERT_TRUE(Undo());
    EXPECT_EQ(set.current().exposure, 10);
    EXPECT_EQ(set.current().whiteBalancePreset, 3);
    EXPECT_EQ(set.current().filmType, FILM_COLOR);
    EXPECT_EQ(set.current().vignettingLens, 4);
    EXPECT_EQ(set.current().masterCurve.count, 2);
}

TEST_F(ParamSetTest, InitializeWithoutAnImageLeavesTheFilmSettingsZero) {
    // Null stands for no camera record. The film settings of Start(), such as saturation 1 and
    // contrast 4, must still be cleared and not kept.
    set.InitializeParameters(nullptr, set.current());
    EXPECT_EQ(set.current().saturation, 0);
    EXPECT_EQ(set.current().contrast, 0);
    EXPECT_EQ(set.current().monochromeFilter, 0);
}

TEST(ResetRecord, AsShotAndIdentityCurvesOnly) {
    auto r = Zero();
    // Leaves something behind to be cleared, so the test fails if the function merely fills in its
    // own fields.
    r->exposure = 9;
    MakeResetRecord(r.get());
    // The expected record sets mode, temperature and curves and is zero elsewhere. The byte
    // comparison thus also demands that the redo flags and gaps are zero.
    auto expected = Zero();
    expected->whiteBalanceMode = 1;
    expected->colourTemperature = 2000;
    for (TONE_CURVE* c : {&expected->masterCurve, &expected->redCurve, &expected->greenCurve, &expected->blueCurve}) {
        c->count = 2;
        c->points[1][0] = 255;
        c->points[1][1] = 255;
    }
    EXPECT_EQ(std::memcmp(r.get(), expected.get(), sizeof *r), 0);
}

TEST(FastDragRecord, TurnsOffTheCostlySteps) {
    auto r = Start();
    r->isoNoiseOn = 1;
    // The record is changed in place, so a caller that still needs the full settings must pass a
    // copy.
    MakeFastDragRecord(r.get());
    EXPECT_EQ(r->edgeEnhance, 0);
    EXPECT_EQ(r->noiseReduction, 0);
    EXPECT_EQ(r->vignettingLens, 0);
    EXPECT_EQ(r->isoNoiseOn, 0);
    // Clearing the lens is enough here; the intensity keeps its 7 and the cheap settings such as
    // saturation stay as they were.
    EXPECT_EQ(r->vignettingIntensity, 7);
    EXPECT_EQ(r->saturation, 1);
}

TEST(PrepareForImage, AsShotTakesTheCameraSettingsOtherFilmTypesKeepTheirs) {
    auto camera = Zero();
    camera->saturation = -2;
    camera->edgeEnhance = 3;
    camera->filmTint = -1;
    camera->contrast = 2;
    camera->noiseReduction = 5;
    camera->monochromeFilter = 3;
    camera->cameraColourMode = CAMERA_MODE_MONOCHROME;
    // For As Shot the film settings and the colour mode come from the camera: saturation goes from
    // 1 to -2. For Vivid they stay at the 1 and 2 chosen by the user, and so does the colour mode.
    const struct { int filmType; int saturation; int filter; int colourMode; } cases[] = {
        {FILM_AS_SHOT, -2, 3, CAMERA_MODE_MONOCHROME},
        {FILM_VIVID, 1, 2, CAMERA_MODE_COLOUR},
    };
    for (const auto& c : cases) {
        auto start = Start();
        start->filmType = c.filmType;
        start->outputColourSpace = COLOUR_SPACE_SRGB;
        CParamSet set(*start);
        set.PrepareForImage(*camera);
        EXPECT_EQ(set.current().saturation, c.saturation) << c.filmType;
        EXPECT_EQ(set.current().monochromeFilter, c.filter) << c.filmType;
        EXPECT_EQ(set.current().cameraColourMode, c.colourMode) << c.filmType;
        // The set started with sRGB, so both film types show the colour space being put back to
        // Adobe RGB.
        EXPECT_EQ(set.current().outputColourSpace, COLOUR_SPACE_ADOBE_RGB);
        // Nothing is rendered here; the flags stay set so that the first render of the new image
        // does all steps.
        EXPECT_EQ(set.current().redoSmallPreview, 1);
        EXPECT_EQ(set.current().redoColour, 1);
        EXPECT_EQ(set.current().exposure, 5);
        // Opening an image leaves a single history entry, so the preparation itself cannot be
        // undone.
        EXPECT_EQ(set.undoCount(), 1u);
    }
}

TEST(Availability, UndoRedoAndInitializeByBrowsingMode) {
    CParamSet withHistory(*Start());
    auto partial = Zero();
    partial->exposure = 1;
    // An empty render step is accepted; the history is updated all the same.
    ASSERT_TRUE(withHistory.ApplyChange(ChangeKind::Exposure, *partial, true, true, nullptr));
    partial->exposure = 2;
    ASSERT_TRUE(withHistory.ApplyChange(ChangeKind::Exposure, *partial, true, true, nullptr));
    ENHANCE_PARAM scratch;
    // The undo stack was full with exposures 1 and 2; this moves the newer one to the redo stack
    // without applying anything.
    ASSERT_TRUE(withHistory.TakeUndo(&scratch));
    // Applies the record taken above with push and clearing off, so both stacks keep one entry
    // each.
    ASSERT_TRUE(withHistory.ApplyChange(ChangeKind::WholeSet, scratch, false, false, nullptr));
    partial->exposure = 3;
    // Two undo entries and one redo entry.
    ASSERT_TRUE(withHistory.ApplyChange(ChangeKind::Exposure, *partial, true, false, nullptr));
    ASSERT_EQ(withHistory.undoCount(), 2u);
    ASSERT_EQ(withHistory.redoCount(), 1u);

    // Single mode needs a shown image for undo and redo, while listed files are enough for
    // Initialize. Multiple mode needs a selection for all three. Each mode ignores the other's
    // field: five selected files do not help in single mode, nor does a shown image in multiple
    // mode.
    const struct {
        const char* name;
        BrowsingState state;
        bool undo, redo, initialize;
    } cases[] = {
        {"single, image shown", {true, true, 0, 0}, true, true, true},
        {"single, no image, files listed", {true, false, 3, 0}, false, false, true},
        {"single, nothing", {true, false, 0, 5}, false, false, false},
        {"multiple, one selected", {false, false, 3, 1}, true, true, true},
        {"multiple, none selected", {false, true, 3, 0}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withHistory.CanUndo(c.state), c.undo);
        EXPECT_EQ(withHistory.CanRedo(c.state), c.redo);
        // This call is static: it depends on the browsing state alone and not on the history.
        EXPECT_EQ(CParamSet::CanInitialize(c.state), c.initialize);
    }
}

}  // namespace
