/*
 * Shows one developed image and keeps its zoom, rotation, tool mode and parameter set. Opening
 * shows the embedded picture first, develops the file row by row, then renders. Later changes to
 * parameters or geometry lead to Render, which asks the engine for the visible part only and keeps
 * both the raw bytes and a colour-converted image that paintEvent draws 1:1. The origin is kept in
 * image pixels and the zoom as a percentage; both must be set before Render is called. Panels in
 * the listener list are told of the results.
 */
#include "browse/ui/preview_view.h"

#include <QActionGroup>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "batch/ui/progress_dlg.h"
#include "browse/preview_zoom.h"
#include "browse/ui/preview_navigator.h"
#include "shell/app_configuration.h"
#include "shell/app_context.h"
#include "shared/ui/message_box.h"
#include "shell/ui/ui_texts.h"

namespace lumidesk {

namespace {

constexpr int kMsgInsufficientMemory = 28;   // MSG028
constexpr int kMsgInitialize = 43;           // MSG043
constexpr const char* kAppTitle = "ORVEL Lumidesk";
constexpr const char* kCameraFileName = "ORVEL_T-Q9.dat";
constexpr int kAverageHalfSize = 2;          // 3 x 3 pixels around the point

// Rows of 3-byte pixels are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes
// 16. Render, SampleAt and the overexposure search must all use this same stride to find a row.
int RowBytes8(int width) { return (width * 3 + 3) & ~3; }

// The remainder of a negative number is negative in C++, so 360 is added before the second
// remainder: -90 becomes 270, and 450 becomes 90.
int NormalizeAngle(int angle) { return ((angle % 360) + 360) % 360; }

// Caption keys of the zoom rates, index 0..10.
QString ZoomCaption(int index) {
    char key[24];
    std::snprintf(key, sizeof key, "CAP_MAIN_ZOOM_%02d", index + 1);
    return CaptionText(key);
}

// A magnifier cursor with a plus or a minus.
QCursor MagnifierCursor(bool plus) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The thick white strokes go first and the thin black ones over them, which leaves a white rim
    // that keeps the lens and handle visible on dark pictures.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    if (plus) p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.end();
    // The hot spot is the centre of the lens, so the image point used for zooming is the one seen
    // in the middle of the glass.
    return QCursor(pm, 12, 12);
}

// Null when there is no configuration or it holds no record, so each caller needs a fallback. The
// pointer leads to the configuration's own record: StoreInConfiguration writes through it.
ENHANCE_PARAM* ConfigurationParameters() {
    CAppConfiguration* config = TheAppContext().configuration;
    return config ? config->lastParams.get() : nullptr;
}

}  // namespace

CQRFPreView::CQRFPreView(QWidget* parent) : QWidget(parent) {
    params_ = std::make_unique<CParamSet>(InitialParameters());
    const AppContext& context = TheAppContext();
    colour_.Configure(context.sourceProfilePath, context.monitorProfilePath);
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so each path through paintEvent has
    // to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(16, 16);
    // Scroll bars and navigator lie over the edges of the picture, so that
    // the view's geometry is the same with and without them.
    hBar_ = new QScrollBar(Qt::Horizontal, this);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hBar_, vBar_}) {
        bar->hide();
        bar->setCursor(Qt::ArrowCursor);
        // valueChanged also fires when the code itself sets a value or range; OnBarMoved tells the
        // two apart by updatingBars_.
        connect(bar, &QScrollBar::valueChanged, this, [this] { OnBarMoved(); });
    }
    navigator_ = new CPreviewNavigator(this);
    connect(navigator_, &CPreviewNavigator::centreRequested, this, &CQRFPreView::OnNavigatorCentre);
}

CQRFPreView::~CQRFPreView() {
    // The view owns the file id it shows; 0 stands for no file.
    if (fileId_ != 0) EngReleaseFile(fileId_);
}

ENHANCE_PARAM CQRFPreView::InitialParameters() const {
    ENHANCE_PARAM p;
    if (const ENHANCE_PARAM* last = ConfigurationParameters()) {
        p = *last;
    } else {
        SetEnhanceParamDefaults(&p);
    }
    // The redo flags ask for work on one particular render, so they are not taken over from the
    // remembered record. StoreInConfiguration clears them on the way out as well.
    p.redoSmallPreview = 0;
    p.redoColour = 0;
    return p;
}

void CQRFPreView::AddListener(CPanelDlg* panel) {
    // Null and duplicates are ignored, so a panel is notified once per event. A panel has to be
    // removed before it is destroyed, because the notification loops call the entries without a
    // check.
    if (panel && std::find(listeners_.begin(), listeners_.end(), panel) == listeners_.end()) {
        listeners_.push_back(panel);
    }
}

void CQRFPreView::RemoveListener(CPanelDlg* panel) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), panel), listeners_.end());
}

// --- Opening -------------------------------------------------------------------------

bool CQRFPreView::OpenPath(const QString& path, int rotation) {
    // An empty path closes the current file: Open with id 0 releases it and reports success,
    // unless a read is in progress.
    if (path.isEmpty()) return Open(0, QString(), rotation);
    int32_t id = 0;
    const QByteArray bytes = path.toUtf8();
    if (EngOpenFile(bytes.constData(), &id) != ENG_OK || id == 0) return false;
    return Open(id, path, rotation);
}

