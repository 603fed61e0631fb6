// The Tone Adjustment page on a preview without an image: the curve control
// driven with the mouse and the keys (insert, select, drag, rubber band,
// Delete), the cursors, the Input/Output boxes, the reset buttons and the
// channel list; what reaches the parameter set (live drag renders without
// stacking, one undo entry per gesture) and the refill that applies nothing.
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "browse/ui/preview_view.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/spin_button.h"
#include "editing/ui/tone_curve_ctrl.h"
#include "editing/ui/tone_curve_page.h"
#include "engine/engine_api.h"

using namespace lumidesk;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Counts what the page sends on its way to the preview.
struct CountingSink : IParamChangeSink {
    // Stores the pointer without owning the preview, which therefore has to outlive the sink.
    explicit CountingSink(CQRFPreView* p) : preview(p) {}
    // Counts the call and passes it on unchanged, so the preview's set and undo stack behave as
    // they would without the sink. The count goes up before the preview answers, so a call that
    // changes nothing is counted too.
    bool ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) override {
        // A call with an undo entry counts as an apply, one without as a live apply.
        ++(pushUndo ? applies : liveApplies);
        return preview->ApplyChange(kind, partial, pushUndo, clearRedo);
    }
    // Counted apart from the applies: a commit carries no parameters, it turns a drag that was
    // already rendered into an undo entry.
    void CommitChange() override {
        ++commits;
        preview->CommitChange();
    }
    bool ApplyWholeSet(const ENHANCE_PARAM& record) override { return preview->ApplyWholeSet(record); }
    // Fixed to true, while HasImage below still gives the preview's own answer.
    bool IsImageShown() const override { return true; }
    bool InSingleMode() const override { return preview->InSingleMode(); }
    bool HasImage() const override { return preview->HasImage(); }
    int32_t ShownFileId() const override { return preview->ShownFileId(); }
    const ENHANCE_PARAM& CurrentSet() const override { return preview->CurrentSet(); }
    void StartGrayPointTool() override { preview->StartGrayPointTool(); }
    void EndGrayPointTool() override { preview->EndGrayPointTool(); }
    bool GrayPointToolOn() const override { return preview->GrayPointToolOn(); }

    CQRFPreView* preview;
    // Start sets these three back to 0, so a test reads the calls made since its latest Start.
    int applies = 0;
    int liveApplies = 0;
    int commits = 0;
};

// Fills a curve from (input, output) pairs. Both numbers are stored as bytes and must lie in
// 0..255, and the list must fit the curve's point array, as no check is made here.
void SetCurve(TONE_CURVE* c, const Pairs& points) {
    // Clears the unused points as well, so nothing of an earlier, longer curve stays behind the
    // new count.
    std::memset(c, 0, sizeof *c);
    c->count = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        c->points[i][0] = static_cast<uint8_t>(points[i].first);
        c->points[i][1] = static_cast<uint8_t>(points[i].second);
    }
}

// Reads back the first count points as pairs, so that a whole curve can be compared in one step.
Pairs Curve(const TONE_CURVE& c) {
    Pairs out;
    for (int i = 0; i < c.count; ++i) out.emplace_back(c.points[i][0], c.points[i][1]);
    return out;
}

// The control's grid is 256 x 256 pixels, so grid (x, y) is pixel
// (x, 255 - y) from the grid's corner.
constexpr int kM = CToneCurveCtrl::kMargin;
// Grid y grows upward and pixel y downward: At(0, 255) is the grid's top left pixel (kM, kM), and
// At(100, 170) is (kM + 100, kM + 85).
QPoint At(int gx, int gy) { return {kM + gx, kM + 255 - gy}; }

const Pairs kIdentity = {{0, 0}, {255, 255}};

}  // namespace

