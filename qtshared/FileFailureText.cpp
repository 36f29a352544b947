/*
 * Turns a FileFailure into a one-line reason and into a full message. FileFailureReason chooses
 * the text by the failure's kind. A system error goes through SystemText, which on Windows asks
 * the system for the code's text and otherwise falls back to the C library's errno text. A folder
 * gets the system's own wording where there is one, and the other kinds have fixed texts.
 * FileFailureMessage appends the native path and that reason to the caller's text.
 */
#include "qtshared/FileFailureText.h"

#include <QDir>
#include <cerrno>
#include <cstring>

#include "engine/WindowsHeaders.h"

namespace {

// The C library's text, in the language of the program's locale.
QString ErrnoText(int errorNumber) {
    // Zero means no error number was kept. The empty reason then lets FileFailureMessage leave out
    // its reason line.
    if (errorNumber == 0) {
        return QString();
    }
    return QString::fromLocal8Bit(std::strerror(errorNumber)).trimmed();
}

#ifdef _WIN32
// The system's own text for a Windows error code, in the user's language.
QString WindowsErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its pointer through the cast
    // address of `text`. The buffer is then released with LocalFree below, whether or not any text
    // came back.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString result;
    if (length > 0 && text != nullptr) {
        // Trimming drops the trailing line break and spaces around the system's message, so it
        // fits on one line after "理由: ".
        result = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    }
    if (text != nullptr) {
        ::LocalFree(text);
    }
    return result;
}
#endif

QString SystemText(const FileFailure& failure) {
#ifdef _WIN32
    // Windows says it in the user's language; the C library only in English.
    if (failure.systemError != 0) {
        if (const QString text = WindowsErrorText(failure.systemError); !text.isEmpty()) {
            return text;
        }
    }
#endif
    return ErrnoText(failure.errorNumber);
}

QString FolderText() {
#ifdef _WIN32
    if (const QString text = WindowsErrorText(336) /* ERROR_DIRECTORY_NOT_SUPPORTED */; !text.isEmpty()) {
        return text;
    }
    return QStringLiteral("フォルダーです。");
#else
    return ErrnoText(EISDIR);
#endif
}

} // namespace

QString FileFailureReason(const FileFailure& failure) {
    switch (failure.kind) {
    case FileFailure::Kind::SystemError:
        return SystemText(failure);
    case FileFailure::Kind::Folder:
        return FolderText();
    case FileFailure::Kind::NotAFile:
        return QStringLiteral("ファイルではありません。");
    case FileFailure::Kind::Empty:
        return QStringLiteral("ファイルが空です（0 バイト）。");
    case FileFailure::Kind::EndsEarly:
        return QStringLiteral("ファイルが途中で終わっています。");
    }
    // This line is reached only when kind holds a value outside the enumeration, and it gives an
    // empty reason.
    return QString();
}

QString FileFailureMessage(const QString& described, const QString& path,
                           const std::optional<FileFailure>& failure) {
    QString text = described;
    if (!path.isEmpty()) {
        text += QStringLiteral("\nファイル: ") + QDir::toNativeSeparators(path);
    }
    if (failure) {
        // An empty reason, such as a system error with no known text, adds no reason line at all.
        if (const QString reason = FileFailureReason(*failure); !reason.isEmpty()) {
            text += QStringLiteral("\n理由: ") + reason;
        }
    }
    return text;
}
