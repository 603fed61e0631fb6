// The Selection panel on the right of the main window: "List to View" and
// "Add to List", the Selection grid, "Remove", "Process", the progress bar and
// the counter. It owns the Selection (entries with their own rotation and
// parameter set), adds and removes entries with their checks and
// confirmations, restores an entry to the preview, and runs the development
// of the whole Selection on a worker thread while the window stays usable.
//
// What it needs from the rest of the window (the preview, the folder list,
// the multi-select browser) comes through Sources, so that the panel does
// not depend on those classes.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/develop_thread.h"
#include "batch/output_condition.h"
#include "batch/output_placement.h"
#include "batch/selection_model.h"
#include "editing/ui/panel_dlg.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumidesk {

class CAppConfiguration;
class CImageCtrlButton;
class CProgressUnit;
class CSelectionView;
class CPanelDevelopListener;

class CDevelopPanel : public CPanelDlg {
    Q_OBJECT
public:
    // A file offered for adding.
    struct SourceFile {
        std::string folder;
        std::string name;
        int itemRotation = 0;      // item convention
        int32_t fileId = 0;
        int cellIndex = -1;        // the browser cell it comes from, -1 for the preview
    };
    struct Sources {
        std::function<bool()> singleMode;
        std::function<bool()> panelEnabled;      // single: an image is shown; multiple: cells selected
        std::function<bool()> previewVisible;    // the preview and parameter pages are shown (single mode)
        std::function<bool()> isComplete;        // the parameter set is complete
        std::function<void()> grayPointOff;
        std::function<ENHANCE_PARAM()> currentParameters;
        std::function<int()> previewRotation;    // clockwise degrees
        // Single mode: the folder list's current cell, else the preview's file.
        std::function<bool(SourceFile*)> currentFile;
        // Multiple mode: the selected cells of the browser, in grid order.
        std::function<std::vector<SourceFile>()> selectedCells;
        // Draws a browser cell's thumbnail as failed (multiple: the multi-select grid).
        std::function<void(int cellIndex, bool multiple)> markCellFailed;
        std::function<void()> clearBrowserSelection;
        // Restore: the parameters (shown on the panels, applied with undo)
        // and the preview's rotation in clockwise degrees.
        std::function<void(const ENHANCE_PARAM& params, int clockwise)> restoreParameters;
        // Opens a file in the preview with a clockwise rotation (-1 keeps the
        // preview's present rotation).
        std::function<void(const std::string& path, int clockwise)> restoreImage;
        // The entry's file is missing: clear the preview, disable its panels.
        std::function<void()> clearPreview;
    };

    explicit CDevelopPanel(QWidget* parent = nullptr);
    ~CDevelopPanel() override;

    void SetSources(Sources sources) { sources_ = std::move(sources); UpdateEnabledStates(); }
    // The configuration whose preferences and output conditions are used
    // (default: the process-wide one).
    void SetConfiguration(CAppConfiguration* configuration) { configuration_ = configuration; }

    // --- Commands
    void AddToList();
    void RemoveSelected();
    void RemoveAll();
    void ListToView();
    // 1 image, 2 processing parameters, 3 both (the restore menu commands).
    void Restore(int choice);
    void OnProcessClicked();
    // Starts a run with accepted conditions; false when it cannot start.
    bool StartRun(const COutputCondition& conditions);

    bool running() const { return running_; }
    int selectedCount() const;
    int count() const { return model_.Count(); }
    void UpdateEnabledStates();

    CSelectionModel& model() { return model_; }
    CSelectionView* view() const { return view_; }
    CProgressUnit* progressUnit() const { return progress_; }
    CImageCtrlButton* listToViewButton() const { return listToView_; }
    CImageCtrlButton* addToListButton() const { return addToList_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* processButton() const { return process_; }
    QProgressBar* progressBar() const { return bar_; }
    QLabel* counterLabel() const { return counter_; }

    // --- For tests and the headless comparison: the engine steps (null: the
    // real batch engine), the free-space answer, and the output dialog.
    void SetBatchSteps(IBatchSteps* steps) { injectedSteps_ = steps; }
    void SetFreeSpaceQuery(COutputPlacement::FreeSpaceQuery query) { freeSpace_ = std::move(query); }
    void SetOutputDialog(std::function<bool(COutputCondition*)> dialog) { outputDialog_ = std::move(dialog); }

    // CPanelDlg: Initialize resets the output conditions; an image change
    // re-evaluates the enabled states.
    void ShowParameters(bool reset, const ENHANCE_PARAM& record) override;
    void OnImageChanged(int32_t fileId, const QString& path) override;
    void EnableControls(bool enable) override;
    QSize sizeHint() const override;

signals:
    // The Selection, its selection or the run state changed.
    void stateChanged();
    void runFinished(int status);

private:
    friend class CPanelDevelopListener;
    CAppConfiguration* configuration() const;
    void AfterAdd();
    void IdleCounter();
    void OnRunFinished(int status);
    bool RunOutputDialog(COutputCondition* conditions);

    CSelectionModel model_;
    Sources sources_;
    CAppConfiguration* configuration_ = nullptr;
    CImageCtrlButton* listToView_ = nullptr;
    CImageCtrlButton* addToList_ = nullptr;
    QLabel* caption_ = nullptr;
    CSelectionView* view_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* process_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* counter_ = nullptr;
    CProgressUnit* progress_ = nullptr;

    bool running_ = false;
    IBatchSteps* injectedSteps_ = nullptr;
    std::unique_ptr<IBatchSteps> engineSteps_;
    std::unique_ptr<CPanelDevelopListener> listener_;
    std::unique_ptr<CDevelopThread> thread_;
    COutputPlacement::FreeSpaceQuery freeSpace_;
    std::function<bool(COutputCondition*)> outputDialog_;
};

}  // namespace lumidesk