// Each test function runs on a new preview, sink and page made by init. A gesture on the control
// travels from the page through the counting sink into the preview's parameter set, and the tests
// check both ends: the counters and the stored curve. Nothing flows back by itself; the page is
// refilled by calling ShowParameters.
class ToneCurvePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CQRFPreView> preview_;
    std::unique_ptr<CountingSink> sink_;
    // The page uses the sink and the sink uses the preview, so the members are declared in the
    // order in which they depend on each other.
    std::unique_ptr<CToneCurvePage> page_;

    CToneCurveCtrl* ctrl() const { return page_->curve(); }
    const ENHANCE_PARAM& current() const { return preview_->paramSet().current(); }

    // The preview's set with the master curve replaced (selection flags
    // given by index), applied and shown on the page.
    void Start(const Pairs& master, std::vector<int> selected = {}) {
        // Copies the present set so that everything but the master curve and the selection flags
        // stays as it was.
        auto record = std::make_unique<ENHANCE_PARAM>(current());
        SetCurve(&record->masterCurve, master);
        std::memset(record->curveEditorFlags, 0, sizeof record->curveEditorFlags);
        // Row 3 of the flags belongs to the master curve; the reset test uses row 0 for red.
        for (int i : selected) record->curveEditorFlags[3][i] = 1;
        // Goes to the preview directly, past the counting sink, but with an undo entry requested.
        // Tests that look at the undo count have to allow for it.
        preview_->ApplyChange(ChangeKind::WholeSet, *record, true, true);
        page_->ShowParameters(false, current());
        // Comes last, so that nothing sent while the page was being filled is counted.
        sink_->applies = sink_->liveApplies = sink_->commits = 0;
    }

    void Press(QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(ctrl(), Qt::LeftButton, m, p); }
    void Move(QPoint p) { QTest::mouseMove(ctrl(), p); }
    // A pointer move with no button held (QTest moves the system cursor
    // for it, which the offscreen platform does not report).
    void Hover(QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), ctrl()->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl(), &event);
    }
    // Sends no modifier, even when the press before it was made with Shift.
    void Release(QPoint p) { QTest::mouseRelease(ctrl(), Qt::LeftButton, {}, p); }
    void Key(Qt::Key key) { QTest::keyClick(ctrl(), key); }

