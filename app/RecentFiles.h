#pragma once
// The recent paintings and the folder of the file dialogs, kept in a section of their own in the settings
// file: "File1" to "File8" hold the paths of the paint documents last opened or saved, newest first, and
// "Folder" the folder a file dialog last chose from. Paths are stored as UTF-8 text.

#include <QString>
#include <QStringList>

class ProfileFile;

namespace RecentFiles {

inline constexpr const char* Section = "Recent_files";
inline constexpr int MaxCount = 8;

// The stored paths in order, without empty or repeated entries.
QStringList Load(const ProfileFile& profile);
// Stores `paths` (at most MaxCount of them) and removes the keys of entries that are gone.
void Store(ProfileFile& profile, const QStringList& paths);
// `paths` with `path` at the top, an earlier entry of the same file taken out, cut to MaxCount.
QStringList Added(const QStringList& paths, const QString& path);
// `paths` without `path`.
QStringList Removed(const QStringList& paths, const QString& path);
// Whether two paths name the same file as the system compares names (without regard to case on Windows).
bool SamePath(const QString& a, const QString& b);

QString LoadFolder(const ProfileFile& profile);
void StoreFolder(ProfileFile& profile, const QString& folder);

// The menu text of entry `index` (0 for the newest): "&1 name.mb". An ampersand of the name is doubled so
// that it shows; a name that two entries share is followed by its folder, so the entries can be told apart.
QString MenuText(const QStringList& paths, int index);

// The message for a recent painting that is no longer there.
QString MissingText(const QString& path);

} // namespace RecentFiles
