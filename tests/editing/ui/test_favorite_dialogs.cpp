// The favourites dialogs on the offscreen platform: registering, the full
// list, overwriting and deleting with their questions, OK and Cancel, bad
// files, applying a favourite with undo, and the main window's count and
// menu availability.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browse/ui/main_window.h"
#include "browse/ui/main_window_commands.h"
#include "browse/ui/preview_view.h"
#include "editing/favourites_file.h"
#include "editing/ui/effect_panel.h"
#include "editing/ui/favorite_add_dlg.h"
#include "editing/ui/favorite_apply_dlg.h"
#include "editing/ui/favorite_commands.h"
#include "editing/ui/info_list_ctrl.h"
#include "editing/ui/param_list_ctrl.h"
#include "engine/engine_api.h"
#include "qrfgen/qrf_writer.h"
#include "shared/ui/message_box.h"
#include "shell/app_context.h"
#include "support/fixtures.h"

using namespace lumidesk;
namespace fs = std::filesystem;

namespace {

// The picture is the smallest useful one, 2 x 2 with rows of Stride(2) bytes. Exposure and comment
// tell entries apart; the other parameters keep what CFavoriteInfo starts with.
CFavoriteInfo Entry(const std::string& comment, int exposure, int filmType = FILM_AS_SHOT) {
    CFavoriteInfo e;
    e.width = 2;
    e.height = 2;
    e.pixels.assign(CFavoriteInfo::Stride(2) * 2, 0x40);
    e.date = "2024/3/7";
    e.comment = comment;
    e.params->exposure = exposure;
    e.params->filmType = filmType;
    return e;
}

// The fixture helper takes names relative to the temporary folder, so the path has to lie inside
// it.
void WriteList(const std::string& path, const std::vector<CFavoriteInfo>& list) {
    const std::vector<uint8_t> bytes = CFavoritesFile::Serialize(list);
    fixtures::WriteBytesFixture(fs::relative(path, fixtures::TempDir()).string(), bytes);
}

// The outcome of Read is not passed on, so callers judge a file by the entries they get back.
std::vector<CFavoriteInfo> ReadList(const std::string& path) {
    std::vector<CFavoriteInfo> list;
    CFavoritesFile::Read(path, &list);
    return list;
}

// Joins the comments in list order with a semicolon after each, so one string comparison checks
// both order and number: two entries give "a;b;", none gives an empty string.
std::string Comments(const std::vector<CFavoriteInfo>& list) {
    std::string s;
    for (const CFavoriteInfo& e : list) s += e.comment + ";";
    return s;
}

// The click goes to the middle of the row's rectangle, which is meaningful only once the dialog
// has been laid out. Call Show first, and make sure the row exists.
void ClickRow(CInfoListCtrl* list, int row) {
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// The point lies 3 pixels above the lower edge of the viewport, so it misses the rows only while
// the list is too short to fill it.
void ClickBesideRows(CInfoListCtrl* list) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
}

// Shows a dialog so that its rows have their places.
void Show(QDialog& dialog) {
    // A failing QVERIFY returns only from this helper. The test is marked as failed, but the
    // calling slot carries on.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

}  // namespace

// The engine, the three image files and the parameter record are made once for the whole run. The
// message recorder and the favourites file start afresh for each test, so no test depends on what
// another left behind.
class FavoriteDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CRecordingMessageBox> boxes_;
    // The three files have the same contents, so cases with several sources differ only in number
    // and in the second value of each source.
    std::string raw1_, raw2_, raw3_;
    std::string favorites_;   // the user's favourites file of the program folder
    std::unique_ptr<ENHANCE_PARAM> record_;
    int32_t thumbWidth_ = 0, thumbHeight_ = 0;

    std::vector<FavoriteSource> One() const { return {{raw1_, 0}}; }