private slots:
    // Runs once before the first test. If the engine cannot be created, Qt Test runs none of the
    // test functions.
    void initTestCase() { QCOMPARE(EngCreatePreviewEngine(), ENG_OK); }
    void cleanupTestCase() { EngDestroyPreviewEngine(); }

    void init() {
        preview_ = std::make_unique<CQRFPreView>();
        preview_->show();
        sink_ = std::make_unique<CountingSink>(preview_.get());
        page_ = std::make_unique<CToneCurvePage>();
        // Has to be set before the first gesture, because the page's changes reach the preview
        // through this sink.
        page_->SetChangeSink(sink_.get());
        page_->EnableControls(true);
        // Leaves exactly 256 x 256 pixels inside the margins, so one grid step is one pixel. At
        // relies on this.
        ctrl()->setFixedSize(256 + 2 * kM, 256 + 2 * kM);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        Start(kIdentity);
    }
    void cleanup() {
        // The page goes first and the preview last, so no object is left holding a pointer to one
        // already destroyed.
        page_.reset();
        sink_.reset();
        preview_.reset();
    }

    void insertAndDragRendersTheNewestCurveWithOneUndoEntry() {
        // Taken before the gesture, because the checks compare with this number and not with zero.
        const size_t undo = preview_->paramSet().undoCount();
        Press(At(100, 100));   // on the curve: a new point, selected
        QCOMPARE(ctrl()->current().count(), 3);
        // The outputs 120 and 150 are replaced before a render can run, so they never reach the
        // set.
        for (int y : {120, 150, 170}) Move(At(100, y));
        QCOMPARE(sink_->liveApplies, 0);   // nothing before the queue is idle
        QCoreApplication::processEvents();
        QCOMPARE(sink_->liveApplies, 1);   // only the newest curve rendered
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {100, 170}, {255, 255}}));
        QCOMPARE(preview_->paramSet().undoCount(), undo);   // no entry while dragging
        Release(At(100, 170));
        QCoreApplication::processEvents();
        QCOMPARE(sink_->liveApplies, 1);
        QCOMPARE(sink_->commits, 1);   // the release's curve was rendered already
        // The new point lies between the two end points and so has index 1; its selection is
        // stored in the set along with the curve.
        QCOMPARE(current().curveEditorFlags[3][1], 1);
        // One step back removes the point altogether, so inserting it and dragging it form a
        // single entry.
        QVERIFY(preview_->Undo());
        QCOMPARE(Curve(current().masterCurve), kIdentity);
    }

    void dragWithoutIdleAppliesOnceOnRelease() {
        Start({{0, 0}, {100, 100}, {255, 255}});
        Press(At(255, 255));   // the last point
        Move(At(55, 255));     // far left: it stops at the previous point + 9
        // The release comes before the queue is idle, so the waiting live render is dropped and
        // its curve goes out once, with the undo entry. No commit is needed, as that apply already
        // made the entry.
        Release(At(55, 255));
        QCoreApplication::processEvents();
        QCOMPARE(sink_->liveApplies, 0);
        QCOMPARE(sink_->applies, 1);
        QCOMPARE(sink_->commits, 0);
        // The previous point is at 100, so the last one stops at 100 + 9 = 109 instead of 55.
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {100, 100}, {109, 255}}));
    }

    void pressOnAPointSelectsItAndTheBoxesFollow() {
        Start({{0, 0}, {128, 128}, {255, 255}});
        // No point is selected yet, and the boxes have nothing to edit.
        QVERIFY(!page_->inputEdit()->isEnabled());
        Press(At(128, 140));   // within 64 of the point: it jumps to the press
        Release(At(128, 140));
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {128, 140}, {255, 255}}));
        QCOMPARE(page_->inputEdit()->text(), QStringLiteral("128"));
        QCOMPARE(page_->outputEdit()->text(), QStringLiteral("140"));
        QVERIFY(page_->inputEdit()->isEnabled());
        // Shift toggles; two selected points disable the boxes.
        Press(At(2, 0), Qt::ShiftModifier);
        Release(At(2, 0));
        QCOMPARE(current().curveEditorFlags[3][0], 1);
        QCOMPARE(current().curveEditorFlags[3][1], 1);
        QVERIFY(!page_->outputSpin()->isEnabled());
        // Although disabled, the Input box no longer shows 128: it now has the input of the first
        // point.
        QCOMPARE(page_->inputEdit()->text(), QStringLiteral("0"));
        // A press away from everything deselects all.
        Press(At(200, 20));
        Release(At(200, 20));
        QCOMPARE(ctrl()->current().SelectedCount(), 0);
    }

    void eleventhPointAndCursors() {
        Start({{0, 0}, {100, 100}, {255, 255}});
        // At input 180 the curve's output is 180, so (180, 190) is 10 away and a point can be
        // inserted, while (180, 20) is 160 away. (100, 130) is 30 above a point and still counts
        // as over it; (105, 105) is 5 to the right of the same point and leaves no room for
        // another.
        const struct { QPoint where; Qt::CursorShape shape; } cases[] = {
            {At(100, 130), Qt::SizeAllCursor},   // over a point
            {At(180, 190), Qt::CrossCursor},     // a point can go here
            {At(180, 20), Qt::ArrowCursor},      // far from the curve
            {At(105, 105), Qt::ArrowCursor},     // on the curve, too close to a point
        };
        for (const auto& c : cases) {
            Hover(c.where);
            QCOMPARE(ctrl()->cursor().shape(), c.shape);
        }
        // Ten points is the limit. (200, 200) lies on the last segment, 40 beyond the point at
        // 160, so the count alone stops the insertion, and the press starts a rubber band instead.
        Start({{0, 0}, {20, 20}, {40, 40}, {60, 60}, {80, 80}, {100, 100}, {120, 120}, {140, 140}, {160, 160},
               {255, 255}});
        Hover(At(200, 200));
        QCOMPARE(ctrl()->cursor().shape(), Qt::ArrowCursor);
        Press(At(200, 200));
        QVERIFY(ctrl()->banding());
        Release(At(200, 200));
        QCOMPARE(current().masterCurve.count, 10);
        // The page is disabled before the refill, which shows that ShowParameters does not switch
        // the control on again.
        page_->EnableControls(false);
        Start({{0, 0}, {100, 100}, {255, 255}});
        Hover(At(100, 100));
        QCOMPARE(ctrl()->cursor().shape(), Qt::ArrowCursor);
        // With the control enabled this press would insert a fourth point, as it is on the curve
        // and well clear of its neighbours.
        Press(At(180, 180));
        QCOMPARE(ctrl()->current().count(), 3);
        QVERIFY(!page_->channelList()->isEnabled());
        QVERIFY(!page_->resetAllButton()->isEnabled());
    }

    void rubberBandSelectsThePointsItMeets() {
        // Point 0 starts out selected to show that the band replaces the old selection: its flag
        // is 0 afterwards.
        Start({{0, 0}, {64, 64}, {128, 128}, {192, 192}, {255, 255}}, {0});
        Press(At(120, 20));   // far below the curve
        QVERIFY(ctrl()->banding());
        // The band now covers inputs 120..200 and outputs 20..200. That takes in (128, 128) and
        // (192, 192), but neither (64, 64) nor (255, 255).
        Move(At(200, 200));
        Release(At(200, 200));
        const int32_t expected[5] = {0, 0, 1, 1, 0};
        for (int i = 0; i < 5; ++i) QCOMPARE(current().curveEditorFlags[3][i], expected[i]);
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {64, 64}, {128, 128}, {192, 192}, {255, 255}}));
        QVERIFY(!page_->inputEdit()->isEnabled());
    }

    void keysMoveDeleteAndCancel() {
        // The applies field is the expected number of calls with an undo entry: 0 where the key
        // must be refused. An output of 1 may not go down to 0, and end points cannot be deleted,
        // so with points 1 and 2 selected Delete removes just the middle one.
        const struct {
            const char* what;
            Pairs points;
            std::vector<int> selected;
            Qt::Key key;
            int applies;
            Pairs after;
        } cases[] = {
            {"down to 0 cancelled", {{0, 0}, {100, 1}, {255, 255}}, {1}, Qt::Key_Down, 0,
             {{0, 0}, {100, 1}, {255, 255}}},
            {"up", {{0, 0}, {100, 1}, {255, 255}}, {1}, Qt::Key_Up, 1, {{0, 0}, {100, 2}, {255, 255}}},
            {"left", {{0, 0}, {100, 50}, {255, 255}}, {1}, Qt::Key_Left, 1, {{0, 0}, {99, 50}, {255, 255}}},
            {"right", {{0, 0}, {100, 50}, {255, 255}}, {1}, Qt::Key_Right, 1, {{0, 0}, {101, 50}, {255, 255}}},
            {"delete", {{0, 0}, {100, 50}, {255, 255}}, {1, 2}, Qt::Key_Delete, 1, kIdentity},
            {"delete end points only", {{0, 0}, {100, 50}, {255, 255}}, {0, 2}, Qt::Key_Delete, 0,
             {{0, 0}, {100, 50}, {255, 255}}},
        };
        for (const auto& c : cases) {
            // Start also clears the counters, so each row is counted by itself.
            Start(c.points, c.selected);
            ctrl()->setFocus();
            Key(c.key);
            QVERIFY2(sink_->applies == c.applies, c.what);
            QVERIFY2(Curve(current().masterCurve) == c.after, c.what);
        }
    }

    void inputAndOutputBoxes() {
        Start({{0, 0}, {128, 128}, {255, 255}}, {1});
        QVERIFY(page_->inputEdit()->isEnabled());
        page_->inputEdit()->setText(QStringLiteral("5"));
        // The signal is emitted by hand in place of really leaving the box; it makes the page take
        // over the text.
        emit page_->inputEdit()->focusLost();
        // 5 is too near the first point at input 0, so the point is placed at 10 and the box is
        // rewritten to match.
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {10, 128}, {255, 255}}));
        QCOMPARE(page_->inputEdit()->text(), QStringLiteral("10"));
        emit page_->outputSpin()->stepped(1);
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {10, 129}, {255, 255}}));
        // An incomplete number is replaced by the point's value.
        page_->outputEdit()->setText(QString());
        emit page_->outputEdit()->focusLost();
        QCOMPARE(page_->outputEdit()->text(), QStringLiteral("129"));
        // The typed input and the spin step make two; the emptied Output box applied nothing.
        QCOMPARE(sink_->applies, 2);
    }

    void resetButtonsAndChannels() {
        // Built by hand because Start changes the master curve alone.
        auto record = std::make_unique<ENHANCE_PARAM>(current());
        SetCurve(&record->masterCurve, {{0, 10}, {255, 245}});
        SetCurve(&record->redCurve, {{0, 0}, {128, 160}, {255, 255}});
        SetCurve(&record->blueCurve, {{0, 30}, {255, 255}});
        record->curveEditorFlags[0][1] = 1;   // red's middle point
        preview_->ApplyChange(ChangeKind::WholeSet, *record, true, true);
        page_->ShowParameters(false, current());
        page_->channelList()->setCurrentIndex(CToneCurveCtrl::kRed);
        // setCurrentIndex from code does not emit activated, the signal that stands for a choice
        // by the user, so it is sent separately.
        emit page_->channelList()->activated(CToneCurveCtrl::kRed);
        QCOMPARE(ctrl()->current().count(), 3);
        // Red's middle point (128, 160) was flagged as selected in the record, so its output
        // appears as soon as the channel is chosen.
        QCOMPARE(page_->outputEdit()->text(), QStringLiteral("160"));
        page_->resetChannelButton()->click();
        QCOMPARE(Curve(current().redCurve), kIdentity);
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 10}, {255, 245}}));
        // Resetting a channel clears its selection too; otherwise a flag would remain for a point
        // that is gone.
        QCOMPARE(current().curveEditorFlags[0][1], 0);
        page_->resetAllButton()->click();
        // Red is left out, having been checked after its own reset above.
        for (const TONE_CURVE* c : {&current().masterCurve, &current().greenCurve, &current().blueCurve})
            QCOMPARE(Curve(*c), kIdentity);
    }

    void undoBringsTheSelectionBackWithoutFeedback() {
        Start({{0, 0}, {64, 64}, {192, 192}, {255, 255}}, {1});
        ctrl()->setFocus();
        Key(Qt::Key_Up);                     // (64, 65), point 1 selected
        Press(At(192, 192));                 // select point 2 instead
        Release(At(192, 192));
        QCOMPARE(current().curveEditorFlags[3][2], 1);
        QVERIFY(preview_->Undo());
        // Taken after the undo, so that any call made by the refill below would show as a
        // difference.
        const int applies = sink_->applies + sink_->liveApplies;
        page_->ShowParameters(false, current());
        QCOMPARE(sink_->applies + sink_->liveApplies, applies);
        // A refill that sent a change with clearRedo set would have emptied the redo stack.
        QCOMPARE(preview_->paramSet().redoCount(), size_t(1));
        QVERIFY(ctrl()->current().IsSelected(1));
        QVERIFY(!ctrl()->current().IsSelected(2));
        // The undo took back the selection of point 2 alone, so the key's move from 64 to 65 is
        // still in place.
        QCOMPARE(page_->outputEdit()->text(), QStringLiteral("65"));
        // Initialize's reset shows four identities, unselected.
        page_->ShowParameters(true, current());
        QCOMPARE(ctrl()->current().count(), 2);
        QCOMPARE(ctrl()->current().SelectedCount(), 0);
        QCOMPARE(sink_->applies + sink_->liveApplies, applies);
    }

    void marginAndRefillStopTheMouse() {
        Start({{0, 0}, {128, 128}, {255, 255}});
        Press(QPoint(1, 1));   // beside the grid: nothing happens
        QVERIFY(!ctrl()->dragging() && !ctrl()->banding());
        Release(QPoint(1, 1));
        QCOMPARE(sink_->applies, 0);
        // A refill (Undo, Load) in the middle of a drag drops the drag.
        Press(At(128, 128));
        Move(At(128, 180));
        page_->ShowParameters(false, current());
        QVERIFY(!ctrl()->dragging());
        Release(At(128, 180));
        // Gives a live render left over from the move the chance to run. The sum of 0 below shows
        // that the refill dropped it together with the drag.
        QCoreApplication::processEvents();
        QCOMPARE(sink_->applies + sink_->liveApplies, 0);
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {128, 128}, {255, 255}}));
    }

    void losingTheFocusEndsTheDrag() {
        Start({{0, 0}, {128, 128}, {255, 255}});
        Press(At(128, 128));
        Move(At(128, 160));
        QVERIFY(ctrl()->dragging());
        // Moves the focus away with the button still held, so the drag has to end without a
        // release.
        page_->channelList()->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!ctrl()->dragging());
        // Unlike a refill, losing the focus keeps the position reached and applies it.
        QCOMPARE(Curve(current().masterCurve), (Pairs{{0, 0}, {128, 160}, {255, 255}}));
        // One entry comes from Start's three-point curve and one from the drag.
        QCOMPARE(preview_->paramSet().undoCount(), size_t(2));
    }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ToneCurvePageTest)
#include "test_tone_curve_page.moc"
