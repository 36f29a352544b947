#include "app/COvaneView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabletEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/PainterKeys.h"
#include "app/PausingPrompts.h"
#include "app/QueuedInput.h"
#include "app/SettingsFile.h"
#include "app/ToolWindows.h"
#include "background/Grid.h"
#include "brushes/StrokeJournalRecorder.h"
#include "dialogs/CDlgBackground.h"
#include "engine/MemoryLimit.h"
#include "persistence/ImageBlock.h"
#include "persistence/PictureFile.h"
#include "persistence/RecoverySchedule.h"
#include "persistence/RecoveryStore.h"
#include "persistence/UndoJournal.h"
#include "qtshared/RasterImageQt.h"
#include "qtshared/ShellTexts.h"
#include "toolbox/CDlgToolBox.h"

namespace {
const QColor MarginColour(200, 200, 200);

QString ExecutableFolder() {
    const QString exe = QCoreApplication::applicationFilePath();
    const qsizetype slash = std::max(exe.lastIndexOf(QLatin1Char('/')), exe.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? exe.left(slash) : QDir::currentPath();
}
} // namespace

QString MachineDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

ResultCode CheckNewCanvasSize(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) {
        return Result::BelowMinimum;
    }
    if (!FitsInMemory(PaintCanvas::BytesNeeded(width, height))) {
        return Result::OutOfMemory;
    }
    if (!ImageBlockHolds(width, height, 3)) {
        return Result::AboveMaximum;
    }
    return Result::Success;
}

std::uint64_t NewCanvasBytes(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0) {
        return 0;
    }
    const std::uint64_t picture = SaturatingProduct(
        static_cast<std::uint64_t>(RasterImage::StrideFor(width, 3)), static_cast<std::uint64_t>(height));
    return SaturatingSum(PaintCanvas::BytesNeeded(width, height), SaturatingProduct(picture, 2));
}

bool NewCanvasIsLarge(std::int32_t width, std::int32_t height) {
    return NewCanvasBytes(width, height) > MemoryLimitBytes() / 4;
}

COvaneView::COvaneView(QWidget* parent, ViewOptions options)
    : QAbstractScrollArea(parent), options_(std::move(options)) {
    SetPrompts(std::make_unique<QtShellPrompts>(this));
    setObjectName(QStringLiteral("COvaneView"));
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    controller_ = std::make_unique<StrokeController>(canvas_, *this);
    controller_->SetCanvasSettingsSource(this);
    controller_->SetMessageSink(this);
}

COvaneView::~COvaneView() {
    if (busyCursor_ && !busyWaiting_) {
        QGuiApplication::restoreOverrideCursor();
    }
    DestroyDialogs();
    // A view that goes without the close query (the session ends) keeps unsaved changes in the copy.
    if (recovery_ && !modified_) {
        recovery_->DeleteOwnCopy();
    }
    recovery_.reset();
    controller_.reset();
    recorder_.reset();
    journal_.reset();
}

void COvaneView::SetPrompts(std::unique_ptr<ShellPrompts> prompts) {
    if (prompts) {
        prompts_ = std::make_unique<PausingPrompts>(std::move(prompts),
                                                    [this](bool waiting) { WaitForUser(waiting); });
    }
}

QString COvaneView::SettingsPath() const {
    if (!options_.settingsPath.isEmpty()) {
        return options_.settingsPath;
    }
    return SettingsFile::Choose(QCoreApplication::applicationFilePath());
}

void COvaneView::InitialUpdate() {
    if (initialised_) {
        return;
    }
    initialised_ = true;
    contentSize_ = ScrollSize{100, 100};
    SyncScrollBars();

    const QString undoFolder =
        options_.undoFolder.isEmpty() ? ExecutableFolder() + QStringLiteral("/UNDO") : options_.undoFolder;
    QString fallback = options_.undoFallbackFolder;
    if (fallback.isEmpty()) {
        const QString data = MachineDataFolder();
        if (!data.isEmpty()) {
            fallback = data + QStringLiteral("/UNDO");
        }
    }
    // The core takes folder names as UTF-8 on every system.
    journal_ =
        std::make_unique<UndoJournal>(undoFolder.toUtf8().toStdString(), fallback.toUtf8().toStdString());
    journal_->Init(canvas_);
    recorder_ = std::make_unique<StrokeJournalRecorder>(*journal_);
    controller_->SetRecorder(recorder_.get());

    LoadFileSettings();
    const ResultCode created = CreateCanvas(1280, 720);
    if (created != Result::Success) {
        ShowResultMessage(this, created);
        return;
    }
    if (journal_->Reset() != Result::Success) {
        prompts_->ShowMessage(QString::fromUtf8(ShellText::JournalError));
    }
    MarkSaved();
    StartRecovery();
    buttonDown_ = 0;
    mouseMode_ = 1;
    geometry_.zoomStep = 1.2f;

    if (options_.createDialogs) {
        // The dialogs are first shown by the settings, once they are where they belong: a window placed
        // before it is first shown is framed exactly there.
        toolBox_ = new CDlgToolBox(this, this);
        ToolWindow::Attach(toolBox_);
        controller_->SetBrushSource(toolBox_);
        canvasDialog_ = new CDlgBackground(this, this);
        ToolWindow::Attach(canvasDialog_);
        // Its picture files are chosen where the program's other file dialogs start.
        canvasDialog_->chooseBitmapFile = [this] {
            const QString path =
                prompts_->OpenFileName(QString::fromUtf8(ShellText::OpenTitle),
                                       QtFileFilter(ShellText::PictureFilter), DialogFolder());
            RememberDialogFolder(path);
            return path;
        };
        CopyBackgroundToDialog();
        // Tool windows shown before the main window would be stacked under it once it comes up.
        if (window()->isVisible()) {
            PlaceDialogs();
        } else {
            window()->installEventFilter(this);
        }
    }
    keys_ = new PainterKeys(this);
    QTimer::singleShot(100, this, &COvaneView::OnStartTimer);
    emit commandStateChanged();
}

