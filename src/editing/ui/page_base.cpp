#include "editing/ui/page_base.h"

#include <cstring>
#include <memory>

#include "browse/ui/preview_view.h"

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
    if (guard_ || !preview_) return false;
    auto partial = std::make_unique<ENHANCE_PARAM>();
    std::memset(partial.get(), 0, sizeof *partial);
    if (set) set(*partial);
    return ApplyPartial(kind, *partial);
}

bool CPageBase::ApplyPartial(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
    if (guard_ || !preview_) return false;
    Guard guard(this);
    return preview_->ApplyChange(kind, partial, pushUndo, clearRedo);
}

CSliderBinder* CPageBase::BindSlider(ParamId id, const SliderLook& look) {
    return CSliderBinder::Bind(
        this, id, look,
        [this](ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
            return ApplyPartial(kind, partial, pushUndo, clearRedo);
        },
        [this] {
            if (preview_) preview_->CommitChange();
        });
}

}  // namespace lumidesk
