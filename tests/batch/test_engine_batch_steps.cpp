// The development thread driving the real batch engine: two generated raw
// files of the same minute developed to small JPEG files named by date.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/develop_thread.h"
#include "batch/engine_batch_steps.h"
#include "shared/file_tools.h"
#include "qrfgen/scenes.h"
#include "support/fixtures.h"

namespace fs = std::filesystem;
using namespace lumidesk;

namespace {

// Drives the development thread with the real engine steps, from generated raw files on disk to
// JPEG files in an output folder. The run is synchronous, and the listener keeps only the final
// status. Both raw files carry the same date, so naming by date has to resolve a collision.
class Listener : public IDevelopListener {
public:
    bool ConfirmCancel() override { return false; }
    void OnFinished(int s) override { status = s; }
    int status = -1;
};

}  // namespace

TEST(EngineBatchSteps, DevelopsTwoFilesNamedByDate) {
    auto scene = qrfgen::MakeFlatGray(0.18);
    qrfgen::QrfFile raw = qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{});
    std::string first = fixtures::WriteQrfFixture("first.qrf", raw);
    std::string second = fixtures::WriteQrfFixture("second.qrf", raw);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    std::string out = fixtures::TempPath("out");
    ASSERT_TRUE(CFileTools::CreateFolderTree(out));

    CSelectionModel selection;
    ENHANCE_PARAM p;
    SetEnhanceParamDefaults(&p);
    selection.Add(fixtures::TempDir(), "first.qrf", 0, &p);
    selection.Add(fixtures::TempDir(), "second.qrf", 90, &p);

    COutputCondition c;
    c.outputFolder = out;
    AcceptDialogValues(DialogValuesFrom(c, out), &c);
    // The small size is set after AcceptDialogValues, which fills width and height from the size
    // index and would overwrite values set earlier.
    c.sizeIndex = 4;
    c.outputWidth = 640;
    c.outputHeight = 432;
    c.namingRule = NAMING_DATE;

    CEngineBatchSteps steps;
    Listener listener;
    CDevelopThread thread(selection, steps, listener);
    thread.Prepare(c, std::string());
    thread.Run();
    EXPECT_EQ(listener.status, 1);
    // The generator records 2026:05:01 10:20:30 for every file.
    for (const char* name : {"2026_0501_1020.jpg", "2026_0501_1020_1.jpg"}) {
        // The name keeps date, hour and minute but drops the seconds, so both files come to
        // 2026_0501_1020 and the second one gets the suffix _1.
        std::vector<uint8_t> bytes = fixtures::ReadFileBytes(out + "/" + name);
        ASSERT_GT(bytes.size(), 2u) << name;
        // FF D8 is the start-of-image marker that opens a JPEG stream.
        EXPECT_EQ(bytes[0], 0xFF) << name;
        EXPECT_EQ(bytes[1], 0xD8) << name;
    }
    EXPECT_FALSE(CFileTools::FileExists(out + "/folder.lck"));
    // ENG_NOT_CREATED shows that the run had already destroyed its last engine.
    EXPECT_EQ(EngDestroyBatch(), ENG_NOT_CREATED);
}