int CQRFPreView::ShowQuickPicture(int32_t fileId, int rotation) {
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> turned;
    try {
        buffer.resize(size_t(ENG_PREVIEW_ROW_BYTES) * ENG_PREVIEW_HEIGHT);
    } catch (const std::bad_alloc&) {
        return ENG_OUT_OF_MEMORY;
    }
    if (const int rc = EngGetThumbnail(fileId, buffer.data()); rc != ENG_OK) return rc;
    int width = ENG_PREVIEW_WIDTH;
    int height = ENG_PREVIEW_HEIGHT;
    const uint8_t* pixels = buffer.data();
    rotation = NormalizeAngle(rotation);
    if (rotation == 90 || rotation == 180 || rotation == 270) {
        // On the bottom-up buffer 270 turns the picture clockwise.
        const int32_t size[2] = {width, height};
        const int32_t angle = rotation == 90 ? 270 : rotation == 270 ? 90 : 180;
        // Quarter turns exchange the sides, and the row stride follows the new width. A 160 x 120
        // picture turned by 90 becomes 120 x 160, with rows of 360 bytes instead of 480.
        const int w = rotation == 180 ? width : height;
        const int h = rotation == 180 ? height : width;
        try {
            turned.resize(size_t(RowBytes8(w)) * h);
        } catch (const std::bad_alloc&) {
            return ENG_OUT_OF_MEMORY;
        }
        if (const int rc = EngRotateImage(size, buffer.data(), turned.data(), angle); rc != ENG_OK) return rc;
        width = w;
        height = h;
        pixels = turned.data();
    }
    // The embedded picture is shown as it is, without colour management.
    CDisplayColour unmanaged;
    quickPicture_ = unmanaged.ToImage(pixels, width, height, RowBytes8(width));
    if (quickPicture_.isNull()) return ENG_OUT_OF_MEMORY;
    // Kept apart from quickPicture_, which Open clears after development, so that the navigator
    // still has a small picture of the whole image.
    navigatorPicture_ = quickPicture_;
    navigatorRotation_ = rotation;
    // No normalized angle equals -1, so the next UpdateNavigation that shows the navigator is
    // bound to hand it the new picture.
    navigatorShownRotation_ = -1;
    update();
    return ENG_OK;
}

void CQRFPreView::ResetView(int rotation) {
    // Only quarter turns are supported; any other angle falls back to 0. Nothing is rendered here,
    // and percent_ keeps its old value until ComputeFit runs.
    rotation_ = NormalizeAngle(rotation);
    if (rotation_ % 90 != 0) rotation_ = 0;
    zoomIndex_ = kZoomFitIndex;
    origin_ = QPoint();
    // Set directly rather than through SetToolMode, so the panels are not told here; Open calls
    // NotifyToolMode right afterwards.
    toolMode_ = kToolHand;
    dragging_ = false;
    warned_.clear();
    warningComputed_ = false;
}

void CQRFPreView::DropImage() {
    rendered_.clear();
    renderedWidth_ = 0;
    renderedHeight_ = 0;
    displayImage_ = QImage();
    warned_.clear();
    warningComputed_ = false;
    // With displayImage_ null, this hides the scroll bars and the navigator.
    UpdateNavigation();
}

// The result is true when a file is open at the end or when closing was asked for; a failed render
// alone does not make it false. Calls made while a file is being read are refused, as they would
// replace the file under the running development. Passing the id already shown skips the reset and
// the read, but goes back to the fit zoom and renders again.
bool CQRFPreView::Open(int32_t fileId, const QString& path, int rotation) {
    if (reading_) return false;
    // 1. The quick picture while the file is read. A missing or damaged
    // embedded picture only costs the quick picture: the development reads
    // the raw data. Only a real shortage of memory stops the opening.
    if (fileId != 0) {
        const int quick = ShowQuickPicture(fileId, rotation);
        if (quick == ENG_OUT_OF_MEMORY) {
            CMessageBox::Error(this, MessageText(kMsgInsufficientMemory));
            return false;
        }
        if (quick != ENG_OK) quickPicture_ = QImage();
    }
    // fileId_ is set to 0 below, so the old id is kept to tell later whether the shown file really
    // changed.
    const int32_t shownBefore = fileId_;
    // 2. Another file: a fresh view, and the previous file is let go.
    if (fileId != fileId_) {
        // This has to come before ReadFile, which uses rotation_ to decide which side of the image
        // is the width.
        ResetView(rotation);
        NotifyToolMode();
        DropImage();
        if (fileId_ != 0) EngReleaseFile(fileId_);
        fileId_ = 0;
        imageWidth_ = imageHeight_ = 0;
    }
    // 3. Read the new file row by row behind the progress dialog.
    if (fileId != 0 && fileId != shownBefore) {
        if (!ReadFile(fileId)) {
            path_.clear();
            quickPicture_ = QImage();
            UpdateTitle();
            // The previous file is already released at this point, so if there was one, the panels
            // must learn that nothing is open any more.
            if (shownBefore != 0) NotifyImageChanged();
            update();
            emit viewStateChanged();
            return false;
        }
    }
    // 4. The developed picture replaces the quick one.
    quickPicture_ = QImage();
    if (fileId_ != 0) {
        // percent_ still belongs to the previous image or window size, so the fit comes before the
        // render.
        ComputeFit();
        if (RenderCurrent()) {
            FetchHistogram();
            // The flags are cleared only after a successful render has used them; after a failure
            // they stay set for the next attempt.
            params_->ClearRedoFlags();
        }
    } else {
        for (CPanelDlg* panel : listeners_) panel->OnHistogramChanged(false, nullptr);
    }
    // 5. and 6.
    path_ = fileId_ != 0 ? path : QString();
    // path_ is already updated, since both the panels and the title read it.
    if (fileId_ != shownBefore) NotifyImageChanged();
    UpdateTitle();
    UpdateCursor();
    update();
    emit viewStateChanged();
    return fileId_ != 0 || fileId == 0;
}

