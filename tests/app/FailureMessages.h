#pragma once
// What the view says when a file cannot be opened or saved: the program's text, the file's name and the
// reason, as the tests expect it.

#include <QDir>
#include <QString>
#include <cerrno>
#include <cstdint>

#include "qtshared/FileFailureText.h"

// The system's words for an error: errno's text, or on Windows the system's text for its own code.
inline QString SystemReason(int errorNumber, std::uint32_t windowsError) {
    FileFailure failure;
    failure.kind = FileFailure::Kind::SystemError;
    failure.errorNumber = errorNumber;
#ifdef _WIN32
    failure.systemError = windowsError;
#else
    (void)windowsError;
#endif
    return FileFailureReason(failure);
}
// No such file (Windows: ERROR_FILE_NOT_FOUND), no such folder (ERROR_PATH_NOT_FOUND).
inline QString NoSuchFile() {
    return SystemReason(ENOENT, 2);
}
inline QString NoSuchFolder() {
    return SystemReason(ENOENT, 3);
}
inline QString ReasonOf(FileFailure::Kind kind) {
    FileFailure failure;
    failure.kind = kind;
    return FileFailureReason(failure);
}

// `described`, then the file, then the reason when there is one.
inline QString FailureMessage(const char* described, const QString& path, const QString& reason = QString()) {
    QString text =
        QString::fromUtf8(described) + QStringLiteral("\nファイル: ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty()) {
        text += QStringLiteral("\n理由: ") + reason;
    }
    return text;
}
