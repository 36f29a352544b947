// The view's start: the journal, the first canvas and the tool windows at the first showing; the
// tool windows placed where the settings file says once the main window is shown; the start timer; and
// the file given from outside, opened once questions may be asked.

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/COvaneView.h"
#include "app/CommandTable.h"
#include "app/PainterKeys.h"
#include "app/SettingsFile.h"
#include "app/ToolWindows.h"
#include "brushes/StrokeJournalRecorder.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/PictureFile.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"
#include "toolbox/CDlgToolBox.h"

namespace {
QString ExecutableFolder() {
    const QString exe = QCoreApplication::applicationFilePath();
    const qsizetype slash = std::max(exe.lastIndexOf(QLatin1Char('/')), exe.lastIndexOf(QLatin1Char('\\')));
    return slash >= 0 ? exe.left(slash) : QDir::currentPath();
}
} // namespace

QString MachineDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

void COvaneView::InitialUpdate() {
    if (initialised_) {
        return;
    }
    initialised_ = true;
    scrolling_.SetContentSize(ScrollSize{100, 100});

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
    BeginHistoryAnew();
    MarkSaved();
    StartRecovery();
    input_.Reset();
    scrolling_.Geometry().zoomStep = 1.2f;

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
    if (busy_.Busy()) {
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
