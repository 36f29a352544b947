#pragma once
// The scrollable canvas view. It owns everything the user edits: the canvas, the working brush (in
// the stroke controller), the undo journal, the current file path and the modified flag. Its parts do
// one thing each: ViewScreen shows the painting, its grid and the stroke's previews; ViewScrolling keeps
// the zoom and the scroll position; ViewInput takes the mouse, the pen, the wheel and dropped files to
// the stroke controller; ViewBusy keeps the status line and the busy state. The view wires them, answers
// the menu commands and the messages of the tool box and the canvas dialog, and runs the document
// commands.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/NewCanvasSize.h"
#include "app/RecoveryCopies.h"
#include "app/SavedPoint.h"
#include "app/ShellPrompts.h"
#include "app/ViewBusy.h"
#include "app/ViewGeometry.h"
#include "app/ViewInput.h"
#include "app/ViewScreen.h"
#include "app/ViewScrolling.h"
#include "app/ZoomedPicture.h"
#include "brushes/StrokeController.h"
#include "brushes/StrokeServices.h"
#include "engine/PaintCanvas.h"
#include "engine/RasterImage.h"
#include "persistence/ImageBlock.h"
#include "qtshared/ShellTexts.h"
#include "qtshared/ViewMessages.h"

class CDlgBackground;
class FileFailureScope;
class CDlgToolBox;
class ListCompaction;
class PainterKeys;
class RecoveryStore;
class StrokeJournalRecorder;
class UndoJournal;
struct LeftCopy;

// The user's folder for the program's working files that belong to this machine, large and short-lived:
// the undo steps (where the executable's folder cannot take them) and the recovery copies. On Windows
// the local application data folder (%LOCALAPPDATA%\nurimoko), never the roaming profile that Windows
// copies between machines at every sign-in; elsewhere the user's data folder
// ($XDG_DATA_HOME/nurimoko). Empty when the system names none.
QString MachineDataFolder();

// Where the view keeps its files; empty entries take the places beside the executable.
struct ViewOptions {
    QString undoFolder;         // default: "UNDO" beside the executable
    QString undoFallbackFolder; // default: "UNDO" in MachineDataFolder()
    QString settingsPath;       // default: the settings file beside the executable
    bool createDialogs = true;  // the tool box and the canvas dialog
    QString recoveryFolder;     // default: "recovery" in MachineDataFolder()
    // Seconds between recovery copies, 0 for none; below 0: NURIMOKO_RECOVERY_SECONDS, else two minutes.
    qint64 recoverySeconds = -1;
    // Milliseconds for the recovery schedule; default: a steady clock.
    std::function<qint64()> recoveryClock;
    QString manualPath;     // default: the manual beside the executable
    QString picturesFolder; // where file dialogs start before one was used; default: the user's Pictures
    // Milliseconds another text (a time, a message) stays on the status line before the pointer moving
    // over the view brings back what the path kind expects.
    int guidanceReturnMillis = 1500;
    QString homepageUrl = QString::fromUtf8(ShellText::HomepageUrl); // empty: no homepage command
};

