// The Basic, Film and Special pages on a preview without an image: what the
// controls show and apply, the enable rules, the refill that applies
// nothing, and the page files (with their refusals and messages).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browse/ui/preview_view.h"
#include "editing/param_files.h"
#include "editing/ui/custom_slider.h"
#include "editing/ui/film_page.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/param_file_dialog.h"
#include "editing/ui/special_page.h"
#include "editing/ui/spin_button.h"
#include "editing/ui/standard_page.h"
#include "editing/ui/whole_set_commands.h"
#include "shared/ui/message_box.h"
#include "support/scoped_temp_dir.h"

using namespace lumidesk;
using lumidesk::test::ScopedTempDir;

namespace {

// Stands in for the real message boxes: it keeps the text and answers Ok at once, so a test
// doesn't block on a modal box. Tests compare the whole vector, which pins the number of messages
// as well as their wording.
struct RecordingBoxes : IMessageBox {
    std::vector<QString> texts;
    MessageAnswer Show(QWidget*, const QString& text, MessageIcon, MessageButtons, MessageAnswer) override {
        texts.push_back(text);
        return MessageAnswer::Ok;
    }
};

// Chooses one path for every file dialog.
struct Chooser {
    // SetChooser is static, so the chosen path applies to whichever page opens a dialog next. The
    // lambda holds its own copy of the path, so the argument may be a temporary.
    explicit Chooser(const std::string& path) {
        CParamFileDialog::SetChooser([path](ParamFileKind, bool, const QString&) { return QString::fromStdString(path); });
    }
    // Puts back an empty chooser, not the one that was set before. When two Choosers overlap, the
    // later one wins, and once it is gone the earlier one no longer has any effect.
    ~Chooser() { CParamFileDialog::SetChooser({}); }
};

// Acts as a user picking an entry. Qt emits activated for user interaction and not for
// setCurrentIndex, so the signal is sent by hand. It is sent even when the position is already
// current, which the test of choosing the same lens twice depends on.
void Choose(QComboBox* box, int position) {
    box->setCurrentIndex(position);
    emit box->activated(position);
}

// Acts as a user typing. QLineEdit::setText emits textChanged but not textEdited, so without the
// emit a page listening for edits would see nothing.
void Type(CSliderBinder* binder, const QString& text) {
    binder->edit()->setText(text);
    emit binder->edit()->textEdited(text);
}

// Writes the bytes exactly as given, which lets a test store shortened or mismatched contents
// under an extension of its choice.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

// Qt Test runs the private slots in order of declaration on one object, with init before and
// cleanup after each. The message recorder is shared through that object, while previews and pages
// are built inside the tests.
class ParameterPagesTest : public QObject {
    Q_OBJECT

    RecordingBoxes boxes_;
    // The implementation that init replaced; cleanup hands it back, so boxes_ isn't left installed
    // once a test has ended.
    IMessageBox* previousBoxes_ = nullptr;

    // Builds a page wired to the preview. The page goes on sending its changes to that preview, so
    // the tests declare the preview first: locals are destroyed in reverse order, and the page is
    // gone before its sink.
    template <typename Page>
    std::unique_ptr<Page> Make(CQRFPreView& preview) {
        auto page = std::make_unique<Page>();
        preview.show();   // single mode: the preview is visible
        page->SetChangeSink(&preview);
        page->EnableControls(true);
        return page;
    }

private slots:
    void init() {
        // The texts of an earlier test would otherwise still be here and break the comparisons
        // with an exact list.
        boxes_.texts.clear();
        previousBoxes_ = CMessageBox::SetImplementation(&boxes_);
    }
    void cleanup() { CMessageBox::SetImplementation(previousBoxes_); }

    // --- Basic ----------------------------------------------------------------

