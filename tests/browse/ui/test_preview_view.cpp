// The preview on generated full-size raw files: opening with the progress
// dialog, Fit, the zoom list and tools, rotation, the hand and gray-point
// tools, the overexposure warning, the parameter set's undo and Initialize
// through the preview, and reading failures.
//
// Developments are costly: one preview opens one file for the whole program;
// the cancel test reads a second file only up to its first row.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/ui/progress_dlg.h"
#include "browse/preview_zoom.h"
#include "browse/ui/preview_navigator.h"
#include "browse/ui/preview_view.h"
#include "browse/ui/view_ctrl_panel.h"
#include "qrfgen/qrf_writer.h"
#include "qrfgen/scenes.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/ui/message_box.h"
#include "support/fixtures.h"

using namespace lumidesk;

namespace {

// Records what the preview tells its listeners.
class RecordingPanel : public CPanelDlg {
public:
    // What a and b hold depends on name: for "zoom" they are the index and the percent, for
    // "developed" the flags and the exposure, for "show" the reset flag and the exposure. Calls
    // that report a single number leave b at 0.
    struct Call {
        std::string name;
        int a = 0;
        int b = 0;
    };
    // Kept in the order of arrival. A test that wants index 0 to mean "the first notice of this
    // action" has to clear the list just before the action.
    std::vector<Call> calls;
    ENHANCE_PARAM lastShown{};
    PixelSample lastPicked;
    PixelSample lastHover;
    // The sample is stored even when the pointer is outside the image, so lastHover has to be read
    // together with this flag.
    bool lastHoverInside = false;

    // The flags are stored whole, so IndexOf finds a call only if its flags equal the constant
    // exactly; a combination of several bits would not match.
    void OnDeveloped(int flags, const ENHANCE_PARAM& r) override { calls.push_back({"developed", flags, r.exposure}); }
    void ShowParameters(bool reset, const ENHANCE_PARAM& r) override {
        calls.push_back({"show", reset ? 1 : 0, r.exposure});
        lastShown = r;
    }
    void OnImageChanged(int32_t id, const QString&) override { calls.push_back({"image", id, 0}); }
    void OnHistogramChanged(bool valid, const HISTOGRAM_INFO*) override { calls.push_back({"histogram", valid, 0}); }
    void OnPixelPicked(bool inside, const PixelSample& s) override {
        calls.push_back({"picked", inside, 0});
        lastPicked = s;
    }
    void OnPixelHover(bool inside, const PixelSample& s) override {
        calls.push_back({"hover", inside, 0});
        lastHover = s;
        lastHoverInside = inside;
    }
    void OnToolModeChanged(int mode) override { calls.push_back({"tool", mode, 0}); }
    void OnZoomChanged(int index, int percent) override { calls.push_back({"zoom", index, percent}); }
    void EnableControls(bool enable) override { calls.push_back({"enable", enable, 0}); }

    int Count(const std::string& name) const {
        int n = 0;
        for (const Call& c : calls) n += c.name == name;
        return n;
    }
    // Gives the first call that matches both name and a, ignoring b, or -1. Comparing two results
    // therefore compares first occurrences, and a missing call sorts before everything.
    int IndexOf(const std::string& name, int a) const {
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == name && calls[i].a == a) return static_cast<int>(i);
        }
        return -1;
    }
};

// Builds the raw file in memory once, on the first call, and writes it under a new name each time.
// Without withPreview the embedded picture is dropped before writing.
std::string CameraRaw(const std::string& name, bool withPreview = true) {
    static const qrfgen::QrfFile base = [] {
        auto scene = qrfgen::MakeColourPatches();
        return qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{});
    }();
    if (withPreview) return fixtures::WriteQrfFixture(name, base);
    // The shared base must keep its picture for later calls, so the JPEG is cleared in a copy.
    qrfgen::QrfFile f = base;
    f.previewJpeg.clear();
    return fixtures::WriteQrfFixture(name, f);
}

void Click(QWidget* w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p); }

