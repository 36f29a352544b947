// The view's memory of files: the recent paintings of the ファイル menu, the folder the file dialogs start
// in, and the messages of failed opens and saves.

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/COvaneView.h"
#include "app/RecentFiles.h"
#include "app/SettingsFile.h"
#include "persistence/FileFailure.h"
#include "qtshared/FileFailureText.h"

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
