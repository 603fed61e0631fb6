// The shared slider / number box / spin protocol and the keyboard and wheel
// rules of the sliders, on the exposure control's settings (-20..20 tenths
// of EV, page 5, the box in EV with one decimal, spin step 1).
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QFocusEvent>
#include <QWheelEvent>

#include <vector>

#include "editing/ui/custom_slider.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/slider_binder.h"
#include "editing/ui/spin_button.h"

using namespace lumidesk;

// Drives a slider, a number box and a spin button that one binder keeps in step, and checks what a
// change in one does to the others. A value comes in by key, wheel, drag, typing or spin click;
// the tests then compare the slider position, the box text and the list of values handed to the
// apply callback. ShowValue sets a start position without adding to that list, so a test can call
// it before the action it measures. The live drag test builds its control with Bind instead and
// runs the event loop by hand, and the last two tests need the number box alone.
class SliderProtocolTest : public QObject {
    Q_OBJECT

private:
    struct Group {
        QWidget window;
        CCustomSlider* slider;
        CNumFilterEdit* edit;
        CSpinButton* spin;
        CSliderBinder* binder;
        // Values in the order the apply callback received them, so a comparison checks the number
        // of applies as well as the values.
        std::vector<int> applied;

        Group() {
            slider = new CCustomSlider(&window);
            slider->setRange(-20, 20);
            slider->setPageStep(5);
            edit = new CNumFilterEdit(&window);
            edit->SetRange(-2.0, 2.0, 1);
            edit->move(0, 40);
            spin = new CSpinButton(&window);
            spin->move(100, 40);
            // The 10 is the factor between slider units and the number in the box: position 5
            // reads 0.5, and the slider's -20..20 matches the box's -2.0..2.0. The 1 is the spin
            // step in slider units.
            binder = new CSliderBinder(slider, edit, spin, 10, 1);
            // The callback keeps the address of this Group, so a Group must stay where it was
            // built.
            binder->SetApply([this](int v) { applied.push_back(v); });
        }
    };

    // Sends one wheel event to the middle of the widget. The delta goes into the vertical angle,
    // where 120 is one notch of a common wheel and a positive value means away from the user.
    // sendEvent returns after the event is handled, so the caller can compare at once.
    void Wheel(QWidget* w, int delta) {
        const QPointF pos(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &event);
    }

private slots:
    void keyboardMovesByThePageHomeIsTheMaximum() {
        Group g;
        // Arrows move by the page step of 5, just as the page keys do. Near an end the move is cut
        // to the range: 18 + 5 = 23 gives 20, and -17 - 5 = -22 gives -20.
        const struct { Qt::Key key; int from; int to; } cases[] = {
            {Qt::Key_Up, 0, 5},        {Qt::Key_Right, 0, 5},   {Qt::Key_PageUp, 0, 5},
            {Qt::Key_Down, 0, -5},     {Qt::Key_Left, 0, -5},   {Qt::Key_PageDown, 0, -5},
            {Qt::Key_Home, 0, 20},     {Qt::Key_End, 0, -20},   {Qt::Key_Up, 18, 20},
            {Qt::Key_Down, -17, -20},  {Qt::Key_Home, -20, 20}, {Qt::Key_End, 20, -20},
        };
        for (const auto& c : cases) {
            // One group serves all rows, so the position left by the previous key has to be
            // replaced first.
            g.binder->ShowValue(c.from);
            QTest::keyClick(g.slider, c.key);
            QCOMPARE(g.slider->value(), c.to);
        }
    }

    void wheelAwayFromTheUserMovesTowardTheMaximum() {
        Group g;
        g.binder->ShowValue(0);
        Wheel(g.slider, 120);
        QCOMPARE(g.slider->value(), 5);
        // Two notches back from 5 pass through 0 and end at -5.
        Wheel(g.slider, -120);
        Wheel(g.slider, -120);
        QCOMPARE(g.slider->value(), -5);
        // A notch from -18 would reach -23; the slider stops at its minimum.
        g.binder->ShowValue(-18);
        Wheel(g.slider, -120);
        QCOMPARE(g.slider->value(), -20);
    }