    void basicPresetsShowNominalValuesWithoutAnImage() {
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        const struct { int position; int temperature; int tint; bool slidersOn; } cases[] = {
            {5, 3000, 4, true},     // Fluorescent: Bulb
            {4, 4200, 4, true},     // Fluorescent: Cool White
            {14, 3000, 0, true},    // Incandescent
            {16, 5000, 0, false},   // Auto disables temperature and tint
        };
        // The order matters for the step after the loop: the last row leaves 5000 in the
        // temperature control and the sliders disabled.
        for (const auto& c : cases) {
            Choose(page->presetList(), c.position);
            QCOMPARE(page->temperature()->value(), c.temperature);
            QCOMPARE(page->tint()->value(), c.tint);
            QCOMPARE(page->temperature()->slider()->isEnabled(), c.slidersOn);
            QCOMPARE(page->tint()->edit()->isEnabled(), c.slidersOn);
            QCOMPARE(preview.paramSet().current().whiteBalanceMode, int(WB_MODE_PRESET));
            // The parameter set holds the list position itself. Preset numbers in files count
            // differently: there 3 stands for position 4.
            QCOMPARE(preview.paramSet().current().whiteBalancePreset, c.position);
        }
        // "Custom" enables them again with the values shown.
        Choose(page->presetList(), CStandardPage::kCustomPosition);
        QVERIFY(page->temperature()->slider()->isEnabled());
        QCOMPARE(preview.paramSet().current().whiteBalanceMode, int(WB_MODE_CUSTOM));
        // 5000 comes from the Auto row, the last preset chosen, so switching to Custom keeps the
        // shown temperature and doesn't fall back to a default.
        QCOMPARE(preview.paramSet().current().colourTemperature, 5000);
    }

    void basicTintSpinSwitchesToCustomAndTemperatureRounds() {
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        Choose(page->presetList(), 1);   // Fine Weather: 5500 K, tint 2
        // One step on the tint makes 2 + 1 = 3. A preset can't hold a changed tint, so the page
        // moves to Custom and carries the preset's 5500 K along.
        emit page->tint()->spin()->stepped(1);
        QCOMPARE(page->presetList()->currentIndex(), CStandardPage::kCustomPosition);
        QCOMPARE(preview.paramSet().current().whiteBalanceMode, int(WB_MODE_CUSTOM));
        QCOMPARE(preview.paramSet().current().tint, 3);
        QCOMPARE(preview.paramSet().current().colourTemperature, 5500);
        // Temperatures go to the nearest hundred, and an exact half goes down: 2050 becomes 2000,
        // while 2051 becomes 2100.
        const struct { const char* typed; int kelvin; } rounding[] = {{"2050", 2000}, {"2051", 2100}, {"7349", 7300}};
        for (const auto& r : rounding) {
            Type(page->temperature(), QString::fromLatin1(r.typed));
            QCOMPARE(preview.paramSet().current().colourTemperature, r.kelvin);
            // The control has to show the rounded value too, or the display and the applied
            // parameter would differ.
            QCOMPARE(page->temperature()->value(), r.kelvin);
        }
    }

    void basicTemperatureSliderWithFocusGoesBy100() {
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        Choose(page->presetList(), CStandardPage::kCustomPosition);
        page->show();
        // A widget has keyboard focus only inside the active window, so the page is shown and
        // activated before setFocus. The hasFocus check stops the test here if the platform didn't
        // grant it.
        QApplication::setActiveWindow(page.get());
        CCustomSlider* slider = page->temperature()->slider();
        slider->setFocus();
        QVERIFY(slider->hasFocus());
        const struct { int dragged; int shown; } cases[] = {{2051, 2100}, {2050, 2000}, {7349, 7300}, {9990, 10000}};
        for (const auto& c : cases) {
            // Marking the slider as down makes setValue count as part of a drag. With focus, the
            // slider and its box snap during the drag; the parameter is checked after the release.
            slider->setSliderDown(true);
            slider->setValue(c.dragged);
            QCOMPARE(slider->value(), c.shown);
            QCOMPARE(page->temperature()->edit()->text(), QString::number(c.shown));
            slider->setSliderDown(false);
            QCOMPARE(preview.paramSet().current().colourTemperature, c.shown);
        }
        // Without the focus the position follows the pointer; the applied
        // value is still rounded.
        page->presetList()->setFocus();
        // The same drag with the focus on the list: 3333 stays on the slider, and the release
        // applies 3300.
        slider->setSliderDown(true);
        slider->setValue(3333);
        QCOMPARE(slider->value(), 3333);
        slider->setSliderDown(false);
        QCOMPARE(preview.paramSet().current().colourTemperature, 3300);
    }