    // Lists the texts in the order shown since the recorder was made or last cleared. Comparing
    // the whole list also proves that no further message appeared.
    QStringList Texts() const {
        QStringList texts;
        for (const auto& s : boxes_->shown()) texts << s.text;
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(EngCreatePreviewEngine() == ENG_OK);
        // The program folder has to be set before UserPath is called, since the favourites path is
        // built from it. It points to the temporary folder, so the tests work on a file of their
        // own.
        TheAppContext().programFolder = fixtures::TempDir() + "/";
        fs::create_directories(fixtures::TempDir() + "/Setting");
        favorites_ = TheAppContext().UserPath(CFavoritesFile::kFileName);
        QCOMPARE(favorites_, fixtures::TempDir() + "/Setting/MyFavorite.dat");
        raw1_ = fixtures::WriteQrfFixture("one.qrf", fixtures::SmallQrf());
        raw2_ = fixtures::WriteQrfFixture("two.qrf", fixtures::SmallQrf());
        raw3_ = fixtures::WriteQrfFixture("three.qrf", fixtures::SmallQrf());
        // Only the size is wanted here, so no buffer is passed. The register test compares it with
        // the picture of a single source.
        QVERIFY(EngReadThumbnail(raw1_.c_str(), &thumbWidth_, &thumbHeight_, nullptr, nullptr) == ENG_OK);
        record_ = std::make_unique<ENHANCE_PARAM>();
        // The defaults go in first, because they would otherwise overwrite the three values set
        // next.
        SetEnhanceParamDefaults(record_.get());
        record_->exposure = 5;
        record_->filmType = FILM_BLACK_WHITE;
        record_->monochromeFilter = MONO_FILTER_GREEN;
    }
    void cleanupTestCase() { EngDestroyPreviewEngine(); }
    void init() {
        // The recorder must exist before a dialog is built: the dialogs report an unreadable file
        // while being constructed.
        boxes_ = std::make_unique<CRecordingMessageBox>();
        // Each test starts without a favourites file. The dialogs take that as an empty list and
        // not as an error, as the register test shows by ending without a message.
        fs::remove(favorites_);
    }
    void cleanup() { boxes_.reset(); }

    // --- Register dialog ------------------------------------------------------