void COvaneView::PlaceDialogs() {
    if (dialogsPlaced_ || toolBox_ == nullptr || canvasDialog_ == nullptr) {
        return;
    }
    dialogsPlaced_ = true;
    bool penPressure = true;
    SettingsFile::Read(SettingsPath(), toolBox_, canvasDialog_, &toolBox_->Palette(), QRect(),
                       ToolWindow::FreeAreaBeside(*this), &penPressure);
    toolBox_->SetPenPressureEnabled(penPressure);
    // Once the window manager has framed them and they stand where they belong, so that a question asked
    // at start comes in front of them rather than under them.
    QTimer::singleShot(SettingsFile::FrameSettleMilliseconds + 50, this, &COvaneView::OnToolWindowsPlaced);
}

bool COvaneView::ReadyForQuestions() const {
    return toolWindowsPlaced_ || (toolBox_ == nullptr && canvasDialog_ == nullptr);
}

void COvaneView::OnToolWindowsPlaced() {
    if (toolWindowsPlaced_) {
        return;
    }
    toolWindowsPlaced_ = true;
    if (std::exchange(recoveryOfferWaiting_, false)) {
        OfferRecoveryCopies();
    }
    if (startTimerDone_ && !startFile_.isEmpty()) {
        OpenStartFile(std::exchange(startFile_, QString()));
    }
}