    void basicGrayPointNeedsAPick() {
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        page->grayPointBox()->setChecked(true);
        // Checking the box without a pick leaves the page incomplete. The list is locked
        // meanwhile, and the eyedropper is the way to supply the missing colour.
        QVERIFY(!page->IsComplete());
        QVERIFY(!page->presetList()->isEnabled());
        QVERIFY(page->eyedropper()->isEnabled());
        // Saving without a pick is refused before the dialog.
        page->SaveFile();
        QCOMPARE(boxes_.texts, std::vector<QString>{QStringLiteral("The gray point has not been specified.")});
        PixelSample sample;
        // Three different averages, so a mix-up of channels would show: index 2 has to arrive as
        // grayBlue.
        sample.average[0] = 1000;
        sample.average[1] = 2000;
        sample.average[2] = 3000;
        page->OnPixelPicked(true, sample);
        QVERIFY(page->IsComplete());
        QCOMPARE(preview.paramSet().current().whiteBalanceMode, int(WB_MODE_GRAY_POINT));
        QCOMPARE(int(preview.paramSet().current().grayBlue), 3000);
        // Unchecking returns to the list's white balance.
        page->grayPointBox()->setChecked(false);
        // The list wasn't touched in this test, so its initial entry is what the page returns to,
        // and that counts as a preset.
        QCOMPARE(preview.paramSet().current().whiteBalanceMode, int(WB_MODE_PRESET));
    }

    void basicReadoutShowsTheDisplayedPixel() {
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        PixelSample sample;
        // 16-bit values are shown by their upper byte: 0x1234 gives 0x12, which is 18, and 0xFF00
        // gives 255.
        sample.displayed[0] = 0x1234;
        sample.displayed[1] = 0xFF00;
        sample.displayed[2] = 0x0100;
        sample.displayedBits = 16;
        page->OnPixelHover(true, sample);
        QCOMPARE(page->readout(0)->text(), QStringLiteral("R : 18"));
        QCOMPARE(page->readout(1)->text(), QStringLiteral("G : 255"));
        // The sample still holds valid numbers here. The false flag alone has to turn the readout
        // into dashes.
        page->OnPixelHover(false, sample);
        QCOMPARE(page->readout(2)->text(), QStringLiteral("B : ---"));
    }

    void basicLoadsKsfPresetNumbers() {
        ScopedTempDir dir("pages");
        const std::string path = dir.path() + "/wb.ksf";
        Chooser chooser(path);
        const struct { uint8_t number; int position; int mode; } cases[] = {
            {16, 0, WB_MODE_PRESET},                              // "As Shot"
            {17, CStandardPage::kCustomPosition, WB_MODE_CUSTOM}, // "Custom" through the preset path
            {3, 4, WB_MODE_PRESET},                               // Fluorescent: Cool White
        };
        for (const auto& c : cases) {
            // A new preview and page for each row, so that one load can't influence the next.
            CQRFPreView preview;
            auto page = Make<CStandardPage>(preview);
            // Starts from a position that no row expects, so an unchanged list can't pass for a
            // successful load.
            Choose(page->presetList(), 2);
            WhiteBalanceBlock b;
            b.kind = WB_FILE_PRESET;
            b.preset = c.number;
            // A non-zero temperature in the file takes precedence over the preset's nominal one:
            // Cool White would give 4200 K, but 6100 has to be shown.
            b.temperature = 6100;
            b.tint = -3;
            QCOMPARE(WriteKsf(path, b), 0);
            page->LoadFile();
            QCOMPARE(page->presetList()->currentIndex(), c.position);
            QCOMPARE(preview.paramSet().current().whiteBalanceMode, c.mode);
            QCOMPARE(page->temperature()->value(), 6100);
        }
        // 200 is negative as a signed byte: nothing happens.
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        Choose(page->presetList(), 2);
        // Counted after the list choice, so that a load which applied anything would show as an
        // extra undo entry.
        const size_t undo = preview.paramSet().undoCount();
        WhiteBalanceBlock b;
        b.kind = WB_FILE_PRESET;
        // As a signed byte this is 200 - 256 = -56, which matches no preset. The load ends without
        // a message, unlike the refusals of a wrong kind or a short file.
        b.preset = 200;
        QCOMPARE(WriteKsf(path, b), 0);
        page->LoadFile();
        QCOMPARE(page->presetList()->currentIndex(), 2);
        QCOMPARE(preview.paramSet().undoCount(), undo);
        QVERIFY(boxes_.texts.empty());
    }

