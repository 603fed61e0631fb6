// The parameter panel's frame: its five tabs, the forwarding to the pages,
// the completeness of the set, and a page applying one field through the
// preview (not while it fills its controls).
#include <QTabWidget>
#include <QTest>

#include <vector>

#include "browse/ui/preview_view.h"
#include "editing/ui/effect_panel.h"
#include "editing/ui/page_base.h"

using namespace lumidesk;

namespace {

// Records what the panel passes on: the contrast of each filling, or -1000 for a reset, and the
// last tool mode.
class TestPage : public CPageBase {
public:
    bool complete = true;
    std::vector<int> shown;
    int toolMode = -1;

    bool IsComplete() const override { return complete; }
    void ShowParameters(bool reset, const ENHANCE_PARAM& r) override {
        // The guard marks the page as being filled until the method returns. It needs a name,
        // because an unnamed object would be destroyed at once and the ApplyField call below would
        // take effect.
        Guard guard(this);
        shown.push_back(reset ? -1000 : r.contrast);
        // Filling applies nothing.
        ApplyField(ChangeKind::Contrast, [](ENHANCE_PARAM& p) { p.contrast = 4; });
    }
    void OnToolModeChanged(int mode) override { toolMode = mode; }
};

}  // namespace

class EffectPanelTest : public QObject {
    Q_OBJECT

private slots:
    void fiveTabsBasicFirst() {
        // No page has been set yet, and the panel must still count as complete.
        CEffectPanel panel;
        QCOMPARE(panel.tabs()->count(), 5);
        const char* captions[5] = {"Basic", "Film", "Tone Adjustment", "Special", "Shooting Info"};
        for (int i = 0; i < 5; ++i) QCOMPARE(panel.tabs()->tabText(i), QString::fromLatin1(captions[i]));
        QCOMPARE(panel.tabs()->currentIndex(), 0);
        QVERIFY(panel.IsComplete());
    }

    void pagesHearThePreviewAndApplyOneField() {
        CQRFPreView preview;
        CEffectPanel panel;
        auto* basic = new TestPage;
        auto* film = new TestPage;
        panel.SetPage(CEffectPanel::kPageBasic, basic);
        panel.SetPage(CEffectPanel::kPageFilm, film);
        // The sink is set on the panel after the pages are in place, and the panel hands it on to
        // them.
        panel.SetChangeSink(&preview);
        preview.AddListener(&panel);
        QCOMPARE(basic->changeSink(), static_cast<IParamChangeSink*>(&preview));
        // Replacing a page leaves the caption of its tab as it was.
        QCOMPARE(panel.tabs()->tabText(1), QStringLiteral("Film"));

        // One incomplete page is enough to make the panel incomplete. The answer follows the page
        // at once, in both directions, so it cannot be a remembered one.
        basic->complete = false;
        QVERIFY(!panel.IsComplete());
        basic->complete = true;
        QVERIFY(panel.IsComplete());

        // The mode travels from the preview to the panel, its listener, and from there to the
        // pages, including one whose tab is not in front.
        preview.SetToolMode(CQRFPreView::kToolZoomOut);
        QCOMPARE(basic->toolMode, int(CQRFPreView::kToolZoomOut));
        QCOMPARE(film->toolMode, int(CQRFPreView::kToolZoomOut));

        const int before = preview.CurrentParameters().contrast;
        // The new contrast is picked to differ from the present one: 2, or 3 if it is already 2.
        // Otherwise the change could not be seen.
        QVERIFY(film->ApplyField(ChangeKind::Contrast, [&](ENHANCE_PARAM& p) { p.contrast = before == 2 ? 3 : 2; }));
        const int changed = preview.CurrentParameters().contrast;
        QVERIFY(changed != before);
        QCOMPARE(preview.paramSet().undoCount(), size_t(2));
        // Undo shows the earlier set on every page; their filling applies nothing.
        QVERIFY(preview.Undo());
        // One entry per page shows that applying the field refilled nothing and only Undo did. It
        // is the contrast and not -1000, so the filling was no reset.
        QCOMPARE(basic->shown, std::vector<int>{before});
        QCOMPARE(film->shown, std::vector<int>{before});
        QCOMPARE(preview.CurrentParameters().contrast, before);
        // The undone change is still there to redo, and the contrast of 4 that the pages tried to
        // set while filling has left no trace.
        QCOMPARE(preview.paramSet().redoCount(), size_t(1));
    }
};

QTEST_MAIN(EffectPanelTest)
#include "test_effect_panel.moc"