// Takes charge of the id: each failure path releases it, so the caller must not release it again.
// fileId_ is set only after the whole development has succeeded, and until then the view counts as
// empty.
bool CQRFPreView::ReadFile(int32_t fileId) {
    auto prepare = std::make_unique<ENHANCE_PARAM>();
    // The record starts zeroed and gets only the film, ISO noise and raw noise groups, taken from
    // the configuration or, without one, from the current set.
    std::memset(prepare.get(), 0, sizeof *prepare);
    const ENHANCE_PARAM* tools = ConfigurationParameters();
    if (!tools) tools = &params_->current();
    CopyFilmAndIsoNoiseParams(prepare.get(), tools);
    CopyRawNoiseParams(prepare.get(), tools);
    uint32_t reference = 0;
    const std::string cameraFile = TheAppContext().SettingPath(kCameraFileName);
    // A camera file that cannot be registered does not stop the opening; the reference then stays
    // 0.
    if (EngRegisterCameraFile(cameraFile.c_str(), &reference) == ENG_OK) prepare->cameraFileRef = reference;

    if (EngPrepareFile(fileId, prepare.get()) != ENG_OK) {
        EngReleaseFile(fileId);
        return false;
    }
    int32_t rows = 0;
    if (EngBeginDevelop(fileId, &rows) != ENG_OK) {
        EngReleaseFile(fileId);
        return false;
    }

    // While this is set, Open refuses, resizing does not render, and wheel and scroll requests are
    // left alone, so events that arrive during the loop cannot touch the half-developed file.
    reading_ = true;
    bool ok = true;
    {
        // The inner block destroys the dialog before reading_ is cleared.
        CProgressDlg progress(this);
        progress.SetRange(0, rows);
        progress.show();
        for (int32_t row = 0; row <= rows; ++row) {
            if (EngDevelopRow(fileId, row) != ENG_OK) {
                ok = false;
                break;
            }
            progress.Step(row);
            if (progress.canceled()) {
                ok = false;
                break;
            }
        }
    }
    reading_ = false;
    // Also after a cancel or a failed row: end the development, then let the
    // incomplete image go.
    const int endStatus = EngEndDevelop(fileId, 0);
    if (!ok || endStatus != ENG_OK) {
        EngReleaseFile(fileId);
        return false;
    }

    params_->PrepareForImage(*prepare);
    fileId_ = fileId;
    // The constants serve as the size if the engine does not fill in its own, as the status is not
    // checked.
    int32_t size[2] = {ENG_IMAGE_WIDTH, ENG_IMAGE_HEIGHT};
    EngGetImageSize(fileId, size);
    const bool quarter = rotation_ == 90 || rotation_ == 270;
    // imageWidth_ and imageHeight_ describe the picture as shown, after rotation: a 4000 x 3000
    // image opened at 90 is stored as 3000 x 4000. SetRotation keeps this up by swapping them.
    imageWidth_ = quarter ? size[1] : size[0];
    imageHeight_ = quarter ? size[0] : size[1];
    StoreInConfiguration();
    for (CPanelDlg* panel : listeners_) panel->OnDeveloped(kDevelopedOpened, params_->current());
    return true;
}

void CQRFPreView::UpdateTitle() {
    const QString title = TitleText();
    window()->setWindowTitle(title);
    emit titleChanged(title);
}

QString CQRFPreView::TitleText() const {
    if (path_.isEmpty()) return QString::fromLatin1(kAppTitle);
    // Both separators are accepted. Without one, both searches give -1 and mid(0) returns the
    // whole name.
    const qsizetype cut = std::max(path_.lastIndexOf(QLatin1Char('/')), path_.lastIndexOf(QLatin1Char('\\')));
    return QString::fromLatin1(kAppTitle) + QStringLiteral(" - ") + path_.mid(cut + 1);
}

// --- Rendering -------------------------------------------------------------------------

QRect CQRFPreView::displayRect() const {
    if (fileId_ == 0) return QRect();
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    return QRect(v.displayX, v.displayY, v.displayWidth, v.displayHeight);
}

// Sets only the geometry; the caller has to render or schedule a render afterwards.
void CQRFPreView::ComputeFit() {
    zoomIndex_ = kZoomFitIndex;
    percent_ = FitPercent(width(), height(), imageWidth_, imageHeight_);
    origin_ = QPoint();
}

void CQRFPreView::ClampOrigin() {
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    // Clamping is done in zoomed pixels, the unit of the display rectangle, and the result is
    // turned back into image pixels for origin_.
    const int zx = ClampZoomedOrigin(ImageToZoomed(origin_.x(), percent_), v.zoomedWidth, v.displayWidth);
    const int zy = ClampZoomedOrigin(ImageToZoomed(origin_.y(), percent_), v.zoomedHeight, v.displayHeight);
    origin_ = QPoint(ZoomedToImage(zx, percent_), ZoomedToImage(zy, percent_));
}

// Renders the visible part with the given record, which need not be the current one: dragging
// passes a cheaper copy. On success the bytes, the converted image and the navigation are all
// replaced; on failure all are dropped, so that a picture from older settings does not stay on
// screen.
bool CQRFPreView::Render(ENHANCE_PARAM& record, bool notify) {
    if (fileId_ == 0) return false;
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    // The origin is in image pixels, but the extent is in zoomed pixels: at 200 percent, a request
    // 800 wide covers 400 image pixels.
    VIEW_REQUEST request{origin_.x(), origin_.y(), v.displayWidth, v.displayHeight, percent_, rotation_};
    VIEW_OUTPUT output{8, nullptr};
    // An empty display rectangle is not sent to the engine; it takes the same path as a failed
    // render.
    const int status = (v.displayWidth > 0 && v.displayHeight > 0)
                           ? EngRenderView(fileId_, &record, &request, &output)
                           : ENG_BAD_ARGUMENT;
    if (status != ENG_OK || !output.buffer) {
        DropImage();
        update();
        return false;
    }
    const size_t bytes = size_t(RowBytes8(v.displayWidth)) * size_t(v.displayHeight);
    const auto* buffer = static_cast<const uint8_t*>(output.buffer);
    // Copied because the bytes are read again later, by SampleAt and ComputeWarning, independently
    // of the engine's buffer.
    rendered_.assign(buffer, buffer + bytes);
    renderedWidth_ = v.displayWidth;
    renderedHeight_ = v.displayHeight;
    colour_.ConvertInto(rendered_.data(), renderedWidth_, renderedHeight_, RowBytes8(renderedWidth_), &displayImage_);
    // The marked pixels belong to the previous bytes. They are found again in paintEvent, and only
    // if the warning is on.
    warned_.clear();
    warningComputed_ = false;
    ++renderCount_;
    // Must follow the conversion, because UpdateNavigation shows nothing while displayImage_ is
    // null.
    UpdateNavigation();
    if (notify) NotifyRendered();
    update();
    return true;
}

