/*
 * Builds the parameter pages as tabs and passes each notification on to all of them, including
 * those behind other tabs. A page has the same index in pages_, in the tab widget and in
 * kTabCaptions, and the methods rely on that. The constructor fills every slot, and SetPage can
 * later exchange a page. The change sink is remembered so that an exchanged page gets it too.
 */
#include "editing/ui/effect_panel.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "browse/ui/exif_info_page.h"
#include "editing/ui/film_page.h"
#include "editing/ui/special_page.h"
#include "editing/ui/standard_page.h"
#include "editing/ui/tone_curve_page.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {
// In the order of PageIndex, because the page index selects the caption.
const char* const kTabCaptions[CEffectPanel::kPageCount] = {"CAP_BASIC_001", "CAP_FILM_001", "CAP_TONE_001",
                                                            "CAP_SPECIAL_001", "CAP_EXIF_001"};
}

CEffectPanel::CEffectPanel(QWidget* parent) : CPanelDlg(parent) {
    tabs_ = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    pages_.assign(kPageCount, nullptr);
    for (int i = 0; i < kPageCount; ++i) {
        CPageBase* p = nullptr;
        switch (i) {
        case kPageBasic: p = new CStandardPage; break;
        case kPageFilm: p = new CFilmPage; break;
        case kPageTone: p = new CToneCurvePage; break;
        case kPageSpecial: p = new CSpecialPage; break;
        case kPageShootingInfo: p = new CExifInfoPage; break;
        default: p = new CPageBase; break;
        }
        // Adding the page to the tab widget hands over its ownership; pages_ only keeps a plain
        // pointer for the forwarding loops.
        p->EmbedAsPanel(tabs_);
        tabs_->addTab(p, CaptionText(kTabCaptions[i]));
        pages_[i] = p;
    }
    tabs_->setCurrentIndex(kPageBasic);
}

void CEffectPanel::SetPage(int index, CPageBase* page) {
    // Refusing null keeps every entry of pages_ usable, as the forwarding loops call through them
    // without a check.
    if (index < 0 || index >= kPageCount || !page) return;
    CPageBase* old = pages_[index];
    page->EmbedAsPanel(tabs_);
    if (sink_) page->SetChangeSink(sink_);
    // Removing and inserting a tab can change the current one, so the index is saved first and
    // restored once the new page is in place.
    const int current = tabs_->currentIndex();
    tabs_->removeTab(index);
    tabs_->insertTab(index, page, CaptionText(kTabCaptions[index]));
    tabs_->setCurrentIndex(current);
    pages_[index] = page;
    // removeTab takes the page out of the tab widget without deleting it, so the old page has to
    // be deleted here, after pages_ no longer points to it.
    delete old;
}

CPageBase* CEffectPanel::page(int index) const {
    return index >= 0 && index < kPageCount ? pages_[index] : nullptr;
}

bool CEffectPanel::IsComplete() const {
    bool complete = true;
    // Once one page is incomplete, the && skips the call for the pages after it.
    for (CPageBase* p : pages_) complete = complete && p->IsComplete();
    return complete;
}

void CEffectPanel::OnDeveloped(int flags, const ENHANCE_PARAM& record) {
    for (CPageBase* p : pages_) p->OnDeveloped(flags, record);
}

void CEffectPanel::ShowParameters(bool reset, const ENHANCE_PARAM& record) {
    for (CPageBase* p : pages_) p->ShowParameters(reset, record);
}

void CEffectPanel::OnImageChanged(int32_t fileId, const QString& path) {
    for (CPageBase* p : pages_) p->OnImageChanged(fileId, path);
}

void CEffectPanel::OnPixelPicked(bool inside, const PixelSample& sample) {
    for (CPageBase* p : pages_) p->OnPixelPicked(inside, sample);
}

void CEffectPanel::OnPixelHover(bool inside, const PixelSample& sample) {
    for (CPageBase* p : pages_) p->OnPixelHover(inside, sample);
}

void CEffectPanel::OnToolModeChanged(int toolMode) {
    for (CPageBase* p : pages_) p->OnToolModeChanged(toolMode);
}

void CEffectPanel::SetPreview(CQRFPreView* preview) {
    CPanelDlg::SetPreview(preview);
}

void CEffectPanel::SetChangeSink(IParamChangeSink* sink) {
    // Kept for pages that SetPage puts in later. A null sink is passed to the present pages, but
    // SetPage does not hand one on.
    sink_ = sink;
    for (CPageBase* p : pages_) p->SetChangeSink(sink);
}

void CEffectPanel::EnableControls(bool enable) {
    for (CPageBase* p : pages_) p->EnableControls(enable);
}

}  // namespace lumidesk