bool COvaneView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Show) {
        window()->removeEventFilter(this);
        // After the main window's own showing has gone out to the window manager.
        QTimer::singleShot(0, this, &COvaneView::PlaceDialogs);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void COvaneView::OnStartTimer() {
    if (startTimerDone_) {
        return;
    }
    // A redraw that lets the window paint meanwhile is finished first.
    if (busyCursor_) {
        QTimer::singleShot(100, this, &COvaneView::OnStartTimer);
        return;
    }
    startTimerDone_ = true;
    SetCaption(QString::fromUtf8(AppTitle));
    controller_->RefreshBrush();
    // After the caption, so that a document opened from outside keeps its path there.
    if (!startFile_.isEmpty()) {
        OpenStartFile(std::exchange(startFile_, QString()));
    }
}

void COvaneView::OpenStartFile(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // After the start, and after the offer of a painting left by a program that did not end properly.
    if (!startTimerDone_ || recoveryOfferWaiting_) {
        startFile_ = path;
        return;
    }
    if (HasPictureExtension(path.toUtf8().toStdString())) {
        // A painting already there (one restored from a recovery copy) is offered for saving first.
        if (MaybeSave()) {
            NewFromImageFile(path);
        }
    } else {
        OpenCommand(path);
    }
    DiscardInputMadeWhileBusy();
    emit commandStateChanged();
}

void COvaneView::SetCaption(const QString& caption) {
    caption_ = caption;
    RefreshCaption();
}

void COvaneView::RefreshCaption() {
    // Before the start timer names the window there is no caption to mark.
    const QString shown = caption_.isEmpty() || modified_ == 0 ? caption_ : caption_ + QLatin1Char('*');
    if (shown == shownCaption_) {
        return;
    }
    shownCaption_ = shown;
    emit captionChanged(shownCaption_);
}

std::uint64_t COvaneView::UnrecordedChanges() const {
    return backgroundFailures_ + (recorder_ ? recorder_->Failures() : 0);
}

void COvaneView::MarkSaved() {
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

// ---- Status, busy state, progress ----

void COvaneView::SetStatusText(const std::string& text) {
    statusText_ = QString::fromStdString(text);
    statusSince_.start();
    emit statusTextChanged(statusText_);
}

void COvaneView::BeginBusy(const char* text) {
    busyStart_.start();
    busyWorked_ = 0;
    busySinceInput_ = true;
    if (text != nullptr) {
        SetStatusText(text);
    }
    if (busyCursor_ && !busyWaiting_) {
        QGuiApplication::restoreOverrideCursor();
    }
    busyWaiting_ = false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    busyCursor_ = true;
}

void COvaneView::WaitForUser(bool waiting) {
    if (waiting) {
        // The time the user takes to answer is not the work's; the box gets the ordinary pointer.
        if (busyCursor_ && !busyWaiting_) {
            busyWaiting_ = true;
            busyWorked_ += busyStart_.elapsed();
            QGuiApplication::restoreOverrideCursor();
        }
        ++waitDepth_;
        return;
    }
    if (waitDepth_ > 0 && --waitDepth_ == 0 && busyWaiting_) {
        busyWaiting_ = false;
        busyStart_.start();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void COvaneView::ShowBusyNow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    window()->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void COvaneView::DiscardInputMadeWhileBusy() {
    if (std::exchange(busySinceInput_, false)) {
        DiscardQueuedInput();
    }
}

void COvaneView::EndBusy() {
    const std::int64_t running = busyStart_.isValid() && !busyWaiting_ ? busyStart_.elapsed() : 0;
    statusText_ = BusyTimeText(busyWorked_ + running);
    statusSince_.start();
    emit statusTextChanged(statusText_);
    if (busyCursor_ && !busyWaiting_) {
        QGuiApplication::restoreOverrideCursor();
    }
    busyCursor_ = false;
    busyWaiting_ = false;
    busyWorked_ = 0;
}

void COvaneView::ShowProgress(const std::string& text, int percent) {
    statusText_ = ProgressText(QString::fromStdString(text), percent);
    statusSince_.start();
    emit statusTextChanged(statusText_);
}

void COvaneView::ReportProgress(int phase, int percent) {
    // Documents report every record, but the pane changes only ten times and each change repaints at
    // once: repainting an unchanged text for every record made saving large paintings crawl.
    if (ProgressText(ProgressKindText(phase), percent) == statusText_) {
        return;
    }
    ShowProgress(ProgressKindText(phase).toStdString(), percent);
}

void COvaneView::ShowMessage(const std::string& text) {
    prompts_->ShowMessage(QString::fromStdString(text));
}

// ---- Display ----

bool COvaneView::CursorHidden() const {
    return !controller_->Preview().cursorCircle.onScreen;
}

void COvaneView::WipeCursor() {
    controller_->WipeCursor();
    viewport()->update();
    // The outline comes back at once where the pointer is, at the new zoom or scroll position, rather
    // than at the next move.
    ShowOutlineAtPointer();
}

void COvaneView::ShowOutlineAtPointer() {
    if (!initialised_ || !pointerInside_ || mouseMode_ != 1 || panning_ || spaceHeld_ || penDown_) {
        return;
    }
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos(viewport()->screen()));
    if (!viewport()->rect().contains(p)) {
        return;
    }
    controller_->ShowBrushOutline(controller_->SnapToGrid(WindowPoint{p.x(), p.y()}));
}

void COvaneView::ClearView() {
    viewport()->update();
}

void COvaneView::RecreateDisplayImage(std::int32_t width, std::int32_t height) {
    screenImage_ = QImage();
    if (displayImage_.CreateRgb(width, height) != Result::Success) {
        return;
    }
    displayImage_.FillCheckerboard(20, 0, 0, 0);
    screenImage_ = ToQImage(displayImage_);
    zoomed_.Clear();
    displayStale_ = true;
}

void COvaneView::BlitRect(const UpdateRect& rect) {
    const UpdateRect done = RefreshDisplay(rect);
    if (done.valid) {
        PutOnScreen(TopDownRect(displayImage_.height, done.x0, done.y0, done.x1, done.y1));
    }
}

UpdateRect COvaneView::RefreshDisplay(const UpdateRect& rect) {
    if (!rect.valid) {
        return UpdateRect::Empty();
    }
    if (displayImage_.CopyRect(canvas_.renderedImage, rect) != Result::Success) {
        return UpdateRect::Empty();
    }
    if (grid_.shown) {
        DrawGrid(displayImage_, rect, grid_.spacing, grid_.colour);
    }
    UpdateRect clipped = rect;
    clipped.Clamp(displayImage_.width, displayImage_.height);
    CopyRectToQImage(displayImage_, clipped.x0, clipped.y0, clipped.x1, clipped.y1, screenImage_);
    // A shrunk picture of another zoom is made anew when it is next painted.
    if (zoomed_.Matches(screenImage_, geometry_.Zoom())) {
        zoomed_.Update(screenImage_,
                       TopDownRect(displayImage_.height, clipped.x0, clipped.y0, clipped.x1, clipped.y1));
    }
    return clipped;
}

QRectF COvaneView::ImageRectOnClient(const QRect& r) const {
    const FloatRect& d = geometry_.displayRect;
    const FloatRect& s = geometry_.sourceRect;
    const qreal z = geometry_.Zoom();
    return QRectF(d.x + (r.x() - s.x) * z, d.y + (r.y() - s.y) * z, r.width() * z, r.height() * z);
}

void COvaneView::PutOnScreen(const QRect& imageRect) {
    const QRect client = ImageRectOnClient(imageRect).toAlignedRect().adjusted(-1, -1, 1, 1);
    // Long operations run without returning to the event loop; they are shown as they go.
    if (busyCursor_) {
        viewport()->repaint(client);
    } else {
        viewport()->update(client);
    }
}

void COvaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int cw = viewport()->width();
    const int ch = viewport()->height();
    const FloatRect& d = geometry_.displayRect;
    const int top = static_cast<int>(d.y);
    const int bottom = static_cast<int>(d.y + d.height);
    const int left = static_cast<int>(d.x);
    const int right = static_cast<int>(d.x + d.width);
    if (top > 0) {
        painter.fillRect(QRect(0, 0, cw, top), MarginColour);
    }
    if (bottom < ch) {
        painter.fillRect(QRect(0, bottom, cw, ch - bottom), MarginColour);
    }
    if (left > 0) {
        painter.fillRect(QRect(0, 0, left, ch), MarginColour);
    }
    if (right < cw) {
        painter.fillRect(QRect(right, 0, cw - right, ch), MarginColour);
    }

    // Every change of the rendered canvas reaches the display picture through BlitRect; only a display
    // picture made anew still shows its checkerboard and takes the whole canvas here.
    if (displayStale_ && !screenImage_.isNull()) {
        displayStale_ = false;
        RefreshDisplay(UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1));
    }
    if (!screenImage_.isNull()) {
        const QRectF target(d.x, d.y, d.width, d.height);
        const QRectF exposed = QRectF(event->rect()).intersected(target);
        const float zoom = geometry_.Zoom();
        if (!exposed.isEmpty() && zoom < 1.0f) {
            if (!zoomed_.Matches(screenImage_, zoom)) {
                zoomed_.Rebuild(screenImage_, zoom);
            }
            // Screen pixels that average the picture pixels they cover, drawn one to one.
            painter.save();
            painter.setClipRect(exposed);
            painter.drawImage(QPointF(std::round(d.x), std::round(d.y)), zoomed_.Image());
            painter.restore();
        } else if (!exposed.isEmpty()) {
            const qreal z = zoom;
            const int w = screenImage_.width();
            const int h = screenImage_.height();
            // Only the exposed part is scaled, with one pixel more on each side for the smoothing.
            const int sx0 = std::max(0, static_cast<int>(std::floor((exposed.left() - d.x) / z)) - 1);
            const int sy0 = std::max(0, static_cast<int>(std::floor((exposed.top() - d.y) / z)) - 1);
            const int sx1 = std::min(w, static_cast<int>(std::ceil((exposed.right() - d.x) / z)) + 1);
            const int sy1 = std::min(h, static_cast<int>(std::ceil((exposed.bottom() - d.y) / z)) + 1);
            if (sx1 > sx0 && sy1 > sy0) {
                const QRect source(sx0, sy0, sx1 - sx0, sy1 - sy0);
                painter.save();
                painter.setClipRect(exposed);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, z != 1.0);
                painter.drawImage(ImageRectOnClient(source), screenImage_, source);
                painter.restore();
            }
        }
    }
    PaintPreview(painter);
}

