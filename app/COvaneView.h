#pragma once
// The scrollable canvas view. It owns everything the user edits: the canvas, the working brush (in
// the stroke controller), the grid overlay, the undo journal, the current file path and the modified
// flag. It shows the painting at any zoom, routes the mouse to the stroke input, shows progress in the
// status pane, receives the messages of the tool box and the canvas dialog, and runs the document
// commands.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/SavedPoint.h"
#include "app/ShellPrompts.h"
#include "app/ViewGeometry.h"
#include "app/ZoomedPicture.h"
#include "background/RgbBytes.h"
#include "brushes/StrokeController.h"
#include "brushes/StrokeServices.h"
#include "engine/PaintCanvas.h"
#include "engine/RasterImage.h"
#include "persistence/ImageBlock.h"
#include "qtshared/ShellTexts.h"
#include "qtshared/ViewMessages.h"

class CDlgBackground;
class FileFailureScope;
class QTabletEvent;
class CDlgToolBox;
class PainterKeys;
class QTimer;
class RecoverySchedule;
class RecoveryStore;
class StrokeJournalRecorder;
class UndoJournal;
struct LeftCopy;

struct GridSettings {
    std::int32_t shown = 0;
    std::int32_t spacing = 15;
    RgbBytes colour{128, 128, 128};
    std::int32_t snap = 1;
};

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

// 0 when a new canvas of this size may be created, else the code that refuses it: -21 for a side below
// 1, -1 when its buffers do not fit in memory, -22 when no document could hold its background (so that
// every new canvas can be saved and opened again).
ResultCode CheckNewCanvasSize(std::int32_t width, std::int32_t height);
// Bytes a new canvas of this size takes: the canvas's pictures and per-pixel buffers, and the view's two
// pictures of it (the display picture and its copy for the screen).
std::uint64_t NewCanvasBytes(std::int32_t width, std::int32_t height);
// True when a new canvas of this size needs more than a quarter of the machine's memory: creating it
// takes long and may leave too little for everything else, so the user is asked first.
bool NewCanvasIsLarge(std::int32_t width, std::int32_t height);

