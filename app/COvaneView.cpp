/*
 * Joins the view's parts together. The constructor builds the busy state, the stroke controller,
 * the scrolling, the screen and the input in declaration order, because each later part takes
 * references to earlier ones, and their callbacks emit the view's signals. Qt's paint, resize,
 * scroll, mouse, wheel, key and drag events are handed to ViewScreen, ViewScrolling and ViewInput.
 * SetModified, MarkSaved and ModifiedFromHistory share modified_ with RefreshCaption, which emits
 * captionChanged only when the shown text changes. Messages from the canvas dialog and the tool
 * box update the grid, the background or the brush, then repaint.
 */
#include "app/COvaneView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTabletEvent>
#include <utility>

#include "app/ListCompaction.h"
#include "app/PausingPrompts.h"
#include "app/PixelReport.h"
#include "app/QueuedInput.h"
#include "app/SettingsFile.h"
#include "brushes/StrokeJournalRecorder.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/RecoveryStore.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"
#include "toolbox/CDlgToolBox.h"

COvaneView::COvaneView(QWidget* parent, ViewOptions options)
    : QAbstractScrollArea(parent), options_(std::move(options)),
      busy_(*this, [this](const QString& text) { emit statusTextChanged(text); }),
      controller_(std::make_unique<StrokeController>(canvas_, *this)),
      scrolling_(*this, canvas_,
                 ViewScrolling::Listeners{[this](const QString& text) { emit zoomChanged(text); },
                                          [this] { WipeCursor(); }}),
      screen_(*viewport(), canvas_, scrolling_.Geometry(), controller_->Preview(),
              [this] { return busy_.Busy(); }),
      input_(*viewport(), *controller_, scrolling_, busy_, *this, options_.guidanceReturnMillis),
      compaction_(new ListCompaction(
          canvas_, [this] { return busy_.Busy(); }, this)) {
    SetPrompts(std::make_unique<QtShellPrompts>(this));
    setObjectName(QStringLiteral("COvaneView"));
    // With mouse tracking on, moves without a pressed button still reach the input part, so the
    // brush outline can follow the pointer.
    viewport()->setMouseTracking(true);
    // Qt does not clear the viewport before painting, so screen_.Paint must cover every rectangle
    // it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    // The view itself answers the controller's questions about drawing settings and takes its
    // messages.
    controller_->SetCanvasSettingsSource(this);
    controller_->SetMessageSink(this);
}

// The dialogs go first, while the controller still exists for DestroyDialogs to use. The recovery
// copy is deleted only when nothing is unsaved. The remaining owners are then released in this
// explicit order: recovery, controller, recorder, journal.
COvaneView::~COvaneView() {
    DestroyDialogs();
    // A view that goes without the close query (the session ends) keeps unsaved changes in the copy.
    if (recovery_ && !modified_) {
        recovery_->Store().DeleteOwnCopy();
    }
    recovery_.reset();
    controller_.reset();
    recorder_.reset();
    journal_.reset();
}

void COvaneView::SetPrompts(std::unique_ptr<ShellPrompts> prompts) {
    // A null prompts object is ignored, and any earlier prompts stay. A real one is wrapped so
    // that the busy state hears through WaitForUser when a prompt is waiting.
    if (prompts) {
        prompts_ = std::make_unique<PausingPrompts>(std::move(prompts),
                                                    [this](bool waiting) { busy_.WaitForUser(waiting); });
    }
}

QString COvaneView::SettingsPath() const {
    // A path given in the options wins; otherwise SettingsFile::Choose picks one from the
    // executable's path.
    if (!options_.settingsPath.isEmpty()) {
        return options_.settingsPath;
    }
    return SettingsFile::Choose(QCoreApplication::applicationFilePath());
}

void COvaneView::SetCaption(const QString& caption) {
    caption_ = caption;
    RefreshCaption();
}

void COvaneView::RefreshCaption() {
    // Before the start timer names the window there is no caption to mark.
    const QString shown = caption_.isEmpty() || modified_ == 0 ? caption_ : caption_ + QLatin1Char('*');
    // For example, caption "絵.mb" with modified_ 1 is shown as "絵.mb*". An unchanged result emits
    // nothing, so repeated refreshes cost no signal.
    if (shown == shownCaption_) {
        return;
    }
    shownCaption_ = shown;
    emit captionChanged(shownCaption_);
}

std::uint64_t COvaneView::UnrecordedChanges() const {
    // The background changes plus the recorder's failures: changes the journal never recorded.
    // MarkSaved and ModifiedFromHistory hand this count to the saved point together with the
    // journal.
    return backgroundFailures_ + (recorder_ ? recorder_->Failures() : 0);
}