    void registerAppendsAndOkWritesTheFile() {
        CFavoriteAddDlg dialog(One(), *record_, favorites_);
        QVERIFY(dialog.pictureMade());
        // One source: the thumbnail at its own size.
        QCOMPARE(dialog.picture().width, thumbWidth_);
        QCOMPARE(dialog.picture().height, thumbHeight_);
        // With no file there are no entries, and with no entry selected there is nothing to
        // delete.
        QVERIFY(dialog.favoriteList()->topLevelItemCount() == 0);
        QVERIFY(!dialog.deleteButton()->isEnabled());
        // The set to register, Black & White: the filter, no saturation or tint.
        const CParamListCtrl* params = dialog.parameterList();
        // The rows on show depend on the film type, so the names are collected and searched
        // instead of being expected at fixed places.
        QStringList names;
        for (int i = 0; i < params->rowCount(); ++i) names << params->nameAt(i);
        QVERIFY(names.contains(QStringLiteral("Monochrome Filter")));
        QVERIFY(!names.contains(QStringLiteral("Saturation")));
        // The first row is the exposure, stored in tenths: 5 is shown as 0.5.
        QCOMPARE(params->valueAt(0), QStringLiteral("0.5"));

        // The umlaut checks that the comment survives the way from the text box through the file
        // and back.
        dialog.commentBox()->setText(QStringLiteral("Portrait Grün"));
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        dialog.commentBox()->setText(QStringLiteral("second"));
        // The second click appends as well. Registering does not select the new entry, otherwise
        // this click would ask whether to overwrite it.
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        QCOMPARE(dialog.favoriteList()->topLevelItemCount(), 2);
        QCOMPARE(dialog.favoriteList()->topLevelItem(0)->text(1),
                 QStringLiteral("Registration Date:") + QString::fromStdString(CFavoriteAddDlg::Today()) +
                     QStringLiteral("\nComment:Portrait Grün"));
        QVERIFY(!fs::exists(favorites_));   // nothing written before OK

        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.saved());
        QVERIFY(boxes_->shown().empty());
        // The file is read back independently of the dialog, so the checks cover what was written
        // and not what the dialog still holds.
        const std::vector<CFavoriteInfo> written = ReadList(favorites_);
        QCOMPARE(written.size(), size_t(2));
        QCOMPARE(written[0].comment, std::string("Portrait Grün"));
        QCOMPARE(written[0].date, CFavoriteAddDlg::Today());
        QCOMPARE(written[0].width, thumbWidth_);
        QCOMPARE(written[1].params->exposure, 5);
        QCOMPARE(written[1].params->monochromeFilter, int(MONO_FILTER_GREEN));
        QCOMPARE(CFavoritesFile::ReadCount(favorites_), 2);
    }

    void severalSourcesGiveTheCascadedPicture() {
        // From two sources on, the picture has a fixed size of 80 x 53, whatever the size of the
        // thumbnails.
        const struct { std::vector<FavoriteSource> sources; } cases[] = {
            {{{raw1_, 0}, {raw2_, 90}}},
            {{{raw1_, 0}, {raw2_, 0}, {raw3_, 270}}},
        };
        for (const auto& c : cases) {
            CFavoriteAddDlg dialog(c.sources, *record_, favorites_);
            QVERIFY(dialog.pictureMade());
            const FavoritePicture& p = dialog.picture();
            QCOMPARE(p.width, 80);
            QCOMPARE(p.height, 53);
            // 80 pixels of 3 bytes make rows of 240 bytes, and 53 rows of 240 make 12720.
            QCOMPARE(p.pixels.size(), size_t(12720));
            // (79, 52) is the last pixel of the picture. The values expected at these three places
            // are the same for two sources and for three.
            for (QPoint corner : {QPoint(0, 0), QPoint(79, 52), QPoint(2, 50)}) {
                const uint8_t* s = p.At(corner.x(), corner.y());
                QCOMPARE(int(s[0]), 133);
                QCOMPARE(int(s[1]), 133);
                QCOMPARE(int(s[2]), 133);
            }
            QVERIFY(dialog.registerButton()->isEnabled());
        }
        // A source without a readable thumbnail: no picture, no Register.
        const std::string junk = fixtures::WriteBytesFixture("junk.qrf", {'I', 'I', '*', 0, 1, 2, 3});
        // One unreadable source spoils the whole picture, although the first one can be read.
        // Without a picture there is nothing to register.
        CFavoriteAddDlg dialog({{raw1_, 0}, {junk, 0}}, *record_, favorites_);
        QVERIFY(!dialog.pictureMade());
        QVERIFY(!dialog.registerButton()->isEnabled());
    }

    void sixthEntryIsRefusedAndASelectionOverwritesAfterTheQuestion() {
        WriteList(favorites_, {Entry("a", 1), Entry("b", 2), Entry("c", 3), Entry("d", 4), Entry("e", 5)});
        CFavoriteAddDlg dialog(One(), *record_, favorites_);
        Show(dialog);
        QCOMPARE(dialog.favoriteList()->topLevelItemCount(), 5);
        dialog.commentBox()->setText(QStringLiteral("f"));
        // Nothing is selected yet, so this click tries to append a sixth entry. It is refused with
        // a warning and no question.
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        QCOMPARE(Texts(), QStringList{QStringLiteral("A maximum of five items can be registered to Favorite Parameters.")});
        QCOMPARE(boxes_->shown()[0].icon, MessageIcon::Warning);
        QCOMPARE(Comments(dialog.list().entries()), std::string("a;b;c;d;e;"));

        ClickRow(dialog.favoriteList(), 2);
        // The click has to reach the dialog's own list as well as the control, because Register
        // and Delete act on that selection.
        QCOMPARE(dialog.list().selected(), 2);
        QVERIFY(dialog.deleteButton()->isEnabled());
        // Cancel comes first, while the list is still unchanged. After Ok the third entry is "f",
        // and a Cancel could no longer be told from an overwrite.
        const struct { MessageAnswer answer; const char* after; } answers[] = {
            {MessageAnswer::Cancel, "a;b;c;d;e;"},
            {MessageAnswer::Ok, "a;b;f;d;e;"},
        };
        for (const auto& a : answers) {
            boxes_->Clear();
            // The answer is queued before the click, because the question is asked and answered
            // while the click is being handled.
            boxes_->QueueAnswer(a.answer);
            QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
            QCOMPARE(Texts(), QStringList{QStringLiteral("Do you want to overwrite the selected Favorite Parameter?")});
            QCOMPARE(boxes_->shown()[0].buttons, MessageButtons::OkCancel);
            QCOMPARE(boxes_->shown()[0].icon, MessageIcon::Question);
            QCOMPARE(Comments(dialog.list().entries()), std::string(a.after));
            // The selection survives both answers, which is why the second round needs no new
            // click on the row.
            QCOMPARE(dialog.favoriteList()->selected(), 2);
        }
        // The old entry "c" had exposure 3. The 5 comes from the record being registered, so the
        // parameters were replaced together with the comment.
        QCOMPARE(dialog.list().entries()[2].params->exposure, 5);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(Comments(ReadList(favorites_)), std::string("a;b;f;d;e;"));
    }

    void deleteAsksAndSelectsTheNextEntry() {
        WriteList(favorites_, {Entry("a", 1), Entry("b", 2), Entry("c", 3)});
        CFavoriteAddDlg dialog(One(), *record_, favorites_);
        Show(dialog);
        ClickRow(dialog.favoriteList(), 2);
        // After Cancel the row stays selected, so the next click on Delete asks about the same
        // entry without another click on the list.
        boxes_->QueueAnswer(MessageAnswer::Cancel);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Do you want to remove the selected Favorite Parameter?")});
        QCOMPARE(Comments(dialog.list().entries()), std::string("a;b;c;"));
        // OK: the last entry goes, the new last one is selected.
        boxes_->QueueAnswer(MessageAnswer::Ok);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QCOMPARE(Comments(dialog.list().entries()), std::string("a;b;"));
        // Row 2 no longer exists after the deletion, so the selection falls back to the new last
        // row, 1.
        QCOMPARE(dialog.favoriteList()->selected(), 1);
        // An inner entry: the one now at its place is selected.
        ClickRow(dialog.favoriteList(), 0);
        boxes_->QueueAnswer(MessageAnswer::Ok);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        QCOMPARE(Comments(dialog.list().entries()), std::string("b;"));
        // Deleting row 0 moves "b" up into its place, and the selection stays on row 0.
        QCOMPARE(dialog.favoriteList()->selected(), 0);
        QCOMPARE(dialog.list().selected(), 0);
        // A click beside the rows: nothing selected, Delete unavailable, Register appends.
        ClickBesideRows(dialog.favoriteList());
        QCOMPARE(dialog.list().selected(), -1);
        QVERIFY(!dialog.deleteButton()->isEnabled());
        // The earlier questions are cleared first; otherwise the check for an empty record would
        // fail on them.
        boxes_->Clear();
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        QVERIFY(boxes_->shown().empty());
        QCOMPARE(dialog.list().count(), 2);
    }

    void cancelKeepsTheFileAsItWas() {
        WriteList(favorites_, {Entry("a", 1), Entry("b", 2)});
        // The bytes are kept, not the entries, so even a rewrite with equal entries but different
        // bytes would be noticed.
        const std::vector<uint8_t> before = fixtures::ReadFileBytes(favorites_);
        CFavoriteAddDlg dialog(One(), *record_, favorites_);
        Show(dialog);
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        ClickRow(dialog.favoriteList(), 0);
        boxes_->QueueAnswer(MessageAnswer::Ok);
        QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
        // 2 + 2 registered - 1 deleted = 3. This shows that the edits did happen, without which an
        // unchanged file would prove nothing.
        QCOMPARE(dialog.list().count(), 3);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(fixtures::ReadFileBytes(favorites_) == before);
    }

    void badFilesAreReportedAndKept() {
        // A foreign signature: MSG048 in both dialogs, an empty list, count 0.
        std::vector<uint8_t> foreign = CFavoritesFile::Serialize({Entry("a", 1)});
        foreign[1] = 'X';
        fixtures::WriteBytesFixture("Setting/MyFavorite.dat", foreign);
        {
            // Building the two dialogs is enough to get one message each; neither has to be shown.
            CFavoriteAddDlg add(One(), *record_, favorites_);
            CFavoriteApplyDlg apply(favorites_);
            QCOMPARE(Texts(), QStringList({QStringLiteral("Could not open Favorite Parameter file."),
                                           QStringLiteral("Could not open Favorite Parameter file.")}));
            QCOMPARE(boxes_->shown()[0].icon, MessageIcon::Error);
            QCOMPARE(add.list().count(), 0);
            QCOMPARE(int(apply.entries().size()), 0);
            // Without entries there is no chosen set, so chosen() is null and Apply has to be
            // unavailable. Callers must check the pointer before using it.
            QVERIFY(apply.chosen() == nullptr);
            QVERIFY(!apply.applyButton()->isEnabled());
            QCOMPARE(CFavoritesFile::ReadCount(favorites_), 0);
        }
        // Cut inside the second entry: the first one is kept; OK writes it
        // alone and keeps the damaged file beside it.
        std::vector<uint8_t> cut = CFavoritesFile::Serialize({Entry("a", 1), Entry("b", 2)});
        cut.resize(cut.size() - 100);
        fixtures::WriteBytesFixture("Setting/MyFavorite.dat", cut);
        boxes_->Clear();
        CFavoriteAddDlg dialog(One(), *record_, favorites_);
        QCOMPARE(Texts(), QStringList{QStringLiteral("Could not open Favorite Parameter file.")});
        QCOMPARE(Comments(dialog.list().entries()), std::string("a;"));
        // OK writes the list although nothing was edited. That would lose the rest of the damaged
        // file, hence the copy under the added suffix, compared byte for byte below.
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(Comments(ReadList(favorites_)), std::string("a;"));
        QVERIFY(fixtures::ReadFileBytes(favorites_ + CFavoritesFile::kDamagedSuffix) == cut);
        // init() removes only the favourites file itself, so this copy has to be cleared away
        // here.
        fs::remove(favorites_ + CFavoritesFile::kDamagedSuffix);
    }

    void unwritableFileIsReportedAndTheDialogCloses() {
        // The folder cannot be made: a file stands in its place.
        const std::string blocker = fixtures::WriteBytesFixture("blocker", {1, 2, 3});
        CFavoriteAddDlg dialog(One(), *record_, blocker + "/MyFavorite.dat");
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // This is the only message: the file that cannot be found under the blocker was not
        // reported when the dialog opened, only the failed save is.
        QCOMPARE(Texts(), QStringList{QStringLiteral("Could not save Favorite Parameter file.")});
        QCOMPARE(boxes_->shown()[0].icon, MessageIcon::Error);
        // The dialog closes as accepted even though nothing was saved. Code that needs to know
        // whether the file was written must ask saved(), not result().
        QVERIFY(!dialog.saved());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(fixtures::ReadFileBytes(blocker) == std::vector<uint8_t>({1, 2, 3}));
    }

    // --- Apply dialog -----------------------------------------------------------

    void applyDialogShowsTheSelectedEntry() {
        WriteList(favorites_, {Entry("a", 7), Entry("b", -4, FILM_BLACK_WHITE)});
        CFavoriteApplyDlg dialog(favorites_);
        Show(dialog);
        QVERIFY(boxes_->shown().empty());
        // The first entry is selected on opening, so there is a set to apply without a click on
        // the list.
        QCOMPARE(dialog.selected(), 0);
        QVERIFY(dialog.chosen() && dialog.chosen()->exposure == 7);
        QCOMPARE(dialog.parameterList()->valueAt(0), QStringLiteral("0.7"));
        ClickRow(dialog.favoriteList(), 1);
        // The click changes the chosen set and refills the parameter list together; -4 tenths are
        // shown as -0.4.
        QVERIFY(dialog.chosen() && dialog.chosen()->exposure == -4);
        QCOMPARE(dialog.parameterList()->valueAt(0), QStringLiteral("-0.4"));
        QVERIFY(dialog.applyButton()->isEnabled());
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void applyingAFavouriteIsOneUndoableChange() {
        CFavoriteInfo favourite = Entry("warm", 12, FILM_SEPIA);
        favourite.params->whiteBalanceMode = WB_MODE_CUSTOM;
        favourite.params->colourTemperature = 6100;
        favourite.params->tint = 3;
        favourite.params->contrast = 2;
        favourite.params->levelsHighlight = 9;
        favourite.params->outputColourSpace = 1;   // not applied: the preview keeps its own
        WriteList(favorites_, {favourite});

        CQRFPreView preview;
        preview.show();
        CEffectPanel pages;
        // The connection runs both ways: the preview tells the pages about a new set, and the
        // pages send edits back to the preview. Filling the pages could therefore come back as
        // further changes, which the single Undo below rules out.
        preview.AddListener(&pages);
        pages.SetPreview(&preview);
        pages.SetChangeSink(&preview);
        pages.EnableControls(true);
        // A copy is needed, because the preview's current set is about to be replaced.
        auto before = std::make_unique<ENHANCE_PARAM>(preview.CurrentParameters());

        // Apply opens a modal dialog and does not return until it closes. The timer is set
        // beforehand and fires in the dialog's own event loop, where the dialog can be found as
        // the active modal widget. The first entry is already selected, so a click on Apply is
        // enough.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<CFavoriteApplyDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->applyButton()->click();
        });
        QVERIFY(CFavoriteCommands::Apply(nullptr, preview));
        const ENHANCE_PARAM& now = preview.paramSet().current();
        QCOMPARE(now.exposure, 12);
        QCOMPARE(now.filmType, int(FILM_SEPIA));
        QCOMPARE(now.whiteBalanceMode, int(WB_MODE_CUSTOM));
        QCOMPARE(now.colourTemperature, 6100);
        QCOMPARE(now.contrast, 2);
        QCOMPARE(now.levelsHighlight, 9);
        // The favourite carried its own output colour space. The preview's earlier value has to
        // survive while the other fields are taken over.
        QCOMPARE(now.outputColourSpace, before->outputColourSpace);
        QVERIFY(preview.paramSet().redoCount() == 0);
        // The refilled pages fed back nothing: one Undo returns to the set before.
        QVERIFY(preview.Undo());
        QCOMPARE(preview.paramSet().current().exposure, before->exposure);
        QCOMPARE(preview.paramSet().current().filmType, before->filmType);
        QCOMPARE(preview.paramSet().current().colourTemperature, before->colourTemperature);
        // The favourite comes back in one step as well, so it was recorded as a single change.
        QVERIFY(preview.Redo());
        QCOMPARE(preview.paramSet().current().exposure, 12);
        // The pages were declared after the preview and are destroyed before it. Removing the
        // listener first leaves the preview no pointer to a destroyed object.
        preview.RemoveListener(&pages);
    }

    void cancelledApplyChangesNothing() {
        WriteList(favorites_, {Entry("a", 9)});
        CQRFPreView preview;
        // Exposure and undo count are both kept: the first shows that no value changed, the second
        // that no empty step was recorded.
        const int exposure = preview.CurrentParameters().exposure;
        const size_t undo = preview.paramSet().undoCount();
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<CFavoriteApplyDlg*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->cancelButton()->click();
        });
        // A false result tells the caller that the dialog was cancelled and nothing was applied.
        QVERIFY(!CFavoriteCommands::Apply(nullptr, preview));
        QCOMPARE(preview.CurrentParameters().exposure, exposure);
        QCOMPARE(preview.paramSet().undoCount(), undo);
    }

    // --- Main window --------------------------------------------------------------

    void mainWindowCountAndMenuAvailability() {
        // The file has to be there before the window is built, because the window reads the count
        // while starting.
        WriteList(favorites_, {Entry("a", 1), Entry("b", 2)});
        CMainWindow window;
        QCOMPARE(window.favoriteCount(), 2);   // read at start-up
        QAction* registerItem = window.action(kCmdRegisterFavorite);
        QAction* applyItem = window.action(kCmdApplyFavorite);
        QVERIFY(registerItem && applyItem);
        // The hook reads this variable by reference, so the test switches the image on by changing
        // it. The menu items follow at the next UpdateCommandAvailability.
        bool image = false;
        std::vector<int> opened;
        window.previewHooks().hasImage = [&image] { return image; };
        window.UpdateCommandAvailability();
        // Without the dialogs plugged in, both stay unavailable.
        QVERIFY(!registerItem->isEnabled());
        QVERIFY(!applyItem->isEnabled());

        // The dialog stand-in deletes every favourite.
        window.previewHooks().favorites = [this, &opened](int command) {
            opened.push_back(command);
            // Leaves a file with no entries, so the count can fall from 2 to 0 only if the window
            // reads it again afterwards.
            WriteList(favorites_, {});
        };
        window.UpdateCommandAvailability();
        // Two favourites are counted and the dialogs are connected, so the absent image is the
        // only thing still holding both items back.
        QVERIFY(!registerItem->isEnabled());   // no image shown
        QVERIFY(!applyItem->isEnabled());
        image = true;
        window.UpdateCommandAvailability();
        QVERIFY(registerItem->isEnabled());
        QVERIFY(applyItem->isEnabled());

        window.RunCommand(kCmdRegisterFavorite);
        QCOMPARE(opened, std::vector<int>{kCmdRegisterFavorite});
        QCOMPARE(window.favoriteCount(), 0);   // read again after the dialog
        // No update is requested here: RunCommand has refreshed the items itself. Register needs
        // only an image and stays available, while Apply also needs at least one favourite.
        QVERIFY(registerItem->isEnabled());
        QVERIFY(!applyItem->isEnabled());
        window.RunCommand(kCmdApplyFavorite);   // unavailable: not run
        QCOMPARE(opened.size(), size_t(1));

        // A foreign file counts as no favourites.
        std::vector<uint8_t> foreign = CFavoritesFile::Serialize({Entry("a", 1)});
        foreign[2] = 'x';
        fixtures::WriteBytesFixture("Setting/MyFavorite.dat", foreign);
        // Changing the file does not reach the window by itself; the count changes only when it is
        // read again.
        window.ReadFavoriteCount();
        QCOMPARE(window.favoriteCount(), 0);
    }
};

QTEST_MAIN(FavoriteDialogsTest)
#include "test_favorite_dialogs.moc"