void COvaneView::PaintPreview(QPainter& painter) const {
    const ViewMapping m = geometry_.Mapping();
    const float z = m.Zoom();
    auto toWindow = [&](float x, float y) {
        return QPointF((x - m.sourceX) * z + m.displayX, (y - m.sourceY) * z + m.displayY);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrush(Qt::NoBrush);
    const PreviewShape* outline = &controller_->Preview().cursorCircle;
    const FloatRect& d = geometry_.displayRect;
    controller_->Preview().ForEach([&](const PreviewShape& shape) {
        if (!shape.onScreen || shape.kind == PreviewKind::None) {
            return;
        }
        // The brush outline shows where paint lands: on the picture, never over the grey around it.
        if (&shape == outline) {
            painter.setClipRect(QRectF(d.x, d.y, d.width, d.height));
        } else {
            painter.setClipping(false);
        }
        painter.setPen(QPen(Qt::white, std::max(1, shape.penWidth)));
        switch (shape.kind) {
        case PreviewKind::Polyline: {
            if (shape.points.empty()) {
                break;
            }
            QPainterPath path(toWindow(shape.points[0].x, shape.points[0].y));
            for (std::size_t i = 1; i < shape.points.size(); ++i) {
                path.lineTo(toWindow(shape.points[i].x, shape.points[i].y));
            }
            painter.drawPath(path);
            break;
        }
        case PreviewKind::Circle:
            painter.drawEllipse(QRectF(toWindow(shape.left, shape.top), toWindow(shape.right, shape.bottom)));
            break;
        case PreviewKind::Arc: {
            const QPointF c = toWindow(shape.centre.x, shape.centre.y);
            const qreal r = shape.radius * z;
            QPainterPath path;
            const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
            path.arcMoveTo(box, shape.ScreenStartAngle());
            path.arcTo(box, shape.ScreenStartAngle(), shape.ScreenSweep());
            painter.drawPath(path);
            break;
        }
        case PreviewKind::None:
            break;
        }
    });
    painter.restore();
}

void COvaneView::PreviewChanged() {
    viewport()->update();
}

std::int32_t COvaneView::LowestRowInView() const {
    // The picture row at the bottom edge of the view, counted from the top as the picture is drawn; canvas
    // rows count from the bottom.
    const FloatRect& d = geometry_.displayRect;
    const FloatRect& s = geometry_.sourceRect;
    const double zoom = static_cast<double>(geometry_.Zoom());
    if (!(zoom > 0.0) || canvas_.height < 1) {
        return 0;
    }
    const double below = static_cast<double>(s.y) +
                         (static_cast<double>(viewport()->height()) - static_cast<double>(d.y)) / zoom;
    const double row = static_cast<double>(canvas_.height) - std::ceil(below);
    return static_cast<std::int32_t>(std::clamp(row, 0.0, static_cast<double>(canvas_.height - 1)));
}

void COvaneView::RedrawAll() {
    ClearView();
    BeginBusy(ShellText::RedrawStatus);
    const std::int32_t height = canvas_.height;
    // Bands of five rows, the rows in view first, go on the screen as they are finished, with the
    // progress in the status bar; the picture equals one render of the whole canvas, with no seams where
    // the bands meet. The window is brought up to date a few times a second (what was drawn, the
    // progress, the busy cursor over the canvas), not after every band: that would cost time of its own.
    UpdateRect all = UpdateRect::Make(0, 0, canvas_.width - 1, height - 1);
    std::int64_t rowsDone = 0;
    UpdateRect unshown = UpdateRect::Empty();
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto show = [&] {
        if (unshown.valid) {
            PutOnScreen(TopDownRect(displayImage_.height, unshown.x0, unshown.y0, unshown.x1, unshown.y1));
            unshown = UpdateRect::Empty();
        }
        InputDropScope::ShowWork();
        sinceShown.restart();
    };
    const InputDropScope dropInput;
    show();
    canvas_.BeginOperation();
    canvas_.RenderInBands(
        all, kRedrawBandRows,
        [&](const UpdateRect& done) {
            rowsDone += done.y1 - done.y0 + 1;
            ShowProgress(ShellText::RedrawStatus, static_cast<int>(static_cast<float>(rowsDone) /
                                                                   static_cast<float>(height) * 100.0f));
            const UpdateRect refreshed = RefreshDisplay(done);
            if (refreshed.valid) {
                unshown.Union(refreshed);
            }
            if (sinceShown.elapsed() >= kRedrawShowMilliseconds) {
                show();
            }
        },
        // Bands keep their places (multiples of five rows), so there are as many as from the bottom.
        LowestRowInView() / kRedrawBandRows * kRedrawBandRows);
    canvas_.EndOperation();
    show();
    // What was clicked or typed meanwhile is dropped while the busy cursor still says so (and again after
    // the command, for anything that comes later).
    DiscardQueuedInput();
    WipeCursor();
    EndBusy();
}

// ---- Geometry, zoom, scrolling ----

void COvaneView::UpdateScrollSizes() {
    contentSize_ = geometry_.ScrollSizes(canvas_.width, canvas_.height);
    SyncScrollBars();
    // Every change of the zoom ends here.
    const QString zoom = QString::fromStdString(ZoomPercentText(geometry_.Zoom()));
    if (zoom != zoomText_) {
        zoomText_ = zoom;
        emit zoomChanged(zoomText_);
    }
}

void COvaneView::SyncScrollBars() {
    const QSize client = viewport()->size();
    auto setBar = [](QScrollBar* bar, int content, int visible) {
        bar->setRange(0, std::max(0, content - visible));
        bar->setPageStep(std::max(1, content / 10));
        bar->setSingleStep(std::max(1, content / 100));
    };
    setBar(horizontalScrollBar(), contentSize_.width, client.width());
    setBar(verticalScrollBar(), contentSize_.height, client.height());
    geometry_.SetScrollPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void COvaneView::ScrollToOrigin() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    geometry_.SetScrollPosition(0, 0);
}

void COvaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    SyncScrollBars();
}