bool CQRFPreView::RenderCurrent(bool notify) {
    return Render(params_->mutableCurrent(), notify);
}

void CQRFPreView::RenderForChange(ENHANCE_PARAM& current) {
    if (fileId_ == 0) return;
    // The histogram is fetched only after a successful render, so a failed one leaves the panels
    // with the last histogram they were given.
    if (Render(current, true)) FetchHistogram();
}

void CQRFPreView::FetchHistogram() {
    HISTOGRAM_INFO* histogram = nullptr;
    const bool valid = fileId_ != 0 && EngGetHistogram(fileId_, &histogram) == ENG_OK && histogram;
    for (CPanelDlg* panel : listeners_) panel->OnHistogramChanged(valid, valid ? histogram : nullptr);
}

void CQRFPreView::ComputeWarning() {
    // Set before the search, so that an empty result also counts as computed and is not searched
    // for again at each paint.
    warningComputed_ = true;
    warned_.clear();
    if (rendered_.empty()) return;
    const CAppConfiguration* config = TheAppContext().configuration;
    const int level = config ? config->preferences.overexposureLevel : AppPreferences().overexposureLevel;
    warned_ = FindOverexposedPixels(rendered_.data(), renderedWidth_, renderedHeight_, RowBytes8(renderedWidth_),
                                    OverexposureThreshold(level, 8));
}

void CQRFPreView::RefreshWarning() {
    // Drops the stored result so that the next paint searches again with the current level; the
    // picture needs no new render for this.
    warningComputed_ = false;
    update();
}

// --- Parameter set ---------------------------------------------------------------------

bool CQRFPreView::ApplyChange(ChangeKind kind, const ENHANCE_PARAM& partial, bool pushUndo, bool clearRedo) {
    // The parameter set does the merging and undo bookkeeping and calls back with the record to
    // render. False means nothing was merged, and the configuration is then left as it was.
    const bool merged = params_->ApplyChange(kind, partial, pushUndo, clearRedo,
                                             [this](ENHANCE_PARAM& current) { RenderForChange(current); });
    if (merged) StoreInConfiguration();
    return merged;
}

void CQRFPreView::CommitChange() {
    // Adds the undo step by itself, without merging or rendering, for changes that ApplyChange was
    // told not to record.
    params_->PushUndo();
    params_->ClearRedo();
}

bool CQRFPreView::ApplyWholeSet(const ENHANCE_PARAM& record) {
    ShowOnPanels(false, record);
    return ApplyChange(ChangeKind::WholeSet, record, true, true);
}

bool CQRFPreView::Undo() {
    // The set picks the record, and the two callbacks show it on the panels and render it. The
    // configuration is updated only if there was a step to undo.
    const bool done = params_->Undo([this](const ENHANCE_PARAM& record) { ShowOnPanels(false, record); },
                                    [this](ENHANCE_PARAM& current) { RenderForChange(current); });
    if (done) StoreInConfiguration();
    return done;
}

bool CQRFPreView::Redo() {
    const bool done = params_->Redo([this](const ENHANCE_PARAM& record) { ShowOnPanels(false, record); },
                                    [this](ENHANCE_PARAM& current) { RenderForChange(current); });
    if (done) StoreInConfiguration();
    return done;
}

bool CQRFPreView::InitializeCommand() {
    // Cancel returns before anything has changed. After OK the panels are reset first, then the
    // parameters themselves.
    if (!CMessageBox::AskOkCancel(this, MessageText(kMsgInitialize), MessageIcon::Question)) return false;
    auto reset = std::make_unique<ENHANCE_PARAM>();
    MakeResetRecord(reset.get());
    ShowOnPanels(true, *reset);
    InitializeParameters();
    return true;
}

void CQRFPreView::InitializeParameters() {
    toolMode_ = kToolHand;
    dragging_ = false;
    warned_.clear();
    warningComputed_ = false;
    NotifyToolMode();

    auto camera = std::make_unique<ENHANCE_PARAM>();
    std::memset(camera.get(), 0, sizeof *camera);
    const bool haveCamera = fileId_ != 0 && EngGetCameraSettings(fileId_, camera.get()) == ENG_OK;
    const ENHANCE_PARAM* tools = ConfigurationParameters();
    // Null stands for missing camera settings, either because no file is open or because the
    // engine could not supply them.
    params_->InitializeParameters(haveCamera ? camera.get() : nullptr, tools ? *tools : params_->current());
    if (fileId_ != 0 && RenderCurrent()) {
        FetchHistogram();
        params_->ClearRedoFlags();
    }
    StoreInConfiguration();
    UpdateCursor();
    update();
    emit viewStateChanged();
}

void CQRFPreView::ShowOnPanels(bool reset, const ENHANCE_PARAM& record) {
    for (CPanelDlg* panel : listeners_) panel->ShowParameters(reset, record);
}

void CQRFPreView::StoreInConfiguration() {
    if (ENHANCE_PARAM* last = ConfigurationParameters()) {
        *last = params_->current();
        // The flags are cleared in the stored copy only; the current set keeps its own until a
        // render has used them.
        last->redoSmallPreview = 0;
        last->redoColour = 0;
    }
}

// --- Zoom, rotation, tools -----------------------------------------------------------------

