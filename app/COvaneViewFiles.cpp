// The view's files: opening and saving paint documents, saving and copying the picture, the recent
// paintings of the ファイル menu, the folder the file dialogs start in, and the messages of failed opens
// and saves.

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <ctime>

#include "app/COvaneView.h"
#include "app/CommandTable.h"
#include "app/RecentFiles.h"
#include "app/SettingsFile.h"
#include "persistence/FileFailure.h"
#include "persistence/PictureFile.h"
#include "persistence/UndoJournal.h"
#include "qtshared/FileFailureText.h"
#include "qtshared/ShellTexts.h"

namespace {
// The core takes file names as UTF-8 on every system.
std::string Utf8Path(const QString& path) {
    return path.toUtf8().toStdString();
}
} // namespace

// ---- Open and save ----

void COvaneView::OpenCommand(const QString& givenPath) {
    if (!MaybeSave()) {
        return;
    }
    QString path = givenPath;
    if (path.isEmpty()) {
        path = prompts_->OpenFileName(QString::fromUtf8(ShellText::OpenTitle),
                                      QtFileFilter(ShellText::PaintOpenFilter), DialogFolder());
        RememberDialogFolder(path);
    }
    // A cancelled dialog opens nothing: the painting and its history stay as they are.
    if (path.isEmpty()) {
        return;
    }
    // A load that fails before it re-creates the canvas leaves the painting as it was, and its history
    // with it: the strokes just made can still be undone.
    bool keepHistory = false;
    const bool loaded = LoadPaintDocument(path, &keepHistory);
    if (loaded) {
        currentPath_ = path;
        SetCaption(path);
        RecoveryCopyNoLongerNeeded();
        NoteRecentFile(path);
    }
    if (!keepHistory) {
        BeginHistoryAnew();
    }
    if (loaded) {
        MarkSaved();
    } else if (!keepHistory) {
        savedPoint_.Forget(); // what the failed load left is no document's
    }
    CopyBackgroundToDialog();
    viewport()->update();
}

bool COvaneView::LoadPaintDocument(const QString& path, bool* paintingKept) {
    BeginBusy(ReadingStatus(path).toUtf8().constData());
    const std::int32_t area = canvas_.drawingArea;
    canvas_.drawingArea = DrawingAreaBoth;
    const std::uint64_t creations = canvas_.createCount;
    const FileFailureScope failure;
    const ResultCode rc = canvas_.LoadPaintFile(Utf8Path(path));
    canvas_.drawingArea = area;
    if (rc != Result::Success) {
        const bool kept = canvas_.createCount == creations;
        if (paintingKept != nullptr) {
            *paintingKept = kept;
        }
        prompts_->ShowMessage(FileFailureText(OpenErrorText(rc), path, failure));
        if (!kept) {
            // The painting of the current file is gone: saving must not write this one over it.
            currentPath_.clear();
            SetCaption(QString::fromUtf8(AppTitle));
        }
        // A load that failed after re-creating the canvas leaves it at another size; the display
        // follows it so that nothing is drawn from or to the wrong size.
        if (canvas_.width != DisplayImage().width || canvas_.height != DisplayImage().height) {
            scrolling_.ResetToCanvas();
            screen_.Recreate(canvas_.width, canvas_.height);
        }
        screen_.MarkStale();
        EndBusy();
        return false;
    }
    scrolling_.ResetToCanvas();
    screen_.Recreate(canvas_.width, canvas_.height);
    RedrawAll();
    modified_ = 0;
    EndBusy();
    return true;
}

void COvaneView::SaveCommand() {
    SaveFlow(currentPath_);
}

void COvaneView::SaveAsCommand() {
    SaveFlow(QString());
}

