/*
 * Gives the parameter pages empty default handlers and one path by which their edits reach the
 * change sink. ApplyField sets its field in a zeroed record and hands that to ApplyPartial, which
 * bound sliders use as well. A raised guard_ or a missing sink stops the edit there and gives
 * false.
 */
#include "editing/ui/page_base.h"

#include <cstring>
#include <memory>

#include <QHBoxLayout>

#include "editing/ui/custom_slider.h"
#include "editing/ui/num_filter_edit.h"
#include "editing/ui/spin_button.h"
#include "engine/engine_api.h"

namespace lumidesk {

CPageBase::CPageBase(QWidget* parent) : CDpiDialog(parent) {}

void CPageBase::OnDeveloped(int, const ENHANCE_PARAM&) {}
void CPageBase::ShowParameters(bool, const ENHANCE_PARAM&) {}
void CPageBase::OnImageChanged(int32_t, const QString&) {}
void CPageBase::OnPixelHover(bool, const PixelSample&) {}
void CPageBase::OnPixelPicked(bool, const PixelSample&) {}
void CPageBase::OnToolModeChanged(int) {}
void CPageBase::EnableControls(bool) {}
bool CPageBase::IsComplete() const { return true; }

bool CPageBase::ApplyField(ChangeKind kind, const std::function<void(ENHANCE_PARAM&)>& set) {
    if (guard_ || !sink_) return false;
    auto partial = std::make_unique<ENHANCE_PARAM>();
    std::memset(partial.get(), 0, sizeof *partial);
    if (set) set(*partial);
    return ApplyPartial(kind, *partial);
}

bool CPageBase::ApplyPartial(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
    if (guard_ || !sink_) return false;
    // Held during the call, so that display updates the sink causes on this page do not start a
    // second change.
    Guard guard(this);
    return sink_->ApplyChange(kind, partial, pushUndo, clearRedo);
}

QLayout* CPageBase::SliderRow(CSliderBinder* binder, QWidget* unit) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(binder->slider(), 1);
    row->addWidget(binder->edit());
    row->addWidget(binder->spin());
    if (unit) row->addWidget(unit);
    return row;
}

bool CPageBase::imageShown() const { return sink_ && sink_->HasImage(); }

bool CPageBase::CameraSettings(ENHANCE_PARAM* settings) const {
    std::memset(settings, 0, sizeof *settings);
    if (!imageShown()) return false;
    if (EngGetCameraSettings(sink_->ShownFileId(), settings) == ENG_OK) return true;
    // Cleared again because the failed call may have written part of the settings; callers can
    // show the zeros without testing the result.
    std::memset(settings, 0, sizeof *settings);
    return false;
}

// The callbacks look up sink_ when they run, so sliders can be bound before the page has a sink.
CSliderBinder* CPageBase::BindSlider(ParamId id, const SliderLook& look) {
    return CSliderBinder::Bind(
        this, id, look,
        [this](ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
            return ApplyPartial(kind, partial, pushUndo, clearRedo);
        },
        [this] {
            if (sink_) sink_->CommitChange();
        });
}

}  // namespace lumidesk