void CQRFPreView::CentreOn(QPoint imagePoint, int newIndex, int newPercent) {
    // The new percentage is stored before PlaceView is called, since the centred origin depends on
    // the new zoomed size. The caller renders.
    zoomIndex_ = newIndex;
    percent_ = newPercent;
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    origin_ = QPoint(CentredOrigin(imagePoint.x(), percent_, v.zoomedWidth, v.displayWidth),
                     CentredOrigin(imagePoint.y(), percent_, v.zoomedHeight, v.displayHeight));
}

void CQRFPreView::SetZoom(int index) {
    if (fileId_ == 0 || index < 0 || index >= kZoomRateCount) return;
    ClearToolMode(kToolGrayPoint);
    if (index == kZoomFitIndex) {
        // Fit is worked out anew even when it is already chosen, whereas choosing the current
        // fixed rate again returns without a render.
        ComputeFit();
    } else {
        if (index == zoomIndex_) return;
        // Keep the image point at the centre of the display rectangle there.
        const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
        // Worked out with the old percentage, before CentreOn replaces it. At 100 percent with the
        // origin at 1000 and a display 800 wide, the centre is 1400; at 200 percent the display
        // covers 400 image pixels, so the origin moves to about 1200.
        const QPoint centre(ZoomedToImage(ImageToZoomed(origin_.x(), percent_) + v.displayWidth / 2, percent_),
                            ZoomedToImage(ImageToZoomed(origin_.y(), percent_) + v.displayHeight / 2, percent_));
        CentreOn(centre, index, ZoomTablePercent(index));
    }
    RenderCurrent();
    update();
    emit viewStateChanged();
}

void CQRFPreView::RotateClockwise() {
    if (fileId_ == 0) return;
    ClearToolMode(kToolGrayPoint);
    lastQuarterTurn_ = 90;
    SetRotation(rotation_ + 90);
}

void CQRFPreView::RotateCounterClockwise() {
    if (fileId_ == 0) return;
    ClearToolMode(kToolGrayPoint);
    // Adding 270 gives the same angle as taking off 90; lastQuarterTurn_ keeps the signed
    // direction, which the angle alone does not show.
    lastQuarterTurn_ = -90;
    SetRotation(rotation_ + 270);
}

void CQRFPreView::SetRotation(int angle) {
    angle = NormalizeAngle(angle);
    if (angle % 90 != 0 || angle == rotation_) return;
    // The sides change places only for an odd number of quarter turns: 90 to 180 swaps them, 0 to
    // 180 does not. The swap has to come before ComputeFit, which uses both.
    const bool exchange = (angle - rotation_) % 180 != 0;
    rotation_ = angle;
    if (fileId_ == 0) return;
    if (exchange) std::swap(imageWidth_, imageHeight_);
    ComputeFit();
    RenderCurrent();
    update();
    emit viewStateChanged();
}

void CQRFPreView::SetToolMode(int mode) {
    if (mode != kToolGrayPoint && mode != kToolHand && mode != kToolZoomIn && mode != kToolZoomOut) return;
    // A drag in progress is ended first, even if the mode stays the same, so that the mouse is
    // released and the fast picture is replaced by a full render.
    if (dragging_) EndDrag(mapFromGlobal(QCursor::pos()));
    if (mode == toolMode_) return;
    toolMode_ = mode;
    NotifyToolMode();
    UpdateCursor();
    emit viewStateChanged();
}

void CQRFPreView::ClearToolMode(int bits) {
    if (dragging_) EndDrag(mapFromGlobal(QCursor::pos()));
    // Bits that are not set change nothing, so callers can clear the gray point tool without
    // asking whether it is active.
    const int mode = toolMode_ & ~bits;
    if (mode == toolMode_) return;
    toolMode_ = mode;
    NotifyToolMode();
    UpdateCursor();
    emit viewStateChanged();
}

void CQRFPreView::SetOverexposureWarning(bool on) {
    if (on == warningOn_) return;
    warningOn_ = on;
    update();
    emit viewStateChanged();
}

void CQRFPreView::ToggleOverexposureWarning() {
    ClearToolMode(kToolGrayPoint);
    SetOverexposureWarning(!warningOn_);
}

QMenu* CQRFPreView::CreateZoomMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The group is exclusive by default, so one rate is checked at a time. It belongs to the menu
    // and is deleted with it; the menu itself is left to the caller.
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < kZoomRateCount; ++i) {
        QAction* action = menu->addAction(ZoomCaption(i));
        action->setCheckable(true);
        action->setChecked(i == zoomIndex_);
        action->setData(i);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { SetZoom(i); });
    }
    return menu;
}

// --- Pointer ---------------------------------------------------------------------------------

bool CQRFPreView::ImagePointAt(QPoint widgetPoint, QPoint* imagePoint) const {
    const QRect r = displayRect();
    if (r.isEmpty() || !r.contains(widgetPoint)) return false;
    // The offset inside the display rectangle is added to the zoomed origin and then turned into
    // image pixels. Rounding could land one past the last pixel, hence the limit of size - 1
    // below.
    const int zx = ImageToZoomed(origin_.x(), percent_) + (widgetPoint.x() - r.x());
    const int zy = ImageToZoomed(origin_.y(), percent_) + (widgetPoint.y() - r.y());
    *imagePoint = QPoint(std::min(ZoomedToImage(zx, percent_), imageWidth_ - 1),
                         std::min(ZoomedToImage(zy, percent_), imageHeight_ - 1));
    return true;
}

