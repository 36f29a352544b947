// The message of a failed open or save: the program's text, then the file and the reason.

#include "qtshared/FileFailureText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>
#include <cstring>

#include "QtTestApp.h"

namespace {

TEST(FileFailureText, TheFileAndTheSystemsReasonFollowTheText) {
    TestApp();
    FileFailure missing;
    missing.path = "/絵/海.mb";
    missing.kind = FileFailure::Kind::SystemError;
    missing.errorNumber = ENOENT;
#ifndef _WIN32
    // The system's words in the language of the program's locale, as the C library gives them.
    const QString noSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(FileFailureReason(missing), noSuchFile);
    EXPECT_EQ(FileFailureMessage(QStringLiteral("【ヌリモコ】ファイルを読めませんでした。"),
                                 QStringLiteral("/絵/海.mb"), missing),
              QStringLiteral("【ヌリモコ】ファイルを読めませんでした。\nファイル: /絵/海.mb\n理由: ") +
                  noSuchFile);
    FileFailure folder;
    folder.kind = FileFailure::Kind::Folder;
    EXPECT_EQ(FileFailureReason(folder), QString::fromLocal8Bit(std::strerror(EISDIR)));
#else
    missing.systemError = 2; // ERROR_FILE_NOT_FOUND: the system's own text
    EXPECT_FALSE(FileFailureReason(missing).isEmpty());
#endif
    FileFailure empty;
    empty.kind = FileFailure::Kind::Empty;
    EXPECT_EQ(FileFailureReason(empty), QStringLiteral("ファイルが空です（0 バイト）。"));
    FileFailure cut;
    cut.kind = FileFailure::Kind::EndsEarly;
    EXPECT_EQ(FileFailureReason(cut), QStringLiteral("ファイルが途中で終わっています。"));
    // Without a reason the file is still named; a system that gave no error gives no reason line.
    FileFailure silent;
    EXPECT_EQ(
        FileFailureMessage(QStringLiteral("ﾌｧｲﾙを開けませんでした。"), QStringLiteral("/a/b.mb"), silent),
        QStringLiteral("ﾌｧｲﾙを開けませんでした。\nファイル: ") + QDir::toNativeSeparators("/a/b.mb"));
    EXPECT_EQ(FileFailureMessage(QStringLiteral("ﾒﾓﾘｰ不足です。"), QStringLiteral("/a/b.mb"), std::nullopt),
              QStringLiteral("ﾒﾓﾘｰ不足です。\nファイル: ") + QDir::toNativeSeparators("/a/b.mb"));
}

} // namespace
