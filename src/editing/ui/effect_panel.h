// The parameter panel docked below the preview: a tab row with the pages
// "Basic", "Film", "Tone Adjustment", "Special" and "Shooting Info"; only the
// chosen tab's page is visible, "Basic" first. The panel forwards the
// preview's notifications to every page.
#pragma once

#include <QString>

#include <vector>

#include "editing/ui/page_base.h"
#include "editing/ui/panel_dlg.h"

class QTabWidget;

namespace lumidesk {

class CEffectPanel : public CPanelDlg {
    Q_OBJECT
public:
    enum PageIndex : int { kPageBasic = 0, kPageFilm, kPageTone, kPageSpecial, kPageShootingInfo, kPageCount };

    explicit CEffectPanel(QWidget* parent = nullptr);

    // Puts a page into its tab (the panel takes it); the previous page goes.
    void SetPage(int index, CPageBase* page);
    CPageBase* page(int index) const;
    QTabWidget* tabs() const { return tabs_; }

    // Where the pages send their changes and what they read of the shown
    // image (the preview).
    void SetChangeSink(IParamChangeSink* sink);

    // True when every page is complete (the gray point is picked when asked for).
    bool IsComplete() const;

    void OnDeveloped(int flags, const ENHANCE_PARAM& record) override;
    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void OnImageChanged(int32_t fileId, const QString& path) override;
    void OnPixelPicked(bool inside, const PixelSample& sample) override;
    void OnPixelHover(bool inside, const PixelSample& sample) override;
    void OnToolModeChanged(int toolMode) override;
    void SetPreview(CQRFPreView* preview) override;
    void EnableControls(bool enable) override;

private:
    QTabWidget* tabs_ = nullptr;
    std::vector<CPageBase*> pages_;
    IParamChangeSink* sink_ = nullptr;
};

}  // namespace lumidesk
