// The client area of the main window: docks the panels around the preview.
//
// Each panel takes its natural size (its size hint) and is placed against
// its side of the remaining area, in the order the panels were created:
// Selection panel (right, full height), parameter panel (bottom left), the
// folder panel (left), the view control panel (bottom, beside the parameter
// panel), and the multi-select browser (left). The preview fills the rest.
//
// When the bottom strip is too narrow for the view control panel to sit
// beside the parameter panel, it is laid over the parameter panel, to the
// right of its tab row, and hidden in multiple mode. In multiple mode the
// multi-select browser takes the place of the folder panel and the preview.
#pragma once

#include <QWidget>

#include <functional>

namespace lumidesk {

class CPanelArea : public QWidget {
    Q_OBJECT
public:
    explicit CPanelArea(QWidget* parent = nullptr);

    // Replaces a slot's widget (the old one is deleted); null empties it.
    void SetPreview(QWidget* widget);
    void SetSelectionPanel(QWidget* widget);
    void SetParameterPanel(QWidget* widget);
    void SetFolderPanel(QWidget* widget);
    void SetViewControlPanel(QWidget* widget);
    void SetMultiPanel(QWidget* widget);

    QWidget* preview() const { return preview_; }
    QWidget* selectionPanel() const { return selection_; }
    QWidget* parameterPanel() const { return parameter_; }
    QWidget* folderPanel() const { return folder_; }
    QWidget* viewControlPanel() const { return viewControl_; }
    QWidget* multiPanel() const { return multi_; }

    void SetMultipleMode(bool multiple);
    bool multipleMode() const { return multiple_; }

    // Width of the parameter panel's tab row: the overlaid view control
    // panel starts to its right, and the window is made wide enough for the
    // two side by side.
    void SetParameterTabRowWidth(std::function<int()> width) { tabRowWidth_ = std::move(width); }

    // The smallest area in which every panel gets its natural size.
    QSize NeededSize() const;
    // True when the view control panel is laid over the parameter panel.
    bool viewControlOverlaid() const { return overlaid_; }

    void Relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Replace(QWidget** slot, QWidget* widget);

    QWidget* preview_ = nullptr;
    QWidget* selection_ = nullptr;
    QWidget* parameter_ = nullptr;
    QWidget* folder_ = nullptr;
    QWidget* viewControl_ = nullptr;
    QWidget* multi_ = nullptr;
    bool multiple_ = false;
    bool overlaid_ = false;
    std::function<int()> tabRowWidth_;
};

}  // namespace lumidesk