class COvaneView : public QAbstractScrollArea,
                   public ViewMessageTarget,
                   public ViewServices,
                   public CanvasSettingsSource,
                   public ProgressTarget,
                   public MessageSink,
                   private ViewInputHost {
    Q_OBJECT
public:
    explicit COvaneView(QWidget* parent = nullptr, ViewOptions options = {});
    ~COvaneView() override;

    void SetPrompts(std::unique_ptr<ShellPrompts> prompts);
    ShellPrompts& Prompts() { return *prompts_; }

    // The first showing: journal, the 1280 × 720 canvas, the dialogs, the settings, the start timer.
    void InitialUpdate();
    // The start timer's tick: caption "ヌリモコ" and the first copy of the tool box's brush; then the file
    // given on the command line, if any.
    void OnStartTimer();
    // A file given from outside (the command line): opened once the start timer has ticked, at once if
    // it already has. A BMP or PNG picture starts a new canvas as 画像ファイルから新規作成 does; any other
    // file is opened as a paint document, as 開く does.
    void OpenStartFile(const QString& path);

    // ---- Commands of the frame ----
    void OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // The check mark of the dialog toggles: the dialog is not minimised.
    bool IsCommandChecked(int id) const;
    // The close query: 1 refuses the close, 0 lets it go on.
    int OnCloseQuery();
    // Before a command that replaces the painting (close, new, open): when the painting has unsaved
    // changes, asks "変更内容をMBファイルに保存しますか？" with はい, いいえ and キャンセル. はい saves to
    // the current file, or through the save dialog when there is none. False when the user chose キャンセル,
    // cancelled the save dialog or the save failed: the command then stops and nothing has changed.
    bool MaybeSave();

    // ---- Document commands ----
    void NewCanvasCommand();
    void NewFromImageFileCommand();
    // Steps 3 to 5 of the command for a chosen picture file. False when the user declined the memory
    // question (いいえ): nothing was done and the command may ask for another file.
    bool NewFromImageFile(const QString& path);
    void NewFromClipboardCommand();
    // With an empty path the open dialog asks for one (the command); a dropped file gives it directly.
    void OpenCommand(const QString& path = QString());
    void SaveCommand();
    void SaveAsCommand();
    // The save flow; an empty path shows the save dialog. True when the file was written.
    bool SaveFlow(const QString& path);
    void SavePictureCommand();
    void CopyPictureCommand();
    void UndoCommand();
    void RedoCommand();
    void ToggleToolBox();
    void ToggleCanvasDialog();
    void OpenManual();
    void OpenHomepage();

    // ---- Recent paintings and the folder of the file dialogs ----

    // The last paint documents opened or saved, newest first (at most eight), as the settings file keeps
    // them.
    const QStringList& RecentFiles() const { return recentFiles_; }
    // Opens a recent painting as 開く does; one that is no longer there is said so and leaves the list.
    void OpenRecentFile(const QString& path);
    // The folder the file dialogs start in: the one last used, else the user's Pictures folder.
    QString DialogFolder() const;

    // ---- Recovery copies ----

    // At start-up: offers, newest first, the paintings that programs which did not end properly left
    // in the recovery folder; once the tool windows stand where they belong, so the question comes in
    // front of them.
    void OfferRecoveryCopies();
    // The recovery timer's tick: writes the copy when one is due.
    void OnRecoveryTimer();
    // No stroke or path under way, no busy state, no dialog open.
    bool RecoveryIdle() const;
    // The painting's changes are saved or given up: the copy is deleted.
    void RecoveryCopyNoLongerNeeded();
    RecoveryStore* Recovery() { return recovery_ ? &recovery_->Store() : nullptr; }
    // The file a painting restored from a recovery copy came from, or empty.
    const QString& RecoveredFrom() const { return recoveredFrom_; }
    // Milliseconds the window's thread spent on the last recovery copy (taking the document's bytes).
    qint64 LastRecoveryCopyMillis() const { return recovery_ ? recovery_->LastCopyMillis() : -1; }

    // ---- View operations ----
    ResultCode CreateCanvas(std::int32_t width, std::int32_t height);
    ResultCode CreateCanvasFromImage(const RasterImage& image);
    void FinishNewCanvas();
    void ClearView();
    void RedrawAll();
    // The lowest canvas row shown in the view (rows count from the bottom).
    std::int32_t LowestRowInView() const;
    void UpdateScrollSizes() { scrolling_.UpdateScrollSizes(); }
    void ZoomIn() { scrolling_.ZoomIn(); }
    void ZoomOut() { scrolling_.ZoomOut(); }
    void ZoomActual() { scrolling_.ZoomActual(); }
    void ZoomFit() { scrolling_.ZoomFit(); }
    // One zoom step in or out that keeps the picture point under the client point where it is, as far
    // as the scroll range allows (Ctrl + wheel).
    void ZoomAt(bool in, QPoint client) { scrolling_.ZoomAt(in, client); }
    // The middle button is dragging the picture.
    bool Panning() const { return input_.Panning(); }
    // A pen's pressure shapes its strokes: the tool box's "筆圧" (on when there is no tool box).
    bool PenPressureEnabled() const override;
    // ---- Keys painters know (PainterKeys sends them from every window of the program) ----

    // Esc while a stroke is open: drops it (true); otherwise false and the key goes on (a tool window
    // hides).
    bool DropPathUnderWay();
    // Space held: the pointer is a hand over the picture and the left button drags it, as the middle
    // button does; no stroke begins.
    void SetSpacePan(bool held) { input_.SetSpacePan(held); }
    bool SpacePan() const { return input_.SpacePan(); }
    // [ (-1) and ] (+1): the tool box's brush size one step smaller or larger, within its bar's range.
    void StepBrushSize(int direction);
    // Tab: hides both tool windows when one is shown, else shows again those that Tab hid (both when it
    // hid none).
    void ToggleToolWindows();
    // The main window and the two tool windows: the windows whose keys are the painting's.
    bool OwnsWindow(const QWidget* window) const;
    // The zoom on the status line, for example "150%".
    const QString& ZoomText() const { return scrolling_.ZoomText(); }

    // The Shift + right button report of the pixel under a client point; empty outside the canvas.
    QString PixelInfoText(int clientX, int clientY) const;
    void PixelInfo(int clientX, int clientY);

    // ---- ViewServices ----
    void SetStatusText(const std::string& text) override { busy_.SetStatusText(text); }
    void BeginBusy(const char* text) override { busy_.Begin(text); }
    void ShowProgress(const std::string& text, int percent) override { busy_.ShowProgress(text, percent); }
    void EndBusy() override { busy_.End(); }
    void BlitRect(const UpdateRect& rect) override { screen_.Blit(rect); }
    void SetModified() override {
        ++paintingChanges_;
        if (modified_ == 0) {
            modified_ = 1;
            RefreshCaption();
        }
    }
    ViewMapping Mapping() const override { return scrolling_.Geometry().Mapping(); }
    GridSnapSettings GridSnap() const override;
    void PreviewChanged() override;

    // ---- CanvasSettingsSource ----
    CanvasDrawingSettings DrawingSettings() const override;

    // ---- ProgressTarget ----
    void ReportProgress(int phase, int percent) override { busy_.ReportProgress(phase, percent); }

    // ---- MessageSink ----
    void ShowMessage(const std::string& text) override;

    // ---- ViewMessageTarget ----
    void OnCanvasDialogMessage(int wParam, int lParam) override;
    void OnToolBoxMessage(int wParam, int lParam) override;

    // ---- State ----
    PaintCanvas& Canvas() { return canvas_; }
    const PaintCanvas& Canvas() const { return canvas_; }
    ViewGeometry& Geometry() { return scrolling_.Geometry(); }
    const ViewGeometry& Geometry() const { return scrolling_.Geometry(); }
    const RasterImage& DisplayImage() const { return screen_.DisplayImage(); }
    // The display picture as it goes to the screen (top-down).
    const QImage& ScreenImage() const { return screen_.ScreenImage(); }
    // Below 100 %: the display picture averaged down to the screen's pixels, as last painted.
    const ZoomedPicture& Zoomed() const { return screen_.Zoomed(); }
    const GridSettings& Grid() const { return screen_.Grid(); }
    bool Modified() const { return modified_ != 0; }
    void SetModifiedFlag(bool on) {
        modified_ = on ? 1 : 0;
        RefreshCaption();
    }
    const QString& CurrentPath() const { return currentPath_; }
    const QString& StatusText() const { return busy_.StatusText(); }
    // The main window's caption: the painting's name, with "*" after it while it has unsaved changes.
    const QString& Caption() const { return shownCaption_; }
    bool Busy() const { return busy_.Busy(); }
    bool ButtonDown() const { return input_.ButtonDown(); }
    int MouseMode() const { return input_.MouseMode(); }
    bool CursorHidden() const;
    UndoJournal* Journal() { return journal_.get(); }
    StrokeController* Controller() { return controller_.get(); }
    CDlgToolBox* ToolBox() { return toolBox_; }
    CDlgBackground* CanvasDialog() { return canvasDialog_; }
    QString SettingsPath() const;

signals:
    void recentFilesChanged();
    void statusTextChanged(const QString& text);
    void captionChanged(const QString& caption);
    void zoomChanged(const QString& text);
    // Something that the availability of commands depends on may have changed.
    void commandStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Esc drops the path under way.
    void keyPressEvent(QKeyEvent* event) override;
    // The pen's tip reaches the stroke input with its pressure; other tablet events are left to the
    // mouse events the platform makes of them. The pointer coming and going shows and hides the brush
    // outline.
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- ViewInputHost ----
    bool InputReady() const override { return initialised_; }
    void StrokeEventHandled(bool ended) override;
    void ShowPixelInfo(QPoint client) override { PixelInfo(client.x(), client.y()); }
    void OpenDroppedFile(const QString& path) override { OpenCommand(path); }

    void SetCaption(const QString& caption);
    // The caption again after the modified flag may have changed.
    void RefreshCaption();
    // The painting now is its document: saved, opened or new (after the history was begun anew).
    void MarkSaved();
    // After an undo or redo: unsaved exactly when the history stands elsewhere than the document's step.
    void ModifiedFromHistory();
    std::uint64_t UnrecordedChanges() const;
    // After the picture moved under the pointer or was redrawn: the brush outline is drawn again where
    // the pointer is.
    void WipeCursor();
    void CopyBackgroundToDialog();
    // The undo history begins anew (a new, opened or restored painting); a journal that cannot is said.
    void BeginHistoryAnew();
    // Undo or redo one journal step with the busy status, failure message and repaint both share.
    void StepJournal(int (UndoJournal::*step)(UpdateRect&), const char* busyText, const char* failedText);
    // A new canvas with the picture as its background; false when the user declined the memory question.
    bool NewFromPicture(RasterImage& picture);
    // True when a new canvas of this size may be made: at once for a size that needs no more than a
    // quarter of the memory (or is refused anyway), else when the user says はい to the memory question.
    bool ConfirmNewCanvasSize(std::int32_t width, std::int32_t height);
    void ShowBusyNow() { busy_.ShowNow(); }
    void DiscardInputMadeWhileBusy() { busy_.DiscardInputMadeWhileBusy(); }
    // A canvas of this size, white or with `picture` as its background, and the view at zoom 1 on it.
    ResultCode ReplaceCanvas(std::int32_t width, std::int32_t height, const RasterImage* picture);
    // The new canvas of the new-canvas commands, with the busy state; a size that cannot be had is said
    // and leaves the painting as it was.
    void MakeNewCanvas(std::int32_t width, std::int32_t height, const RasterImage* picture);
    void DestroyDialogs();
    // Loads a paint document as the open command does (status, messages, display); true on success.
    // On failure *paintingKept tells whether the painting on screen was left as it was (the canvas
    // was not re-created), so its history may stay.
    bool LoadPaintDocument(const QString& path, bool* paintingKept = nullptr);
    void StartRecovery();
    bool RestoreLeftCopy(const LeftCopy& copy);
    // Places and shows the dialogs as the settings file says, once the main window is shown.
    void PlaceDialogs();
    // The tool windows have been shown where they belong and framed: questions may come now, in front
    // of them. Runs the recovery offer and the file from outside that waited for this.
    void OnToolWindowsPlaced();
    bool ReadyForQuestions() const;
    // Reads the recent paintings and the dialogs' folder from the settings file.
    void LoadFileSettings();
    // Puts a painting at the top of the recent list, or takes it out, in the settings file as well.
    void NoteRecentFile(const QString& path);
    void ForgetRecentFile(const QString& path);
    // The folder of a file chosen in a file dialog becomes the one the dialogs start in.
    void RememberDialogFolder(const QString& chosenPath);
    // The message of a failed open or save: the code's (or open) text, the file, and why.
    QString FileFailureText(const QString& described, const QString& path,
                            const FileFailureScope& scope) const;
    // Compacts the pixel lists a step at a time while the window is idle, when that is worth it.
    void ScheduleListCompaction();

    ViewOptions options_;
    std::unique_ptr<ShellPrompts> prompts_;
    PaintCanvas canvas_;
    ViewBusy busy_;
    std::unique_ptr<StrokeController> controller_;
    ViewScrolling scrolling_;
    ViewScreen screen_;
    ViewInput input_;
    ListCompaction* compaction_ = nullptr;
    CDlgToolBox* toolBox_ = nullptr;
    CDlgBackground* canvasDialog_ = nullptr;
    std::int32_t modified_ = 0;
    QString currentPath_;
    std::unique_ptr<UndoJournal> journal_;
    std::unique_ptr<StrokeJournalRecorder> recorder_;
    QString caption_;      // the painting's name
    QString shownCaption_; // with "*" while modified
    SavedPoint savedPoint_;
    std::uint64_t backgroundFailures_ = 0; // background changes the journal failed to record
    bool initialised_ = false;
    bool startTimerDone_ = false;
    QString startFile_; // given from outside before the start timer ticked
    bool dialogsPlaced_ = false;
    bool toolWindowsPlaced_ = false;    // shown and framed where they belong
    bool recoveryOfferWaiting_ = false; // the recovery offer waits for the tool windows
    QStringList recentFiles_;
    QString dialogFolder_; // the folder last used in a file dialog
    std::unique_ptr<RecoveryCopies> recovery_;
    std::uint64_t paintingChanges_ = 0; // counts every change of the painting
    QString recoveredFrom_;
    // The tool windows that Tab hid (tool box, canvas dialog), shown again by the next Tab.
    bool tabHidToolBox_ = false;
    bool tabHidCanvasDialog_ = false;
    PainterKeys* keys_ = nullptr;
};
