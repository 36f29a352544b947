// The commands of the frame as the view answers them: which are enabled and checked, the close query
// and the question to save, undo and redo, the dialog toggles and the help commands. The new canvases
// are in COvaneViewNewCanvas.cpp, opening and saving in COvaneViewFiles.cpp.

#include <QCoreApplication>
#include <QFileInfo>

#include "app/COvaneView.h"
#include "app/CommandIds.h"
#include "app/CommandTable.h"
#include "app/SettingsFile.h"
#include "app/ToolWindows.h"
#include "dialogs/CDlgBackground.h"
#include "persistence/UndoJournal.h"
#include "qtshared/ShellTexts.h"
#include "toolbox/CDlgToolBox.h"

void COvaneView::OnCommand(int id) {
    if (!IsCommandEnabled(id)) {
        return;
    }
    switch (id) {
    case Cmd::FileNew:
        NewCanvasCommand();
        break;
    case Cmd::FileNewFromImage:
        NewFromImageFileCommand();
        break;
    case Cmd::FileNewFromClipboard:
        NewFromClipboardCommand();
        break;
    case Cmd::FileOpen:
        OpenCommand();
        break;
    case Cmd::FileSave:
        SaveCommand();
        break;
    case Cmd::FileSaveAs:
        SaveAsCommand();
        break;
    case Cmd::SavePicture:
        SavePictureCommand();
        break;
    case Cmd::CopyPicture:
        CopyPictureCommand();
        break;
    case Cmd::EditUndo:
        UndoCommand();
        break;
    case Cmd::EditRedo:
        RedoCommand();
        break;
    case Cmd::ShowToolBox:
        ToggleToolBox();
        break;
    case Cmd::ShowCanvasDialog:
        ToggleCanvasDialog();
        break;
    case Cmd::Redraw:
        RedrawAll();
        break;
    case Cmd::ZoomActual:
        ZoomActual();
        break;
    case Cmd::ZoomIn:
        ZoomIn();
        break;
    case Cmd::ZoomOut:
        ZoomOut();
        break;
    case Cmd::ZoomFit:
        ZoomFit();
        break;
    case Cmd::Information:
        prompts_->ShowInformation(canvas_);
        break;
    case Cmd::Manual:
        OpenManual();
        break;
    case Cmd::Homepage:
        OpenHomepage();
        break;
    case Cmd::About:
        prompts_->ShowAbout();
        break;
    default:
        break;
    }
    DiscardInputMadeWhileBusy();
    emit commandStateChanged();
}

bool COvaneView::IsCommandEnabled(int id) const {
    switch (id) {
    case Cmd::EditUndo:
        return journal_ != nullptr && journal_->CanUndo();
    case Cmd::EditRedo:
        return journal_ != nullptr && journal_->CanRedo();
    case Cmd::ShowToolBox:
        return toolBox_ != nullptr;
    case Cmd::ShowCanvasDialog:
        return canvasDialog_ != nullptr;
    case Cmd::Homepage:
        return !options_.homepageUrl.isEmpty();
    default:
        return true;
    }
}

bool COvaneView::IsCommandChecked(int id) const {
    switch (id) {
    case Cmd::ShowToolBox:
        return toolBox_ != nullptr && ToolWindow::IsShown(toolBox_);
    case Cmd::ShowCanvasDialog:
        return canvasDialog_ != nullptr && ToolWindow::IsShown(canvasDialog_);
    default:
        return false;
    }
}

int COvaneView::OnCloseQuery() {
    if (!MaybeSave()) {
        return 1;
    }
    // Dialogs that never got their places would store the corner of the screen over the real ones.
    if (dialogsPlaced_ && (toolBox_ != nullptr || canvasDialog_ != nullptr)) {
        SettingsFile::Write(SettingsPath(), toolBox_, canvasDialog_,
                            toolBox_ ? &toolBox_->Palette() : nullptr,
                            toolBox_ ? std::optional<bool>(toolBox_->PenPressureEnabled()) : std::nullopt);
    }
    currentPath_.clear();
    DestroyDialogs();
    RecoveryCopyNoLongerNeeded();
    return 0;
}

bool COvaneView::MaybeSave() {
    if (!modified_) {
        return true;
    }
    switch (prompts_->AskSave(QString::fromUtf8(ShellText::SavePrompt))) {
    case PromptAnswer::Yes:
        return SaveFlow(currentPath_);
    case PromptAnswer::No:
        return true;
    case PromptAnswer::Cancel:
        break;
    }
    return false;
}

// ---- Undo and redo ----

void COvaneView::BeginHistoryAnew() {
    if (journal_ && journal_->Reset() != Result::Success) {
        prompts_->ShowMessage(QString::fromUtf8(ShellText::JournalError));
    }
}

void COvaneView::UndoCommand() {
    StepJournal(&UndoJournal::Undo, ShellText::UndoStatus, ShellText::UndoFailed);
}

void COvaneView::RedoCommand() {
    StepJournal(&UndoJournal::Redo, ShellText::RedoStatus, ShellText::RedoFailed);
}

void COvaneView::StepJournal(int (UndoJournal::*step)(UpdateRect&), const char* busyText,
                             const char* failedText) {
    if (!journal_) {
        return;
    }
    // A path under way is dropped first, so that no step of the journal falls inside an open stroke.
    controller_->CancelStroke();
    BeginBusy(busyText);
    const std::int32_t area = canvas_.drawingArea;
    canvas_.drawingArea = DrawingAreaBoth;
    UpdateRect rect = UpdateRect::PendingEmpty();
    const int result = ((*journal_).*step)(rect);
    if (result < 0) {
        prompts_->ShowMessage(QString::fromUtf8(failedText));
    } else {
        ++paintingChanges_;
        BlitRect(rect);
        if (result == UndoBackground) {
            CopyBackgroundToDialog();
        }
        // Back at the step that was saved, nothing is left unsaved; any other step is a change.
        ModifiedFromHistory();
    }
    canvas_.drawingArea = area;
    EndBusy();
    // Moving paint back and forth grows lists.
    ScheduleListCompaction();
}

// ---- Dialogs and help ----

void COvaneView::ToggleToolBox() {
    if (toolBox_ != nullptr) {
        ToolWindow::Toggle(toolBox_);
    }
}

void COvaneView::ToggleCanvasDialog() {
    if (canvasDialog_ != nullptr && ToolWindow::Toggle(canvasDialog_)) {
        CopyBackgroundToDialog();
    }
}

void COvaneView::OpenManual() {
    const QString path = options_.manualPath.isEmpty() ? ManualPath(QCoreApplication::applicationFilePath())
                                                       : options_.manualPath;
    // A missing manual, or a desktop with nothing to show it, is said with the file's name.
    if (!QFileInfo::exists(path) || !prompts_->OpenWithShell(path, false)) {
        prompts_->ShowMessage(ManualNotOpenedText(path));
    }
}

void COvaneView::OpenHomepage() {
    if (!options_.homepageUrl.isEmpty()) {
        prompts_->OpenWithShell(options_.homepageUrl, true);
    }
}