    void basicLoadRefusesOtherKindsWithMsg004() {
        ScopedTempDir dir("pages");
        const std::string path = dir.path() + "/all.ksf";
        Chooser chooser(path);
        CQRFPreView preview;
        auto page = Make<CStandardPage>(preview);
        Choose(page->presetList(), 3);
        // A full copy, compared byte by byte after each load, so that a change to a field this
        // page doesn't show is caught as well.
        const ENHANCE_PARAM before = preview.paramSet().current();
        std::vector<uint8_t> truncated = EncodeKsf(WhiteBalanceBlock{});
        truncated.resize(15);
        // Two ways to fail under a valid extension: a whole-set file, and a white balance file cut
        // to 15 bytes.
        const std::vector<std::vector<uint8_t>> files = {EncodeBsf(WholeSetBlock{}), truncated};
        for (const auto& bytes : files) {
            boxes_.texts.clear();
            WriteBytes(path, bytes);
            page->LoadFile();
            QCOMPARE(boxes_.texts, std::vector<QString>{QStringLiteral("Could not load the configuration file.")});
            QCOMPARE(std::memcmp(&before, &preview.paramSet().current(), sizeof before), 0);
        }
        // A wrong extension: MSG005 and MSG006 together, nothing read.
        boxes_.texts.clear();
        // Takes over from the first chooser for the rest of the test. The name contains .ksf but
        // ends in .txt, and the ending is what counts.
        Chooser other(dir.path() + "/wb.ksf.txt");
        page->LoadFile();
        // One box carries both messages, so the count is 1 and the check below looks at the
        // beginning of the text.
        QCOMPARE(boxes_.texts.size(), size_t(1));
        QVERIFY(boxes_.texts[0].startsWith(QStringLiteral("The folder name is too long. \n")));
    }

    // --- Film -----------------------------------------------------------------

    void filmTypesResetTheSlidersAndFollowTheEnableRules() {
        CQRFPreView preview;
        auto page = Make<CFilmPage>(preview);
        Choose(page->filmList(), 1);   // Color
        // Three steps bring the saturation to 3, so the reset in the first row below is visible
        // and not a comparison of 0 with 0.
        emit page->slider(CFilmPage::kSaturation)->spin()->stepped(1);
        emit page->slider(CFilmPage::kSaturation)->spin()->stepped(1);
        emit page->slider(CFilmPage::kSaturation)->spin()->stepped(1);
        QCOMPARE(preview.paramSet().current().saturation, 3);
        // Position, code, saturation/tint on, filter on.
        const struct { int position; int code; bool colourSliders; bool filter; } cases[] = {
            {2, FILM_VIVID, true, false},
            {1, FILM_COLOR, true, false},
            {3, FILM_BLACK_WHITE, false, true},
            {4, FILM_SEPIA, true, false},
            {0, FILM_AS_SHOT, false, false},
        };
        for (const auto& c : cases) {
            Choose(page->filmList(), c.position);
            QCOMPARE(preview.paramSet().current().filmType, c.code);
            QCOMPARE(page->slider(CFilmPage::kSaturation)->value(), 0);
            // The control and the applied parameter are checked separately: a reset of the slider
            // alone would leave the old saturation in the picture.
            QCOMPARE(preview.paramSet().current().saturation, 0);
            QCOMPARE(page->slider(CFilmPage::kSaturation)->slider()->isEnabled(), c.colourSliders);
            QCOMPARE(page->slider(CFilmPage::kTint)->slider()->isEnabled(), c.colourSliders);
            // Contrast follows a wider rule than saturation and tint: it stays on for black and
            // white and is off for As Shot alone.
            QCOMPARE(page->slider(CFilmPage::kContrast)->slider()->isEnabled(), c.code != FILM_AS_SHOT);
            QCOMPARE(page->filterList()->isEnabled(), c.filter);
        }
        // Noise reduction refuses -1 in its box.
        double number = 0;
        // Uses the limits of the noise box itself, so the refusal of -1 depends on the minimum
        // that the page has set there.
        QVERIFY(!CNumFilterEdit::IsValidNumber(QStringLiteral("-1"), page->slider(CFilmPage::kNoise)->edit()->minimum(),
                                              page->slider(CFilmPage::kNoise)->edit()->maximum(), 0, &number));
    }

    void filmRefillAfterUndoAppliesNothing() {
        CQRFPreView preview;
        auto page = Make<CFilmPage>(preview);
        Choose(page->filmList(), 1);
        emit page->slider(CFilmPage::kContrast)->spin()->stepped(1);
        QCOMPARE(preview.paramSet().current().contrast, 1);
        QVERIFY(preview.Undo());
        // The undo changed the parameter set, and the test now refills the page by hand. Setting
        // the controls must not travel back through the change sink, as that would count as a new
        // change.
        page->ShowParameters(false, preview.paramSet().current());
        QCOMPARE(page->slider(CFilmPage::kContrast)->value(), 0);
        // Nothing was applied by the refill: the redo entry is still there.
        QCOMPARE(preview.paramSet().redoCount(), size_t(1));
        QCOMPARE(preview.paramSet().current().contrast, 0);
    }