void COvaneView::scrollContentsBy(int, int) {
    geometry_.SetScrollPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
    BlitRect(UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1));
    WipeCursor();
}

// The zoom commands (menu, tool bar and keys) zoom about the middle of what the view shows of the
// picture and bring that point to the middle of the view, as far as the scroll range allows: while the
// picture fills the view its middle stays where it is; a picture smaller than the view stays at the
// top-left, and once it outgrows the view its middle comes to the middle.
QPoint COvaneView::ZoomCentre() const {
    const FloatRect& d = geometry_.displayRect;
    const QRectF shown = QRectF(viewport()->rect()).intersected(QRectF(d.x, d.y, d.width, d.height));
    const QPointF centre = shown.isEmpty() ? QRectF(viewport()->rect()).center() : shown.center();
    return QPoint(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
}

void COvaneView::ZoomStep(bool in) {
    const QPoint from = ZoomCentre();
    const QPoint to(viewport()->width() / 2, viewport()->height() / 2);
    ScrollToZoomed(geometry_.ZoomMoving(in, from.x(), from.y(), to.x(), to.y()));
}

void COvaneView::ZoomIn() {
    ZoomStep(true);
}

void COvaneView::ZoomOut() {
    ZoomStep(false);
}

void COvaneView::ZoomActual() {
    geometry_.ZoomActual();
    UpdateScrollSizes();
    ScrollToOrigin();
    geometry_.ZeroOrigins();
    WipeCursor();
}

void COvaneView::ZoomFit() {
    const QSize client = viewport()->size();
    if (!geometry_.ZoomFit(client.width(), client.height(), canvas_.width, canvas_.height)) {
        return;
    }
    UpdateScrollSizes();
    ScrollToOrigin();
    geometry_.ZeroOrigins();
    WipeCursor();
}

void COvaneView::ZoomAt(bool in, QPoint client) {
    ScrollToZoomed(geometry_.ZoomAbout(in, client.x(), client.y()));
}

void COvaneView::ScrollToZoomed(const ScrollPosition& target) {
    UpdateScrollSizes();
    // The scroll bars keep the position inside the range; where the picture is smaller than the window it
    // stays at the top-left, as after the zoom commands.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(target.x)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(target.y)));
    geometry_.SetScrollPosition(horizontalScrollBar()->value(), verticalScrollBar()->value());
    WipeCursor();
}

void COvaneView::wheelEvent(QWheelEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A wheel that only turns sideways (some mice, touchpads) counts as the same turn.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (mods & Qt::ControlModifier) {
        // A notch of 120 is one zoom step; finer wheels add up to it.
        wheelZoomDelta_ += delta;
        const QPoint at = event->position().toPoint();
        while (wheelZoomDelta_ >= 120) {
            wheelZoomDelta_ -= 120;
            ZoomAt(true, at);
        }
        while (wheelZoomDelta_ <= -120) {
            wheelZoomDelta_ += 120;
            ZoomAt(false, at);
        }
        event->accept();
        return;
    }
    if (mods & Qt::ShiftModifier) {
        // Sideways by as many lines as the plain wheel scrolls upright; turning away scrolls right.
        QScrollBar* bar = horizontalScrollBar();
        wheelSideways_ +=
            static_cast<double>(delta) / 120.0 * QApplication::wheelScrollLines() * bar->singleStep();
        const int move = static_cast<int>(wheelSideways_);
        wheelSideways_ -= move;
        bar->setValue(bar->value() - move);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---- Mouse ----

void COvaneView::RouteStroke(StrokeEvent type, const QPoint& position, float pressure) {
    if (mouseMode_ != 1 || !initialised_) {
        return;
    }
    const WindowPoint snapped = controller_->SnapToGrid(WindowPoint{position.x(), position.y()});
    controller_->SetPenPressure(pressure);
    controller_->HandleStrokeEvent(type, snapped);
    controller_->SetPenPressure(1.0f);
    // A path that took long to paint: clicks made meanwhile start no new one.
    DiscardInputMadeWhileBusy();
    ScheduleListCompaction();
    if (type != StrokeEvent::Move) {
        // A path that ended without a word (a commit that failed quietly) leaves the line to its guidance.
        if (statusText_.isEmpty() && !controller_->PathUnderWay()) {
            controller_->ShowGuidance(controller_->Brush().pathKind);
        }
        emit commandStateChanged();
    }
}

bool COvaneView::PenPressureEnabled() const {
    return toolBox_ == nullptr || toolBox_->PenPressureEnabled();
}

bool COvaneView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return PenEvent(static_cast<QTabletEvent*>(event));
    case QEvent::Enter:
        pointerInside_ = true;
        ShowOutlineAtPointer();
        ShowGuidanceAgain();
        return QAbstractScrollArea::viewportEvent(event);
    case QEvent::Leave:
        // For any window, a dialog that opens over the view included: the outline would stay behind.
        pointerInside_ = false;
        controller_->HideBrushOutline();
        return QAbstractScrollArea::viewportEvent(event);
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

bool COvaneView::PenEvent(QTabletEvent* event) {
    // Only the tip paints through here; the pen's side buttons and a pen moving with one of them held
    // come back as mouse events (the right button, the middle-button pan).
    const bool tip = event->type() == QEvent::TabletMove
                         ? (event->buttons() & ~Qt::MouseButtons(Qt::LeftButton)) == Qt::NoButton
                         : event->button() == Qt::LeftButton;
    // Space held, or Ctrl with the press, makes the pen's touch the mouse's: a pan or a colour pick.
    const bool picks =
        event->type() == QEvent::TabletPress && event->modifiers().testFlag(Qt::ControlModifier);
    if (!tip || panning_ || (spaceHeld_ && !penDown_) || picks) {
        event->ignore();
        return false;
    }
    event->accept();
    const QPoint p = event->position().toPoint();
    const float pressure = PenPressureEnabled() ? static_cast<float>(event->pressure()) : 1.0f;
    switch (event->type()) {
    case QEvent::TabletPress:
        penDown_ = true;
        buttonDown_ = 1;
        RouteStroke(StrokeEvent::ButtonDown, p, pressure);
        break;
    case QEvent::TabletMove:
        if (penDown_ && !(event->buttons() & Qt::LeftButton)) {
            // The tip is up again though its release never came (lifted outside the window): the stroke
            // ends here, as it would have at the release.
            penDown_ = false;
            if (buttonDown_) {
                RouteStroke(StrokeEvent::ButtonUp, p, pressure);
                buttonDown_ = 0;
            }
        }
        RouteStroke(StrokeEvent::Move, p, pressure);
        break;
    default:
        penDown_ = false;
        if (buttonDown_) {
            RouteStroke(StrokeEvent::ButtonUp, p, pressure);
            buttonDown_ = 0;
        }
        break;
    }
    return true;
}

void COvaneView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // While the pen touches, mouse copies of its events would paint a second time.
    if (penDown_ && event->button() == Qt::LeftButton) {
        return;
    }
    if (panning_) {
        return; // one pan at a time; the other button waits for it to end
    }
    // The middle button pans, and so does the left one while Space is held, unless a freehand drag is
    // under way (Space came in the middle of it).
    const bool spacePan = event->button() == Qt::LeftButton && spaceHeld_ && !buttonDown_;
    if (event->button() == Qt::MiddleButton || spacePan) {
        panning_ = true;
        panButton_ = event->button();
        panStart_ = p;
        panScroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
        controller_->HideBrushOutline();
    } else if (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier) &&
               !buttonDown_) {
        // Ctrl + click picks the colour under the pointer and stays with the current brush.
        PickColourAt(p);
    } else if (event->button() == Qt::LeftButton) {
        buttonDown_ = 1;
        RouteStroke(StrokeEvent::ButtonDown, p);
    } else if (event->button() == Qt::RightButton) {
        if (event->modifiers() & Qt::ShiftModifier) {
            PixelInfo(p.x(), p.y());
        } else {
            RouteStroke(StrokeEvent::RightDown, p);
        }
    }
}

void COvaneView::mouseMoveEvent(QMouseEvent* event) {
    if (panning_) {
        // The picture follows the hand: dragging left shows more of the right.
        const QPoint moved = event->position().toPoint() - panStart_;
        horizontalScrollBar()->setValue(panScroll_.x() - moved.x());
        verticalScrollBar()->setValue(panScroll_.y() - moved.y());
        return;
    }
    if (penDown_) {
        return;
    }
    const QPoint p = event->position().toPoint();
    pointerInside_ = viewport()->rect().contains(p);
    // Space held: the hand is over the picture, not the brush (a freehand drag under way goes on).
    if (spaceHeld_ && !buttonDown_) {
        return;
    }
    RouteStroke(StrokeEvent::Move, p);
    // While a held button drags outside the view the moves still come; the outline is not drawn there.
    if (!pointerInside_) {
        controller_->HideBrushOutline();
    } else {
        ShowGuidanceAgain();
    }
}

void COvaneView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        controller_->CancelStroke();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void COvaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_ && event->button() == panButton_) {
        EndPan();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        return;
    }
    if (event->button() != Qt::LeftButton || !buttonDown_ || penDown_) {
        return;
    }
    RouteStroke(StrokeEvent::ButtonUp, event->position().toPoint());
    buttonDown_ = 0;
}

