// The interface of the pages of the parameter panel (Basic, Film, Tone
// Adjustment, Special, Shooting Info). The panel forwards the preview's
// notifications to every page; a page that changes a parameter builds a zero
// record with its one field set and applies it with its change kind through
// ApplyField. While a page fills its controls (ShowParameters, OnDeveloped)
// it holds its guard so that the filling applies nothing.
#pragma once

#include <QString>

class QLayout;

#include <cstdint>
#include <functional>

#include "editing/param_change_sink.h"
#include "editing/param_set.h"
#include "editing/ui/panel_dlg.h"
#include "editing/ui/slider_binder.h"
#include "shared/ui/dpi_dialog.h"

namespace lumidesk {

class CPageBase : public CDpiDialog {
    Q_OBJECT
public:
    explicit CPageBase(QWidget* parent = nullptr);

    // In this slot order.
    virtual void OnDeveloped(int flags, const ENHANCE_PARAM& record);
    virtual void ShowParameters(bool reset, const ENHANCE_PARAM& record);
    virtual void OnImageChanged(int32_t fileId, const QString& path);
    virtual void OnPixelHover(bool inside, const PixelSample& sample);
    virtual void OnPixelPicked(bool inside, const PixelSample& sample);
    virtual void OnToolModeChanged(int toolMode);
    virtual void EnableControls(bool enable);
    // False only while the page lacks something the set needs (the Basic
    // page's gray point).
    virtual bool IsComplete() const;

    // Where the page sends its changes and what it reads of the shown image
    // (the preview).
    void SetChangeSink(IParamChangeSink* sink) { sink_ = sink; }
    IParamChangeSink* changeSink() const { return sink_; }

    // Builds a zero record, lets `set` fill the changed fields and applies it
    // with the kind (undo push and redo clearing). Nothing happens while the
    // guard is held or without a change sink. True when the set changed.
    bool ApplyField(ChangeKind kind, const std::function<void(ENHANCE_PARAM&)>& set);

    // Applies a partial record (undo push and redo clearing as given) under
    // the guard; nothing while the guard is held or without a change sink.
    bool ApplyPartial(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo = true, bool clearRedo = true);

    // The slider, box and spin of a table parameter, bound to it: the
    // page's one line per slider.
    CSliderBinder* BindSlider(ParamId id, const SliderLook& look = {});

    // The slider, then the box and the spin, in one row.
    static QLayout* SliderRow(CSliderBinder* binder, QWidget* unit = nullptr);

    // The shown image's camera picture settings (saturation, edge enhance,
    // film tint, contrast, noise reduction, filter, colour mode); false and
    // all zero when no image is shown.
    bool CameraSettings(ENHANCE_PARAM* settings) const;
    bool imageShown() const;

    bool guarded() const { return guard_; }

    // Holds the page's guard for a scope.
    class Guard {
    public:
        explicit Guard(CPageBase* page) : page_(page), previous_(page->guard_) { page_->guard_ = true; }
        ~Guard() { page_->guard_ = previous_; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CPageBase* page_;
        bool previous_;
    };

private:
    IParamChangeSink* sink_ = nullptr;
    bool guard_ = false;
};

}  // namespace lumidesk