    void keyboardMoveAppliesAndShowsTheBox() {
        Group g;
        g.binder->ShowValue(0);
        QTest::keyClick(g.slider, Qt::Key_Up);
        QCOMPARE(g.applied, std::vector<int>{5});
        QCOMPARE(g.edit->text(), QStringLiteral("0.5"));
        QTest::keyClick(g.slider, Qt::Key_End);
        // The second key adds exactly one entry, so a key move is not applied twice on its way
        // through the slider and the box.
        QCOMPARE(g.applied, (std::vector<int>{5, -20}));
        QCOMPARE(g.edit->text(), QStringLiteral("-2.0"));
    }

    void draggingOnlyShowsTheValueReleasingApplies() {
        Group g;
        g.binder->ShowValue(0);
        // Puts the slider into its dragging state without mouse events; setValue then acts like a
        // pointer move.
        g.slider->setSliderDown(true);
        g.slider->setValue(7);
        g.slider->setValue(9);
        QCOMPARE(g.edit->text(), QStringLiteral("0.9"));
        QVERIFY(g.applied.empty());
        g.slider->setSliderDown(false);
        // The 7 passed on the way is absent: the release hands over the final position alone.
        QCOMPARE(g.applied, std::vector<int>{9});
    }

    // A bound table parameter renders while dragged: the positions reached
    // while a render runs collapse into the newest one, without undo
    // entries; the release applies the final value with the undo entry.
    void liveDragAppliesTheNewestPositionThenTheReleaseCommits() {
        QWidget window;
        struct Call { int value; bool push; };
        std::vector<Call> calls;
        int commits = 0;
        int current = 0;   // the set's saturation
        CSliderBinder* binder = CSliderBinder::Bind(
            &window, ParamId::Saturation, {},
            [&](ChangeKind kind, const ENHANCE_PARAM& p, bool push, bool clear) {
                // A call of another kind, or one whose two flags differ, is not recorded, so it
                // would show up as a missing entry in the checks below.
                if (kind != ChangeKind::Saturation || push != clear) return false;
                calls.push_back({p.saturation, push});
                // The result tells the binder whether the set changed. The release at 4 finds 4
                // already there, returns false and is followed by a commit; the release at 0
                // changes 2 to 0, returns true and needs none.
                const bool changed = p.saturation != current;
                current = p.saturation;
                return changed;
            },
            [&] { ++commits; });
        QCOMPARE(binder->slider()->minimum(), -5);
        QCOMPARE(binder->slider()->maximum(), 5);
        binder->slider()->setSliderDown(true);
        binder->slider()->setValue(1);
        binder->slider()->setValue(2);
        binder->slider()->setValue(3);
        QVERIFY(calls.empty());
        // Live renders wait for the event loop. Positions 1, 2 and 3 were set before it ran, so
        // one call with 3 comes out.
        QCoreApplication::processEvents();
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(calls[0].value, 3);
        QVERIFY(!calls[0].push);
        binder->slider()->setValue(4);
        QCoreApplication::processEvents();
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[1].value, 4);
        // Released where the last render left it: nothing new to merge, so the
        // drag is committed to the undo stack.
        binder->slider()->setSliderDown(false);
        // The event loop has not run since the release, so the final apply is made directly and
        // not queued.
        QCOMPARE(calls.size(), size_t(3));
        QCOMPARE(calls[2].value, 4);
        QVERIFY(calls[2].push);
        QCOMPARE(commits, 1);
        // Back to the start by a drag: the release still applies 0.
        binder->slider()->setSliderDown(true);
        binder->slider()->setValue(2);
        QCoreApplication::processEvents();
        // The loop is not run after this move, so the set still holds 2 when the slider is
        // released.
        binder->slider()->setValue(0);
        binder->slider()->setSliderDown(false);
        QCOMPARE(calls.back().value, 0);
        QVERIFY(calls.back().push);
        QCOMPARE(current, 0);
        QCOMPARE(commits, 1);
    }

    void showingValuesAppliesNothingAndResetsTheLastApplied() {
        Group g;
        g.binder->ShowValue(3);
        QVERIFY(g.applied.empty());
        QCOMPARE(g.edit->text(), QStringLiteral("0.3"));
        // A value applied before and shown again since is applied again when chosen.
        g.slider->setValue(8);
        g.binder->ShowValue(3);
        g.slider->setValue(8);
        QCOMPARE(g.applied, (std::vector<int>{8, 8}));
    }

    void spinStepsOneAndStopsAtTheEnds() {
        Group g;
        g.binder->ShowValue(19);
        g.spin->upButton()->click();
        QCOMPARE(g.slider->value(), 20);
        // At the maximum a further click changes nothing and adds no entry, which is why the list
        // below holds 20 once.
        g.spin->upButton()->click();
        QCOMPARE(g.slider->value(), 20);
        g.spin->downButton()->click();
        QCOMPARE(g.applied, (std::vector<int>{20, 19}));
        QCOMPARE(g.edit->text(), QStringLiteral("1.9"));
    }

    void typedNumbersApplyWhenValid() {
        Group g;
        g.binder->ShowValue(0);
        g.window.show();
        g.edit->setFocus();
        // ShowValue left a number in the box, and the typed characters would join it. Clearing
        // applies nothing, as the list below shows.
        g.edit->clear();
        QTest::keyClicks(g.edit, "-1.5");
        // "-" and "-1." are incomplete; "-1" applies -10, "-1.5" applies -15.
        QCOMPARE(g.applied, (std::vector<int>{-10, -15}));
        QCOMPARE(g.slider->value(), -15);
        g.edit->clear();
        QTest::keyClicks(g.edit, "3");   // refused by the filter
        // 3 is above the maximum of 2.0 and no further character could bring it back into range,
        // so the key leaves no text and no new entry.
        QCOMPARE(g.edit->text(), QString());
        QCOMPARE(g.applied.size(), size_t(2));
    }

    void boxShowsTheSliderAgainWhenItLosesTheFocus() {
        Group g;
        g.binder->ShowValue(4);
        g.edit->setText(QStringLiteral("1."));
        // The event is sent straight to the box, so the window need not be shown or active. The
        // slider still stands at 4, which the box shows as 0.4.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(g.edit, &out);
        QCOMPARE(g.edit->text(), QStringLiteral("0.4"));
    }

    void filterAcceptsOnlyTextsThatCanBecomeANumberInRange() {
        // A text passes if more typing could still make it valid. With 2000..10000, "99" passes
        // because 9900 is in range, while "10001" is already too large. A minus sign needs a
        // negative minimum, a point needs at least one decimal, and "1.55" has one decimal too
        // many.
        const struct { const char* text; double min, max; int decimals; bool accepted; } cases[] = {
            {"", -2, 2, 1, true},       {"-", -2, 2, 1, true},      {"-1", -2, 2, 1, true},
            {"1.", -2, 2, 1, true},     {"1.5", -2, 2, 1, true},    {"2.", -2, 2, 1, true},
            {"-2.0", -2, 2, 1, true},   {"3", -2, 2, 1, false},     {"2.1", -2, 2, 1, false},
            {"1.55", -2, 2, 1, false},  {"a", -2, 2, 1, false},     {"--1", -2, 2, 1, false},
            {"1.2.3", -2, 2, 1, false}, {"5", 2000, 10000, 0, true}, {"5000", 2000, 10000, 0, true},
            {"99", 2000, 10000, 0, true}, {"-5", 2000, 10000, 0, false}, {"5.", 2000, 10000, 0, false},
            {"10001", 2000, 10000, 0, false}, {"6", 0, 5, 0, false},  {"5", 0, 5, 0, true},
            {"-", 0, 5, 0, false},
        };
        for (const auto& c : cases) {
            // The text is passed as the message so that a failure names its row.
            QVERIFY2(CNumFilterEdit::Accepts(QString::fromLatin1(c.text), c.min, c.max, c.decimals) == c.accepted,
                     c.text);
        }
    }

    void decimalBoxesShowTheirDecimals() {
        CNumFilterEdit edit;
        edit.SetRange(-2, 2, 1);
        edit.ShowNumber(-0.5);
        QCOMPARE(edit.text(), QStringLiteral("-0.5"));
        edit.ShowNumber(2);
        QCOMPARE(edit.text(), QStringLiteral("2.0"));
        // The new range also replaces the number of decimals, so 5200 is shown without a point.
        edit.SetRange(2000, 10000, 0);
        edit.ShowNumber(5200);
        QCOMPARE(edit.text(), QStringLiteral("5200"));
    }
};

QTEST_MAIN(SliderProtocolTest)
#include "test_slider_protocol.moc"