void COvaneView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a pan or of a colour pick ends no path.
    if (panning_ || spaceHeld_ || event->modifiers().testFlag(Qt::ControlModifier)) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        RouteStroke(StrokeEvent::DoubleClick, event->position().toPoint());
    }
}

QString COvaneView::PixelInfoText(int clientX, int clientY) const {
    const CanvasPoint p = geometry_.ClientToImage(clientX, clientY);
    if (!canvas_.HasBuffers()) {
        return QString();
    }
    if (p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(canvas_.width) ||
        p.y >= static_cast<float>(canvas_.height)) {
        // Outside the picture there is no surface to report; say so rather than staying silent.
        return QString::asprintf("ix; %d, iy; %d", static_cast<int>(std::floor(p.x)),
                                 static_cast<int>(std::floor(p.y))) +
               QStringLiteral("\nキャンバスの外です。絵の具はありません。");
    }
    const int column = static_cast<int>(p.x);
    const int row = static_cast<int>(p.y);
    std::vector<std::int32_t> ids;
    PaintColour colour;
    canvas_.PickAt(column, row, ids, colour);
    const SurfaceRecord& record = canvas_.Surface(column, row);
    const float base = canvas_.BaseHeight(p.x, p.y, 2.0f);
    QStringList lines;
    lines << QString::asprintf("ix; %d, iy; %d", column, row);
    lines << QString::asprintf("ピクセル色 (%d %d %d)", static_cast<int>(colour.red * 255.0f),
                               static_cast<int>(colour.green * 255.0f),
                               static_cast<int>(colour.blue * 255.0f));
    lines << QString::asprintf("ピクセルのメタボール数: %d, 全メタボール数: %d", static_cast<int>(ids.size()),
                               canvas_.store ? canvas_.store->Count() : 0);
    lines << QString::asprintf("ピクセル占有率: %f", static_cast<double>(record.coverage));
    lines << QString::asprintf("表面のZ値: %f", static_cast<double>(record.surfaceZ));
    lines << QString::asprintf("基本Z値: %f", static_cast<double>(base));
    return lines.join(QLatin1Char('\n'));
}