bool COvaneView::SaveFlow(const QString& givenPath) {
    QString path = givenPath;
    if (path.isEmpty()) {
        path = prompts_->SaveFileName(QString::fromUtf8(ShellText::SaveAsTitle),
                                      DefaultFileName(std::time(nullptr)),
                                      QString::fromUtf8(ShellText::PaintExtension),
                                      QtFileFilter(ShellText::PaintSaveFilter), DialogFolder());
        if (path.isEmpty()) {
            return false;
        }
    }
    BeginBusy(WritingStatus(path).toUtf8().constData());
    const FileFailureScope failure;
    const ResultCode rc = canvas_.SavePaintFile(Utf8Path(path));
    if (rc != Result::Success) {
        if (const char* message = ResultMessage(rc)) {
            prompts_->ShowMessage(FileFailureText(QString::fromUtf8(message), path, failure));
        }
        EndBusy();
        return false;
    }
    EndBusy();
    MarkSaved();
    currentPath_ = path;
    SetCaption(path);
    RecoveryCopyNoLongerNeeded();
    NoteRecentFile(path);
    // A folder that took the file is where the next dialog starts; one that refused it is not.
    if (givenPath.isEmpty()) {
        RememberDialogFolder(path);
    }
    return true;
}

// ---- Pictures ----

void COvaneView::SavePictureCommand() {
    const QString path = prompts_->SaveFileName(QString::fromUtf8(ShellText::SavePictureTitle),
                                                DefaultFileName(std::time(nullptr)),
                                                QString::fromUtf8(ShellText::PictureExtension),
                                                QtFileFilter(ShellText::PictureFilter), DialogFolder());
    if (path.isEmpty()) {
        return;
    }
    // A save that writes nothing says why, as a failed document save does.
    BeginBusy(WritingStatus(path).toUtf8().constData());
    const FileFailureScope failure;
    const ResultCode rc = SavePictureFile(canvas_.renderedImage, Utf8Path(path));
    EndBusy();
    if (rc == Result::Success) {
        RememberDialogFolder(path);
    } else if (const char* message = ResultMessage(rc)) {
        prompts_->ShowMessage(FileFailureText(QString::fromUtf8(message), path, failure));
    }
}

void COvaneView::CopyPictureCommand() {
    if (!prompts_->WriteClipboardPicture(canvas_.renderedImage)) {
        prompts_->ShowMessage(QString::fromUtf8(ShellText::ClipboardCopyFailed));
    }
}

// ---- Recent paintings and the dialogs' folder ----

void COvaneView::LoadFileSettings() {
    ProfileFile profile;
    profile.Load(SettingsPath());
    recentFiles_ = RecentFiles::Load(profile);
    dialogFolder_ = RecentFiles::LoadFolder(profile);
    emit recentFilesChanged();
}

void COvaneView::NoteRecentFile(const QString& path) {
    // The file is read again first, so that what another run of the program noted meanwhile stays.
    ProfileFile profile;
    const QString settings = SettingsPath();
    profile.Load(settings);
    recentFiles_ = RecentFiles::Added(RecentFiles::Load(profile), QFileInfo(path).absoluteFilePath());
    RecentFiles::Store(profile, recentFiles_);
    profile.Save(settings);
    emit recentFilesChanged();
}

void COvaneView::ForgetRecentFile(const QString& path) {
    ProfileFile profile;
    const QString settings = SettingsPath();
    profile.Load(settings);
    recentFiles_ = RecentFiles::Removed(RecentFiles::Load(profile), path);
    RecentFiles::Store(profile, recentFiles_);
    profile.Save(settings);
    emit recentFilesChanged();
}

void COvaneView::OpenRecentFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        prompts_->ShowMessage(RecentFiles::MissingText(path));
        ForgetRecentFile(path);
        return;
    }
    OpenCommand(path);
    DiscardInputMadeWhileBusy();
    emit commandStateChanged();
}

QString COvaneView::DialogFolder() const {
    if (!dialogFolder_.isEmpty() && QFileInfo(dialogFolder_).isDir()) {
        return dialogFolder_;
    }
    // Never the program's own folder: on Windows that is Program Files, where a painter cannot save.
    const QString pictures = options_.picturesFolder.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                 : options_.picturesFolder;
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

void COvaneView::RememberDialogFolder(const QString& chosenPath) {
    if (chosenPath.isEmpty()) {
        return;
    }
    const QString folder = QFileInfo(chosenPath).absolutePath();
    if (folder == dialogFolder_) {
        return;
    }
    dialogFolder_ = folder;
    ProfileFile profile;
    const QString settings = SettingsPath();
    profile.Load(settings);
    RecentFiles::StoreFolder(profile, folder);
    profile.Save(settings);
}

QString COvaneView::FileFailureText(const QString& described, const QString& path,
                                    const FileFailureScope& scope) const {
    return FileFailureMessage(described, path, scope.Failure());
}