// Gives a set with zero in every field but the exposure. The struct is cleared first because a
// plain local would hold indeterminate values; callers pass it with ChangeKind::Exposure.
ENHANCE_PARAM ExposurePartial(int value) {
    ENHANCE_PARAM p;
    std::memset(&p, 0, sizeof p);
    p.exposure = value;
    return p;
}

}  // namespace

// Engine, configuration, window and preview are set up once and shared by the test functions.
// State carries over on purpose: the exposure of -7 left by initializeAsksAndCanBeUndone is what
// the last test expects to find, so these two cannot be swapped or run alone.
class PreviewViewTest : public QObject {
    Q_OBJECT
    // The functions go on from one another's state (the image opened first):
    // one ctest entry runs them all, in order.
    Q_CLASSINFO("TestCases", "InOrder")

    // One wheel notch (angle in eighths of a degree) at a point of the preview.
    void Wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers) {
        // Only the vertical angle is filled in, the pixel delta stays null. 120 is one notch up,
        // -120 one notch down; the local and global positions name the same point.
        QWheelEvent event(QPointF(at), preview_->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the origin and the render count can be checked
        // on the next line, and the event may live on the stack.
        QApplication::sendEvent(preview_, &event);
    }

    // The application context gets only a raw pointer to this object, so cleanupTestCase has to
    // clear that pointer before the configuration is freed.
    std::unique_ptr<CAppConfiguration> config_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child, like panel_; neither may be deleted by hand, and both
    // pointers dangle once window_ is reset.
    CBatchPreView* preview_ = nullptr;
    RecordingPanel* panel_ = nullptr;
    std::string path_;

private slots:
    // The engine and the configuration come first, so both exist when the preview is constructed
    // and when it opens its first file.
    void initTestCase() {
        QCOMPARE(EngCreatePreviewEngine(), 0);
        config_ = std::make_unique<CAppConfiguration>("/tmp");
        config_->lastParams->exposure = 0;
        TheAppContext().configuration = config_.get();
        path_ = CameraRaw("patches.qrf");
        // A failed QVERIFY leaves the function, and after a failed initTestCase Qt Test runs none
        // of the test functions, so they never meet a null preview_.
        QVERIFY(!path_.empty());

        window_ = std::make_unique<QWidget>();
        preview_ = new CBatchPreView(window_.get());
        // 900 x 700 is the basis of the rates, rectangles and origins worked out in the tests
        // below; another size changes nearly all of them.
        preview_->resize(900, 700);
        panel_ = new RecordingPanel;
        // Qt::Window keeps the panel a separate top-level window: window_ owns and deletes it, yet
        // it covers no part of the preview.
        panel_->setParent(window_.get(), Qt::Window);
        // Registered before any file is opened, so the record includes the notices of the first
        // opening.
        preview_->AddListener(panel_);
        window_->resize(900, 700);
        window_->show();
    }

    // The window goes first and takes the preview with it while the configuration and the engine
    // still exist; the engine is destroyed last.
    void cleanupTestCase() {
        window_.reset();
        TheAppContext().configuration = nullptr;
        EngDestroyPreviewEngine();
    }

    void openShowsTheImageAtFit() {
        // The checks follow without a turn of the event loop, so OpenPath has to return only after
        // the file is developed and rendered.
        QVERIFY(preview_->OpenPath(QString::fromStdString(path_), 0));
        QVERIFY(preview_->hasImage());
        QCOMPARE(preview_->imageWidth(), 3008);
        QCOMPARE(preview_->imageHeight(), 2000);
        // 900 x 700 window: Fit = min(29, 35) = 29 %, zoomed 873 x 580, centred.
        QCOMPARE(preview_->zoomIndex(), kZoomFitIndex);
        QCOMPARE(preview_->zoomPercent(), 29);
        // 3008 x 29 / 100 = 872.32 is rounded up to 873. The 27 pixels left over in width are
        // halved to 13, rounded down, and the 120 in height to 60.
        QCOMPARE(preview_->displayRect(), QRect(13, 60, 873, 580));
        QCOMPARE(preview_->renderedBuffer().size(), size_t(2620) * 580);   // (873 x 3 + 3) & ~3 per row
        QVERIFY(preview_->hasRenderedImage());
        QVERIFY(!preview_->showingQuickPicture());
        QCOMPARE(window_->windowTitle(), QStringLiteral("ORVEL Lumidesk - patches.qrf"));
        // The camera settings arrive before the first render; then the image, enabled.
        const int opened = panel_->IndexOf("developed", kDevelopedOpened);
        const int rendered = panel_->IndexOf("developed", kDevelopedRendered);
        // Rules out -1 first; without this the next check would also pass when the opening notice
        // never came.
        QVERIFY(opened >= 0);
        QVERIFY(rendered > opened);
        QVERIFY(panel_->IndexOf("histogram", 1) > rendered);
        QVERIFY(panel_->IndexOf("image", preview_->fileId()) > rendered);
        QVERIFY(panel_->IndexOf("enable", 1) >= 0);
        QCOMPARE(preview_->CurrentParameters().outputColourSpace, int(COLOUR_SPACE_ADOBE_RGB));
        QCOMPARE(preview_->CurrentParameters().redoSmallPreview, 0);
    }

    void choosingTheCurrentZoomDoesNotRender() {
        preview_->SetZoom(kZoom100Index);
        // Counted after the first SetZoom, which leaves Fit and may render; only the repeated
        // choice has to be free of a render.
        const int renders = preview_->renderCount();
        preview_->SetZoom(kZoom100Index);
        QCOMPARE(preview_->renderCount(), renders);
        // The same through the view control panel's list.
        CViewCtrlPanel controls;
        controls.SetPreview(preview_);
        controls.EnableControls(true);
        // Emitted by hand because QComboBox sends activated only for a choice made by the user,
        // not for setCurrentIndex. It is sent even when the same entry is chosen again, the case
        // tested here.
        emit controls.zoomList()->activated(kZoom100Index);
        QCOMPARE(preview_->renderCount(), renders);
        emit controls.zoomList()->activated(kZoomFitIndex);
        QCOMPARE(preview_->renderCount(), renders + 1);
        QCOMPARE(preview_->zoomPercent(), 29);
    }

    void zoomKeepsTheCentreAndHandToolDrags() {
        // Starting from Fit makes the centre known, whatever zoom and origin the previous test
        // left.
        preview_->SetZoom(kZoomFitIndex);
        // Centre of the Fit view: zoomed (436, 290) -> image (1503, 1000). At
        // 100 % in 900 x 700 the origin is (1503 - 450, 1000 - 350).
        preview_->SetZoom(kZoom100Index);
        QCOMPARE(preview_->origin(), QPoint(1053, 650));
        QCOMPARE(preview_->displayRect(), QRect(0, 0, 900, 700));
        preview_->SetToolMode(CQRFPreView::kToolHand);
        QTest::mousePress(preview_, Qt::LeftButton, Qt::NoModifier, QPoint(450, 350));
        QVERIFY(preview_->dragging());
        // A move has no button of its own, but the left one is held. The pointer goes 100 left and
        // 50 up, so at 100 % the origin grows by the same amounts: 1053 + 100 and 650 + 50.
        QMouseEvent move(QEvent::MouseMove, QPointF(350, 300), preview_->mapToGlobal(QPointF(350, 300)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview_, &move);
        QCOMPARE(preview_->origin(), QPoint(1153, 700));
        // Released where the last move ended, so the release must not shift the origin any
        // further.
        QTest::mouseRelease(preview_, Qt::LeftButton, Qt::NoModifier, QPoint(350, 300));
        QVERIFY(!preview_->dragging());
        QCOMPARE(preview_->origin(), QPoint(1153, 700));
    }

    void zoomToolsCentreTheClickAndStopAtTheEnds() {
        preview_->SetZoom(kZoomFitIndex);
        preview_->SetToolMode(CQRFPreView::kToolZoomIn);
        // Click at zoomed (436, 290) of the Fit view -> image (1503, 1000). At
        // 50 % the zoomed image is 1504 x 1000 and the display 900 x 700:
        // origin x = (751 - 450) x 100 / 50, y = (500 - 350) x 100 / 50.
        Click(preview_, QPoint(13 + 436, 60 + 290));
        QCOMPARE(preview_->zoomPercent(), 50);
        QCOMPARE(preview_->zoomIndex(), 1);
        // The zoomed offsets are 301 and 150; at 50 % each zoomed pixel covers two image pixels,
        // which gives 602 and 300.
        QCOMPARE(preview_->origin(), QPoint(602, 300));

        preview_->SetZoom(9);
        QCOMPARE(preview_->zoomPercent(), 400);
        int renders = preview_->renderCount();
        const QPoint origin = preview_->origin();
        // The point is well off the centre, so a click that was still taken as "centre here" would
        // show as a changed origin. At the last rate it must do nothing at all.
        Click(preview_, QPoint(100, 100));
        QCOMPARE(preview_->zoomPercent(), 400);
        QCOMPARE(preview_->origin(), origin);
        QCOMPARE(preview_->renderCount(), renders);

        preview_->SetZoom(0);
        preview_->SetToolMode(CQRFPreView::kToolZoomOut);
        renders = preview_->renderCount();
        // At 25 % the image is 752 x 500 and no longer fills the window, so the click is aimed at
        // the middle of the displayed rectangle.
        const QRect r = preview_->displayRect();
        Click(preview_, r.center());
        QCOMPARE(preview_->zoomPercent(), 25);
        QCOMPARE(preview_->renderCount(), renders);
        // The tool mode would carry over into the following tests, so the hand tool is put back.
        preview_->SetToolMode(CQRFPreView::kToolHand);
    }

    void wheelScrollsAndCtrlWheelZoomsAroundThePointer() {
        preview_->SetZoom(kZoomFitIndex);
        QVERIFY(!preview_->horizontalBar()->isVisible());
        QVERIFY(!preview_->verticalBar()->isVisible());
        QVERIFY(!preview_->navigator()->isVisible());
        // Ctrl + one notch up at widget (449, 350), image (1503, 1000) of the
        // Fit view: 50 %, the first rate above 29; zoomed 1504 x 1000 in
        // 900 x 700, shown from the window's corner. Zoomed x of 1503:
        // (50 + 50 x 1503 - 1) / 100 = 751, 751 - 449 = 302, image 604;
        // zoomed y of 1000: 500, 500 - 350 = 150, image 300.
        Wheel(QPoint(449, 350), 120, Qt::ControlModifier);
        QCOMPARE(preview_->zoomPercent(), 50);
        QCOMPARE(preview_->zoomIndex(), 1);
        QCOMPARE(preview_->origin(), QPoint(604, 300));
        // Scroll bars over 1504 - 900 and 1000 - 700 zoomed pixels.
        QScrollBar* h = preview_->horizontalBar();
        QScrollBar* v = preview_->verticalBar();
        QVERIFY(h->isVisible() && v->isVisible());
        QCOMPARE(h->maximum(), 604);
        QCOMPARE(h->value(), 302);
        QCOMPARE(v->maximum(), 300);
        QCOMPARE(v->value(), 150);
        // The navigator frames 1800 x 1400 image pixels at (604, 300).
        CPreviewNavigator* nav = preview_->navigator();
        QVERIFY(nav->isVisible());
        // Given as fractions of the image's width and height, not in pixels. At 50 % the 900 x 700
        // view covers 1800 x 1400 image pixels; the tolerance allows for floating-point rounding.
        const QRectF part = nav->visiblePart();
        QVERIFY(qAbs(part.x() - 604.0 / 3008) < 1e-6 && qAbs(part.y() - 300.0 / 2000) < 1e-6);
        QVERIFY(qAbs(part.width() - 1800.0 / 3008) < 1e-6 && qAbs(part.height() - 1400.0 / 2000) < 1e-6);

        // A notch down scrolls an eighth of the 700-pixel view: zoomed y
        // 150 + 87 = 237, image 474.
        int renders = preview_->renderCount();
        Wheel(QPoint(449, 350), -120, Qt::NoModifier);
        QCOMPARE(preview_->origin(), QPoint(604, 474));
        QCOMPARE(v->value(), 237);
        QVERIFY(preview_->renderCount() > renders);
        // With Shift the wheel scrolls sideways: an eighth of 900, zoomed x
        // 302 + 112 = 414, image 828.
        Wheel(QPoint(449, 350), -120, Qt::ShiftModifier);
        QCOMPARE(preview_->origin(), QPoint(828, 474));
        // Far down: clamped to the last 300 zoomed pixels, image 600.
        for (int i = 0; i < 5; ++i) Wheel(QPoint(449, 350), -120, Qt::NoModifier);
        // The first of the five notches already passes the end (237 + 87 = 324, cut to 300); the
        // other four must leave the origin there.
        QCOMPARE(preview_->origin(), QPoint(828, 600));

        // Dragging a scroll bar moves the view.
        h->setValue(0);
        // Only x changes; the vertical position stays at the clamped 600.
        QCOMPARE(preview_->origin(), QPoint(0, 600));
        // A click in the navigator's middle centres the view on image
        // (1504, 1000): zoomed 752 - 450 = 302 and 500 - 350 = 150.
        Click(nav, QPoint(1 + (nav->width() - 2) / 2, 1 + (nav->height() - 2) / 2));
        QCOMPARE(preview_->origin(), QPoint(604, 300));

        // Ctrl + a notch down: 25 %, the image fits, bars and navigator go.
        Wheel(QPoint(449, 350), -120, Qt::ControlModifier);
        // Zooming out from 50 goes to the next fixed rate, 25, and does not stop at the Fit rate
        // of 29 between them.
        QCOMPARE(preview_->zoomPercent(), 25);
        QVERIFY(!h->isVisible() && !v->isVisible() && !nav->isVisible());
        // Without Ctrl the wheel does nothing while the whole image is shown.
        renders = preview_->renderCount();
        Wheel(QPoint(449, 350), -120, Qt::NoModifier);
        QCOMPARE(preview_->renderCount(), renders);
        preview_->SetZoom(kZoomFitIndex);
    }

    void keysAskForTheNextAndPreviousFile() {
        QSignalSpy steps(preview_, &CQRFPreView::stepRequested);
        // A delta of 0 marks a combination that must send no signal: with Ctrl or Alt held, keys
        // that otherwise step do not step.
        const struct { Qt::Key key; Qt::KeyboardModifiers modifiers; int delta; } keys[] = {
            {Qt::Key_Space, Qt::NoModifier, 1},     {Qt::Key_Right, Qt::NoModifier, 1},
            {Qt::Key_Down, Qt::NoModifier, 1},      {Qt::Key_Backspace, Qt::NoModifier, -1},
            {Qt::Key_Left, Qt::NoModifier, -1},     {Qt::Key_Up, Qt::NoModifier, -1},
            {Qt::Key_Space, Qt::ControlModifier, 0}, {Qt::Key_Right, Qt::AltModifier, 0},
        };
        for (const auto& k : keys) {
            // Emptied for each row, so the count and the argument belong to this key alone.
            steps.clear();
            QTest::keyClick(preview_, k.key, k.modifiers);
            if (k.delta == 0) {
                QCOMPARE(steps.count(), 0);
            } else {
                QCOMPARE(steps.count(), 1);
                QCOMPARE(steps.at(0).at(0).toInt(), k.delta);
            }
        }
    }

    void rotationResetsTheZoomToFit() {
        // 200 % is far from Fit, so the reset caused by the rotation can be seen.
        preview_->SetZoom(5);
        QCOMPARE(preview_->zoomPercent(), 200);
        preview_->RotateClockwise();
        QCOMPARE(preview_->rotation(), 90);
        QCOMPARE(preview_->imageWidth(), 2000);
        QCOMPARE(preview_->imageHeight(), 3008);
        QCOMPARE(preview_->zoomIndex(), kZoomFitIndex);
        // min(900 x 100 / 2000, 700 x 100 / 3008) = min(45, 23)
        QCOMPARE(preview_->zoomPercent(), 23);
        QCOMPARE(preview_->origin(), QPoint(0, 0));
        // Two steps back from 90 pass through 0 and have to wrap to 270 instead of giving -90.
        preview_->RotateCounterClockwise();
        preview_->RotateCounterClockwise();
        QCOMPARE(preview_->rotation(), 270);
        QCOMPARE(preview_->imageWidth(), 2000);
        preview_->SetRotation(0);
        QCOMPARE(preview_->imageWidth(), 3008);
        QCOMPARE(preview_->zoomPercent(), 29);
    }

    void grayPointPickAndPixelReadout() {
        preview_->SetZoom(kZoomFitIndex);
        // Cleared so that the tool notice can be expected at index 0 and earlier hovers do not
        // count.
        panel_->calls.clear();
        preview_->SetToolMode(CQRFPreView::kToolGrayPoint);
        QCOMPARE(panel_->IndexOf("tool", CQRFPreView::kToolGrayPoint), 0);
        // Display (13, 60) + (29, 29) -> image (29 x 100 / 29, 29 x 100 / 29).
        Click(preview_, QPoint(13 + 29, 60 + 29));
        const int picked = panel_->IndexOf("picked", 1);
        QVERIFY(picked >= 0);
        QCOMPARE(panel_->lastPicked.x, 100);
        QCOMPARE(panel_->lastPicked.y, 100);
        QVERIFY(panel_->lastPicked.average[0] + panel_->lastPicked.average[1] + panel_->lastPicked.average[2] > 0);
        // IndexOf returns the first hover inside the image, so this also demands that none was
        // reported before the pick.
        QVERIFY(panel_->IndexOf("hover", 1) > picked);
        preview_->ClearToolMode(CQRFPreView::kToolGrayPoint);
        QCOMPARE(preview_->toolMode(), int(CQRFPreView::kToolHand));

        // No button is pressed here: the readout has to follow the bare pointer. Zoomed 58 x 100 /
        // 29 gives image pixel 200.
        QTest::mouseMove(preview_, QPoint(13 + 58, 60 + 58));
        QVERIFY(panel_->lastHoverInside);
        QCOMPARE(panel_->lastHover.x, 200);
        QCOMPARE(panel_->lastHover.y, 200);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(preview_, &leave);
        QVERIFY(!panel_->lastHoverInside);
    }

    void warningAtLevel100MarksOnlyFullWhite() {
        // +2 EV and the highlight point moved down bring the light patches to
        // the top of the range.
        QVERIFY(preview_->ApplyChange(ChangeKind::Exposure, ExposurePartial(20)));
        ENHANCE_PARAM levels;
        std::memset(&levels, 0, sizeof levels);
        levels.levelsHighlight = 25;
        preview_->ApplyChange(ChangeKind::Highlight, levels);
        // A reference, not a copy: it follows the next render. The counts below stay comparable
        // with it only while the parameters, the zoom and the window size are unchanged.
        const std::vector<uint8_t>& buffer = preview_->renderedBuffer();
        const QRect r = preview_->displayRect();
        // Rows are padded to a multiple of 4 bytes: 873 x 3 = 2619 bytes of samples take 2620.
        const int stride = (r.width() * 3 + 3) & ~3;
        // Pixels whose three samples reach 255 (level 100) and 242 (level 95:
        // 95 x 0.01 x 255 = 242.25).
        size_t full = 0;
        size_t from242 = 0;
        for (int y = 0; y < r.height(); ++y) {
            // Rows are stored bottom-up, so the top row of the display, y = 0, is the last one in
            // the buffer.
            const uint8_t* row = buffer.data() + size_t(r.height() - 1 - y) * stride;
            for (int x = 0; x < r.width(); ++x) {
                // All three samples reach a level exactly when the smallest one does.
                const int low = std::min({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
                full += low == 255;
                from242 += low >= 242;
            }
        }
        QVERIFY(full > 0);
        // The counts have to differ, or the checks at level 100 and at level 95 could not be told
        // apart.
        QVERIFY(from242 > full);

        config_->preferences.overexposureLevel = 100;
        preview_->SetOverexposureWarning(true);
        // grab() paints the widget at once, without waiting for the event loop; the warned pixels
        // and the colour on screen are read after it.
        QImage shown = preview_->grab().toImage();
        QCOMPARE(preview_->warnedPixels().size(), full);
        // Warned positions count from the top left of the displayed rectangle, so y is flipped to
        // find the sample in the buffer.
        for (const WarnedPixel& w : preview_->warnedPixels()) {
            const uint8_t* px = buffer.data() + size_t(r.height() - 1 - w.y) * stride + 3 * w.x;
            QVERIFY(px[0] == 255 && px[1] == 255 && px[2] == 255);
        }
        // front() needs a list that is not empty; full > 0 and the size check above see to that.
        const WarnedPixel first = preview_->warnedPixels().front();
        QCOMPARE(shown.pixel(r.x() + first.x, r.y() + first.y), qRgb(255, 0, 0));

        config_->preferences.overexposureLevel = 95;
        preview_->RefreshWarning();
        shown = preview_->grab().toImage();
        QCOMPARE(preview_->warnedPixels().size(), from242);
        preview_->SetOverexposureWarning(false);
    }

    void undoKeepsOneStepThroughThePreview() {
        QVERIFY(preview_->ApplyChange(ChangeKind::Exposure, ExposurePartial(10)));
        // A second change, so that Undo has to return to 10 and not to the exposure from before
        // this test; after that one step no further undo is left.
        QVERIFY(preview_->ApplyChange(ChangeKind::Exposure, ExposurePartial(15)));
        // The configuration keeps the current set.
        QCOMPARE(config_->lastParams->exposure, 15);
        const BrowsingState shown{true, true, 1, 0};
        QVERIFY(preview_->CanUndo(shown));
        panel_->calls.clear();
        QVERIFY(preview_->Undo());
        QCOMPARE(preview_->CurrentParameters().exposure, 10);
        // The panels are shown the restored values first, with reset off, and the render is
        // reported after them.
        QCOMPARE(panel_->IndexOf("show", 0), 0);
        QCOMPARE(panel_->lastShown.exposure, 10);
        QVERIFY(panel_->IndexOf("developed", kDevelopedRendered) > 0);
        QVERIFY(!preview_->CanUndo(shown));
        QVERIFY(!preview_->Undo());
        QVERIFY(preview_->Redo());
        QCOMPARE(preview_->CurrentParameters().exposure, 15);
        // The same value again: no render.
        const int renders = preview_->renderCount();
        // ApplyChange returns false when the set already holds the value.
        QVERIFY(!preview_->ApplyChange(ChangeKind::Exposure, ExposurePartial(15)));
        QCOMPARE(preview_->renderCount(), renders);
    }

    void initializeAsksAndCanBeUndone() {
        // -7 differs both from the 0 that Initialize sets and from the 15 of the previous test, so
        // each outcome can be recognised.
        QVERIFY(preview_->ApplyChange(ChangeKind::Exposure, ExposurePartial(-7)));
        CRecordingMessageBox boxes;
        // Queued beforehand, because InitializeCommand asks and takes its answer inside the call.
        boxes.QueueAnswer(MessageAnswer::Cancel);
        QVERIFY(!preview_->InitializeCommand());
        QCOMPARE(preview_->CurrentParameters().exposure, -7);

        boxes.QueueAnswer(MessageAnswer::Ok);
        panel_->calls.clear();
        QVERIFY(preview_->InitializeCommand());
        // The cancelled question counts too, so the accepted one is at index 1.
        QCOMPARE(boxes.shown().size(), size_t(2));
        QCOMPARE(boxes.shown()[1].text, QStringLiteral("Do you want to initialize the processing parameters?"));
        QCOMPARE(boxes.shown()[1].icon, MessageIcon::Question);
        QCOMPARE(boxes.shown()[1].buttons, MessageButtons::OkCancel);
        QCOMPARE(panel_->IndexOf("show", 1), 0);
        const ENHANCE_PARAM p = preview_->CurrentParameters();
        QCOMPARE(p.exposure, 0);
        QCOMPARE(p.whiteBalanceMode, int(WB_MODE_PRESET));
        QCOMPARE(p.whiteBalancePreset, int(WB_PRESET_AS_SHOT));
        QCOMPARE(p.filmType, int(FILM_AS_SHOT));
        QCOMPARE(p.vignettingLens, 0);
        QCOMPARE(p.masterCurve.count, 2);
        QVERIFY(preview_->hasRenderedImage());
        // Initialize is one undoable step. This also puts back the -7 that the last test looks
        // for.
        QVERIFY(preview_->Undo());
        QCOMPARE(preview_->CurrentParameters().exposure, -7);
    }

    void damagedQuickPictureStillOpens_data() {
        QTest::addColumn<bool>("missing");
        QTest::newRow("no embedded picture") << true;
        QTest::newRow("damaged embedded picture") << false;
    }
    // Runs once for each data row, with a window and preview of its own, so the image open in
    // preview_ stays as it is.
    void damagedQuickPictureStillOpens() {
        // The raw data is sound: the file opens without the quick picture,
        // and a decode failure is never reported as a memory failure.
        QFETCH(bool, missing);
        std::string path;
        if (missing) {
            path = CameraRaw("no_preview.qrf", false);
        } else {
            auto scene = qrfgen::MakeColourPatches();
            qrfgen::QrfFile f = qrfgen::MakeCameraQrf(*scene, qrfgen::CameraModel{});
            // A JPEG stream starts with the bytes FF D8. Overwriting them keeps the length of the
            // embedded picture but makes it undecodable.
            f.previewJpeg[0] = 0x00;   // no start-of-image marker: the decoder gives up
            f.previewJpeg[1] = 0x00;
            path = fixtures::WriteQrfFixture("damaged_preview.qrf", f);
        }
        CRecordingMessageBox boxes;
        QWidget window;
        // Declared after its parent, so it is destroyed first and detaches itself; in the other
        // order the window would delete a preview that lives on the stack.
        CQRFPreView preview(&window);
        preview.resize(400, 300);
        QVERIFY(preview.OpenPath(QString::fromStdString(path), 0));
        QCOMPARE(boxes.shown().size(), size_t(0));
        QVERIFY(preview.hasImage());
        QVERIFY(preview.hasRenderedImage());
        QVERIFY(!preview.showingQuickPicture());
    }

    void cancelledReadingLeavesNoImageAndAPlainTitle() {
        const std::string second = CameraRaw("second.qrf");
        // Cancel is clicked as soon as the progress dialog lets events through.
        QTimer::singleShot(0, [] {
            // The dialog belongs to the running OpenPath and the test has no pointer to it, so it
            // is looked up by type among the top-level windows.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<CProgressDlg*>(w)) dialog->cancelButton()->click();
            }
        });
        panel_->calls.clear();
        // The zero timer fires only when events are processed, which happens inside this call; the
        // click then makes it return false.
        QVERIFY(!preview_->OpenPath(QString::fromStdString(second), 0));
        QVERIFY(!preview_->hasImage());
        QVERIFY(!preview_->hasRenderedImage());
        QVERIFY(!preview_->showingQuickPicture());
        QVERIFY(preview_->currentPath().isEmpty());
        QCOMPARE(window_->windowTitle(), QStringLiteral("ORVEL Lumidesk"));
        // The previous image went away: the panels hear of it.
        QVERIFY(panel_->IndexOf("image", 0) >= 0);
        QVERIFY(panel_->IndexOf("enable", 0) >= 0);
        // The window must be usable again after the cancel, even though no image is open.
        QVERIFY(window_->isEnabled());
        // The parameter set survives.
        QCOMPARE(preview_->CurrentParameters().exposure, -7);
    }
};

// Supplies main with a QApplication, which widgets need. The .moc file is included below it
// because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(PreviewViewTest)
#include "test_preview_view.moc"