void COvaneView::PixelInfo(int clientX, int clientY) {
    const QString text = PixelInfoText(clientX, clientY);
    if (!text.isEmpty()) {
        prompts_->ShowMessage(text);
    }
}

// ---- Dropped files ----

void COvaneView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void COvaneView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void COvaneView::dropEvent(QDropEvent* event) {
    // A file dropped while a long operation shows itself (a redraw lets the window paint) waits for none.
    if (busyCursor_) {
        event->ignore();
        return;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            OpenCommand(url.toLocalFile());
            DiscardInputMadeWhileBusy();
            return;
        }
    }
}

// ---- Messages of the dialogs ----

GridSnapSettings COvaneView::GridSnap() const {
    GridSnapSettings s;
    // A spacing below 1 would divide by zero in snapping; such a grid is neither drawn nor snapped to.
    s.shown = grid_.shown != 0 && grid_.spacing >= 1;
    s.spacing = grid_.spacing;
    s.snap = grid_.snap != 0;
    return s;
}

CanvasDrawingSettings COvaneView::DrawingSettings() const {
    CanvasDrawingSettings s;
    if (canvasDialog_ != nullptr) {
        s.drawingArea = canvasDialog_->DrawingArea();
        s.heightMode = canvasDialog_->HeightMode();
        s.planeHeight = static_cast<float>(canvasDialog_->PlaneHeight());
    }
    return s;
}

void COvaneView::OnCanvasDialogMessage(int wParam, int) {
    const UpdateRect whole = UpdateRect::Make(0, 0, canvas_.width - 1, canvas_.height - 1);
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
        grid_.spacing = canvasDialog_->GridSpacing();
        {
            const QColor c = canvasDialog_->GridColour();
            grid_.colour = RgbBytes{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                    static_cast<std::uint8_t>(c.blue())};
        }
        grid_.snap = canvasDialog_->Snap() ? 1 : 0;
        grid_.shown = 1;
        break;
    case CanvasGridOff:
        grid_.shown = 0;
        grid_.spacing = 0;
        break;
    case CanvasSnapChanged:
        if (canvasDialog_ == nullptr) {
            return;
        }
        grid_.snap = canvasDialog_->Snap() ? 1 : 0;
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
        canvasDialog_->SetWorkingImage(canvas_.backgroundImage);
    }
}

void COvaneView::DestroyDialogs() {
    controller_->SetBrushSource(nullptr);
    delete toolBox_;
    toolBox_ = nullptr;
    delete canvasDialog_;
    canvasDialog_ = nullptr;
}