    void filmLoadIgnoresOutOfRangeFilesSilently() {
        ScopedTempDir dir("pages");
        const std::string path = dir.path() + "/film.fsf";
        Chooser chooser(path);
        CQRFPreView preview;
        auto page = Make<CFilmPage>(preview);
        FilmBlock bad;
        bad.filmType = FILM_COLOR;
        // 6 is outside the accepted range, yet WriteFsf stores it and returns 0. The range is
        // therefore checked when the page loads the file, not when it is written.
        bad.noiseReduction = 6;
        QCOMPARE(WriteFsf(path, bad), 0);
        const size_t undo = preview.paramSet().undoCount();
        page->LoadFile();
        QVERIFY(boxes_.texts.empty());
        QCOMPARE(preview.paramSet().undoCount(), undo);
        FilmBlock good;
        good.filmType = FILM_BLACK_WHITE;
        good.edgeEnhance = -2;
        good.monochromeFilter = MONO_FILTER_ORANGE;
        QCOMPARE(WriteFsf(path, good), 0);
        page->LoadFile();
        QCOMPARE(page->filmList()->currentIndex(), 3);
        // The filter list is in the order of the filter codes, so position and code can be
        // compared directly.
        QCOMPARE(page->filterList()->currentIndex(), int(MONO_FILTER_ORANGE));
        QCOMPARE(preview.paramSet().current().edgeEnhance, -2);
        QCOMPARE(preview.paramSet().current().monochromeFilter, int(MONO_FILTER_ORANGE));
        // Saved back, the same block.
        const std::string saved = dir.path() + "/saved.fsf";
        // A separate file, so that the block read back below can only come from SaveFile and not
        // from the file written for loading.
        Chooser saveChooser(saved);
        page->SaveFile();
        FilmBlock read;
        QCOMPARE(ReadFsf(saved, &read), 0);
        QCOMPARE(int(read.filmType), int(FILM_BLACK_WHITE));
        QCOMPARE(int(read.edgeEnhance), -2);
        QCOMPARE(int(read.monochromeFilter), int(MONO_FILTER_ORANGE));
    }

    // --- Special --------------------------------------------------------------

    void specialLensChoiceRules() {
        CQRFPreView preview;
        auto page = Make<CSpecialPage>(preview);
        // Without a lens there is nothing for the intensity to act on, so its slider starts
        // disabled.
        QVERIFY(!page->intensity()->slider()->isEnabled());
        Choose(page->lensList(), 7);   // 50 mm
        QVERIFY(page->intensity()->slider()->isEnabled());
        Type(page->intensity(), QStringLiteral("12"));
        QCOMPARE(preview.paramSet().current().vignettingIntensity, 12);
        // The same lens again: nothing, the intensity stays.
        const size_t undo = preview.paramSet().undoCount();
        const int redo = static_cast<int>(preview.paramSet().redoCount());
        // The index doesn't change, but activated is emitted again. The page has to notice that
        // the lens is the same, or the 12 would be reset to 0.
        Choose(page->lensList(), 7);
        QCOMPARE(page->intensity()->value(), 12);
        QCOMPARE(preview.paramSet().current().vignettingIntensity, 12);
        QCOMPARE(preview.paramSet().undoCount(), undo);
        QCOMPARE(static_cast<int>(preview.paramSet().redoCount()), redo);
        // Another lens resets the intensity; "No Change" disables it.
        Choose(page->lensList(), 2);
        QCOMPARE(page->intensity()->value(), 0);
        QCOMPARE(preview.paramSet().current().vignettingIntensity, 0);
        Choose(page->lensList(), 0);
        QVERIFY(!page->intensity()->slider()->isEnabled());
        QCOMPARE(preview.paramSet().current().vignettingLens, 0);
        // Levels: 26 typed is refused, 25 taken.
        Type(page->highlight(), QStringLiteral("26"));
        // The refused text leaves the applied value at its initial 0; it isn't clamped to 25.
        QCOMPARE(preview.paramSet().current().levelsHighlight, 0);
        Type(page->shadow(), QStringLiteral("-25"));
        QCOMPARE(preview.paramSet().current().levelsShadow, -25);
    }