// Joins two sources: the average comes from the engine at the image point, the displayed colour
// from the rendered bytes under the pointer. If either is not available, that part of the sample
// keeps its initial value.
PixelSample CQRFPreView::SampleAt(QPoint imagePoint, QPoint widgetPoint) const {
    PixelSample s;
    s.x = imagePoint.x();
    s.y = imagePoint.y();
    const int32_t point[2] = {s.x, s.y};
    const int32_t half[2] = {kAverageHalfSize, kAverageHalfSize};
    uint16_t rgb[3] = {0, 0, 0};
    if (EngGetPixelAverage(fileId_, point, half, rgb) == ENG_OK) std::copy(rgb, rgb + 3, s.average);
    const QRect r = displayRect();
    const int dx = widgetPoint.x() - r.x();
    const int dy = widgetPoint.y() - r.y();
    if (!rendered_.empty() && dx >= 0 && dy >= 0 && dx < renderedWidth_ && dy < renderedHeight_) {
        // The rendered rows are stored bottom-up: in a picture 600 high, the top line dy = 0 is
        // row 599. Each pixel is blue, green, red, so the bytes are read in reverse to fill red
        // first.
        const uint8_t* px =
            rendered_.data() + size_t(renderedHeight_ - 1 - dy) * size_t(RowBytes8(renderedWidth_)) + size_t(dx) * 3;
        s.displayed[0] = px[2];
        s.displayed[1] = px[1];
        s.displayed[2] = px[0];
    }
    s.displayedBits = 8;
    return s;
}

void CQRFPreView::ReportHover(QPoint widgetPoint) {
    QPoint imagePoint;
    if (fileId_ != 0 && ImagePointAt(widgetPoint, &imagePoint)) {
        const PixelSample s = SampleAt(imagePoint, widgetPoint);
        for (CPanelDlg* panel : listeners_) panel->OnPixelHover(true, s);
    } else {
        for (CPanelDlg* panel : listeners_) panel->OnPixelHover(false, PixelSample());
    }
}

void CQRFPreView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || fileId_ == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    QPoint imagePoint;
    // A press on the gray frame beside the picture does nothing in any tool.
    if (!ImagePointAt(pos, &imagePoint)) return;
    if (toolMode_ & kToolGrayPoint) {
        const PixelSample s = SampleAt(imagePoint, pos);
        // All panels get the pick before any gets the hover, so the hover display already reflects
        // what the pick has changed.
        for (CPanelDlg* panel : listeners_) panel->OnPixelPicked(true, s);
        for (CPanelDlg* panel : listeners_) panel->OnPixelHover(true, s);
        return;
    }
    if (toolMode_ == kToolZoomIn || toolMode_ == kToolZoomOut) {
        const int index = toolMode_ == kToolZoomIn ? ZoomInIndex(percent_) : ZoomOutIndex(percent_);
        // A negative index means there is no further rate in this direction, and the click has no
        // effect.
        if (index < 0) return;
        CentreOn(imagePoint, index, ZoomTablePercent(index));
        RenderCurrent();
        update();
        emit viewStateChanged();
        return;
    }
    // Hand tool.
    dragging_ = true;
    pressPoint_ = pos;
    // The drag is measured from this fixed origin and press point, not from the previous move, so
    // rounding errors do not add up along the way.
    pressOrigin_ = origin_;
    grabMouse();
    UpdateCursor();
}

void CQRFPreView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!dragging_) {
        ReportHover(pos);
        return;
    }
    // The button is up although no release arrived here, so the drag is ended now.
    if (!(event->buttons() & Qt::LeftButton)) {
        EndDrag(pos);
        return;
    }
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    // The picture follows the pointer: at 100 percent with the origin at 500, a press at 300 and
    // the pointer now at 340, the new origin is 500 + 300 - 340 = 460.
    const int zx = ClampZoomedOrigin(ImageToZoomed(pressOrigin_.x(), percent_) + pressPoint_.x() - pos.x(),
                                     v.zoomedWidth, v.displayWidth);
    const int zy = ClampZoomedOrigin(ImageToZoomed(pressOrigin_.y(), percent_) + pressPoint_.y() - pos.y(),
                                     v.zoomedHeight, v.displayHeight);
    const QPoint origin(ZoomedToImage(zx, percent_), ZoomedToImage(zy, percent_));
    if (origin == origin_) return;
    origin_ = origin;
    // While dragging, render without the costly steps.
    auto fast = std::make_unique<ENHANCE_PARAM>(params_->current());
    MakeFastDragRecord(fast.get());
    // Works on a copy, so the current parameters stay as they are, and does not notify the panels
    // of this preliminary picture. EndDrag follows with the full render.
    Render(*fast, false);
    // Paints at once instead of waiting for the event loop, so that the picture keeps up with a
    // run of move events.
    repaint();
}

void CQRFPreView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        EndDrag(event->position().toPoint());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CQRFPreView::EndDrag(QPoint widgetPoint) {
    if (!dragging_) return;
    // Cleared first, because the cursor and the overexposure marks depend on it, and a second call
    // made from within the render then returns at once.
    dragging_ = false;
    releaseMouse();
    RenderCurrent();
    update();
    UpdateCursor();
    ReportHover(widgetPoint);
}

void CQRFPreView::leaveEvent(QEvent* event) {
    for (CPanelDlg* panel : listeners_) panel->OnPixelHover(false, PixelSample());
    QWidget::leaveEvent(event);
}

void CQRFPreView::contextMenuEvent(QContextMenuEvent* event) {
    // No menu while picking a gray point, as choosing a rate would end that tool.
    if (fileId_ == 0 || (toolMode_ & kToolGrayPoint)) return;
    QMenu* menu = CreateZoomMenu(this);
    menu->exec(event->globalPos());
    delete menu;
}

