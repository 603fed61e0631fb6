// The view control panel with a preview (no image needed for the exposure
// control and the tools), and the Shooting Info page on a prepared file.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <string>

#include "browse/ui/exif_info_page.h"
#include "browse/ui/histogram_item.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/view_ctrl_panel.h"
#include "editing/ui/custom_slider.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/spin_button.h"
#include "qrfgen/qrf_writer.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "support/fixtures.h"

using namespace lumidesk;

// Drives CViewCtrlPanel with simulated keys and clicks and checks both the controls and the state
// of a CQRFPreView joined to it; a last test feeds real files to CExifInfoPage. The join has two
// directions: SetPreview lets the controls act on the preview, and AddListener lets the preview
// report back to the panel. EnableControls must follow before the controls take input. QtTest
// calls init and cleanup around each test function, so every test starts from a fresh
// configuration with an exposure of -3.
class ViewCtrlPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CAppConfiguration> config_;

private slots:
    void init() {
        config_ = std::make_unique<CAppConfiguration>("/tmp");
        config_->lastParams->exposure = -3;
        TheAppContext().configuration = config_.get();
    }
    void cleanup() {
        // The context's pointer is cleared before the configuration it points to is destroyed.
        TheAppContext().configuration = nullptr;
        config_.reset();
    }

    void controlsStartFromTheConfigurationAndDisabled() {
        CViewCtrlPanel panel;
        QCOMPARE(panel.exposureSlider()->value(), -3);
        // Exposure is held in tenths: -3 reads as "-0.3", and the slider's limits of -20 and 20
        // stand for -2.0 and 2.0.
        QCOMPARE(panel.exposureEdit()->text(), QStringLiteral("-0.3"));
        QCOMPARE(panel.exposureSlider()->pageStep(), 5);
        QCOMPARE(panel.exposureSlider()->minimum(), -20);
        QCOMPARE(panel.exposureSlider()->maximum(), 20);
        // No preview is set and EnableControls has not been called, so the controls show values
        // but cannot be used yet.
        QVERIFY(!panel.exposureSlider()->isEnabled());
        QVERIFY(!panel.toolButton(CQRFPreView::kToolHand)->isEnabled());
        QVERIFY(!panel.zoomList()->isEnabled());
        QCOMPARE(panel.zoomList()->count(), 11);
        QCOMPARE(panel.zoomList()->itemText(0), QStringLiteral("25%"));
        QCOMPARE(panel.zoomList()->itemText(9), QStringLiteral("400%"));
        // "Fit" comes after the ten percentages, so it has the last index, 10.
        QCOMPARE(panel.zoomList()->itemText(10), QStringLiteral("Fit"));
        QVERIFY(panel.channelBox(HistogramChannel::Y)->isChecked());
        QVERIFY(panel.linearButton()->isChecked());
        panel.OnZoomChanged(3, 100);
        QCOMPARE(panel.zoomList()->currentText(), QStringLiteral("100%"));
    }

    void exposureControlAppliesChangeKindFour() {
        CQRFPreView preview;
        CViewCtrlPanel panel;
        panel.SetPreview(&preview);
        preview.AddListener(&panel);
        panel.EnableControls(true);
        QCOMPARE(preview.CurrentParameters().exposure, -3);
        QTest::keyClick(panel.exposureSlider(), Qt::Key_Up);
        // One Up key moves the slider by 5, as much as its page step: -3 + 5 = 2. The spin button
        // below moves by 1, from 2 to 3.
        QCOMPARE(preview.CurrentParameters().exposure, 2);
        QCOMPARE(preview.paramSet().undoCount(), size_t(2));
        panel.exposureSpin()->upButton()->click();
        QCOMPARE(preview.CurrentParameters().exposure, 3);
        panel.exposureEdit()->clear();
        // keyClicks sends the characters one by one, and the edit applies the text as it grows;
        // "1.5" ends as 15 tenths.
        QTest::keyClicks(panel.exposureEdit(), "1.5");
        QCOMPARE(preview.CurrentParameters().exposure, 15);
        QCOMPARE(panel.exposureSlider()->value(), 15);
        // Showing a record moves the controls without applying.
        ENHANCE_PARAM shown;
        // Clears the whole record so that ShowParameters reads no indeterminate values; exposure
        // is the one field set afterwards.
        std::memset(&shown, 0, sizeof shown);
        shown.exposure = 7;
        const size_t undo = preview.paramSet().undoCount();
        panel.ShowParameters(false, shown);
        QCOMPARE(panel.exposureSlider()->value(), 7);
        QCOMPARE(panel.exposureEdit()->text(), QStringLiteral("0.7"));
        QCOMPARE(preview.CurrentParameters().exposure, 15);
        // With true as the first argument the slider goes to 0 although the record still holds 7.
        // Neither call may reach the preview, so its undo count stays as it was.
        panel.ShowParameters(true, shown);
        QCOMPARE(panel.exposureSlider()->value(), 0);
        QCOMPARE(preview.paramSet().undoCount(), undo);
        // Typing "1.5" applied "1" first: Undo goes back to 10 and puts it
        // into the control.
        QVERIFY(preview.Undo());
        QCOMPARE(preview.CurrentParameters().exposure, 10);
        QCOMPARE(panel.exposureSlider()->value(), 10);
    }

    void grayPointEndsOnAnyControlAndTheLastToolReturns() {
        CQRFPreView preview;
        CViewCtrlPanel panel;
        panel.SetPreview(&preview);
        preview.AddListener(&panel);
        panel.EnableControls(true);
        // This choice is the one to be remembered: both times the gray-point tool ends below,
        // zoom-in must come back, not the hand.
        panel.toolButton(CQRFPreView::kToolZoomIn)->click();
        QCOMPARE(preview.toolMode(), int(CQRFPreView::kToolZoomIn));
        QVERIFY(panel.toolButton(CQRFPreView::kToolZoomIn)->isChecked());
        QVERIFY(!panel.toolButton(CQRFPreView::kToolHand)->isChecked());

        // The gray-point tool is set on the preview itself; the panel learns of it as a listener
        // and unchecks its three tool buttons.
        preview.SetToolMode(CQRFPreView::kToolGrayPoint);
        for (int mode : {CQRFPreView::kToolHand, CQRFPreView::kToolZoomIn, CQRFPreView::kToolZoomOut})
            QVERIFY(!panel.toolButton(mode)->isChecked());
        // A histogram choice switches the gray-point tool off; the zoom-in tool returns.
        panel.channelBox(HistogramChannel::R)->click();
        QCOMPARE(preview.toolMode(), int(CQRFPreView::kToolZoomIn));
        QVERIFY(panel.toolButton(CQRFPreView::kToolZoomIn)->isChecked());
        QCOMPARE(panel.histogram()->channel(), HistogramChannel::R);
        QVERIFY(!panel.channelBox(HistogramChannel::Y)->isChecked());
        panel.channelBox(HistogramChannel::R)->click();   // stays the one checked
        QVERIFY(panel.channelBox(HistogramChannel::R)->isChecked());

        // The histogram choice ended the tool, so it is set again to show that an exposure key
        // ends it too.
        preview.SetToolMode(CQRFPreView::kToolGrayPoint);
        QTest::keyClick(panel.exposureSlider(), Qt::Key_Down);
        QCOMPARE(preview.toolMode(), int(CQRFPreView::kToolZoomIn));
        panel.evButton()->click();
        QCOMPARE(panel.histogram()->scale(), HistogramScale::Ev);
    }

    void shootingInfoPageShowsTheFilesData() {
        QCOMPARE(EngCreatePreviewEngine(), 0);
        const struct { const char* name; bool flash; const char* flashLine; } cases[] = {
            {"with_flash.qrf", true, "Flash : Not Found"},
            {"without_flash.qrf", false, "Flash"},
        };
        for (const auto& c : cases) {
            qrfgen::QrfFile f = qrfgen::DefaultQrf();
            if (!c.flash) f.exif.remove(37385);
            const std::string path = fixtures::WriteQrfFixture(c.name, f);
            int32_t id = 0;
            QCOMPARE(EngOpenFile(path.c_str(), &id), 0);
            auto record = std::make_unique<ENHANCE_PARAM>();
            SetEnhanceParamDefaults(record.get());
            // The file is opened for its id and then prepared with a default record before the
            // page is given that id.
            QCOMPARE(EngPrepareFile(id, record.get()), 0);

            CExifInfoPage page;
            page.OnImageChanged(id, QString::fromStdString(path));
            // QCOMPARE leaves the test on a mismatch, so indexes 0 and 14 below are within the
            // list.
            QCOMPARE(page.lines().size(), 16);
            QCOMPARE(page.lines()[0], QString::fromLatin1(c.name));
            QCOMPARE(page.lines()[14], QString::fromLatin1(c.flashLine));
            page.EnableControls(false);
            QVERIFY(page.lines().isEmpty());
            // The lines return without another OnImageChanged, so the page must remember its image
            // while disabled.
            page.EnableControls(true);
            QCOMPARE(page.lines().size(), 16);
            // An id of 0 with an empty path means no image: the page empties even though its
            // controls are enabled.
            page.OnImageChanged(0, QString());
            QVERIFY(page.lines().isEmpty());
        }
        EngDestroyPreviewEngine();
    }
};

QTEST_MAIN(ViewCtrlPanelTest)
#include "test_view_ctrl_panel.moc"