void COvaneView::MarkSaved() {
    // Without a journal there is no step to mark, so the saved point is forgotten.
    // ModifiedFromHistory then reports modified after any undo or redo, because it requires a
    // journal.
    if (journal_) {
        savedPoint_.Mark(*journal_, UnrecordedChanges());
    } else {
        savedPoint_.Forget();
    }
    modified_ = 0;
    RefreshCaption();
}

void COvaneView::ModifiedFromHistory() {
    modified_ = journal_ && savedPoint_.Matches(*journal_, UnrecordedChanges()) ? 0 : 1;
    RefreshCaption();
}

// ---- Messages ----

void COvaneView::ShowMessage(const std::string& text) {
    prompts_->ShowMessage(QString::fromStdString(text));
}

// ---- Screen ----

bool COvaneView::CursorHidden() const {
    return !controller_->Preview().cursorCircle.onScreen;
}

void COvaneView::WipeCursor() {
    controller_->WipeCursor();
    viewport()->update();
    // The outline comes back at once where the pointer is, at the new zoom or scroll position, rather
    // than at the next move.
    input_.ShowOutlineAtPointer();
}

void COvaneView::ClearView() {
    viewport()->update();
}

void COvaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    screen_.Paint(painter, event->rect());
}

void COvaneView::PreviewChanged() {
    viewport()->update();
}

void COvaneView::RedrawAll() {
    ClearView();
    BeginBusy(ShellText::RedrawStatus);
    const InputDropScope dropInput;
    // Progress is reported as a percentage under the same redraw text.
    screen_.RenderAll(canvas_, [this](int percent) { ShowProgress(ShellText::RedrawStatus, percent); });
    // What was clicked or typed meanwhile is dropped while the busy cursor still says so (and again after
    // the command, for anything that comes later).
    DiscardQueuedInput();
    WipeCursor();
    EndBusy();
}

// ---- Zoom and scrolling ----

std::int32_t COvaneView::LowestRowInView() const {
    return scrolling_.Geometry().LowestRowInView(viewport()->height(), canvas_.height);
}

void COvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    scrolling_.SyncScrollBars();
}

void COvaneView::scrollContentsBy(int, int) {
    scrolling_.FollowScrollBars();
    // The dx and dy offsets are ignored: the scrolling part reads the new position from the scroll
    // bars, and the whole canvas is blitted again at it.
    BlitRect(UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1));
    WipeCursor();
}

// ---- Input ----

void COvaneView::StrokeEventHandled(bool ended) {
    // Every handled stroke event schedules compaction. Only a stroke's end can change what
    // commands are available, so only then is commandStateChanged emitted.
    ScheduleListCompaction();
    if (ended) {
        emit commandStateChanged();
    }
}

void COvaneView::ScheduleListCompaction() {
    compaction_->Schedule();
}

bool COvaneView::PenPressureEnabled() const {
    // Without a tool box, pressure is always used.
    return toolBox_ == nullptr || toolBox_->PenPressureEnabled();
}

bool COvaneView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        // Tablet press, move and release are consumed here and never reach the base class. Enter
        // and Leave notify the input part and then still go on to the base handling.
        return input_.Pen(static_cast<QTabletEvent*>(event));
    case QEvent::Enter:
        input_.PointerEntered();
        break;
    case QEvent::Leave:
        input_.PointerLeft();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void COvaneView::mousePressEvent(QMouseEvent* event) {
    input_.MousePress(event);
}

void COvaneView::mouseMoveEvent(QMouseEvent* event) {
    input_.MouseMove(event);
}

void COvaneView::mouseReleaseEvent(QMouseEvent* event) {
    input_.MouseRelease(event);
}

void COvaneView::mouseDoubleClickEvent(QMouseEvent* event) {
    input_.MouseDoubleClick(event);
}

void COvaneView::wheelEvent(QWheelEvent* event) {
    // What the input part does not take falls back to QAbstractScrollArea's own handling, such as
    // scrolling.
    if (!input_.Wheel(event)) {
        QAbstractScrollArea::wheelEvent(event);
    }
}

