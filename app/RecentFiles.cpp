/*
 * Moves the recent-file list between memory and its settings section, and builds its visible
 * texts. Paths are compared after their separators and "." or ".." parts are cleaned. Load drops
 * repeated paths, and Store skips paths that could not be read back. Added and Removed return new
 * lists and leave the list they were given unchanged.
 */
#include "app/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <string>

#include "app/SettingsFile.h"

namespace RecentFiles {

namespace {
std::string Key(int index) {
    return "File" + std::to_string(index + 1);
}

// A path that cannot stand in one line of the file is not kept.
bool Storable(const QString& path) {
    // Whitespace at either end is refused as well, because the settings reader trims values and
    // such a path would come back different.
    return !path.isEmpty() && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')) &&
           path.trimmed() == path;
}
} // namespace

bool SamePath(const QString& a, const QString& b) {
#ifdef _WIN32
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // Both sides are cleaned, so "C:\a\..\b.mb" and "C:/b.mb" compare equal.
    return QDir::cleanPath(QDir::fromNativeSeparators(a))
               .compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), cs) == 0;
}

QStringList Load(const ProfileFile& profile) {
    QStringList paths;
    for (int i = 0; i < MaxCount; ++i) {
        const std::optional<std::string> value = profile.GetString(Section, Key(i));
        // A missing key is skipped, so a file holding only File1 and File3 still loads as two
        // entries.
        if (!value || value->empty()) {
            continue;
        }
        const QString path = QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
        bool seen = false;
        for (const QString& p : paths) {
            seen = seen || SamePath(p, path);
        }
        if (!seen) {
            paths << path;
        }
    }
    return paths;
}

void Store(ProfileFile& profile, const QStringList& paths) {
    int i = 0;
    for (const QString& path : paths) {
        // i counts the keys written, not the paths seen, so a skipped path leaves no gap: the next
        // path takes its key.
        if (i == MaxCount) {
            break;
        }
        if (!Storable(path)) {
            continue;
        }
        profile.SetString(Section, Key(i), path.toUtf8().toStdString());
        ++i;
    }
    // Keys after the last one written are removed, so a shorter list does not keep the tail of an
    // older one.
    for (; i < MaxCount; ++i) {
        profile.Remove(Section, Key(i));
    }
}

QStringList Added(const QStringList& paths, const QString& path) {
    // Taking the path out first means opening a listed file again moves it to the top instead of
    // listing it twice.
    QStringList result = Removed(paths, path);
    result.prepend(path);
    while (result.size() > MaxCount) {
        result.removeLast();
    }
    return result;
}

QStringList Removed(const QStringList& paths, const QString& path) {
    QStringList result;
    for (const QString& p : paths) {
        if (!SamePath(p, path)) {
            result << p;
        }
    }
    return result;
}

QString LoadFolder(const ProfileFile& profile) {
    const std::optional<std::string> value = profile.GetString(Section, "Folder");
    return value ? QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size())) : QString();
}

void StoreFolder(ProfileFile& profile, const QString& folder) {
    if (Storable(folder)) {
        profile.SetString(Section, "Folder", folder.toUtf8().toStdString());
    }
}

QString MenuText(const QStringList& paths, int index) {
    const QFileInfo file(paths.value(index));
    QString name = file.fileName();
    for (int i = 0; i < paths.size(); ++i) {
        // File names are compared without regard to case on every system, so "a.mb" and "A.mb"
        // both get their folders shown.
        if (i != index && QFileInfo(paths[i]).fileName().compare(name, Qt::CaseInsensitive) == 0) {
            name += QStringLiteral("  (") + QDir::toNativeSeparators(file.absolutePath()) + QLatin1Char(')');
            break;
        }
    }
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The leading "&" makes the entry's number its keyboard shortcut.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

QString MissingText(const QString& path) {
    return QStringLiteral(
               "ファイルが見つかりません。\nファイル: %1\n最近使ったファイルの一覧から外しました。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace RecentFiles