void CQRFPreView::UpdateCursor() {
    if (fileId_ == 0) {
        unsetCursor();
        return;
    }
    if (toolMode_ & kToolGrayPoint) {
        setCursor(Qt::CrossCursor);
    } else if (toolMode_ == kToolZoomIn) {
        // Built on first use, when the application object needed for a QPixmap exists, and then
        // reused.
        static const QCursor zoomIn = MagnifierCursor(true);
        setCursor(zoomIn);
    } else if (toolMode_ == kToolZoomOut) {
        static const QCursor zoomOut = MagnifierCursor(false);
        setCursor(zoomOut);
    } else {
        setCursor(dragging_ ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    }
}

// --- Notifications -----------------------------------------------------------------------------

void CQRFPreView::NotifyToolMode() {
    for (CPanelDlg* panel : listeners_) panel->OnToolModeChanged(toolMode_);
}

void CQRFPreView::NotifyRendered() {
    for (CPanelDlg* panel : listeners_) panel->OnZoomChanged(zoomIndex_, percent_);
    for (CPanelDlg* panel : listeners_) panel->OnDeveloped(kDevelopedRendered, params_->current());
}

void CQRFPreView::NotifyImageChanged() {
    for (CPanelDlg* panel : listeners_) panel->OnImageChanged(fileId_, path_);
    for (CPanelDlg* panel : listeners_) panel->EnableControls(fileId_ != 0);
}

// --- Qt events ---------------------------------------------------------------------------------

void CQRFPreView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = QColor::fromRgb(kBackground);
    // A quick picture takes precedence over the developed one, so Open has to clear it once
    // development is over.
    if (!quickPicture_.isNull()) {
        painter.fillRect(rect(), background);
        const QSize fitted = quickPicture_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, quickPicture_);
        return;
    }
    // The position comes from the current geometry but the size from the image itself, so between
    // a resize and its queued render the old picture is still drawn unscaled.
    const QRect r = displayImage_.isNull() ? QRect() : QRect(displayRect().topLeft(), displayImage_.size());
    if (r.isEmpty()) {
        painter.fillRect(rect(), background);
        return;
    }
    // The gray frame around the display rectangle, then the picture 1:1.
    const QRegion outside = QRegion(rect()).subtracted(QRegion(r));
    for (const QRect& part : outside) painter.fillRect(part, background);
    painter.drawImage(r.topLeft(), displayImage_);
    // Marks are left out during a drag, which spares the search for each intermediate picture.
    if (warningOn_ && !dragging_) {
        if (!warningComputed_) ComputeWarning();
        if (!warned_.empty()) {
            std::vector<QPoint> points;
            points.reserve(warned_.size());
            for (const WarnedPixel& w : warned_) points.emplace_back(r.x() + w.x, r.y() + w.y);
            painter.setPen(QColor(255, 0, 0));
            painter.drawPoints(points.data(), static_cast<int>(points.size()));
        }
    }
}

void CQRFPreView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // During a read there is nothing to render yet; Open works out the fit when the development is
    // finished.
    if (fileId_ == 0 || reading_) return;
    if (zoomIndex_ == kZoomFitIndex) {
        ComputeFit();
    } else {
        ClampOrigin();
    }
    UpdateNavigation();
    // A run of resize events queues a single render, which uses the geometry valid when it runs.
    // With this object as its context, the call is dropped if the view is destroyed first.
    if (!renderScheduled_) {
        renderScheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                renderScheduled_ = false;
                // Checked again, as the file may have been closed or a drag begun in the meantime;
                // the end of a drag renders anyway.
                if (fileId_ != 0 && !dragging_) RenderCurrent();
            },
            Qt::QueuedConnection);
    }
}

// --- Navigation ----------------------------------------------------------------------------------

void CQRFPreView::UpdateNavigation() {
    const bool zoomed = fileId_ != 0 && !displayImage_.isNull() && zoomIndex_ != kZoomFitIndex;
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    const bool needH = zoomed && v.zoomedWidth > v.displayWidth;
    const bool needV = zoomed && v.zoomedHeight > v.displayHeight;
    const int barW = vBar_->sizeHint().width();
    const int barH = hBar_->sizeHint().height();
    // Setting a range or value emits valueChanged. The flag makes OnBarMoved ignore it; otherwise
    // each render would set the bars and the bars would ask for another render.
    updatingBars_ = true;
    if (needH) {
        hBar_->setGeometry(0, height() - barH, width() - (needV ? barW : 0), barH);
        // The bars count zoomed pixels: a zoomed width of 3000 in a display of 800 gives a range
        // of 0..2200, a page of 800 and a single step of 100.
        hBar_->setRange(0, v.zoomedWidth - v.displayWidth);
        hBar_->setPageStep(v.displayWidth);
        hBar_->setSingleStep(std::max(1, v.displayWidth / 8));
        hBar_->setValue(ImageToZoomed(origin_.x(), percent_));
    }
    if (needV) {
        vBar_->setGeometry(width() - barW, 0, barW, height() - (needH ? barH : 0));
        vBar_->setRange(0, v.zoomedHeight - v.displayHeight);
        vBar_->setPageStep(v.displayHeight);
        vBar_->setSingleStep(std::max(1, v.displayHeight / 8));
        vBar_->setValue(ImageToZoomed(origin_.y(), percent_));
    }
    updatingBars_ = false;
    hBar_->setVisible(needH);
    vBar_->setVisible(needV);

    const bool showNavigator = (needH || needV) && !navigatorPicture_.isNull();
    if (showNavigator) {
        // The picture is turned only when the rotation differs from the one last handed over.
        // Opened at 270 and now at 90, it is turned by (90 - 270) % 360 + 360 = 180.
        if (navigatorShownRotation_ != rotation_) {
            // The picture was taken at the rotation of the opening; turn it on.
            const int turn = ((rotation_ - navigatorRotation_) % 360 + 360) % 360;
            navigator_->SetPicture(turn == 0 ? navigatorPicture_
                                             : navigatorPicture_.transformed(QTransform().rotate(turn)));
            navigatorShownRotation_ = rotation_;
        }
        const double w = std::max(1, imageWidth_), h = std::max(1, imageHeight_);
        // A display 800 wide at 200 percent shows 400 image pixels, which is 0.1 of an image 4000
        // wide.
        const double visibleW = double(v.displayWidth) * 100.0 / percent_;
        const double visibleH = double(v.displayHeight) * 100.0 / percent_;
        navigator_->SetVisiblePart(QRectF(origin_.x() / w, origin_.y() / h, visibleW / w, visibleH / h));
        // Moved after SetPicture, which may have changed the navigator's width, and kept clear of
        // the vertical bar.
        navigator_->move(width() - navigator_->width() - CPreviewNavigator::kMargin - (needV ? barW : 0),
                         CPreviewNavigator::kMargin);
    }
    navigator_->setVisible(showNavigator);
}