class COvaneView : public QAbstractScrollArea,
                   public ViewMessageTarget,
                   public ViewServices,
                   public CanvasSettingsSource,
                   public ProgressTarget,
                   public MessageSink {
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
    RecoveryStore* Recovery() { return recovery_.get(); }
    // The file a painting restored from a recovery copy came from, or empty.
    const QString& RecoveredFrom() const { return recoveredFrom_; }
    // Milliseconds the window's thread spent on the last recovery copy (taking the document's bytes).
    qint64 LastRecoveryCopyMillis() const { return lastRecoveryCopyMillis_; }

    // ---- View operations ----
    ResultCode CreateCanvas(std::int32_t width, std::int32_t height);
    ResultCode CreateCanvasFromImage(const RasterImage& image);
    void FinishNewCanvas();
    void ClearView();
    void RedrawAll();
    // The lowest canvas row shown in the view (rows count from the bottom).
    std::int32_t LowestRowInView() const;
    void UpdateScrollSizes();
    void ZoomIn();
    void ZoomOut();
    void ZoomActual();
    void ZoomFit();
    // One zoom step in or out that keeps the picture point under the client point where it is, as far
    // as the scroll range allows (Ctrl + wheel).
    void ZoomAt(bool in, QPoint client);
    // The middle button is dragging the picture.
    bool Panning() const { return panning_; }
    // A pen's pressure shapes its strokes: the tool box's "筆圧" (on when there is no tool box).
    bool PenPressureEnabled() const;
    // ---- Keys painters know (PainterKeys sends them from every window of the program) ----

    // Esc while a stroke is open: drops it (true); otherwise false and the key goes on (a tool window
    // hides).
    bool DropPathUnderWay();
    // Space held: the pointer is a hand over the picture and the left button drags it, as the middle
    // button does; no stroke begins.
    void SetSpacePan(bool held);
    bool SpacePan() const { return spaceHeld_; }
    // [ (-1) and ] (+1): the tool box's brush size one step smaller or larger, within its bar's range.
    void StepBrushSize(int direction);
    // Tab: hides both tool windows when one is shown, else shows again those that Tab hid (both when it
    // hid none).
    void ToggleToolWindows();
    // The main window and the two tool windows: the windows whose keys are the painting's.
    bool OwnsWindow(const QWidget* window) const;
    // The zoom on the status line, for example "150%".
    const QString& ZoomText() const { return zoomText_; }

    // The Shift + right button report of the pixel under a client point; empty outside the canvas.
    QString PixelInfoText(int clientX, int clientY) const;
    void PixelInfo(int clientX, int clientY);

    // ---- ViewServices ----
    void SetStatusText(const std::string& text) override;
    void BeginBusy(const char* text) override;
    void ShowProgress(const std::string& text, int percent) override;
    void EndBusy() override;
    void BlitRect(const UpdateRect& rect) override;
    void SetModified() override {
        ++paintingChanges_;
        if (modified_ == 0) {
            modified_ = 1;
            RefreshCaption();
        }
    }
    ViewMapping Mapping() const override { return geometry_.Mapping(); }
    GridSnapSettings GridSnap() const override;
    void PreviewChanged() override;

    // ---- CanvasSettingsSource ----
    CanvasDrawingSettings DrawingSettings() const override;

    // ---- ProgressTarget ----
    void ReportProgress(int phase, int percent) override;

    // ---- MessageSink ----
    void ShowMessage(const std::string& text) override;

    // ---- ViewMessageTarget ----
    void OnCanvasDialogMessage(int wParam, int lParam) override;
    void OnToolBoxMessage(int wParam, int lParam) override;

    // ---- State ----
    PaintCanvas& Canvas() { return canvas_; }
    const PaintCanvas& Canvas() const { return canvas_; }
    ViewGeometry& Geometry() { return geometry_; }
    const ViewGeometry& Geometry() const { return geometry_; }
    const RasterImage& DisplayImage() const { return displayImage_; }
    // The display picture as it goes to the screen (top-down).
    const QImage& ScreenImage() const { return screenImage_; }
    // Below 100 %: the display picture averaged down to the screen's pixels, as last painted.
    const ZoomedPicture& Zoomed() const { return zoomed_; }
    const GridSettings& Grid() const { return grid_; }
    bool Modified() const { return modified_ != 0; }
    void SetModifiedFlag(bool on) {
        modified_ = on ? 1 : 0;
        RefreshCaption();
    }
    const QString& CurrentPath() const { return currentPath_; }
    const QString& StatusText() const { return statusText_; }
    // The main window's caption: the painting's name, with "*" after it while it has unsaved changes.
    const QString& Caption() const { return shownCaption_; }
    bool Busy() const { return busyCursor_; }
    bool ButtonDown() const { return buttonDown_ != 0; }
    int MouseMode() const { return mouseMode_; }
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
    void RouteStroke(StrokeEvent type, const QPoint& position, float pressure = 1.0f);
    bool PenEvent(QTabletEvent* event);
    void SetCaption(const QString& caption);
    // The caption again after the modified flag may have changed.
    void RefreshCaption();
    // The painting now is its document: saved, opened or new (after the history was begun anew).
    void MarkSaved();
    // After an undo or redo: unsaved exactly when the history stands elsewhere than the document's step.
    void ModifiedFromHistory();
    std::uint64_t UnrecordedChanges() const;
    // The pointer is over the view: the status line says again what the path kind expects, once another
    // text has been there long enough to be read.
    void ShowGuidanceAgain();
    // Ctrl + left click: the colour under the pointer becomes the tool box's, as the eyedropper takes it.
    void PickColourAt(const QPoint& client);
    void EndPan();
    void RecreateDisplayImage(std::int32_t width, std::int32_t height);
    void SyncScrollBars();
    // The client point the zoom commands zoom about.
    QPoint ZoomCentre() const;
    void ZoomStep(bool in);
    // After a zoom step: the scroll sizes of the new zoom and the scroll position nearest `target`.
    void ScrollToZoomed(const ScrollPosition& target);
    void ScrollToOrigin();
    void WipeCursor();
    // The brush outline where the pointer is, when it is over the view.
    void ShowOutlineAtPointer();
    void CopyBackgroundToDialog();
    // Undo or redo one journal step with the busy status, failure message and repaint both share.
    void StepJournal(int (UndoJournal::*step)(UpdateRect&), const char* busyText, const char* failedText);
    // A new canvas with the picture as its background; false when the user declined the memory question.
    bool NewFromPicture(RasterImage& picture);
    // True when a new canvas of this size may be made: at once for a size that needs no more than a
    // quarter of the memory (or is refused anyway), else when the user says はい to the memory question.
    bool ConfirmNewCanvasSize(std::int32_t width, std::int32_t height);
    // Lets the wait cursor and the busy text reach the screen, and a dialog just closed leave it, before a
    // long piece of work holds the window's thread. No input is handled meanwhile.
    void ShowBusyNow();
    // How often a redraw brings the window up to date.
    static constexpr qint64 kRedrawShowMilliseconds = 50;
    static constexpr std::int32_t kRedrawBandRows = 5;
    // After a command or a stroke that was busy: the presses, keys and wheel turns the user gave
    // meanwhile are dropped, so that no click on the frozen picture becomes paint afterwards.
    void DiscardInputMadeWhileBusy();
    // A canvas of this size, white or with `picture` as its background, and the view at zoom 1 on it.
    ResultCode ReplaceCanvas(std::int32_t width, std::int32_t height, const RasterImage* picture);
    void PutOnScreen(const QRect& imageRect);
    // Copies a rectangle of the rendered canvas into the display picture with the grid; the part done.
    UpdateRect RefreshDisplay(const UpdateRect& rect);
    QRectF ImageRectOnClient(const QRect& topDownRect) const;
    void PaintPreview(QPainter& painter) const;
    void DestroyDialogs();
    // Loads a paint document as the open command does (status, messages, display); true on success.
    // On failure *paintingKept tells whether the painting on screen was left as it was (the canvas
    // was not re-created), so its history may stay.
    bool LoadPaintDocument(const QString& path, bool* paintingKept = nullptr);
    void StartRecovery();
    qint64 RecoveryNow() const;
    bool RestoreLeftCopy(const LeftCopy& copy);
    // Places and shows the dialogs as the settings file says, once the main window is shown.
    void PlaceDialogs();
    // The tool windows have been shown where they belong and framed: questions may come now, in front
    // of them. Runs the recovery offer and the file from outside that waited for this.
    void OnToolWindowsPlaced();
    bool ReadyForQuestions() const;
    // A dialog or message box opens (true) or closed (false): the busy clock stops meanwhile.
    void WaitForUser(bool waiting);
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
    void OnCompactionTimer();

    ViewOptions options_;
    std::unique_ptr<ShellPrompts> prompts_;
    bool busyCursor_ = false;
    bool busySinceInput_ = false; // BeginBusy ran since the queued input was last dropped
    QTimer* compactionTimer_ = nullptr;
    CDlgToolBox* toolBox_ = nullptr;
    CDlgBackground* canvasDialog_ = nullptr;
    ViewGeometry geometry_;
    std::int32_t buttonDown_ = 0;
    std::int32_t mouseMode_ = 1;
    PaintCanvas canvas_;
    std::int32_t modified_ = 0;
    QString currentPath_;
    RasterImage displayImage_;
    QImage screenImage_;
    ZoomedPicture zoomed_;
    GridSettings grid_;
    QElapsedTimer busyStart_;
    std::unique_ptr<UndoJournal> journal_;
    std::unique_ptr<StrokeJournalRecorder> recorder_;
    std::unique_ptr<StrokeController> controller_;
    QString statusText_;
    QElapsedTimer statusSince_; // when the status text last changed
    QString caption_;           // the painting's name
    QString shownCaption_;      // with "*" while modified
    SavedPoint savedPoint_;
    std::uint64_t backgroundFailures_ = 0; // background changes the journal failed to record
    QString zoomText_;
    ScrollSize contentSize_{100, 100};
    bool initialised_ = false;
    bool startTimerDone_ = false;
    QString startFile_; // given from outside before the start timer ticked
    bool dialogsPlaced_ = false;
    bool toolWindowsPlaced_ = false;    // shown and framed where they belong
    bool recoveryOfferWaiting_ = false; // the recovery offer waits for the tool windows
    qint64 busyWorked_ = 0;             // milliseconds of work before the last wait for the user
    bool busyWaiting_ = false;          // the busy clock stands while a dialog waits for the user
    int waitDepth_ = 0;
    QStringList recentFiles_;
    QString dialogFolder_;     // the folder last used in a file dialog
    bool displayStale_ = true; // the display picture has not yet taken the canvas
    std::unique_ptr<RecoveryStore> recovery_;
    std::unique_ptr<RecoverySchedule> recoverySchedule_;
    QTimer* recoveryTimer_ = nullptr;
    std::uint64_t paintingChanges_ = 0; // counts every change of the painting
    QString recoveredFrom_;
    qint64 lastRecoveryCopyMillis_ = -1;
    bool recoveryFailed_ = false;
    // Ctrl + wheel turns not yet worth a zoom step, Shift + wheel scrolling not yet a whole pixel.
    int wheelZoomDelta_ = 0;
    double wheelSideways_ = 0.0;
    // The middle-button pan: where it started on the client and the scroll position then.
    bool panning_ = false;
    bool penDown_ = false;       // the pen's tip touches the view
    bool pointerInside_ = false; // the pointer is over the view (entered and not left)
    QPoint panStart_;
    QPoint panScroll_;
    Qt::MouseButton panButton_ = Qt::MiddleButton;
    bool spaceHeld_ = false;
    // The tool windows that Tab hid (tool box, canvas dialog), shown again by the next Tab.
    bool tabHidToolBox_ = false;
    bool tabHidCanvasDialog_ = false;
    PainterKeys* keys_ = nullptr;
};
