/*
 * Gives the notifications empty bodies, so a panel overrides just the ones it reacts to, while the
 * base keeps the preview pointer and the dock side.
 */
#include "editing/ui/panel_dlg.h"

namespace lumidesk {

CPanelDlg::CPanelDlg(QWidget* parent) : CDpiDialog(parent) {}

void CPanelDlg::OnDeveloped(int, const ENHANCE_PARAM&) {}
void CPanelDlg::ShowParameters(bool, const ENHANCE_PARAM&) {}
void CPanelDlg::OnImageChanged(int32_t, const QString&) {}
void CPanelDlg::OnHistogramChanged(bool, const HISTOGRAM_INFO*) {}
void CPanelDlg::OnPixelPicked(bool, const PixelSample&) {}
void CPanelDlg::OnPixelHover(bool, const PixelSample&) {}
void CPanelDlg::OnToolModeChanged(int) {}
void CPanelDlg::OnZoomChanged(int, int) {}
void CPanelDlg::SetPreview(CQRFPreView* preview) { preview_ = preview; }
void CPanelDlg::PlaceIn(const QRect& rect) { setGeometry(rect); }

QSize CPanelDlg::MinimumPanelSize() const {
    const QSize hint = minimumSizeHint();
    // A widget without a layout has an invalid hint, and then the explicit minimum counts alone;
    // otherwise the larger value wins for width and height separately.
    return hint.isValid() ? hint.expandedTo(minimumSize()) : minimumSize();
}

bool CPanelDlg::CreateDocked(QWidget* parent, DockSide side) {
    side_ = side;
    EmbedAsPanel(parent);
    return true;
}

void CPanelDlg::EnableControls(bool) {}

}  // namespace lumidesk