void CQRFPreView::OnBarMoved() {
    if (updatingBars_ || fileId_ == 0) return;
    // A hidden bar may still hold a value from an earlier zoom, so in that direction the present
    // origin is kept.
    const QPoint origin(hBar_->isVisible() ? ZoomedToImage(hBar_->value(), percent_) : origin_.x(),
                        vBar_->isVisible() ? ZoomedToImage(vBar_->value(), percent_) : origin_.y());
    if (origin == origin_) return;
    origin_ = origin;
    ClampOrigin();
    RenderCurrent();
    update();
}

void CQRFPreView::OnNavigatorCentre(QPointF centre) {
    if (fileId_ == 0 || zoomIndex_ == kZoomFitIndex) return;
    const QPoint point(int(centre.x() * imageWidth_), int(centre.y() * imageHeight_));
    const QPoint before = origin_;
    CentreOn(point, zoomIndex_, percent_);
    // Dragging on past an edge gives the same clamped origin again, and a render would show
    // nothing new.
    if (origin_ == before) return;
    RenderCurrent();
    update();
}

// Takes distances in zoomed pixels, positive to the right and down. When the view is already at
// the edge, the clamped origin does not change and no render is made.
void CQRFPreView::ScrollBy(int dx, int dy) {
    if (fileId_ == 0 || reading_ || dragging_) return;
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    const int zx = ClampZoomedOrigin(ImageToZoomed(origin_.x(), percent_) + dx, v.zoomedWidth, v.displayWidth);
    const int zy = ClampZoomedOrigin(ImageToZoomed(origin_.y(), percent_) + dy, v.zoomedHeight, v.displayHeight);
    const QPoint origin(ZoomedToImage(zx, percent_), ZoomedToImage(zy, percent_));
    if (origin == origin_) return;
    origin_ = origin;
    RenderCurrent();
    update();
}

void CQRFPreView::ZoomAround(QPoint widgetPoint, int steps) {
    if (fileId_ == 0 || reading_ || dragging_ || steps == 0) return;
    // Only the sign of steps counts; each call moves by one rate. The search starts from the
    // percentage, so it also works from a fit zoom that is not in the table.
    const int index = steps > 0 ? ZoomInIndex(percent_) : ZoomOutIndex(percent_);
    if (index < 0) return;
    // The image point under the pointer, or the centre when the pointer is
    // beside the picture.
    const QRect display = displayRect();
    if (!display.contains(widgetPoint)) widgetPoint = display.center();
    QPoint imagePoint;
    if (!ImagePointAt(widgetPoint, &imagePoint)) return;
    ClearToolMode(kToolGrayPoint);
    const int newPercent = ZoomTablePercent(index);
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, newPercent);
    // Places the same image point under the pointer again: point 1000 at 200 percent is 2000, and
    // with the pointer 300 inside the display the zoomed origin is 1700, or 850 in image pixels.
    // Near an edge the clamp wins and the point shifts.
    const int zx = ClampZoomedOrigin(ImageToZoomed(imagePoint.x(), newPercent) - (widgetPoint.x() - v.displayX),
                                     v.zoomedWidth, v.displayWidth);
    const int zy = ClampZoomedOrigin(ImageToZoomed(imagePoint.y(), newPercent) - (widgetPoint.y() - v.displayY),
                                     v.zoomedHeight, v.displayHeight);
    zoomIndex_ = index;
    percent_ = newPercent;
    origin_ = QPoint(ZoomedToImage(zx, percent_), ZoomedToImage(zy, percent_));
    RenderCurrent();
    update();
    emit viewStateChanged();
}

void CQRFPreView::wheelEvent(QWheelEvent* event) {
    if (fileId_ == 0 || reading_) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // One zoom rate per notch (120 eighths of a degree).
        wheelZoomRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
        // Fine-grained wheels send less than a notch at a time, so the rest is carried over: 50 +
        // 50 + 50 gives one step and leaves 30. Division truncates towards zero, so -150 gives -1
        // and leaves -30.
        const int steps = wheelZoomRemainder_ / 120;
        wheelZoomRemainder_ -= steps * 120;
        for (int i = 0; i < std::abs(steps); ++i) ZoomAround(event->position().toPoint(), steps > 0 ? 1 : -1);
        event->accept();
        return;
    }
    // A notch scrolls an eighth of the view; Shift turns the wheel sideways.
    const ViewPlacement v = PlaceView(width(), height(), imageWidth_, imageHeight_, percent_);
    // Multiplied before dividing, so partial notches still count: with a display 800 wide, a delta
    // of 120 scrolls 100 pixels and a delta of 12 scrolls 10. The minus sign makes turning the
    // wheel up move the view up.
    int dx = -delta.x() * std::max(1, v.displayWidth / 8) / 120;
    int dy = -delta.y() * std::max(1, v.displayHeight / 8) / 120;
    // A sideways delta that is already there is used as it is; only a purely vertical one is
    // turned.
    if ((event->modifiers() & Qt::ShiftModifier) && dx == 0) {
        dx = -delta.y() * std::max(1, v.displayWidth / 8) / 120;
        dy = 0;
    }
    ScrollBy(dx, dy);
    event->accept();
}

void CQRFPreView::keyPressEvent(QKeyEvent* event) {
    // Keys with other modifiers are passed on, but the keypad flag is allowed because arrow keys
    // can carry it. The view only emits the step; choosing the next file is left to whoever
    // receives the signal.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
        emit stepRequested(1);
        event->accept();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
        emit stepRequested(-1);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// --- CBatchPreView -------------------------------------------------------------------------------

CBatchPreView::CBatchPreView(QWidget* parent) : CQRFPreView(parent) {}

}  // namespace lumidesk
