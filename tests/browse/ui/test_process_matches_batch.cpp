// A Process run of the Selection panel and a run of the headless program on
// the same raw files with the same parameters and output conditions write
// the same files, byte for byte, apart from the moment of writing recorded
// in the Exif DateTime text.
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>
#include <set>

#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "batch/develop_thread.h"
#include "browse/ui/develop_panel.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/selection_view.h"
#include "shared/camera_data.h"
#include "shared/data_base_item.h"
#include "engine/engine_api.h"
#include "engine/tool_params.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/ui/message_box.h"
#include "support/fixtures.h"
#include "qrfgen/camera_file_writer.h"
#include "qrfgen/ext_params_writer.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"

using namespace lumidesk;
namespace fs = std::filesystem;

namespace {

// Develops two generated raw files twice, once through CBatchRun and once through CDevelopPanel,
// and compares the two output trees. initTestCase writes the camera file, the tool parameters and
// the raws that both runs read; sameFiles then runs once for each row of sameFiles_data. Both
// sides start from one BatchOptions value, which Parsed builds from the row's flags: the batch run
// takes it whole, while the panel gets a parameter record and output conditions derived from it.
// FilesUnder supplies the names to compare and SameExceptWritingTime judges the bytes.
BatchOptions Parsed(std::vector<std::string> args) {
    std::vector<const char*> argv{"lumidesk-batch"};
    for (const auto& a : args) argv.push_back(a.c_str());
    BatchOptions o;
    std::string error;
    // A rejected command line only logs a warning; the options come back in whatever state the
    // parser left them.
    if (!ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), &o, &error)) qWarning("%s", error.c_str());
    return o;
}

// True when a and b are equal except inside 19-byte texts of the form
// "YYYY:MM:DD HH:MM:SS" found at the same place in both.
bool SameExceptWritingTime(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    auto isDate = [](const std::vector<uint8_t>& v, size_t at) {
        static const char* pattern = "dddd:dd:dd dd:dd:dd";
        if (at + 19 > v.size()) return false;
        for (size_t i = 0; i < 19; ++i) {
            const char c = static_cast<char>(v[at + i]);
            // Digits and separators are checked but not ranges, so "9999:99:99 99:99:99" also
            // counts as a date.
            if (pattern[i] == 'd' ? (c < '0' || c > '9') : c != pattern[i]) return false;
        }
        return true;
    };
    size_t i = 0;
    while (i < a.size()) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        // The difference must lie in a date text starting at most 18 bytes back.
        bool covered = false;
        // The nearest start is tried first. When two texts differ only in the last digit of the
        // seconds, at offset 18, back = 18 reaches their start. The jump to start + 19 lands at
        // least one byte past i, so the outer loop moves on after every match.
        for (size_t back = 0; back <= 18 && back <= i && !covered; ++back) {
            const size_t start = i - back;
            if (isDate(a, start) && isDate(b, start)) {
                covered = true;
                i = start + 19;
            }
        }
        if (!covered) return false;
    }
    return true;
}

// Names are relative to root, so trees in different places can be compared, and the set gives them
// an order that directory iteration does not promise. Empty folders leave no trace, and a root
// that does not exist makes the iterator throw.
std::set<std::string> FilesUnder(const std::string& root) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) names.insert(fs::relative(e.path(), root).string());
    return names;
}

}  // namespace

class TestProcessMatchesBatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The program folder's Setting holds the sample camera and tool-parameter files.
        const std::string program = fixtures::TempPath("program");
        setting_ = program + "/Setting";
        raws_ = fixtures::TempPath("match_raws");
        fs::create_directories(setting_);
        fs::create_directories(raws_);
        auto camera = std::make_unique<CAMERA_DATA>();
        qrfgen::BuildSampleCameraData(camera.get());
        QVERIFY(qrfgen::WriteCameraParamFile(setting_ + "/ORVEL_T-Q9.dat", *camera));
        QVERIFY(qrfgen::WriteExtParametersFile(setting_ + "/ExtParameters.bin", *qrfgen::BuildDefaultToolParameterTree()));
        auto scene = qrfgen::MakeColourPatches();
        qrfgen::QrfFile raw = qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{});
        raw.exif.setText(36867, "2026:05:01 10:20:30");
        QVERIFY(qrfgen::WriteQrf(raws_ + "/a.qrf", raw));
        // Only the date text changes between the two writes, so b.qrf carries the same picture as
        // a.qrf under another day.
        raw.exif.setText(36867, "2026:05:02 09:05:00");
        QVERIFY(qrfgen::WriteQrf(raws_ + "/b.qrf", raw));
        TheAppContext().programFolder = program + "/";
        // The context holds a plain pointer to a member of this object, so cleanupTestCase clears
        // it before the object goes away.
        TheAppContext().configuration = &config_;
        QVERIFY(EngCreatePreviewEngine() == ENG_OK);
    }
    void cleanupTestCase() {
        TheAppContext().configuration = nullptr;
        EngDestroyPreviewEngine();
    }

    // A row's tag also ends up in the names of its output folders, so tags must differ and be
    // usable in a path.
    void sameFiles_data() {
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("jpeg") << QStringList{"--size", "640x432"};
        QTest::newRow("tiff16 turned, brighter, by date")
            << QStringList{"--size", "640x432", "--format", "tiff16", "--rotate", "90", "--exposure", "10",
                           "--colour-space", "adobe-rgb", "--folders", "date", "--naming", "numbers"};
    }
    void sameFiles() {
        QFETCH(QStringList, flags);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const std::string guiOut = fixtures::TempPath("gui_" + tag.toStdString());
        const std::string cliOut = fixtures::TempPath("cli_" + tag.toStdString());
        // Files left by an earlier run would be picked up by FilesUnder and upset the count of
        // two.
        fs::remove_all(guiOut);
        fs::remove_all(cliOut);
        fs::create_directories(guiOut);

        std::vector<std::string> args;
        for (const QString& f : flags) args.push_back(f.toStdString());
        std::vector<std::string> cliArgs = args;
        cliArgs.insert(cliArgs.end(), {"--setting", setting_, "-o", cliOut, raws_ + "/a.qrf", raws_ + "/b.qrf"});
        const BatchOptions options = Parsed(cliArgs);

        // The headless program.
        CBatchRun run(options);
        run.SetProgressStream(nullptr);
        run.SetOutputStream(nullptr);
        run.SetInterruptQuery([] { return false; });
        QCOMPARE(run.Run().exitCode, int(BATCH_EXIT_OK));

        // The window: each entry holds the parameter set the same options
        // give, the rotation as the preview counts it, the same conditions.
        auto record = std::make_unique<ENHANCE_PARAM>();
        // The order matters: defaults fill the record, the tool-parameter file goes over them, and
        // the options come last so that the values given by the flags stand.
        SetEnhanceParamDefaults(record.get());
        CDataBaseItem tree;
        QCOMPARE(LoadToolParameterFile((setting_ + "/ExtParameters.bin").c_str(), &tree), 0);
        ApplyToolParameters(record.get(), &tree);
        ApplyBatchOptions(options, record.get());
        CDevelopPanel panel;
        for (const char* name : {"a.qrf", "b.qrf"}) {
            QVERIFY(panel.model().Add(raws_, name, ItemRotationFromPreview(options.rotationClockwise), record.get()));
            // The entry just added is the last one, at Count() - 1, so the cell has to be made
            // after Add.
            panel.view()->AddEntryCell(panel.model().Count() - 1);
        }
        COutputCondition conditions = BatchConditions(options);
        // Only the folder departs from the batch conditions, which keeps the two trees apart.
        conditions.outputFolder = guiOut;
        CRecordingMessageBox box;
        box.QueueAnswer(MessageAnswer::Cancel);
        // The spy is connected before the run starts, so an early finish cannot be missed.
        QSignalSpy finished(&panel, &CDevelopPanel::runFinished);
        QVERIFY(panel.StartRun(conditions));
        // The window stays usable: the preview reads and renders a file
        // while the worker develops (the two engines share nothing).
        QVERIFY(panel.running());
        {
            QWidget window;
            // Declared after its parent window, the preview is destroyed first and detaches
            // itself; in the reverse order the window would delete an object on the stack.
            CQRFPreView preview(&window);
            preview.resize(400, 300);
            window.show();
            QVERIFY(preview.OpenPath(QString::fromStdString(raws_ + "/b.qrf"), 0));
            QVERIFY(preview.hasRenderedImage());
        }
        // The wait keeps processing events, for up to two minutes, so the panel can go on reacting
        // while its worker finishes.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 120000);
        QCOMPARE(finished.at(0).at(0).toInt(), int(DEVELOP_RAN));

        const std::set<std::string> names = FilesUnder(cliOut);
        QCOMPARE(FilesUnder(guiOut), names);
        // Two raws must give two files; without this check, two equally empty trees would pass.
        QCOMPARE(names.size(), size_t(2));
        for (const std::string& name : names) {
            const auto a = fixtures::ReadFileBytes(guiOut + "/" + name);
            const auto b = fixtures::ReadFileBytes(cliOut + "/" + name);
            // Two empty files would count as equal, so a minimum size is asked for first.
            QVERIFY2(a.size() > 1000, name.c_str());
            QVERIFY2(SameExceptWritingTime(a, b), name.c_str());
        }
    }

private:
    CAppConfiguration config_;
    std::string setting_;
    std::string raws_;
};

QTEST_MAIN(TestProcessMatchesBatch)
#include "test_process_matches_batch.moc"
