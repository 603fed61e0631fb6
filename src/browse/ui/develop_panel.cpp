/*
 * Keeps the Selection's model and its grid in step, and drives a batch run over the Selection on a
 * worker thread. Commands that add or remove entries change model_ first, then the matching cells
 * of view_, and then work out again which buttons are usable. A run goes from OnProcessClicked
 * through the output dialog to StartRun. The worker's reports return through CPanelDevelopListener
 * as calls on the panel's thread and end in OnRunFinished. While running_ is set the entries must
 * keep their positions, so adding and removing are refused.
 */
#include "browse/ui/develop_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>

#include "batch/engine_batch_steps.h"
#include "shared/file_tools.h"
#include "batch/ui/output_param_dlg.h"
#include "batch/ui/progress_unit.h"
#include "browse/ui/reload_query_dlg.h"
#include "browse/ui/selection_view.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/localize_mgr.h"
#include "shell/ui/image_ctrl_button.h"
#include "shared/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

constexpr int kMsgGrayPointMissing = 20;   // MSG020
constexpr int kMsgFileNotFound = 36;       // MSG036

}  // namespace

// The development thread's reports, turned into queued calls on the panel's
// thread. The cancel question blocks the worker until the user answered.
// Once detached (the panel is going away) nothing reaches the panel and a
// cancel is taken as confirmed.
class CPanelDevelopListener : public IDevelopListener {
public:
    explicit CPanelDevelopListener(CDevelopPanel* panel) : panel_(panel) {}

    // Called on the panel's thread while the worker may be reading the flag, hence the atomic.
    void Detach() { detached_.store(true); }