    void specialFileRoundTripAppliesLensAndIntensity() {
        ScopedTempDir dir("pages");
        const std::string path = dir.path() + "/v.sef";
        Chooser chooser(path);
        CQRFPreView preview;
        auto page = Make<CSpecialPage>(preview);
        Choose(page->lensList(), 9);
        Type(page->intensity(), QStringLiteral("-7"));
        page->SaveFile();
        // Moves away from the saved state, so that the checks after LoadFile can't pass on
        // leftovers.
        Choose(page->lensList(), 0);
        page->LoadFile();
        QCOMPARE(page->lensList()->currentIndex(), 9);
        QCOMPARE(page->intensity()->value(), -7);
        // The load has to apply the enable rule as well, since lens 0 had just disabled the
        // slider.
        QVERIFY(page->intensity()->slider()->isEnabled());
        QCOMPARE(preview.paramSet().current().vignettingLens, 9);
        QCOMPARE(preview.paramSet().current().vignettingIntensity, -7);
    }

    // --- Save All, Load All ---------------------------------------------------

    void wholeSetFileKeepsExposureAndUndoes() {
        ScopedTempDir dir("pages");
        const std::string path = dir.path() + "/all.bsf";
        Chooser chooser(path);
        CQRFPreView preview;
        auto partial = std::make_unique<ENHANCE_PARAM>();
        std::memset(partial.get(), 0, sizeof *partial);
        partial->grayRed = 100;
        partial->grayGreen = 200;
        partial->grayBlue = 300;
        // The change kind decides which fields are taken from the partial set; the others are
        // ignored, so they may stay zero.
        preview.ApplyChange(ChangeKind::GrayPoint, *partial);
        CWholeSetCommands::SaveAll(nullptr, preview);
        WholeSetBlock saved;
        QCOMPARE(ReadBsf(path, &saved), 0);
        QCOMPARE(int(saved.whiteBalance.kind), int(WB_FILE_GRAY_POINT));
        // A gray point is stored by its three colour values, and the temperature in the block
        // stays 0.
        QCOMPARE(int(saved.whiteBalance.temperature), 0);
        QCOMPARE(int(saved.whiteBalance.gray[2]), 300);

        // A file without the levels block, preset "Fluorescent: Cool White"
        // with temperature 0: the nominal 4200 K and tint 4, levels 0.
        WholeSetBlock b;
        b.whiteBalance.kind = WB_FILE_PRESET;
        b.whiteBalance.preset = 3;
        // The curves get two points, the second at 255, 255, so the block has usable curve data
        // when it is loaded.
        for (auto& c : b.curves) {
            c.count = 2;
            c.input[1] = c.output[1] = 255;
        }
        std::vector<uint8_t> bytes = EncodeBsf(b);
        // Shortening is accepted for this file, unlike the cut white balance file: the part
        // missing at the end is optional and its values count as 0.
        bytes.resize(114);
        WriteBytes(path, bytes);
        // Clears the gray values of the first change. The gray point already applied stays in
        // force, because the next two changes are of other kinds.
        std::memset(partial.get(), 0, sizeof *partial);
        partial->exposure = 7;
        preview.ApplyChange(ChangeKind::Exposure, *partial);
        partial->levelsHighlight = 9;
        preview.ApplyChange(ChangeKind::Highlight, *partial);
        CWholeSetCommands::LoadAll(nullptr, preview);
        const ENHANCE_PARAM& now = preview.paramSet().current();
        QCOMPARE(now.whiteBalanceMode, int(WB_MODE_PRESET));
        QCOMPARE(now.whiteBalancePreset, int(WB_PRESET_FLUORESCENT_COOL_WHITE));
        QCOMPARE(now.colourTemperature, 4200);
        QCOMPARE(now.tint, 4);
        // The 9 set just before is overwritten: a file without levels resets them and doesn't
        // leave them as they were.
        QCOMPARE(now.levelsHighlight, 0);
        // Exposure isn't taken from the file, so the 7 set before the load survives it.
        QCOMPARE(now.exposure, 7);
        // A single undo takes back the whole load, bringing back both the highlight level of 9 and
        // the gray point mode.
        QVERIFY(preview.Undo());
        QCOMPARE(preview.paramSet().current().levelsHighlight, 9);
        QCOMPARE(preview.paramSet().current().whiteBalanceMode, int(WB_MODE_GRAY_POINT));
    }
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(ParameterPagesTest)
#include "test_parameter_pages.moc"