void COvaneView::keyPressEvent(QKeyEvent* event) {
    if (!input_.Key(event)) {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void COvaneView::dragEnterEvent(QDragEnterEvent* event) {
    input_.DragEnter(event);
}

void COvaneView::dragMoveEvent(QDragMoveEvent* event) {
    input_.DragMove(event);
}

void COvaneView::dropEvent(QDropEvent* event) {
    input_.Drop(event);
}

QString COvaneView::PixelInfoText(int clientX, int clientY) const {
    // The client point is mapped to image coordinates through the current zoom and scroll geometry
    // before the report is made.
    return PixelReportText(canvas_, scrolling_.Geometry().ClientToImage(clientX, clientY));
}

void COvaneView::PixelInfo(int clientX, int clientY) {
    const QString text = PixelInfoText(clientX, clientY);
    // A point outside the canvas gives empty text and shows no message.
    if (!text.isEmpty()) {
        prompts_->ShowMessage(text);
    }
}

// ---- Messages of the dialogs ----

GridSnapSettings COvaneView::GridSnap() const {
    GridSnapSettings s;
    // A spacing below 1 would divide by zero in snapping; such a grid is neither drawn nor snapped to.
    const GridSettings& grid = screen_.Grid();
    // For example, a grid marked shown with spacing 0 is reported as not shown.
    s.shown = grid.shown != 0 && grid.spacing >= 1;
    s.spacing = grid.spacing;
    s.snap = grid.snap != 0;
    return s;
}

CanvasDrawingSettings COvaneView::DrawingSettings() const {
    CanvasDrawingSettings s;
    // Without a canvas dialog, the settings keep their default values.
    if (canvasDialog_ != nullptr) {
        s.drawingArea = canvasDialog_->DrawingArea();
        s.heightMode = canvasDialog_->HeightMode();
        s.planeHeight = static_cast<float>(canvasDialog_->PlaneHeight());
    }
    return s;
}

void COvaneView::OnCanvasDialogMessage(int wParam, int) {
    // The two status cases return without a repaint, as do unknown messages and messages that
    // arrive with no dialog. The grid cases break out to blit the whole canvas and redraw the
    // outline.
    const UpdateRect whole = UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1);
    GridSettings& grid = screen_.Grid();
    switch (wParam) {
    case CanvasBackgroundChanging:
        SetStatusText(ShellText::BackgroundChanging);
        return;
    case CanvasBackgroundDone:
        SetStatusText(ShellText::BackgroundChanged);
        return;
    case CanvasBackgroundChanged: {
        if (canvasDialog_ == nullptr) {
            return;
        }
        const RasterImage& working = canvasDialog_->WorkingImage();
        // The working picture always has the canvas's size; any other picture would be read out of range.
        if (working.width != canvas_.width || working.height != canvas_.height ||
            working.bytesPerPixel != 3) {
            return;
        }
        canvas_.backgroundImage = working;
        canvas_.Compose(whole);
        ClearView();
        BlitRect(whole);
        WipeCursor();
        // The document keeps its background: a new one is a change to save, as a stroke is.
        SetModified();
        // A failed record is counted in backgroundFailures_, which UnrecordedChanges adds, so the
        // saved point can tell that this change is missing from the history.
        if (journal_ && journal_->RecordBackground() != Result::Success) {
            ++backgroundFailures_;
            prompts_->ShowMessage(QString::fromUtf8(ShellText::JournalError));
        }
        emit commandStateChanged();
        return;
    }
    case CanvasGridOn:
        if (canvasDialog_ == nullptr) {
            return;
        }
        grid.spacing = canvasDialog_->GridSpacing();
        {
            const QColor c = canvasDialog_->GridColour();
            // Each 0–255 channel is narrowed to a byte.
            grid.colour = RgbBytes{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                   static_cast<std::uint8_t>(c.blue())};
        }
        grid.snap = canvasDialog_->Snap() ? 1 : 0;
        grid.shown = 1;
        break;
    case CanvasGridOff:
        grid.shown = 0;
        // Spacing 0 also makes GridSnap report no grid until a later grid-on message sets a
        // spacing again.
        grid.spacing = 0;
        break;
    case CanvasSnapChanged:
        if (canvasDialog_ == nullptr) {
            return;
        }
        grid.snap = canvasDialog_->Snap() ? 1 : 0;
        break;
    default:
        return;
    }
    BlitRect(whole);
    WipeCursor();
}

void COvaneView::OnToolBoxMessage(int wParam, int lParam) {
    switch (wParam) {
    case ToolBoxBrushKindChosen:
    case ToolBoxSizeBarMoved:
        // Both a new brush kind and a moved size bar are handled by the controller re-reading its
        // brush. lParam is read only for the path kind.
        controller_->RefreshBrush();
        break;
    case ToolBoxPathKindChosen:
        controller_->SetPathKind(static_cast<PathKind>(lParam));
        break;
    default:
        break;
    }
}

void COvaneView::CopyBackgroundToDialog() {
    if (canvasDialog_ != nullptr) {
        // The dialog's working picture starts as the canvas's current background.
        canvasDialog_->SetWorkingImage(canvas_.backgroundImage);
    }
}

void COvaneView::DestroyDialogs() {
    // The brush source is cleared before the dialogs are deleted. A second call finds both
    // pointers null and deletes nothing.
    controller_->SetBrushSource(nullptr);
    delete toolBox_;
    toolBox_ = nullptr;
    delete canvasDialog_;
    canvasDialog_ = nullptr;
}