    void OnProcessButton(bool showAsProcess) override {
        Post([showAsProcess](CDevelopPanel* p) { p->progress_->SetProcessButtonState(showAsProcess ? 1 : 0); });
    }
    void OnProgressRange(int maximum) override {
        Post([maximum](CDevelopPanel* p) { p->progress_->SetRange(maximum); });
    }
    void OnProgressPosition(int position) override {
        Post([position](CDevelopPanel* p) { p->progress_->SetPosition(position); });
    }
    void OnCounterText(const std::string& text) override {
        // The queued call runs after this method has returned, so it takes its own copy of the
        // text instead of the reference.
        const QString t = QString::fromStdString(text);
        Post([t](CDevelopPanel* p) { p->progress_->SetCounterText(t); });
    }
    void OnSelectionRepaint() override {
        Post([](CDevelopPanel* p) { p->view_->viewport()->update(); });
    }
    // Must be called from the worker only: a blocking queued call made from the panel's own thread
    // would deadlock. The wait also keeps `answer` alive, which the lambda writes through a
    // reference.
    bool ConfirmCancel() override {
        if (detached_.load()) return true;
        bool answer = true;
        CDevelopPanel* panel = panel_;
        QMetaObject::invokeMethod(
            panel,
            [panel, &answer] {
                answer = CMessageBox::AskOkCancel(panel->window(), MessageText(msg::kCancelProcessing),
                                                  MessageIcon::Question);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    // Queued like the other reports, so OnRunFinished runs on the panel's thread, where it can
    // wait for the worker and then destroy both the worker and this listener.
    void OnFinished(int status) override {
        Post([status](CDevelopPanel* p) { p->OnRunFinished(status); });
    }

private:
    template <typename F>
    void Post(F f) {
        // Tested on the calling thread, before anything is queued. A call already in the queue
        // when the panel is destroyed is dropped by Qt, because the panel is its receiver.
        if (detached_.load()) return;
        CDevelopPanel* panel = panel_;
        QMetaObject::invokeMethod(panel, [panel, f] { f(panel); }, Qt::QueuedConnection);
    }

    CDevelopPanel* panel_;
    std::atomic<bool> detached_{false};
};

CDevelopPanel::CDevelopPanel(QWidget* parent) : CPanelDlg(parent) {
    if (parent) CreateDocked(parent, DockSide::Right);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout();
    listToView_ = new CImageCtrlButton(this);
    listToView_->SetCaptionPictures(QStringLiteral("View"), -1, QSize(84, 26));
    listToView_->setToolTip(QStringLiteral("List to View"));
    addToList_ = new CImageCtrlButton(this);
    addToList_->SetCaptionPictures(CaptionText("CAP_MAIN_010"), +1, QSize(84, 26));
    addToList_->setToolTip(QStringLiteral("Add to List"));
    top->addWidget(listToView_);
    top->addStretch(1);
    top->addWidget(addToList_);
    layout->addLayout(top);

    caption_ = new QLabel(CaptionText("CAP_MAIN_021"), this);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    layout->addWidget(caption_);

    view_ = new CSelectionView(model_, this);
    layout->addWidget(view_, 1);

    auto* buttons = new QHBoxLayout();
    remove_ = new QPushButton(CaptionText("CAP_MAIN_009"), this);
    process_ = new QPushButton(CaptionText("CAP_MAIN_011"), this);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(process_);
    layout->addLayout(buttons);

    auto* progressRow = new QHBoxLayout();
    bar_ = new QProgressBar(this);
    counter_ = new QLabel(this);
    counter_->setMinimumWidth(64);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressRow->addWidget(bar_, 1);
    progressRow->addWidget(counter_);
    layout->addLayout(progressRow);

    progress_ = new CProgressUnit(bar_, counter_, process_, this);
    // Needs progress_, so it can't come before the progress unit is created.
    IdleCounter();

    connect(addToList_, &QAbstractButton::clicked, this, &CDevelopPanel::AddToList);
    connect(listToView_, &QAbstractButton::clicked, this, &CDevelopPanel::ListToView);
    connect(remove_, &QPushButton::clicked, this, &CDevelopPanel::RemoveSelected);
    connect(process_, &QPushButton::clicked, this, &CDevelopPanel::OnProcessClicked);
    connect(view_, &CImageView::selectionReleased, this, [this](int) { UpdateEnabledStates(); });
    // Marks set by the worker: repaint on this thread. While no run is
    // active the counter follows every change of the Selection.
    model_.SetChangeListener([this] {
        // running_ is read when the queued call runs, not when the model reports the change, so
        // the plain bool is touched on the panel's thread only.
        QMetaObject::invokeMethod(
            this,
            [this] {
                view_->viewport()->update();
                if (!running_) IdleCounter();
            },
            Qt::QueuedConnection);
    });
    UpdateEnabledStates();
}

CDevelopPanel::~CDevelopPanel() {
    // Comes first, so that marks the worker still sets while it winds down no longer queue
    // repaints for a panel that is going away.
    model_.SetChangeListener(nullptr);
    if (thread_) {
        // Detach has to precede the cancel request: the cancel question would otherwise wait for
        // this thread, while this thread sits in Wait for the worker. Wait then keeps the model,
        // the steps and the listener alive until the worker has ended.
        if (listener_) listener_->Detach();
        thread_->RequestCancel();
        thread_->Wait();
    }
}

QSize CDevelopPanel::sizeHint() const { return QSize(220, 400); }

// The panel's own configuration wins over the process-wide one. The result can be null, and
// callers test for that.
CAppConfiguration* CDevelopPanel::configuration() const {
    return configuration_ ? configuration_ : TheAppContext().configuration;
}

int CDevelopPanel::selectedCount() const { return view_->SelectedCount(); }

void CDevelopPanel::IdleCounter() { progress_->SetCounterText(QString::fromStdString(model_.IdleCounterText())); }

// A source that is not set counts as "no" here, so a panel without Sources has both list buttons
// disabled. Call this after every change of the selection, the entries or running_.
void CDevelopPanel::UpdateEnabledStates() {
    const bool panel = sources_.panelEnabled && sources_.panelEnabled();
    const int selected = selectedCount();
    addToList_->setEnabled(panel && !running_);
    listToView_->setEnabled(panel && selected == 1 && sources_.previewVisible && sources_.previewVisible());
    remove_->setEnabled(selected >= 1 && !running_);
    // Stays enabled during a run because the same button then requests the cancel.
    process_->setEnabled(running_ || model_.Count() > 0);
    emit stateChanged();
}

// The flag is ignored: the states come from the Sources and the Selection alone.
void CDevelopPanel::EnableControls(bool) { UpdateEnabledStates(); }

void CDevelopPanel::OnImageChanged(int32_t, const QString&) { UpdateEnabledStates(); }

void CDevelopPanel::ShowParameters(bool reset, const ENHANCE_PARAM&) {
    // Initialize: every panel shows its defaults; this one resets the
    // output conditions.
    if (reset)
        if (CAppConfiguration* c = configuration()) c->outputConditions.ResetToDefaults();
}

void CDevelopPanel::AfterAdd() {
    if (!running_) IdleCounter();
    UpdateEnabledStates();
    view_->setFocus();
}

// Adds one file in single mode or the browser's selected cells in multiple mode, all with the
// parameter set current at this moment. Every check comes before the model is changed, so a
// refused add leaves the Selection as it was.
void CDevelopPanel::AddToList() {
    if (running_) return;   // entries are addressed by position during a run
    if (sources_.grayPointOff) sources_.grayPointOff();
    if (sources_.isComplete && !sources_.isComplete()) {
        CMessageBox::Information(window(), MessageText(kMsgGrayPointMissing));
        return;
    }
    const auto params = std::make_unique<ENHANCE_PARAM>(sources_.currentParameters ? sources_.currentParameters()
                                                                                  : ENHANCE_PARAM{});
    // Without a singleMode source the panel behaves as in single mode.
    const bool single = !sources_.singleMode || sources_.singleMode();
    if (single) {
        if (model_.Count() >= CSelectionModel::kCapacity) {
            CMessageBox::Information(window(), MessageText(msg::kSelectionFull));
            return;
        }
        SourceFile file;
        if (!sources_.currentFile || !sources_.currentFile(&file)) return;
        // Only a file that comes from a browser cell is checked on disk; the preview's own file
        // has cellIndex -1 and skips the test.
        if (file.cellIndex >= 0 && !CFileTools::FileExists(CFileTools::Join(file.folder, file.name))) {
            CMessageBox::Information(window(), MessageText(kMsgFileNotFound));
            if (sources_.markCellFailed) sources_.markCellFailed(file.cellIndex, false);
            return;
        }
        // The preview counts in clockwise degrees while entries use the item convention. The cells
        // of multiple mode already carry an item rotation and need no conversion.
        const int rotation = ItemRotationFromPreview(sources_.previewRotation ? sources_.previewRotation() : 0);
        if (!model_.Add(file.folder, file.name, rotation, params.get(), file.fileId)) return;
        // The new entry is the last one, and its cell must get the same position: cell i of the
        // view stands for entry i of the model.
        view_->AddEntryCell(model_.Count() - 1);
    } else {
        const std::vector<SourceFile> cells = sources_.selectedCells ? sources_.selectedCells() : std::vector<SourceFile>{};
        bool missing = false;
        // Goes through all cells instead of stopping at the first missing file, so that each
        // missing one is marked before the single message appears.
        for (const SourceFile& f : cells) {
            if (CFileTools::FileExists(CFileTools::Join(f.folder, f.name))) continue;
            missing = true;
            if (sources_.markCellFailed) sources_.markCellFailed(f.cellIndex, true);
        }
        if (missing) {
            CMessageBox::Information(window(), MessageText(kMsgFileNotFound));
            return;
        }
        // All or nothing: with two places left, three selected cells add none of them, while two
        // still fit.
        if (static_cast<int>(cells.size()) + model_.Count() > CSelectionModel::kCapacity) {
            CMessageBox::Information(window(), MessageText(msg::kSelectionFull));
            return;
        }
        if (cells.empty()) return;
        std::vector<CSelectionModel::NewEntry> entries;
        for (const SourceFile& f : cells) entries.push_back({f.folder, f.name, f.itemRotation, f.fileId});
        // Taken before AddAll to find the new entries afterwards: with 5 entries present and 3
        // added, cells are created for positions 5, 6 and 7.
        const int first = model_.Count();
        if (!model_.AddAll(entries, params.get())) return;
        for (int i = first; i < model_.Count(); ++i) view_->AddEntryCell(i);
        if (sources_.clearBrowserSelection) sources_.clearBrowserSelection();
    }
    AfterAdd();
}

void CDevelopPanel::RemoveSelected() {
    if (sources_.grayPointOff) sources_.grayPointOff();
    // During a run the worker addresses entries by position: nothing moves.
    if (running_ || selectedCount() == 0) return;
    const CAppConfiguration* c = configuration();
    // Without a configuration the question is asked, as if the preference were on.
    if ((!c || c->preferences.confirmRemove != 0) &&
        !CMessageBox::AskOkCancel(window(), CaptionText("CAP_CONF2_DIALOG_001"), MessageIcon::Question))
        return;
    // Positions as they are before the removal, in rising order. They have to be gathered before
    // the model drops its entries, since later entries then move up.
    std::vector<int> removed;
    for (int i = 0; i < view_->count(); ++i) {
        CSelectionEntry entry;
        const bool selected = view_->cell(i).selected;
        model_.EntryAt(i, &entry);
        // The user selects in the view, so its marks are copied to the model, whose RemoveSelected
        // works on them.
        model_.SetSelected(i, selected);
        // The cell of a locked entry stays: with cells 1 and 3 selected and entry 3 locked, only
        // position 1 is listed.
        if (selected && !entry.locked) removed.push_back(i);
    }
    model_.RemoveSelected();
    view_->RemoveEntryCells(removed);
    if (!running_) IdleCounter();
    UpdateEnabledStates();
}

void CDevelopPanel::RemoveAll() {
    if (sources_.grayPointOff) sources_.grayPointOff();
    if (running_ || model_.Empty()) return;
    const CAppConfiguration* c = configuration();
    if ((!c || c->preferences.confirmRemoveAll != 0) &&
        !CMessageBox::AskOkCancel(window(), CaptionText("CAP_CONF2_DIALOG_002"), MessageIcon::Question))
        return;
    model_.RemoveAll();
    view_->RemoveAllCells();
    progress_->SetCounterText(QStringLiteral("0/0"));
    UpdateEnabledStates();
}

// Settles what to restore, then leaves the work to Restore. The remembered choice is offered in
// the dialog, or used directly once confirmRestore is 0. Without a configuration the dialog is
// shown each time and starts at 3, both.
void CDevelopPanel::ListToView() {
    if (selectedCount() != 1) return;
    CAppConfiguration* c = configuration();
    int choice = c ? c->preferences.restoreApplies : 3;
    if (!c || c->preferences.confirmRestore != 0) {
        CReloadQueryDlg dialog(window());
        dialog.SetChoice(choice);
        if (dialog.exec() != QDialog::Accepted) return;
        choice = dialog.choice();
        // Reached only after the dialog was accepted, so cancelling changes no preference.
        if (c) {
            c->preferences.restoreApplies = choice;
            if (dialog.doNotAskAgain()) c->preferences.confirmRestore = 0;
        }
    }
    Restore(choice);
}

// Also usable as a direct command, so it checks the mode and the single selection itself. Choice 3
// passes through both blocks below, parameters first and image second.
void CDevelopPanel::Restore(int choice) {
    if (sources_.singleMode && !sources_.singleMode()) return;
    if (selectedCount() != 1) return;
    const int index = view_->currentIndex();
    CSelectionEntry entry;
    if (!model_.EntryAt(index, &entry)) return;
    const int clockwise = PreviewRotationFromItem(entry.rotation);
    if (choice == 2 || choice == 3) {
        const auto params = std::make_unique<ENHANCE_PARAM>();
        // An entry without a parameter set restores a value-initialised one.
        if (entry.params) *params = *entry.params;
        if (sources_.restoreParameters) sources_.restoreParameters(*params, clockwise);
    }
    if (choice == 1 || choice == 3) {
        if (!CFileTools::FileExists(entry.Path())) {
            CMessageBox::Information(window(), MessageText(kMsgFileNotFound));
            view_->MarkPictureFailed(index);
            if (sources_.clearPreview) sources_.clearPreview();
            UpdateEnabledStates();
            return;
        }
        // With 1 the image opens at the preview's present rotation (-1); with 3 it gets the
        // entry's own rotation.
        if (sources_.restoreImage) sources_.restoreImage(entry.Path(), choice == 3 ? clockwise : -1);
    }
    UpdateEnabledStates();
}

// The conditions are overwritten only when the built-in dialog is accepted. An injected dialog
// replaces it entirely and decides by its return value.
bool CDevelopPanel::RunOutputDialog(COutputCondition* conditions) {
    if (outputDialog_) return outputDialog_(conditions);
    COutputParamDlg dialog(*conditions, window());
    if (dialog.exec() != QDialog::Accepted) return false;
    *conditions = dialog.conditions();
    return true;
}

void CDevelopPanel::OnProcessClicked() {
    if (running_) {
        // Only a request: running_ stays set until OnRunFinished, and a second click meanwhile
        // requests again.
        if (thread_) thread_->RequestCancel();
        return;
    }
    if (sources_.grayPointOff) sources_.grayPointOff();
    if (model_.Empty()) {
        CMessageBox::Information(window(), MessageText(msg::kNoFilesInList));
        return;
    }
    CAppConfiguration* c = configuration();
    // The dialog works on a copy, so cancelling it leaves the stored conditions untouched.
    // Accepted ones are stored before the run and stay stored even if it can't start.
    COutputCondition conditions = c ? c->outputConditions : COutputCondition();
    if (!RunOutputDialog(&conditions)) return;
    if (c) c->outputConditions = conditions;
    StartRun(conditions);
}

bool CDevelopPanel::StartRun(const COutputCondition& conditions) {
    if (running_ || model_.Empty()) return false;
    // The previous worker goes before its listener is replaced, because it was given a reference
    // to that listener.
    thread_.reset();
    listener_ = std::make_unique<CPanelDevelopListener>(this);
    IBatchSteps* steps = injectedSteps_;
    if (!steps) {
        // Created on the first run that needs it and kept for later runs.
        if (!engineSteps_) engineSteps_ = std::make_unique<CEngineBatchSteps>();
        steps = engineSteps_.get();
    }
    thread_ = std::make_unique<CDevelopThread>(model_, *steps, *listener_);
    if (freeSpace_) thread_->placement().SetFreeSpaceQuery(freeSpace_);
    // The same camera parameter file as the headless program: the Setting
    // folder's, or the built-in camera data when it is missing.
    std::string cameraFile = TheAppContext().SettingPath("ORVEL_T-Q9.dat");
    if (!CFileTools::FileExists(cameraFile)) cameraFile.clear();
    thread_->Prepare(conditions, cameraFile);
    running_ = true;
    // On failure the run state is taken back, so the buttons return to idle and a new attempt is
    // possible.
    if (!thread_->Start()) {
        running_ = false;
        thread_.reset();
        UpdateEnabledStates();
        return false;
    }
    UpdateEnabledStates();
    return true;
}

// Ends a run on the panel's thread: joins the worker, shows the notices, asks whether to empty the
// Selection, and returns the panel to idle.
void CDevelopPanel::OnRunFinished(int status) {
    // The report is sent by the worker itself, which may still be finishing, so it is joined
    // before anything it uses is touched.
    if (thread_) thread_->Wait();
    const BatchOutcome outcome = EndOfBatchOutcome(status);
    QWidget* parent = window();
    for (int n : outcome.notices) CMessageBox::Information(parent, MessageText(n));
    QStringList question;
    for (int n : outcome.question) question << MessageText(n);
    const bool remove = CMessageBox::AskOkCancel(parent, question.join(QLatin1Char('\n')), MessageIcon::Question);
    // Cleared only after the message boxes. They process events while open, and until here
    // running_ keeps entries from being added or removed and the idle counter from replacing the
    // run's text.
    running_ = false;
    if (remove) {
        model_.RemoveAll();
        view_->RemoveAllCells();
    }
    // Count is read after the removal, so it is the number of entries that remain.
    progress_->SetCounterText(QString::fromStdString(EndOfBatchCounterText(remove, model_.Count())));
    // The worker goes first because it holds on to the listener by reference.
    thread_.reset();
    listener_.reset();
    UpdateEnabledStates();
    // Sent last, when running() is already false, so a receiver may start another run.
    emit runFinished(status);
}

}  // namespace lumidesk
