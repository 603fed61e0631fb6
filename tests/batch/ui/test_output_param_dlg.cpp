// The Output Parameters dialog: its controls filled from the conditions, the
// rules while it is open, the checks of OK and what it hands back.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "batch/ui/output_param_dlg.h"
#include "shell/app_context.h"
#include "shared/ui/message_box.h"
#include "support/fixtures.h"

using namespace lumidesk;
namespace fs = std::filesystem;

namespace {

// create_directories accepts a folder that is already there, so repeated runs work.
std::string ExistingFolder(const std::string& name) {
    const std::string f = fixtures::TempPath(name);
    fs::create_directories(f);
    return f;
}

}  // namespace

// Qt Test runs each private slot as a test, with initTestCase first; a slot ending in _data
// supplies the rows for the slot of the same name. The tests set the controls directly, call
// TryAccept and then read conditions(). A CRecordingMessageBox is created before TryAccept so that
// messages are recorded and questions get queued answers.
class TestOutputParamDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const std::string program = fixtures::TempPath("outdlg_program");
        fs::create_directories(program + "/Setting");
        // The context is shared by all the tests, so it is pointed at a scratch folder before the
        // first dialog is built.
        TheAppContext().programFolder = program + "/";
    }

    void freshConditionsGetTheDefaultSize() {
        COutputCondition fresh;
        // A width of 0 marks conditions that were never filled in. The dialog then picks size
        // entry 1, which is handed back as 3008 x 2000.
        QCOMPARE(fresh.outputWidth, 0);
        fresh.outputFolder = ExistingFolder("outdlg_fresh");
        COutputParamDlg dlg(fresh);
        QCOMPARE(dlg.sizeList()->currentIndex(), 1);
        QCOMPARE(dlg.resolutionBox()->text(), QStringLiteral("600"));
        // The label shows the level times ten, so 100 stands for level 10.
        QCOMPARE(dlg.saveLevelValue()->text(), QStringLiteral("100"));
        QVERIFY(dlg.namingRadio(0)->isChecked());
        QVERIFY(dlg.folderRuleRadio(0)->isChecked());
        CRecordingMessageBox box;
        QVERIFY(dlg.TryAccept());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.conditions().outputWidth, 3008);
        QCOMPARE(dlg.conditions().outputHeight, 2000);
        // The cast gives both sides the same type, which QCOMPARE requires.
        QCOMPARE(dlg.conditions().colourSpace, int32_t(OUT_SPACE_SRGB));
        QVERIFY(box.shown().empty());
    }

    void controlsFromConditions() {
        COutputCondition c;
        c.colourSpace = OUT_SPACE_ADOBE_RGB;
        c.sizeIndex = 4;
        c.fileFormat = OUT_FORMAT_TIFF;
        // The format list holds TIFF twice: 16 bits selects entry 2, and entry 1 is the 8-bit form
        // chosen further down.
        c.bitsPerSample = 16;
        c.saveLevel = 7;
        c.folderRule = FOLDERS_BY_CD_SIZE;   // not offered: shows as the same folder
        c.namingRule = NAMING_DATE;
        c.outputFolder = ExistingFolder("outdlg_controls");
        COutputParamDlg dlg(c);
        QCOMPARE(dlg.colourSpaceList()->currentIndex(), 1);
        QCOMPARE(dlg.sizeList()->currentIndex(), 4);
        QCOMPARE(dlg.formatList()->currentIndex(), 2);
        QVERIFY(dlg.namingRadio(2)->isChecked());
        QVERIFY(dlg.folderRuleRadio(0)->isChecked());
        // The size box is usable only under the user-size rule, radio 3.
        QVERIFY(!dlg.userSizeBox()->isEnabled());
        // TIFF: the save level is disabled and keeps its value.
        QVERIFY(!dlg.saveLevelSlider()->isEnabled());
        QVERIFY(!dlg.saveLevelUp()->isEnabled());
        dlg.formatList()->setCurrentIndex(0);
        QVERIFY(dlg.saveLevelSlider()->isEnabled());
        QCOMPARE(dlg.saveLevelValue()->text(), QStringLiteral("70"));
        dlg.saveLevelUp()->click();
        QCOMPARE(dlg.saveLevelValue()->text(), QStringLiteral("80"));
        dlg.saveLevelDown()->click();
        dlg.saveLevelDown()->click();
        // The level went from 7 up to 8 and then down twice, to 6.
        QCOMPARE(dlg.saveLevelSlider()->value(), 6);
        dlg.formatList()->setCurrentIndex(1);
        dlg.folderRuleRadio(3)->setChecked(true);
        QVERIFY(dlg.userSizeBox()->isEnabled());
        dlg.userSizeBox()->setText(QStringLiteral("300"));
        CRecordingMessageBox box;
        QVERIFY(dlg.TryAccept());
        const COutputCondition& r = dlg.conditions();
        QCOMPARE(r.colourSpace, int32_t(OUT_SPACE_ADOBE_RGB));
        QCOMPARE(r.outputWidth, 640);
        QCOMPARE(r.outputHeight, 432);
        QCOMPARE(r.fileFormat, int32_t(OUT_FORMAT_TIFF));
        QCOMPARE(r.bitsPerSample, 8);
        // The level set while JPEG was chosen is handed back even though TIFF has disabled the
        // slider.
        QCOMPARE(r.saveLevel, 6);
        QCOMPARE(r.folderRule, int32_t(FOLDERS_BY_USER_SIZE));
        QCOMPARE(r.userSize, 300);
        QCOMPARE(r.namingRule, int32_t(NAMING_DATE));
    }

    void numberBoxes_data() {
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("expectedResolution");
        QTest::addColumn<QString>("userSize");
        QTest::addColumn<int>("expectedUserSize");
        // Numbers outside the range move to the nearest limit: 72 to 600 for the resolution, 100
        // to 1024 for the size.
        QTest::newRow("low") << "20" << 72 << "20" << 100;
        QTest::newRow("high") << "9999" << 600 << "9999" << 1024;
        // Text that is no number gives a fixed value instead, 600 and 100. For the resolution that
        // is the upper limit, not the lower.
        QTest::newRow("text") << "abc" << 600 << "abc" << 100;
        QTest::newRow("inside") << "300" << 300 << "512" << 512;
    }
    void numberBoxes() {
        QFETCH(QString, resolution);
        QFETCH(int, expectedResolution);
        QFETCH(QString, userSize);
        QFETCH(int, expectedUserSize);
        COutputCondition c;
        c.outputFolder = ExistingFolder("outdlg_numbers");
        // Without this rule the size box would be disabled and could not take the focus, so the
        // resolution box would never be left.
        c.folderRule = FOLDERS_BY_USER_SIZE;
        COutputParamDlg dlg(c);
        dlg.show();
        // Focus changes need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Leaving the box applies its rule at once.
        dlg.resolutionBox()->setFocus();
        dlg.resolutionBox()->setText(resolution);
        dlg.userSizeBox()->setFocus();
        QCOMPARE(dlg.resolutionBox()->text(), QString::number(expectedResolution));
        // The focus stays in this box, so here TryAccept itself has to apply the rule.
        dlg.userSizeBox()->setText(userSize);
        CRecordingMessageBox box;
        QVERIFY(dlg.TryAccept());
        QCOMPARE(dlg.conditions().resolution, expectedResolution);
        QCOMPARE(dlg.conditions().userSize, expectedUserSize);
    }

    void folderChecks_data() {
        QTest::addColumn<QString>("kind");
        // Rows with 0 expect no question, so their answer is not used.
        QTest::addColumn<int>("answer");   // to the create question
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("messages");
        const QString create = "The specified folder does not exist.\nDo you want to create the folder?";
        QTest::newRow("empty") << "empty" << 0 << false << QStringList{"Please confirm the name of the folder."};
        QTest::newRow("too long") << "long" << 0 << false
                                  << QStringList{"The folder name is too long. \nThis folder cannot be selected. "
                                                 "Please choose another one."};
        QTest::newRow("missing, created") << "missing" << int(MessageAnswer::Ok) << true << QStringList{create};
        QTest::newRow("missing, declined") << "missing" << int(MessageAnswer::Cancel) << false << QStringList{create};
        // The question comes first and the failure message second; the test compares the order as
        // well as the texts.
        QTest::newRow("cannot create") << "blocked" << int(MessageAnswer::Ok) << false
                                       << QStringList{create, "Could not create the folder.\nPlease confirm the name "
                                                              "of the folder."};
    }
    void folderChecks() {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QStringList, messages);
        const std::string parent = ExistingFolder("outdlg_parent");
        // Stays empty for the "empty" row, which matches none of the branches below.
        std::string folder;
        if (kind == "long") folder = parent + "/" + std::string(260, 'n');
        if (kind == "missing") {
            // The row's tag gives each "missing" row its own folder, and remove_all clears what an
            // earlier run created. Otherwise the question would not appear.
            folder = parent + "/" + QTest::currentDataTag();
            fs::remove_all(folder);
        }
        if (kind == "blocked") {
            // A file stands where a folder of the path should be.
            std::ofstream(parent + "/plainfile") << "x";
            folder = parent + "/plainfile/sub";
        }
        COutputCondition c;
        // The dialog opens on a valid folder, so any message comes from the text typed below.
        c.outputFolder = ExistingFolder("outdlg_start");
        COutputParamDlg dlg(c);
        dlg.folderBox()->setText(QString::fromStdString(folder));
        CRecordingMessageBox box;
        box.QueueAnswer(MessageAnswer(answer));
        QCOMPARE(dlg.TryAccept(), accepted);
        QStringList shown;
        for (const auto& s : box.shown()) shown << s.text;
        QCOMPARE(shown, messages);
        if (kind == "missing") {
            // The folder must exist after a yes and must not have been created after a refusal.
            QCOMPARE(fs::is_directory(folder), accepted);
            if (accepted) QCOMPARE(dlg.conditions().outputFolder, folder);
        }
    }

    void folderButton() {
        COutputCondition c;
        c.outputFolder = ExistingFolder("outdlg_button");
        COutputParamDlg dlg(c);
        std::string written;
        QString startSeen;
        dlg.SetRememberedFolder([] { return std::string(); }, [&written](const std::string& f) { written = f; });
        // Takes the place of the real folder dialog, which would wait for a user, and records
        // where it was asked to start.
        dlg.SetFolderChooser([&startSeen](const QString& start) {
            startSeen = start;
            return QStringLiteral("/tmp");
        });
        dlg.folderButton()->click();
        QCOMPARE(startSeen, QString::fromStdString(c.outputFolder));
        QCOMPARE(dlg.folderBox()->text(), QStringLiteral("/tmp"));
        // The choice is remembered as soon as it is made, before OK or Cancel.
        QCOMPARE(written, std::string("/tmp"));
        // Cancel leaves the conditions as they were.
        dlg.cancelButton()->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // The box already shows /tmp, but the conditions change only on acceptance.
        QCOMPARE(dlg.conditions().outputFolder, c.outputFolder);
    }
};

// Supplies main() with the application object the widgets need. The moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestOutputParamDlg)
#include "test_output_param_dlg.moc"
